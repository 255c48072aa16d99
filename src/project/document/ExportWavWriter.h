#pragma once

#include "project/format/LoadResult.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tulo::project
{
/** One stereo 16- or 24-bit WAV file being written, for exports and live captures. The data
    goes to a temporary file beside the target, and only a complete file replaces the target,
    by one rename; a failed or abandoned write leaves the target as it was. Destroying a
    writer that was not committed discards its file.

    One thread at a time: the export's render thread or the capture thread. */
class ExportWavWriter
{
public:
    static constexpr int chunkFrames = 4096;
    static constexpr int streamBufferBytes = 16384;

    ExportWavWriter() = default;
    ~ExportWavWriter();

    /** Discards any file in progress and starts a new one. */
    LoadResult open (const juce::File& target, double sampleRate, int bitDepth);

    /** Converts `count` frames from `start` of the source's first two channels (silence for a
        channel it lacks) without dither or gain, and hands them to the file; frames the source
        does not have are not read. False when no file is open, `start` is negative or a write
        has already failed. Allocates nothing once the first chunk has gone. */
    bool write (const juce::AudioBuffer<float>& source, int start, int count) noexcept;

    /** Finishes the file and moves it over the target. */
    LoadResult commit();

    /** Deletes the file in progress; the target is untouched. */
    void discard();

    bool isOpen() const noexcept { return writer != nullptr; }
    bool hasFailed() const noexcept { return failed; }
    const juce::File& getTarget() const noexcept { return target; }
    /** The file being written until `commit` moves it over the target; none when not open. */
    juce::File getTemporaryFile() const { return temp != nullptr ? temp->getFile() : juce::File(); }
    int getBitDepth() const noexcept { return bitDepth; }
    std::int64_t getFramesWritten() const noexcept { return framesWritten; }
    /** Samples that did not fit the integer range (non-finite ones included). */
    std::int64_t getClippedSamples() const noexcept { return clippedSamples; }

    /** One sample as the file stores it, left-justified in 32 bits: scaled by 2^(bits − 1),
        rounded half to even, clamped to the range (±inf to full scale, NaN to 0); `clipped`
        says whether it had to be clamped. */
    static std::int32_t convertSample (float sample, int bitDepth, bool& clipped) noexcept;

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
    juce::FileOutputStream* stream = nullptr; // owned by `writer` once that exists
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::array<std::vector<std::int32_t>, 2> scratch;
    int bitDepth = 24;
    int channels = 2;
    std::int64_t framesWritten = 0;
    std::int64_t clippedSamples = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (ExportWavWriter)
};
} // namespace tulo::project
