#include "sampleproc/Mpg123Decoder.h"

#include <mpg123.h>

#include <limits>

namespace tulo
{
namespace
{
    // libmpg123's view of the caller's stream (POSIX read and lseek).
    mpg123_ssize_t readForDecoder (void* user, void* destination, size_t bytes)
    {
        auto& stream = *static_cast<juce::InputStream*> (user);
        const auto step = static_cast<int> (std::min<size_t> (bytes, 1 << 30));
        return static_cast<mpg123_ssize_t> (std::max (0, stream.read (destination, step)));
    }

    off_t seekForDecoder (void* user, off_t offset, int whence)
    {
        auto& stream = *static_cast<juce::InputStream*> (user);
        juce::int64 base = 0;
        if (whence == SEEK_CUR)
            base = stream.getPosition();
        else if (whence == SEEK_END)
            base = stream.getTotalLength();
        juce::int64 target = 0;
        if (__builtin_add_overflow (base, static_cast<juce::int64> (offset), &target) || target < 0 || ! stream.setPosition (target))
            return -1;
        return static_cast<off_t> (stream.getPosition());
    }
} // namespace

struct Mpg123Decoder::Handle
{
    ~Handle()
    {
        if (decoder != nullptr)
        {
            mpg123_close (decoder);
            mpg123_delete (decoder);
        }
    }

    mpg123_handle* decoder = nullptr;
};

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::open (juce::InputStream& stream)
{
    // A no-op after the first call (and since libmpg123 1.27 always): its tables are static.
    if (mpg123_init() != MPG123_OK)
        return {};

    auto handle = std::make_unique<Handle>();
    int error = MPG123_OK;
    handle->decoder = mpg123_new (nullptr, &error);
    if (handle->decoder == nullptr)
        return {};

    auto* decoder = handle->decoder;
    // The settings libsndfile makes, so that the samples are the ones it gives.
    mpg123_param (decoder, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 1.0);
    mpg123_param (decoder, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS, 1.0);
#if MPG123_API_VERSION >= 45
    mpg123_param (decoder, MPG123_ADD_FLAGS, MPG123_NO_FRANKENSTEIN, 1.0);
#endif
    // Only what the stream holds is read: no file is opened by name.
    if (mpg123_replace_reader_handle (decoder, readForDecoder, seekForDecoder, nullptr) != MPG123_OK)
        return {};
    stream.setPosition (0);
    if (mpg123_open_handle (decoder, &stream) != MPG123_OK)
        return {};

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat (decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || rate > std::numeric_limits<int>::max() || channels < 1)
        return {};
    if (encoding != MPG123_ENC_FLOAT_32)
    {
        mpg123_format_none (decoder);
        if (mpg123_format (decoder, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return {};
    }
    return std::unique_ptr<Mpg123Decoder> (new Mpg123Decoder (std::move (handle), static_cast<int> (rate), channels));
}

Mpg123Decoder::Mpg123Decoder (std::unique_ptr<Handle> opened, int rate, int channels)
    : handle (std::move (opened)), sampleRate (rate), numChannels (channels)
{
}

Mpg123Decoder::~Mpg123Decoder() = default;

int Mpg123Decoder::read (float* destination, int frames)
{
    if (ended || frames <= 0)
        return 0;
    const auto frameBytes = sizeof (float) * static_cast<size_t> (numChannels);
    size_t done = 0;
    const auto result = mpg123_read (handle->decoder, destination, static_cast<size_t> (frames) * frameBytes, &done);
    // A change of format midway (another rate or channel count) is a stream libsndfile
    // refuses too; like any error it ends the sound there.
    if (result != MPG123_OK)
        ended = true;
    if (result != MPG123_OK && result != MPG123_DONE)
        return 0;
    return static_cast<int> (done / frameBytes);
}

bool Mpg123Decoder::seek (juce::int64 frame)
{
    if (frame < 0 || frame > std::numeric_limits<off_t>::max())
        return false;
    const auto reached = mpg123_seek (handle->decoder, static_cast<off_t> (frame), SEEK_SET);
    ended = reached < 0;
    return reached == frame;
}

juce::int64 Mpg123Decoder::countFrames (juce::int64 mostFrames)
{
    auto* decoder = handle->decoder;
    ended = false;
    if (mpg123_seek_frame (decoder, 0, SEEK_SET) < 0)
        return -1;
    // The scan reads every frame of the stream, whatever their sum: first the frames' own
    // lengths, up to a little past `mostFrames`, so that a stream that holds more is refused
    // on that sum. The margin is more than a header's delay and padding (12 bits each) take
    // off, so a sum past it is a scan's count past `mostFrames` too.
    constexpr juce::int64 trimmedAtMost = 4 * 4096;
    juce::int64 summed = 0;
    for (;;)
    {
        const auto next = mpg123_framebyframe_next (decoder);
        if (next != MPG123_OK && next != MPG123_NEW_FORMAT)
            break; // the end, or where the scan stops too
        const auto frameSamples = mpg123_spf (decoder);
        if (frameSamples > 0)
            summed += frameSamples;
        if (summed > mostFrames + trimmedAtMost)
            return mpg123_seek_frame (decoder, 0, SEEK_SET) < 0 ? -1 : summed;
    }

    if (mpg123_seek_frame (decoder, 0, SEEK_SET) < 0 || mpg123_scan (decoder) != MPG123_OK)
        return -1;
    const auto frames = mpg123_length (decoder);
    if (mpg123_seek_frame (decoder, 0, SEEK_SET) < 0)
        return -1;
    return frames < 0 ? -1 : static_cast<juce::int64> (frames);
}
} // namespace tulo
