#include "sampleproc/FfmpegDecode.h"
#include "engine/core/EngineTestSupport.h"
#include "sampleproc/ConstantFlac.h"
#include "sampleproc/DecodeBudget.h"
#include "sampleproc/MediaFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/PeakMemory.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <optional>

extern "C"
{
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double engineLimit = 600.0;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

void expectFailure (const ffmpegDecode::DecodeResult& result, const juce::String& message)
{
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.buffer, nullptr);
    EXPECT_EQ (result.error, message);
}
} // namespace

TEST (FfmpegDecode, DecodesWavAndFlacAtTheirOwnRateFromDiskAndMemory)
{
    MediaFolder media;
    const auto source = makeSineBuffer (2, 22050, 44100.0, 441.0, 0.5f);

    for (const auto* format : { "wav", "flac" })
    {
        SCOPED_TRACE (format);
        const auto file = media.file (juce::String ("tone.") + format);
        ASSERT_TRUE (writeAudioFile (file, source, 44100.0, 16, format));

        auto bytes = bytesOf (file);
        const auto fromDisk = ffmpegDecode::decodeFile (file, engineLimit);
        const auto fromMemory = ffmpegDecode::decodeMemory (bytes, engineLimit);
        EXPECT_TRUE (bytes.isEmpty()) << "the decode takes the caller's block";

        for (const auto* result : { &fromDisk, &fromMemory })
        {
            ASSERT_TRUE (result->ok) << result->error;
            EXPECT_TRUE (result->error.isEmpty());
            EXPECT_EQ (result->sampleRate, 44100.0);
            EXPECT_EQ (result->numChannels, 2);
            ASSERT_EQ (result->buffer->getNumSamples(), 22050);
            EXPECT_NEAR (dominantFrequency (result->buffer->getReadPointer (0), 22050, 44100.0), 441.0, 1.0);
            EXPECT_NEAR (dominantFrequency (result->buffer->getReadPointer (1), 22050, 44100.0), 882.0, 1.0);
            EXPECT_NEAR (peak (*result->buffer, 0), 0.5f, 0.001f);
        }
    }
}

TEST (FfmpegDecode, CompressedFilesDecodeToTheFramesEncodedWithoutPrimingOrPadding)
{
    constexpr int frames = 11025;
    MediaFolder media;
    for (const auto& kind : compressedKinds())
    {
        SCOPED_TRACE (kind.fileName);
        const auto file = media.file (kind.fileName);
        ASSERT_TRUE (writeEncodedSine (file, kind.encoder, kind.container, frames, kind.rate));

        const auto expectWhole = [&] (const ffmpegDecode::DecodeResult& decoded)
        {
            ASSERT_TRUE (decoded.ok) << decoded.error;
            EXPECT_EQ (decoded.sampleRate, kind.rate);
            EXPECT_EQ (decoded.buffer->getNumSamples(), frames);
            // In step with the sine that was encoded: the priming is gone from the front, and
            // the end is the sine's own, not silence or a cut.
            EXPECT_LT (distanceFromEncodedSine (*decoded.buffer, kind.rate), 0.05f);
            EXPECT_GT (rms (*decoded.buffer, 0, frames - 441, 441), 0.3f);
        };
        expectWhole (ffmpegDecode::decodeFile (file, engineLimit));
        auto bytes = bytesOf (file);
        expectWhole (ffmpegDecode::decodeMemory (bytes, engineLimit));
    }
}

TEST (FfmpegDecode, MonoStaysMonoAndEveryMultichannelFileBecomesStereo)
{
    MediaFolder media;
    for (const auto channels : { 1, 2, 6, 8 })
    {
        SCOPED_TRACE (channels);
        const auto file = media.file ("ch" + juce::String (channels) + ".wav");
        ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (channels, 4800, 48000.0, 200.0, 0.25f), 48000.0));

        const auto result = ffmpegDecode::decodeFile (file, engineLimit);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.numChannels, std::min (channels, 2));
        EXPECT_EQ (result.buffer->getNumChannels(), std::min (channels, 2));
        EXPECT_EQ (result.buffer->getNumSamples(), 4800);
        EXPECT_GT (rms (*result.buffer, 0), 0.01f) << "the down-mix keeps the sound";
    }
}

