/*
 * Writes float audio to a WAV file that reaches its target only when complete. open starts a
 * temporary file and a format writer, write converts chunks to integers in scratch buffers and
 * passes them on, and commit flushes, closes and moves the file into place. A failed chunk sets a
 * flag that makes later writes return false and commit discard the file. convertRun counts clipped
 * samples as it converts, and its vector loop must give the same words as convertSample.
 */
#include "project/document/ExportWavWriter.h"

#include "project/format/AtomicFileReplace.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo::project
{
namespace
{
    /** `convertSample` over a run of samples, four at a time where the processor allows:
        the same words, rounded by the same rule (the current rounding mode, half to even);
        returns how many were clamped. */
    std::int64_t convertRun (const float* in, std::int32_t* out, int count, int bits) noexcept
    {
        std::int64_t clippedCount = 0;
        int i = 0;
#if defined(__SSE2__)
        const auto scale = static_cast<float> (std::int64_t { 1 } << (bits - 1));
        const auto low = _mm_set1_ps (-scale), high = _mm_set1_ps (scale - 1.0f);
        // One step past each end still tells a clamped value from one that fits, and keeps
        // every value an integer converts exactly.
        const auto below = _mm_set1_ps (-scale - 1.0f), above = _mm_set1_ps (scale);
        const auto scales = _mm_set1_ps (scale);
        const auto shift = _mm_cvtsi32_si128 (32 - bits);
        auto clampedLanes = _mm_setzero_si128(); // minus the count of each lane
        for (; i + 4 <= count; i += 4)
        {
            const auto v = _mm_mul_ps (_mm_loadu_ps (in + i), scales);
            const auto notNumber = _mm_cmpunord_ps (v, v);
            // Clamping before the conversion keeps huge values and infinities inside the range an
            // integer can hold. At 16 bits the bounds are -32769 and 32768, so a sample of 1.0
            // becomes 32768, which the next line sees as beyond 32767 and counts.
            const auto rounded = _mm_cvtepi32_ps (_mm_cvtps_epi32 (_mm_min_ps (_mm_max_ps (v, below), above)));
            const auto outside = _mm_or_ps (notNumber, _mm_or_ps (_mm_cmplt_ps (rounded, low), _mm_cmpgt_ps (rounded, high)));
            // The clamp above has already turned a NaN into an ordinary number, so the mask taken
            // beforehand is what sets that lane to 0.
            const auto kept = _mm_andnot_ps (notNumber, _mm_min_ps (_mm_max_ps (rounded, low), high));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_sll_epi32 (_mm_cvttps_epi32 (kept), shift));
            clampedLanes = _mm_add_epi32 (clampedLanes, _mm_castps_si128 (outside));
        }
        alignas (16) std::int32_t lanes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), clampedLanes);
        // A true comparison sets every bit of its lane, which reads as -1, so the lanes hold
        // negative counts and subtracting their sum adds the clipped samples.
        clippedCount -= std::int64_t { lanes[0] } + lanes[1] + lanes[2] + lanes[3];
#endif
        // Takes the up to three samples left by the vector loop, or the whole run without SSE2.
        for (; i < count; ++i)
        {
            bool clipped = false;
            out[i] = ExportWavWriter::convertSample (in[i], bits, clipped);
            clippedCount += clipped ? 1 : 0;
        }
        return clippedCount;
    }
} // namespace

ExportWavWriter::~ExportWavWriter()
{
    discard();
}

std::int32_t ExportWavWriter::convertSample (float sample, int bits, bool& clipped) noexcept
{
    const auto scale = static_cast<float> (std::int64_t { 1 } << (bits - 1));
    const auto low = -scale;
    const auto high = scale - 1.0f;

    // Clamped as a float first, so that no out-of-range value ever reaches an integer.
    float value;
    if (std::isnan (sample))
    {
        value = 0.0f;
        clipped = true;
    }
    else
    {
        value = std::nearbyint (sample * scale);
        // At 16 bits, 1.0 scales to 32768, counts as clipped and is held at 32767, while -1.0
        // scales to -32768 and fits.
        clipped = value < low || value > high;
        value = juce::jlimit (low, high, value);
    }
    // A product rather than a left shift, which C++ before C++20 leaves undefined for negative
    // values. At 16 bits, 0.5 gives 16384 × 65536 = 1073741824.
    return static_cast<std::int32_t> (value) * (std::int32_t { 1 } << (32 - bits));
}

