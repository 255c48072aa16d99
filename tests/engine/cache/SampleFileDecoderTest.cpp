/*
 * Writes audio files into a temporary media folder, damages or disguises some of them, and checks
 * what the decoder returns: a buffer, an error, or a buffer with a notice. The helpers in front
 * locate a WAV's sample data, cut a file short behind an unchanged or inflated size, and find the
 * first loud sample. Each test makes its own folder and cache, and decodes through that cache's
 * format manager. The pipe test also sends the same bytes through the pad load and the in-memory
 * decode, so the three routes must agree on length and notice.
 */
#include "engine/cache/SampleFileDecoder.h"
#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/ForeignWriters.h"
#include "sampleproc/MediaFixtures.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double rate = 44100.0;

// Gives the byte offset of the first sample. A RIFF chunk opens with a four-byte id and a
// four-byte size, so 8 is added to where the id was found: an id at byte 36 puts the size at 40
// and the samples at 44.
std::int64_t dataStart (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return findWavChunk (bytes, "data") + 8;
}

/** The data chunk claims `claimedFrames` of mono 16-bit; the file keeps `presentFrames`. */
bool cutShort (const juce::File& file, std::uint32_t claimedFrames, std::int64_t presentFrames)
{
    // The offset is taken while the file is still whole, and serves both the size field, four
    // bytes before it, and the new end of file.
    const auto start = dataStart (file);
    // Mono 16-bit takes two bytes per frame, so 1000 claimed and 500 present frames write a size
    // of 2000 and keep 1000 bytes after the header. Truncation runs only if the patch succeeded.
    // Another sample format would need a different factor.
    return patchUint32 (file, start - 4, claimedFrames * 2) && ::truncate (file.getFullPathName().toRawUTF8(), (off_t) (start + presentFrames * 2)) == 0;
}

// Looks at channel 0 only and returns -1 if no sample reaches the threshold, so a caller checking
// just an upper bound must be sure that one does.
int firstAbove (const juce::AudioBuffer<float>& buffer, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) >= threshold)
            return i;
    return -1;
}
} // namespace

// Each file starts with 1000 real frames before it is cut, so the expected count comes from the
// bytes left on disk and not from the claim.
TEST (SampleFileDecoder, AWavCutShortGivesTheFramesItHoldsWhateverItsHeaderClaims)
{
    MediaFolder media;
    SampleCache cache;
    const struct
    {
        // Halved in the last case because cutShort doubles it: 2147483647 frames become 4294967294
        // bytes, which still fits the 32-bit field without wrapping.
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
        // The present count differs in each case, which keeps the file names apart within the
        // shared folder.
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

// Separates two kinds of refusal: those refusalFor can give before the file is opened, and those
// found only by decoding.
TEST (SampleFileDecoder, FilesWithNoFramesOrNoRegularFileAreRefusedWithoutReading)
{
    MediaFolder media;
    SampleCache cache;
    const auto headerOnly = media.file ("header-only.wav");
    ASSERT_TRUE (writeAudioFile (headerOnly, makeSineBuffer (1, 1000, rate, 440.0, 0.5f), rate));
    // Leaves the header intact with no sample bytes behind it, so this is a regular file that
    // passes the first check and fails later.
    ASSERT_TRUE (cutShort (headerOnly, 1000, 0));
    const auto pipe = media.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = media.file ("device.wav");
    // The link has a target that exists but is not a regular file, hence a different error from
    // the dangling link's.
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (device, true));
    const auto dangling = media.file ("dangling.wav");
    // The target is never created, so the link itself exists while following it finds nothing.
    ASSERT_TRUE (media.file ("nowhere.wav").createSymbolicLink (dangling, true));
    // A link to an ordinary file must load; this guards against refusing links as such.
    const auto regularLink = media.file ("link.wav");
    const auto target = media.file ("target.wav");
    ASSERT_TRUE (writeAudioFile (target, makeSineBuffer (1, 100, rate, 440.0, 0.5f), rate));
    ASSERT_TRUE (target.createSymbolicLink (regularLink, true));

    const struct
    {
        juce::File file;
        // True where refusalFor must already give the error. For header-only.wav it is false:
        // refusalFor returns an empty string and the error comes from decode.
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
        // Decode is called even for refused files and must give the same error by itself. For the
        // pipe, a decode that opened the file first would hang the test here.
        const auto decoded = sampleFileDecoder::decode (c.file, cache.getFormatManager(), 600.0);
        EXPECT_EQ (decoded.error, c.error);
        // Buffer and error exclude each other: a buffer is present exactly when the error is
        // empty.
        EXPECT_EQ (decoded.buffer != nullptr, c.error.isEmpty());
    }
}

// Lossy encoders put padding in front of the sound, and a decoder that left it in would make a
// drum hit play late.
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
        // The threshold below is taken from the decoded peak because lossy coding changes the
        // level of the click.
        const auto level = peak (*decoded.buffer, 0);
        EXPECT_GT (level, 0.3f);
        EXPECT_LE (firstAbove (*decoded.buffer, 0.5f * level), 1) << "no encoder delay in front of the hit";
        // The limit is 11025 + 2048 = 13073 frames, which leaves some room for padding at the end.
        EXPECT_LT (decoded.buffer->getNumSamples(), rate / 4 + 2048) << "about the encoded quarter second";
    }
}