TEST (FfmpegDecode, MissingFilesFoldersAndEmptyBlocksFailWithTheirMessages)
{
    MediaFolder media;
    expectFailure (ffmpegDecode::decodeFile (media.folder, engineLimit), "File not found");
    expectFailure (ffmpegDecode::decodeFile (media.file ("absent.wav"), engineLimit), "File not found");
    expectFailure (ffmpegDecode::decodeFile (juce::File(), engineLimit), "File not found");

    // Refused before the open, which for a pipe would wait for a writer that never comes.
    const auto pipe = media.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    expectFailure (ffmpegDecode::decodeFile (pipe, engineLimit), "Not a regular file");
    const auto device = media.file ("zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    expectFailure (ffmpegDecode::decodeFile (device, engineLimit), "Not a regular file");

    juce::MemoryBlock empty;
    expectFailure (ffmpegDecode::decodeMemory (empty, engineLimit), "Empty container buffer");
}

TEST (FfmpegDecode, ADeclaredDurationOverTheLimitFailsBeforeDecoding)
{
    MediaFolder media;

    // 600.5 s at a low rate keeps the file small. The decoded count alone would pass (the
    // decode stops only past limit + 1 s), so the failure is the declared duration's.
    const auto longFile = media.file ("long.wav");
    ASSERT_TRUE (writeAudioFile (longFile, makeSineBuffer (1, 600500, 1000.0, 50.0, 0.5f), 1000.0, 8));
    expectFailure (ffmpegDecode::decodeFile (longFile, engineLimit), "Sample exceeds 600s limit");

    const auto exact = media.file ("exact.wav");
    ASSERT_TRUE (writeAudioFile (exact, makeSineBuffer (1, 600000, 1000.0, 50.0, 0.5f), 1000.0, 8));
    const auto passes = ffmpegDecode::decodeFile (exact, engineLimit);
    ASSERT_TRUE (passes.ok) << passes.error;
    EXPECT_EQ (passes.buffer->getNumSamples(), 600000);
}

// A small file can hold far more than it weighs: a FLAC of constant subframes holds ten
// minutes at 768 kHz in a hundred kilobytes. Its decode costs at most the budget, in samples of
// the file's own channels, whether its header states the length (refused at once) or not (the
// decode stops at the budget); within the budget the audio is held once, not in vectors that
// double and then a second whole copy.
TEST (FfmpegDecode, ADecodeCostsAtMostTheBudgetWhateverTheFileHolds)
{
    constexpr std::int64_t tenMinutesAt768k = 600ll * 768000;
    constexpr std::int64_t withinTheBudget = 30'000'000; // of 3 channels
    constexpr long long megabyte = 1024 * 1024;
    constexpr long long heldOnce = withinTheBudget * 2 * (long long) sizeof (float);
    static_assert (! decodeBudget::fits (tenMinutesAt768k, 2) && decodeBudget::fits (withinTheBudget, 3));

    MediaFolder media;
    const auto multichannel = media.file ("surround.flac");
    ASSERT_TRUE (writeAudioFile (multichannel, makeSineBuffer (3, 20 * 96000, 96000.0, 220.0, 0.25f), 96000.0, 16, "flac"));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::int64_t frames; // 0: refused for the budget
        std::optional<double> maxSeconds;
        long long maxPeakGrowth;
    };
    const Case cases[] = {
        { "3 channels stating their length", constantFlacBytes (3, 768000, tenMinutesAt768k, true), 0, 2.0, 64 * megabyte },
        { "3 channels of no stated length", constantFlacBytes (3, 768000, tenMinutesAt768k, false), 0, {}, 600 * megabyte },
        { "stereo of no stated length", constantFlacBytes (2, 768000, tenMinutesAt768k, false), 0, {}, 600 * megabyte },
        { "3 channels within the budget", constantFlacBytes (3, 768000, withinTheBudget, false), withinTheBudget, {}, heldOnce * 5 / 4 },
        { "20 s at 96 kHz of 3 channels", bytesOf (multichannel), 20 * 96000, {}, 64 * megabyte },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = media.file (juce::String (c.name).replaceCharacter (' ', '-') + ".flac");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        for (const auto fromMemory : { false, true })
        {
            SCOPED_TRACE (fromMemory ? "memory" : "file");
            auto bytes = c.bytes;
            const PeakMemoryWatch peak;
            const auto start = std::chrono::steady_clock::now();
            auto result = fromMemory ? ffmpegDecode::decodeMemory (bytes, engineLimit) : ffmpegDecode::decodeFile (file, engineLimit);
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            const auto growth = peak.growth();

            if (c.frames == 0)
            {
                EXPECT_TRUE (result.overBudget);
                expectFailure (result, decodeBudget::overBudgetReason);
            }
            else
            {
                ASSERT_TRUE (result.ok) << result.error;
                EXPECT_FALSE (result.overBudget);
                EXPECT_EQ (result.numChannels, 2);
                EXPECT_EQ (result.buffer->getNumSamples(), c.frames);
                EXPECT_GT (rms (*result.buffer, 0), 0.1f) << "the downmix keeps the sound";
                EXPECT_GT (rms (*result.buffer, 1, (int) c.frames - 1000, 1000), 0.1f) << "to its end";
            }
            if (c.maxSeconds.has_value())
            {
                EXPECT_LT (seconds, *c.maxSeconds);
            }
            if (peakMemoryIsMeasurable())
            {
                EXPECT_LT (growth, c.maxPeakGrowth) << growth / megabyte << " MB";
            }
        }
    }
}