LoadResult ExportWavWriter::open (const juce::File& newTarget, double sampleRate, int newBitDepth)
{
    discard();

    if (newTarget.getFullPathName().isEmpty())
        return LoadResult::failure ("No file to export to");
    if (newBitDepth != 16 && newBitDepth != 24)
        return LoadResult::failure ("Unsupported bit depth");
    // Written as a negated comparison so that a NaN rate is refused too.
    if (! (sampleRate > 0.0))
        return LoadResult::failure ("Invalid export format");

    const auto folder = newTarget.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return LoadResult::failure ("Could not create " + folder.getFileName());

    target = newTarget;
    bitDepth = newBitDepth;
    channels = 2;
    framesWritten = 0;
    clippedSamples = 0;
    failed = false;

    temp = std::make_unique<juce::TemporaryFile> (target);
    auto fileStream = std::make_unique<juce::FileOutputStream> (temp->getFile(), streamBufferBytes);
    if (! fileStream->openedOk())
    {
        temp.reset();
        return LoadResult::failure ("Could not open " + target.getFileName() + " for writing");
    }

    juce::WavAudioFormat format;
    auto* rawStream = fileStream.get();
    // createWriterFor takes over the stream only when it succeeds, so fileStream stays the owner
    // until the result is known.
    std::unique_ptr<juce::AudioFormatWriter> created (format.createWriterFor (rawStream, sampleRate, static_cast<unsigned int> (channels),
                                                                              bitDepth, {}, 0));
    if (created == nullptr)
    {
        // The stream closes before the temporary file is deleted, since some platforms refuse to
        // delete an open file.
        fileStream.reset();
        temp.reset();
        return LoadResult::failure ("Could not create the WAV writer");
    }

    fileStream.release(); // the format writer owns it now
    stream = rawStream;
    writer = std::move (created);
    for (auto& channel : scratch)
        channel.assign (static_cast<size_t> (chunkFrames), 0);
    return LoadResult::success();
}

bool ExportWavWriter::write (const juce::AudioBuffer<float>& source, int start, int count) noexcept
{
    if (writer == nullptr || failed || start < 0)
        return false;
    // A range running past the end is shortened; one starting beyond it leaves nothing to do and
    // counts as success.
    count = juce::jmin (count, source.getNumSamples() - start);
    if (count <= 0)
        return true;

    const auto sourceChannels = source.getNumChannels();
    for (int done = 0; done < count;)
    {
        // A block of 10000 frames goes out as chunks of 4096, 4096 and 1808.
        const auto frames = juce::jmin (chunkFrames, count - done);
        for (int c = 0; c < 2; ++c)
        {
            auto* out = scratch[(size_t) c].data();
            if (c >= sourceChannels)
            {
                std::fill (out, out + frames, 0);
                continue;
            }
            clippedSamples += convertRun (source.getReadPointer (c, start + done), out, frames, bitDepth);
        }

        // The format writer expects a null-terminated list of channels.
        const int* chunk[] = { scratch[0].data(), scratch[1].data(), nullptr };
        if (! writer->write (chunk, frames))
        {
            failed = true;
            return false;
        }
        framesWritten += frames;
        done += frames;
    }
    return true;
}

LoadResult ExportWavWriter::commit()
{
    if (writer == nullptr)
        return LoadResult::failure ("Export writer is not open");

    const auto name = target.getFileName();
    if (failed)
    {
        discard();
        return LoadResult::failure ("Could not write " + name);
    }

    // The header and the buffered bytes go out while the stream can still say how that went.
    const auto flushed = writer->flush();
    stream->flush();
    const auto streamFailed = ! flushed || stream->getStatus().failed();
    // Destroying the writer also destroys the stream it owns, so the status had to be read first
    // and the raw pointer is cleared next.
    writer.reset();
    stream = nullptr;

    const auto file = temp->getFile();
    if (streamFailed || ! syncPath (file, false))
    {
        discard();
        return LoadResult::failure ("Could not write " + name);
    }
    if (! replaceAtomically (file, target))
    {
        discard();
        return LoadResult::failure ("Could not replace " + name);
    }
    temp.reset();
    return LoadResult::success();
}

void ExportWavWriter::discard()
{
    // The writer goes first because it owns the open stream on the file that temp deletes. The
    // target and the counters are kept and stay readable.
    writer.reset();
    stream = nullptr;
    temp.reset(); // deletes the temporary file
}
} // namespace tulo::project
