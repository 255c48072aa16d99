#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/MediaFixtures.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

// A compressed file loads the frames that were encoded: its encoder's priming and the padding
// of its last frame are not heard as silence in front of a hit or after it.
TEST (CompressedLengths, EachCodecLoadsTheFramesEncodedOnAPad)
{
    constexpr int frames = 11025;
    MediaFolder media;
    SampleCache cache;
    for (const auto& kind : compressedKinds())
    {
        SCOPED_TRACE (kind.fileName);
        const auto file = media.file (kind.fileName);
        ASSERT_TRUE (writeEncodedSine (file, kind.encoder, kind.container, frames, kind.rate));

        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), SampleCache::maxSampleSeconds);
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        EXPECT_EQ (decoded.rate, kind.rate);
        EXPECT_EQ (decoded.buffer->getNumSamples(), frames);
        EXPECT_LT (distanceFromEncodedSine (*decoded.buffer, kind.rate), 0.05f) << "in step with what was encoded";

        const auto loaded = cache.loadFile (file);
        ASSERT_TRUE (loaded.ok) << loaded.message;
        // The pad keeps the sound at the machine's rate: the same length in time.
        const auto* stored = cache.find (file.getFullPathName());
        ASSERT_NE (stored, nullptr);
        const auto storedRate = cache.sourceRateFor (file.getFullPathName());
        EXPECT_NEAR (stored->getNumSamples(), frames * storedRate / kind.rate, 1.0);
    }
}

// An AAC track in M4A is as long as the track itself says in its own timescale, whatever its
// length: FFmpeg's muxer rounds the edit list to the movie's thousandths of a second, which
// for most lengths is a few frames off.
TEST (CompressedLengths, AacInM4aLoadsTheFramesEncodedAtAnyLengthAndRate)
{
    MediaFolder media;
    SampleCache cache;
    for (const auto rate : { 44100, 48000 })
    {
        for (const auto frames : { 33333, 48630 })
        {
            const auto name = "aac-" + juce::String (rate) + "-" + juce::String (frames) + ".m4a";
            SCOPED_TRACE (name);
            const auto file = media.file (name);
            ASSERT_TRUE (writeEncodedSine (file, "aac", "ipod", frames, rate));

            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            const auto fromMemory = ffmpegDecode::decodeMemory (bytes, SampleCache::maxSampleSeconds);
            ASSERT_TRUE (fromMemory.ok) << fromMemory.error;
            EXPECT_NEAR (fromMemory.buffer->getNumSamples(), frames, 1);

            const auto onAPad = sampleFileDecoder::decode (file, cache.getFormatManager(), SampleCache::maxSampleSeconds);
            ASSERT_NE (onAPad.buffer, nullptr) << onAPad.error;
            EXPECT_EQ (onAPad.rate, rate);
            EXPECT_NEAR (onAPad.buffer->getNumSamples(), frames, 1);
            EXPECT_LT (distanceFromEncodedSine (*onAPad.buffer, rate), 0.05f) << "in step with what was encoded";
        }
    }
}