// A download refused for the budget says which stream it was and why, whether it came as a
// sound file or as a video FFmpeg alone reads.
TEST (FfmpegDecode, ADownloadRefusedForTheBudgetNamesTheStream)
{
    EngineFixture f;
    LoopbackHttpServer server;
    const auto bytes = constantFlacBytes (3, 768000, 600ll * 768000, true);
    for (const juce::String name : { "big.flac", "big.mkv" })
    {
        SCOPED_TRACE (name);
        server.serve ("/" + name, { 200, bytes, 0 });
        std::optional<LoadResult> reported;
        f.engine.assignSampleToPadAsync (0, juce::URL (server.urlFor ("/" + name)), [&] (LoadResult result)
                                         { reported = result; });
        ASSERT_TRUE (pumpUntil ([&]
                                { return reported.has_value(); },
                                30000));
        EXPECT_FALSE (reported->ok);
        EXPECT_EQ (reported->message, "Could not read audio from URL stream: " + name + " (" + decodeBudget::overBudgetReason + ")");
    }
}

TEST (FfmpegDecode, HostileAndDamagedInputGivesAMessageNotACrash)
{
    MediaFolder media;
    const auto good = media.file ("good.wav");
    ASSERT_TRUE (writeAudioFile (good, makeSineBuffer (2, 44100, 44100.0, 441.0, 0.5f), 44100.0));
    const auto goodBytes = bytesOf (good);
    const auto format = findWavChunk (goodBytes, "fmt ");
    ASSERT_GE (format, 0);

    const auto hugeRate = media.file ("hugeRate.wav");
    ASSERT_TRUE (good.copyFileTo (hugeRate));
    ASSERT_TRUE (patchUint32 (hugeRate, format + 12, 0xF0000000u));

    const auto overRate = media.file ("overRate.wav");
    ASSERT_TRUE (good.copyFileTo (overRate));
    ASSERT_TRUE (patchUint32 (overRate, format + 12, 800000u));

    const auto hugeLength = media.file ("hugeLength.wav");
    ASSERT_TRUE (good.copyFileTo (hugeLength));
    ASSERT_TRUE (patchUint32 (hugeLength, findWavChunk (goodBytes, "data") + 4, 0xFFFFFFF0u));

    const auto text = media.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("These are not the sounds you are looking for.\n"));

    const auto truncatedHeader = media.file ("cut.wav");
    ASSERT_TRUE (truncatedHeader.replaceWithData (goodBytes.getData(), 20));

    const auto zeroLength = media.file ("zero.wav");
    ASSERT_TRUE (zeroLength.create());

    struct Case
    {
        juce::File file;
        juce::StringArray acceptable;
    };
    const Case cases[] = {
        { hugeRate, { "Unknown sample rate", "Corrupt file" } },
        { overRate, { "Unknown sample rate" } },
        { text, { "Corrupt file" } },
        { truncatedHeader, { "Corrupt file", "Could not open file", "I/O error" } },
        { zeroLength, { "Corrupt file", "Could not open file", "I/O error" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        const auto fromDisk = ffmpegDecode::decodeFile (c.file, engineLimit);
        auto bytes = bytesOf (c.file);
        const auto fromMemory = ffmpegDecode::decodeMemory (bytes, engineLimit);
        for (const auto* result : { &fromDisk, &fromMemory })
        {
            if (result == &fromMemory && c.file.getSize() == 0)
            {
                EXPECT_EQ (result->error, "Empty container buffer");
                continue;
            }
            EXPECT_FALSE (result->ok);
            EXPECT_EQ (result->buffer, nullptr);
            EXPECT_TRUE (c.acceptable.contains (result->error)) << result->error;
        }
    }

    // A data chunk that claims 4 GB decodes what is there.
    const auto claimed = ffmpegDecode::decodeFile (hugeLength, engineLimit);
    ASSERT_TRUE (claimed.ok) << claimed.error;
    EXPECT_EQ (claimed.buffer->getNumSamples(), 44100);
}

TEST (FfmpegDecode, TruncatedAudioDecodesWhatIsPresentOrFailsWithAMessage)
{
    MediaFolder media;
    const auto flac = media.file ("whole.flac");
    ASSERT_TRUE (writeAudioFile (flac, makeSineBuffer (2, 44100, 44100.0, 441.0, 0.5f), 44100.0, 16, "flac"));
    const auto bytes = bytesOf (flac);

    for (const auto keep : { 0.1, 0.5, 0.9 })
    {
        SCOPED_TRACE (keep);
        juce::MemoryBlock cut (bytes.getData(), (size_t) (keep * (double) bytes.getSize()));
        const auto result = ffmpegDecode::decodeMemory (cut, engineLimit);
        if (result.ok)
        {
            EXPECT_LT (result.buffer->getNumSamples(), 44100);
            EXPECT_TRUE (allFinite (*result.buffer));
        }
        else
        {
            EXPECT_TRUE (juce::StringArray ({ "Corrupt file", "Decode error", "No audio decoded" }).contains (result.error)) << result.error;
        }
    }
}

TEST (FfmpegDecode, VideoFilesGiveTheirSoundOrNoAudioStream)
{
    MediaFolder media;
    const auto withSound = media.file ("clip.mkv");
    const auto silent = media.file ("silent.mkv");
    ASSERT_TRUE (writeVideoFile (withSound, true));
    ASSERT_TRUE (writeVideoFile (silent, false));

    const auto result = ffmpegDecode::decodeFile (withSound, engineLimit);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.sampleRate, 44100.0);
    EXPECT_EQ (result.numChannels, 2);
    EXPECT_EQ (result.buffer->getNumSamples(), 44100);
    EXPECT_NEAR (dominantFrequency (result.buffer->getReadPointer (0), 44100, 44100.0), 440.0, 1.0);

    expectFailure (ffmpegDecode::decodeFile (silent, engineLimit), "No audio stream");
    auto silentBytes = bytesOf (silent);
    expectFailure (ffmpegDecode::decodeMemory (silentBytes, engineLimit), "No audio stream");
}

