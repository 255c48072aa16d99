#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/* libmpg123 over a stream of ours, set up as libsndfile sets it up for MP3 (gapless, float
   samples at the file's own rate, no Frankenstein streams), so that its samples are those the
   sound-file reader gives an MP3 whose length is stated. It serves the MP3s whose length
   libsndfile only estimates: libsndfile reads no further than its estimate, this reads to the
   stream's end. */
namespace tulo
{
class Mpg123Decoder
{
public:
    /** A decoder at the stream's first frame, or null when libmpg123 does not take the bytes.
        The stream must outlive the decoder; it is read from its start. */
    static std::unique_ptr<Mpg123Decoder> open (juce::InputStream& stream);

    ~Mpg123Decoder();

    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Decodes up to `frames` interleaved frames into `destination`: the count decoded, 0 at
        the end of the stream or when it cannot be decoded further. */
    int read (float* destination, int frames);

    /** Moves to a frame from the start; false when the stream cannot be moved there. */
    bool seek (juce::int64 frame);

    /** The frames the whole stream decodes to, counted from its frame headers without decoding
        them (libmpg123's scan), the encoder's delay and padding taken off where a header
        states them; -1 when the stream cannot be scanned. A stream whose frames play more
        than `mostFrames` is read only until they do, and gives a count over `mostFrames` (not
        its whole length): the frames' own lengths are summed first, frame by frame, and the
        scan made only when they stay within it. The decoder is left at its first frame. */
    juce::int64 countFrames (juce::int64 mostFrames);

    Mpg123Decoder (const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator= (const Mpg123Decoder&) = delete;

private:
    struct Handle;

    Mpg123Decoder (std::unique_ptr<Handle>, int rate, int channels);

    std::unique_ptr<Handle> handle;
    int sampleRate = 0;
    int numChannels = 0;
    bool ended = false;
};
} // namespace tulo