// Compares the decoder with a reader obtained straight from the same format manager, so the
// expected samples include whatever rounding the bit depth caused when writing.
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
        // The caller owns the reader that createReaderFor returns, hence the unique_ptr.
        std::unique_ptr<juce::AudioFormatReader> plain (cache.getFormatManager().createReaderFor (file));
        ASSERT_NE (plain, nullptr) << name;
        juce::AudioBuffer<float> expected (2, static_cast<int> (plain->lengthInSamples));
        ASSERT_TRUE (plain->read (&expected, 0, expected.getNumSamples(), 0, true, true));

        // Stops the test on a length mismatch, since the loops below index both buffers by the
        // expected length.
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

// A program writing a WAV or AIFF to a pipe cannot go back to fill in its sizes: it leaves one
// that means "unknown" (FFmpeg's 0xFFFFFFFF and 0, sox's streaming sizes). Such a file is whole
// and loads without a notice; a file really cut short of its sizes keeps its notice.
TEST (SampleFileDecoder, FilesWrittenToAPipeLoadWholeWithoutANoticeAndACutFileKeepsIt)
{
    MediaFolder media;
    SampleCache cache;
    constexpr int frames = 2205; // sox's 0.05 s at 44.1 kHz
    const auto mono = makeSineBuffer (1, frames, rate, 440.0, 0.5f);
    const auto stereo = makeSineBuffer (2, frames, rate, 440.0, 0.5f);
    // The -n option gives sox no input file, and the lone dash sends the result to standard
    // output; the arguments between them choose channels, depth and container.
    const auto sox = [] (const char* arguments)
    { return soxPipeBytes (juce::String ("-n -r 44100 ") + arguments + " - synth 0.05 sine 440"); };
    // Stereo 16-bit takes four bytes per frame, so dropping 400 bytes leaves 2105 of 2205 frames
    // while the header still claims them all. The checks inside are EXPECT because ASSERT cannot
    // be used in a lambda that returns a value.
    const auto cutWav = [&]
    {
        const auto whole = media.file ("whole.wav");
        EXPECT_TRUE (writeAudioFile (whole, stereo, rate, 16));
        juce::MemoryBlock bytes;
        EXPECT_TRUE (whole.loadFileAsData (bytes));
        bytes.setSize (bytes.getSize() - 400); // the last 100 frames
        return bytes;
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int channels;
        // Marks the cases that may be skipped: sox is optional, whereas an empty result from
        // FFmpeg fails the test.
        bool needsSox;
        int expectedFrames;
        bool cut;
    } cases[] = {
        { "ffmpeg-pipe-s16.wav", ffmpegPipeBytes (mono, rate, "pcm_s16le", "wav"), 1, false, frames, false },
        { "ffmpeg-pipe-s24.wav", ffmpegPipeBytes (stereo, rate, "pcm_s24le", "wav"), 2, false, frames, false },
        { "ffmpeg-pipe-s16.aiff", ffmpegPipeBytes (mono, rate, "pcm_s16be", "aiff"), 1, false, frames, false },
        { "ffmpeg-pipe-s24.aiff", ffmpegPipeBytes (stereo, rate, "pcm_s24be", "aiff"), 2, false, frames, false },
        { "sox-pipe-s16.wav", sox ("-c 1 -b 16 -t wav"), 1, true, frames, false },
        { "sox-pipe-s24.wav", sox ("-c 2 -b 24 -t wav"), 2, true, frames, false },
        { "sox-pipe-s16.aiff", sox ("-c 2 -b 16 -t aiff"), 2, true, frames, false },
        { "sox-pipe-s24.aiff", sox ("-c 1 -b 24 -t aiff"), 1, true, frames, false },
        { "cut.wav", cutWav(), 2, false, frames - 100, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Empty bytes are taken to mean that sox is absent, and only this case is passed over.
        if (c.needsSox && c.bytes.isEmpty())
        {
            std::cout << "sox is not installed (Debian package sox): " << c.name << " goes unchecked\n";
            continue;
        }
        ASSERT_FALSE (c.bytes.isEmpty());
        const auto file = media.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto notice = c.cut ? file.getFileName() + " is shorter than its header says" : juce::String();

        const auto decoded = sampleFileDecoder::decode (file, cache.getFormatManager(), SampleCache::maxSampleSeconds);
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        EXPECT_EQ (decoded.buffer->getNumSamples(), c.expectedFrames);
        EXPECT_EQ (decoded.buffer->getNumChannels(), c.channels);
        EXPECT_EQ (decoded.notice, notice);
        // What a pad load tells the user.
        const auto loaded = cache.loadFile (file);
        ASSERT_TRUE (loaded.ok) << loaded.message;
        EXPECT_EQ (loaded.message, notice);

        // Decodes the same bytes from memory, without the file, and must reach the same length and
        // notice.
        const auto downloaded = AudioEngine::decodeAudioBlock (c.bytes, c.name, false, cache.getFormatManager());
        ASSERT_NE (downloaded.buffer, nullptr) << downloaded.error;
        EXPECT_EQ (downloaded.buffer->getNumSamples(), c.expectedFrames);
        EXPECT_EQ (downloaded.notice, notice);
    }
}
