#include "engine/cache/SampleFileDecoder.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/MediaFixtures.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double rate = 44100.0;

std::int64_t dataStart (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return findWavChunk (bytes, "data") + 8;
}

/** The data chunk claims `claimedFrames` of mono 16-bit; the file keeps `presentFrames`. */
bool cutShort (const juce::File& file, std::uint32_t claimedFrames, std::int64_t presentFrames)
{
    const auto start = dataStart (file);
    return patchUint32 (file, start - 4, claimedFrames * 2) && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) (start + presentFrames * 2)) == 0;
}

int firstAbove (const juce::AudioBuffer<float>& buffer, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) >= threshold)
            return i;
    return -1;
}
} // namespace

TEST (SampleFileDecoder, AWavCutShortGivesTheFramesItHoldsWhateverItsHeaderClaims)
{
    MediaFolder media;
    SampleCache cache;
    const struct
    {
        std::uint32_t claimed;
        std::int64_t present;
        int expected;
    } cases[] = {
        { 1000, 1000, 1000 },
        { 1000, 500, 500 },
        { 1000, 1, 1 },
        { 0xFFFFFFFFu / 2, 300, 300 }, // a streaming writer's "unknown length"
    };
    for (const auto& c : cases)
    {
        const auto file = media.file ("cut-" + juce::String (c.present) + ".wav");
        ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 1000, rate, 440.0, 0.5f), rate));
        ASSERT_TRUE (cutShort (file, c.claimed, c.present));

        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), 600.0);
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        EXPECT_EQ (decoded.buffer->getNumSamples(), c.expected);
        // The user hears what is there and is told the file is not whole.
        EXPECT_EQ (decoded.notice, c.present < c.claimed ? file.getFileName() + " is shorter than its header says" : juce::String());
    }
}

TEST (SampleFileDecoder, FilesWithNoFramesOrNoRegularFileAreRefusedWithoutReading)
{
    MediaFolder media;
    SampleCache cache;
    const auto headerOnly = media.file ("header-only.wav");
    ASSERT_TRUE (writeAudioFile (headerOnly, makeSineBuffer (1, 1000, rate, 440.0, 0.5f), rate));
    ASSERT_TRUE (cutShort (headerOnly, 1000, 0));
    const auto pipe = media.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = media.file ("device.wav");
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (device, true));
    const auto dangling = media.file ("dangling.wav");
    ASSERT_TRUE (media.file ("nowhere.wav").createSymbolicLink (dangling, true));
    const auto regularLink = media.file ("link.wav");
    const auto target = media.file ("target.wav");
    ASSERT_TRUE (writeAudioFile (target, makeSineBuffer (1, 100, rate, 440.0, 0.5f), rate));
    ASSERT_TRUE (target.createSymbolicLink (regularLink, true));

    const struct
    {
        juce::File file;
        bool refusedUnopened;
        juce::String error;
    } cases[] = {
        { headerOnly, false, "Audio file is empty: header-only.wav" },
        { pipe, true, "Not a regular file: pipe.wav" }, // an open would wait for a writer
        { device, true, "Not a regular file: device.wav" },
        { dangling, true, "File not found: dangling.wav" },
        { media.folder, true, "File not found: " + media.folder.getFileName() },
        { regularLink, false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        EXPECT_EQ (sampleFileDecoder::refusalFor (c.file), c.refusedUnopened ? c.error : juce::String());
        const auto decoded = sampleFileDecoder::decode (c.file, cache.getFormatManager(), 600.0);
        EXPECT_EQ (decoded.error, c.error);
        EXPECT_EQ (decoded.buffer != nullptr, c.error.isEmpty());
    }
}

TEST (SampleFileDecoder, LossyClicksStartAtTheirFirstSample)
{
    MediaFolder media;
    SampleCache cache;
    const struct
    {
        const char* name;
        const char* encoder;
        const char* container;
    } cases[] = {
        { "click.mp3", "libmp3lame", "mp3" },
        { "click.m4a", "aac", "ipod" },
        { "click-mp3-named.wav", "libmp3lame", "mp3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = media.file (c.name);
        ASSERT_TRUE (writeEncodedClick (file, c.encoder, c.container));
        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), 600.0);
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        EXPECT_EQ (decoded.rate, rate);
        const auto level = peak (*decoded.buffer, 0);
        EXPECT_GT (level, 0.3f);
        EXPECT_LE (firstAbove (*decoded.buffer, 0.5f * level), 1) << "no encoder delay in front of the hit";
        EXPECT_LT (decoded.buffer->getNumSamples(), rate / 4 + 2048) << "about the encoded quarter second";
    }
}

TEST (SampleFileDecoder, GoodFilesOfEveryDepthDecodeAsTheFrameworkReadsThem)
{
    MediaFolder media;
    SampleCache cache;
    const struct
    {
        const char* format;
        int bits;
    } cases[] = { { "wav", 8 }, { "wav", 16 }, { "wav", 24 }, { "wav", 32 }, { "aiff", 8 }, { "aiff", 16 }, { "aiff", 24 }, { "flac", 16 }, { "flac", 24 } };
    const auto source = makeSineBuffer (2, 3000, rate, 440.0, 0.5f);
    for (const auto& c : cases)
    {
        const auto name = juce::String (c.format) + "-" + juce::String (c.bits);
        const auto file = media.file (name + "." + c.format);
        ASSERT_TRUE (writeAudioFile (file, source, rate, c.bits, c.format)) << name;

        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), 600.0);
        ASSERT_NE (decoded.buffer, nullptr) << name << ": " << decoded.error;
        std::unique_ptr<juce::AudioFormatReader> plain (cache.getFormatManager().createReaderFor (file));
        ASSERT_NE (plain, nullptr) << name;
        juce::AudioBuffer<float> expected (2, static_cast<int> (plain->lengthInSamples));
        ASSERT_TRUE (plain->read (&expected, 0, expected.getNumSamples(), 0, true, true));

        ASSERT_EQ (decoded.buffer->getNumSamples(), expected.getNumSamples()) << name;
        EXPECT_EQ (decoded.rate, rate) << name;
        // WAV and AIFF are the framework's own samples; FLAC, through FFmpeg, differs only
        // by the scale of the integer conversion, far below a 24-bit step.
        const auto tolerance = juce::String (c.format) == "flac" ? 1.0e-6f : 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_NEAR (decoded.buffer->getSample (ch, i), expected.getSample (ch, i), tolerance) << name << " frame " << i;
    }
}