TEST (FfmpegDecode, MemorySeekStaysWithinTheBytes)
{
    const std::uint8_t data[10] {};
    ffmpegDecode::MemoryReadContext context { data, 10, 0 };

    EXPECT_EQ (ffmpegDecode::seekMemory (context, 10, SEEK_SET), 10);
    EXPECT_EQ (ffmpegDecode::seekMemory (context, 11, SEEK_SET), -1);
    EXPECT_EQ (context.position, 10) << "a refused seek leaves the position";
    EXPECT_EQ (ffmpegDecode::seekMemory (context, -4, SEEK_END), 6);
    EXPECT_EQ (ffmpegDecode::seekMemory (context, 2, SEEK_CUR | AVSEEK_FORCE), 8);
    EXPECT_EQ (ffmpegDecode::seekMemory (context, -9, SEEK_CUR), -1);
    EXPECT_EQ (ffmpegDecode::seekMemory (context, 0, AVSEEK_SIZE), 10);
    EXPECT_EQ (ffmpegDecode::seekMemory (context, 0, 77), -1);

    std::uint8_t out[8] {};
    EXPECT_EQ (ffmpegDecode::readMemory (context, out, 8), 2);
    EXPECT_EQ (ffmpegDecode::readMemory (context, out, 8), AVERROR_EOF);
}
