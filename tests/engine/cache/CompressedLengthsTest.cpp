#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/MediaFixtures.h"
#include "sampleproc/Mpg123Decoder.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>
#include <iostream>
#include <vector>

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

namespace
{
/** The MP3 that "lame" writes of a WAV with the arguments; false when lame is not installed
    or fails. */
bool lameWrites (const juce::File& wav, const juce::File& mp3, const juce::String& arguments)
{
    juce::ChildProcess lame;
    juce::StringArray command { "lame", "--quiet" };
    command.addTokens (arguments, " ", "");
    command.add (wav.getFullPathName());
    command.add (mp3.getFullPathName());
    return lame.start (command) && lame.waitForProcessToFinish (60000) && lame.getExitCode() == 0 && mp3.existsAsFile();
}

/** The frames FFmpeg's own decoder gives for the file. */
int framesFfmpegDecodes (const juce::File& file)
{
    const auto decoded = ffmpegDecode::decodeFile (file, 600.0);
    return decoded.buffer != nullptr ? decoded.buffer->getNumSamples() : -1;
}
} // namespace

// Without a Xing or Info header, an MP3's length is only an estimate from its first frame's
// bitrate, which a variable-rate minute that starts loud misses by far: it loads every frame
// it decodes to, as FFmpeg's own decoder finds them, on a pad and as a download. With the header,
// its length is the one the header states (the frames encoded, the encoder's delay and
// padding taken off).
TEST (CompressedLengths, AVariableRateMp3LoadsEveryFrameWhetherOrNotAHeaderStatesItsLength)
{
    constexpr int mp3Rate = 44100;
    constexpr int frames = 60 * mp3Rate;
    constexpr int mp3FrameSamples = 1152;
    MediaFolder media;
    SampleCache cache;
    const auto source = makeLoudStartBuffer (frames, mp3Rate);
    const auto wav = media.file ("source.wav");
    ASSERT_TRUE (writeAudioFile (wav, source, mp3Rate, 16));

    const struct
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
        bool lengthHeader;
    } cases[] = {
        { "lame-t-V2.mp3", [&] (const juce::File& file)
          { return lameWrites (wav, file, "-t -V 2"); },
          false },
        { "lame-V2.mp3", [&] (const juce::File& file)
          { return lameWrites (wav, file, "-V 2"); },
          true },
        { "ffmpeg-vbr-no-xing.mp3", [&] (const juce::File& file)
          { return writeVariableRateMp3 (file, source, mp3Rate, false); },
          false },
        { "ffmpeg-vbr.mp3", [&] (const juce::File& file)
          { return writeVariableRateMp3 (file, source, mp3Rate, true); },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = media.file (c.name);
        if (! c.write (file))
        {
            ASSERT_TRUE (juce::String (c.name).startsWith ("lame")) << "FFmpeg's encoder failed";
            std::cout << "lame is not installed (Debian package lame): " << c.name << " goes unchecked\n";
            continue;
        }

        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), SampleCache::maxSampleSeconds);
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        const auto length = decoded.buffer->getNumSamples();
        if (c.lengthHeader)
            EXPECT_EQ (length, frames);
        else
            EXPECT_NEAR (length, framesFfmpegDecodes (file), mp3FrameSamples);
        // The quiet end is there, not cut at the estimate.
        EXPECT_GT (rms (*decoded.buffer, 0, length - mp3Rate / 2, mp3Rate / 4), 0.02f);

        // The pad keeps it all, at the machine's rate.
        const auto loaded = cache.loadFile (file);
        ASSERT_TRUE (loaded.ok) << loaded.message;
        const auto* stored = cache.find (file.getFullPathName());
        ASSERT_NE (stored, nullptr);
        EXPECT_NEAR (stored->getNumSamples() / cache.sourceRateFor (file.getFullPathName()), (double) length / mp3Rate, 0.001);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto downloaded = AudioEngine::decodeAudioBlock (bytes, c.name, false, cache.getFormatManager());
        ASSERT_NE (downloaded.buffer, nullptr) << downloaded.error;
        EXPECT_EQ (downloaded.buffer->getNumSamples(), length);
    }
}

// The MP3s whose length libsndfile only estimates are decoded by libmpg123 as libsndfile
// decodes MP3: up to the estimate, where libsndfile stops, the samples are the same; and the
// count from the frame headers is the frames libmpg123 then decodes.
TEST (CompressedLengths, AnMp3CountedFromItsFrameHeadersGivesLibsndfilesOwnSamplesAndEveryFrameItDecodes)
{
    constexpr int mp3Rate = 44100;
    MediaFolder media;
    SampleCache cache;
    const auto file = media.file ("no-xing.mp3");
    ASSERT_TRUE (writeVariableRateMp3 (file, makeLoudStartBuffer (3 * mp3Rate, mp3Rate), mp3Rate, false));

    SF_INFO info {};
    auto* sndfile = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    ASSERT_NE (sndfile, nullptr);
    const auto estimate = static_cast<int> (info.frames);
    std::vector<float> theirs (static_cast<size_t> (estimate));
    EXPECT_EQ (sf_readf_float (sndfile, theirs.data(), estimate), estimate);
    sf_close (sndfile);

    const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), 600.0);
    ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
    ASSERT_GT (decoded.buffer->getNumSamples(), estimate + mp3Rate / 2) << "libsndfile's length is an estimate that falls short";
    for (int i = 0; i < estimate; ++i)
        ASSERT_EQ (decoded.buffer->getSample (0, i), theirs[(size_t) i]) << "frame " << i;

    const auto stream = file.createInputStream();
    ASSERT_NE (stream, nullptr);
    auto decoder = Mpg123Decoder::open (*stream);
    ASSERT_NE (decoder, nullptr);
    std::vector<float> block (4096);
    juce::int64 read = 0;
    while (const auto got = decoder->read (block.data(), (int) block.size()))
        read += got;
    EXPECT_EQ (read, decoded.buffer->getNumSamples());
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
