/*
 * Checks what the reader made by SndfileAudioFormat gives for audio files of many kinds, and with
 * which reason it turns others away. Helpers at the top write the files, through the framework's
 * writers, sox, FFmpeg or byte by byte, then open them and compare buffers bit by bit. The tests
 * follow one path: write or build the bytes, open them with createReader, check the length and
 * format, then read samples back. Refusals are checked by their text and, for the length limits,
 * by their kind as well. Streams that make or count their bytes show how much is read before a
 * refusal.
 */
#include "sampleproc/SndfileAudioFormat.h"

#include "sampleproc/ConstantFlac.h"
#include "sampleproc/DecodeBudget.h"
#include "sampleproc/ForeignWriters.h"
#include "sampleproc/MediaFixtures.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

using namespace tulo;
using namespace tulo::test;

namespace
{
// The limit in seconds that most tests here give the format. The refusal text "longer than 600 s"
// and the frame counts beside it are spelled out from this value, so they must change with it.
constexpr double sndfileTestSeconds = 600.0;

// Opens the file with a format that lives only for this call, so the reader handed back has to
// work after its format is gone. When the file is refused the result is null, `why` holds the
// reason and the stream is closed on return.
std::unique_ptr<juce::AudioFormatReader> openWithSndfile (const juce::File& file, juce::String& why)
{
    SndfileAudioFormat format (sndfileTestSeconds);
    std::unique_ptr<juce::InputStream> stream = file.createInputStream();
    return format.createReader (stream, why);
}

/** The framework's reader for a WAV or AIFF file: what read these files before. */
std::unique_ptr<juce::AudioFormatReader> openWithFramework (const juce::File& file)
{
    // Each try gets a stream of its own: createReaderFor takes ownership of the pointer, and the
    // `true` has it delete the stream when the format does not recognise the file. The WAV attempt
    // therefore leaves nothing for the AIFF one to reuse.
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    if (auto reader = std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true)))
        return reader;
    // Null when neither format accepts the file, which callers have to check.
    return std::unique_ptr<juce::AudioFormatReader> (aiff.createReaderFor (file.createInputStream().release(), true));
}

// Reads all frames into one float buffer. The length is narrowed to int, which suits the short
// files used here. A failed read is recorded as a test failure but does not stop the caller, who
// still gets the buffer.
juce::AudioBuffer<float> readWhole (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    EXPECT_TRUE (reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true));
    return buffer;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and two NaNs of the same bits as
// equal. `where` is written only when the buffers differ, so a caller may print it in any case.
bool bitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::String& where)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        where = "shape " + juce::String (a.getNumChannels()) + "x" + juce::String (a.getNumSamples()) + " against " + juce::String (b.getNumChannels()) + "x"
                + juce::String (b.getNumSamples());
        return false;
    }
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
        {
            // A whole channel is compared at once above; this second pass runs only on a mismatch,
            // to name the first frame that differs.
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                {
                    where = "channel " + juce::String (c) + " frame " + juce::String (i) + ": " + juce::String (a.getSample (c, i), 9) + " against "
                            + juce::String (b.getSample (c, i), 9);
                    break;
                }
            return false;
        }
    return true;
}

// Runs sox through the shell and takes exit status 0 as success, so a machine without sox gives
// false as well. The arguments go to the shell as they are: paths have to be quoted by the caller,
// and a redirection may be part of them.
bool soxWrites (const juce::String& arguments)
{
    return std::system (("sox " + arguments + " 2>/dev/null").toRawUTF8()) == 0;
}

// Writes a RIFF chunk: id, little-endian size, body. The size leaves out the pad byte that keeps
// the next chunk on an even offset, so a body of 3 bytes states 3 but takes 4 + 4 + 3 + 1 = 12
// bytes in the file.
void appendChunk (juce::MemoryOutputStream& out, const char* id, const void* body, size_t size)
{
    out.write (id, 4);
    out.writeInt (static_cast<int> (size));
    out.write (body, size);
    if (size & 1)
        out.writeByte (0);
}

/** A WAV's fmt and data chunk bodies. */
struct WavChunks
{
    juce::MemoryBlock fmt, data;
};

// Takes the two chunk bodies out of a plain WAV so that they can be wrapped in another container.
// A chunk that is not found leaves its block empty.
WavChunks chunksOf (const juce::File& wav)
{
    juce::MemoryBlock bytes;
    wav.loadFileAsData (bytes);
    WavChunks chunks;
    for (const auto* id : { "fmt ", "data" })
    {
        const auto at = findWavChunk (bytes, id);
        if (at < 0)
            continue;
        // `at` is the offset of the chunk's id, so the size stands 4 bytes on and the body 8 bytes
        // on.
        const auto size = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + at + 4);
        (std::strcmp (id, "fmt ") == 0 ? chunks.fmt : chunks.data).replaceAll (static_cast<const char*> (bytes.getData()) + at + 8, size);
    }
    return chunks;
}

/** The same audio as RF64: a ds64 chunk gives the sizes, the 32-bit fields say 0xFFFFFFFF. */
bool writeRf64 (const juce::File& source, const juce::File& target)
{
    const auto chunks = chunksOf (source);
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    juce::MemoryOutputStream ds64;
    // What follows the first 8 bytes of the file: "WAVE" (4), ds64 (8 + 28), fmt (8 + its body)
    // and data (8 + its body). A 16-byte fmt and 1001 stereo 16-bit frames, 4004 bytes, give 4 +
    // 36 + 24 + 4012 = 4076. A chunk added to the body has to be added here too.
    const auto riffSize = static_cast<juce::int64> (4 + 8 + 28 + 8 + chunks.fmt.getSize() + 8 + chunks.data.getSize());
    ds64.writeInt64 (riffSize);
    ds64.writeInt64 (static_cast<juce::int64> (chunks.data.getSize()));
    // The sample count is left at 0, and the 0 after it says that no table of further chunk sizes
    // follows. With the two sizes above, the ds64 body comes to 8 + 8 + 8 + 4 = 28 bytes, the
    // number used in riffSize.
    ds64.writeInt64 (0);
    ds64.writeInt (0);
    appendChunk (body, "ds64", ds64.getData(), ds64.getDataSize());
    appendChunk (body, "fmt ", chunks.fmt.getData(), chunks.fmt.getSize());
    body.write ("data", 4);
    // Written by hand because appendChunk would put the real size here. No pad byte is added
    // either: the sources passed in are stereo, so their data is even in bytes at each depth
    // (2002, 4004 and 6006 for 1001 frames).
    body.writeInt (-1);
    body.write (chunks.data.getData(), chunks.data.getSize());
    juce::MemoryOutputStream file;
    file.write ("RF64", 4);
    file.writeInt (-1);
    file.write (body.getData(), body.getDataSize());
    return target.replaceWithData (file.getData(), file.getDataSize());
}

/** The same audio with odd-sized metadata chunks (and their pad bytes) before and after the
    data, the data itself odd-sized when the source's is. */
bool writeWithOddChunks (const juce::File& source, const juce::File& target)
{
    const auto chunks = chunksOf (source);
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    // Three bytes and a pad ahead of fmt: a parser that forgets the pad looks for the next id one
    // byte too early.
    appendChunk (body, "junk", "abc", 3);
    appendChunk (body, "fmt ", chunks.fmt.getData(), chunks.fmt.getSize());
    // An INFO list with one name entry of 5 bytes, "kick" and its zero. That makes 4 + 4 + 4 + 5 =
    // 17 bytes, and the `- 1` at its uses drops the terminator the language adds, which would make
    // the size even.
    const char info[] = "INFOINAM\x05\x00\x00\x00kick\x00";
    appendChunk (body, "LIST", info, sizeof (info) - 1);
    appendChunk (body, "data", chunks.data.getData(), chunks.data.getSize());
    appendChunk (body, "smpl", "0123456", 7);
    appendChunk (body, "LIST", info, sizeof (info) - 1);
    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    // The body already starts with "WAVE" and includes the pad bytes, so its size is just what the
    // RIFF field counts: all that follows the first 8 bytes.
    file.writeInt (static_cast<int> (body.getDataSize()));
    file.write (body.getData(), body.getDataSize());
    return target.replaceWithData (file.getData(), file.getDataSize());
}

// One row of the comparison: `name` becomes the file's name, and its extension picks the container
// for sox. The prefix "sox-" matters too, as the test skips such rows where sox is not installed.
// `write` returns false when the file could not be made.
struct SameSamplesCase
{
    juce::String name;
    std::function<bool (const juce::File&)> write;
};

// Builds 66 rows, 40 of them made by sox. Nothing is written until a row's `write` is called, so
// the lambdas capture by value: the loop variables they use are gone by then.
std::vector<SameSamplesCase> sameSamplesCases (const juce::File& folder)
{
    std::vector<SameSamplesCase> cases;
    // The framework's own writers, every depth they write.
    for (const auto channels : { 1, 2, 6 })
        for (const auto bits : { 8, 16, 24, 32 })
            cases.push_back ({ "framework-" + juce::String (channels) + "ch-" + juce::String (bits) + ".wav", [=] (const juce::File& file)
                               { return writeAudioFile (file, makeSineBuffer (channels, 1001, 44100.0, 220.0, 0.9f), 44100.0, bits, "wav"); } });
    for (const auto bits : { 8, 16, 24 })
        cases.push_back ({ "framework-2ch-" + juce::String (bits) + ".aiff", [=] (const juce::File& file)
                           { return writeAudioFile (file, makeSineBuffer (2, 1001, 48000.0, 220.0, 0.9f), 48000.0, bits, "aiff"); } });

    // sox: integer and float WAV (WAVE_FORMAT_EXTENSIBLE above 16 bits and two channels),
    // AIFF and AIFC big-endian.
    const juce::String synth = " synth 0.05 sine 440 sine 660 sine 1000 sine 1500 sine 2000 sine 3000 gain -0.5";
    // The six tones of `synth` serve the widest file, one for each channel, so channels read in
    // the wrong order show up as different samples.
    for (const auto channels : { 1, 2, 6 })
    {
        for (const auto* encoding : { "-b 8 -e unsigned", "-b 16", "-b 24", "-b 32", "-b 32 -e floating-point" })
        {
            // Makes a file name part of the options: "-b 32 -e floating-point" becomes
            // "b32efloatingpoint". The names have to stay distinct, or one row would write over
            // another's file.
            const auto tag = juce::String (encoding).removeCharacters (" -");
            cases.push_back ({ "sox-" + juce::String (channels) + "ch-" + tag + ".wav", [=] (const juce::File& file)
                               { return soxWrites ("-n -r 44100 -c " + juce::String (channels) + " " + encoding + " " + file.getFullPathName().quoted() + synth); } });
        }
        for (const auto* encoding : { "-b 8", "-b 16", "-b 24", "-b 32" })
        {
            const auto tag = juce::String (encoding).removeCharacters (" -");
            cases.push_back ({ "sox-" + juce::String (channels) + "ch-" + tag + ".aiff", [=] (const juce::File& file)
                               { return soxWrites ("-n -r 44100 -c " + juce::String (channels) + " " + encoding + " " + file.getFullPathName().quoted() + synth); } });
            cases.push_back ({ "sox-" + juce::String (channels) + "ch-" + tag + ".aifc", [=] (const juce::File& file)
                               { return soxWrites ("-n -r 44100 -c " + juce::String (channels) + " " + encoding + " " + file.getFullPathName().quoted() + synth); } });
        }
    }
    // Float samples need AIFC, since plain AIFF holds integers only; hence a row of its own rather
    // than one more encoding in the loop above.
    cases.push_back ({ "sox-float32.aifc", [] (const juce::File& file)
                       { return soxWrites ("-n -r 44100 -c 2 -b 32 -e floating-point " + file.getFullPathName().quoted() + " synth 0.05 sine 440"); } });

    // FFmpeg's muxers: little-endian AIFC ("sowt") and WAV.
    for (const auto* encoder : { "pcm_s16le", "pcm_s16be", "pcm_f32be" })
        cases.push_back ({ juce::String ("ffmpeg-") + encoder + ".aiff", [=] (const juce::File& file)
                           { return writeWithFfmpeg (file, makeSineBuffer (2, 777, 44100.0, 330.0, 0.8f), 44100.0, encoder, "aiff"); } });
    for (const auto* encoder : { "pcm_s16le", "pcm_f32le" })
        cases.push_back ({ juce::String ("ffmpeg-") + encoder + ".wav", [=] (const juce::File& file)
                           { return writeWithFfmpeg (file, makeSineBuffer (2, 777, 44100.0, 330.0, 0.8f), 44100.0, encoder, "wav"); } });

    // RF64, and odd-sized chunks with pad bytes around the data (8-bit mono, 1001 frames: an
    // odd data chunk too).
    for (const auto bits : { 8, 16, 24 })
    {
        // Both rows of a depth share this intermediate file, and each writes it afresh before
        // converting it: two channels for RF64, one for the odd chunks. Rows must therefore run
        // one after another, not side by side.
        const auto plain = folder.getChildFile ("plain-" + juce::String (bits) + ".wav");
        const auto writePlain = [=] (int channels)
        { return writeAudioFile (plain, makeSineBuffer (channels, 1001, 44100.0, 220.0, 0.9f), 44100.0, bits, "wav"); };
        cases.push_back ({ "rf64-" + juce::String (bits) + ".wav", [=] (const juce::File& file)
                           { return writePlain (2) && writeRf64 (plain, file); } });
        cases.push_back ({ "odd-chunks-" + juce::String (bits) + ".wav", [=] (const juce::File& file)
                           { return writePlain (1) && writeWithOddChunks (plain, file); } });
    }
    return cases;
}
} // namespace

TEST (SndfileAudioFormat, ReadsTheSameSamplesAsTheFrameworksReadersBitForBitWholeAndAtAnyStart)
{
    MediaFolder folder;
    const auto soxPresent = soxWrites ("--version >/dev/null");
    // A fixed seed gives the same blocks on each run. The sequence runs on from row to row, so
    // adding, removing or skipping a row changes the blocks of those after it.
    juce::Random random (131);
    int compared = 0;
    for (const auto& row : sameSamplesCases (folder.folder))
    {
        if (row.name.startsWith ("sox-") && ! soxPresent)
            continue;
        const auto file = folder.file (row.name);
        ASSERT_TRUE (row.write (file)) << row.name;

        auto reference = openWithFramework (file);
        ASSERT_NE (reference, nullptr) << row.name;
        juce::String why;
        auto reader = openWithSndfile (file, why);
        ASSERT_NE (reader, nullptr) << row.name << ": " << why;
        EXPECT_EQ (reader->numChannels, reference->numChannels) << row.name;
        EXPECT_EQ (reader->sampleRate, reference->sampleRate) << row.name;
        EXPECT_EQ (reader->lengthInSamples, reference->lengthInSamples) << row.name;
        EXPECT_EQ (reader->bitsPerSample, reference->bitsPerSample) << row.name;
        EXPECT_EQ (reader->usesFloatingPointData, reference->usesFloatingPointData) << row.name;

        const auto whole = readWhole (*reader);
        juce::String where;
        EXPECT_TRUE (bitEqual (whole, readWhole (*reference), where)) << row.name << ": " << where;

        // Random blocks, backwards and forwards and past the end, equal the whole read.
        const auto length = static_cast<int> (reader->lengthInSamples);
        // For a file of 1001 frames, `start` runs from 0 to 1040 and `count` from 1 to 700. A
        // block of 200 from frame 900 takes 101 frames from the file and expects 99 zeros after
        // them; one from frame 1020 expects zeros alone.
        for (int block = 0; block < 24; ++block)
        {
            const auto start = random.nextInt (length + 40);
            const auto count = 1 + random.nextInt (700);
            juce::AudioBuffer<float> part (whole.getNumChannels(), count);
            part.clear();
            ASSERT_TRUE (reader->read (&part, 0, count, start, true, true)) << row.name;
            for (int c = 0; c < whole.getNumChannels(); ++c)
                for (int i = 0; i < count; ++i)
                {
                    const auto expected = start + i < length ? whole.getSample (c, start + i) : 0.0f;
                    ASSERT_EQ (part.getSample (c, i), expected) << row.name << " at " << start + i;
                }
        }
        ++compared;
    }
    // Skipped rows are not counted, so the test cannot pass on a table that was mostly skipped.
    EXPECT_GE (compared, 30);
}

// Each float has an exact double, and turning it back gives the same float, so the samples can be
// held to the source bit for bit rather than within a tolerance.
TEST (SndfileAudioFormat, ReadsFloat64WavAsFloatsOfItsSamples)
{
    MediaFolder folder;
    const auto source = makeSineBuffer (2, 500, 44100.0, 440.0, 0.7f);
    const auto file = folder.file ("float64.wav");
    const auto bytes = soxFileBytes (SoxLayout::float64Wav, source, 44100.0);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String why;
    auto reader = openWithSndfile (file, why);
    ASSERT_NE (reader, nullptr) << why;
    EXPECT_EQ (reader->bitsPerSample, 64u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    juce::String where;
    EXPECT_TRUE (bitEqual (readWhole (*reader), source, where)) << where;
}

TEST (SndfileAudioFormat, RefusesBytesItCannotReadWithAReasonAndLeavesTheStreamWithTheCaller)
{
    SndfileAudioFormat format (sndfileTestSeconds);
    const char junk[] = "this is no sound file at all, only some words of text";
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (junk, sizeof (junk), false);
    // A start other than 0 tells a stream put back where it was from one merely rewound to the
    // beginning.
    stream->setPosition (3);
    juce::String why;
    EXPECT_EQ (format.createReader (stream, why), nullptr);
    EXPECT_TRUE (why.isNotEmpty());
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getPosition(), 3);

    // The same pointer with a length of 0. `why` still holds the reason from the refusal above, so
    // the comparison also shows that it is replaced.
    std::unique_ptr<juce::InputStream> empty = std::make_unique<juce::MemoryInputStream> (junk, 0, false);
    EXPECT_EQ (format.createReader (empty, why), nullptr);
    EXPECT_EQ (why, "the file is empty");
}

TEST (SndfileAudioFormat, RefusesFilesLongerThanItsLimitBeforeReadingThem)
{
    MediaFolder folder;
    const auto file = folder.file ("long.wav");
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 22050, 11025.0, 440.0, 0.5f), 11025.0, 16));
    // 22050 frames at 11025 Hz last 2 s, over the limit of 1.5 s. The reason states the limit in
    // whole seconds, cut off and not rounded, hence "1 s".
    SndfileAudioFormat format (1.5);
    std::unique_ptr<juce::InputStream> stream = file.createInputStream();
    juce::String why;
    EXPECT_EQ (format.createReader (stream, why), nullptr);
    EXPECT_EQ (why, "longer than 1 s");
}

// The budget is in samples (frames times channels): at 192 kHz stereo it is reached at 300 s,
// well within the seconds a load takes, whether the length is stated or counted by decoding.
TEST (SndfileAudioFormat, RefusesFilesOverTheDecodeBudgetAtItsEdgeWhetherTheirLengthIsStatedOrCounted)
{
    constexpr juce::int64 budgetFrames = decodeBudget::maxDecodedSamples / 2;
    // Each pair of rows sits on both sides of the edge: budgetFrames is read, one frame more is
    // refused. In the last row 28,800,001 frames of three channels are about 86.4 million samples,
    // under the budget's 115.2 million, so only the seconds can refuse it.
    const struct
    {
        int rate, channels;
        juce::int64 frames;
        bool statesLength;
        const char* refusal; // none: it reads
    } cases[] = {
        { 192000, 2, budgetFrames, true, nullptr },
        { 192000, 2, budgetFrames + 1, true, decodeBudget::overBudgetReason },
        { 192000, 2, budgetFrames, false, nullptr },
        { 192000, 2, budgetFrames + 1, false, decodeBudget::overBudgetReason },
        // Three channels of 48 kHz reach 600 s before the budget.
        { 48000, 3, 600 * 48000 + 1, true, "longer than 600 s" },
    };
    SndfileAudioFormat format (sndfileTestSeconds);
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.channels) + " channels of " + juce::String (c.frames) + " frames, " + (c.statesLength ? "stated" : "counted");
        const auto bytes = constantFlacBytes (c.channels, c.rate, c.frames, c.statesLength, 1000);
        std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
        juce::String why;
        // Starts at a value that none of the refused rows expects, so a refusal that left it unset
        // would fail the check of the kind below.
        auto kind = SndfileAudioFormat::Refusal::unread;
        const auto reader = format.createReader (stream, why, &kind);
        if (c.refusal == nullptr)
        {
            ASSERT_NE (reader, nullptr) << what << ": " << why;
            EXPECT_EQ (reader->lengthInSamples, c.frames) << what;
            // Its last frame is there, at the level written.
            juce::AudioBuffer<float> last (c.channels, 1);
            // Reading the very last frame shows that the length, stated or counted, is backed by
            // audio. The level written is 1000 on a 16-bit scale, so about 0.0305 is expected.
            ASSERT_TRUE (reader->read (&last, 0, 1, c.frames - 1, true, true)) << what;
            EXPECT_NEAR (last.getSample (c.channels - 1, 0), 1000.0f / 32768.0f, 1.0e-6f) << what;
        }
        else
        {
            EXPECT_EQ (reader, nullptr) << what;
            EXPECT_EQ (why, c.refusal) << what;
            EXPECT_EQ (kind, juce::String (c.refusal).startsWith ("longer") ? SndfileAudioFormat::Refusal::tooLong : SndfileAudioFormat::Refusal::overBudget) << what;
        }
    }
}

namespace
{
/** An MP3 of `count` silent MPEG-1 Layer III frames (48 kHz stereo, 32 kbit/s, no side
    information), with no Xing or Info header: its length is only an estimate to libsndfile. */
juce::MemoryBlock silentMp3Frames (int count)
{
    constexpr int frameBytes = 144 * 32000 / 48000;
    // The block is zeroed, so only the four header bytes of each frame need setting. A frame takes
    // 144 * 32000 / 48000 = 96 bytes.
    juce::MemoryBlock bytes ((size_t) count * frameBytes, true);
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    for (int frame = 0; frame < count; ++frame)
    {
        auto* header = data + (size_t) frame * frameBytes;
        header[0] = 0xFF; // sync, MPEG-1, Layer III, no CRC
        header[1] = 0xFB;
        header[2] = 0x14; // 32 kbit/s, 48 kHz, no padding
        header[3] = 0x00; // stereo
    }
    return bytes;
}
} // namespace

// An MP3 whose length no header states is counted from its frame headers, not by decoding it,
// and held to the budget by that count: at the budget's edge it reads to its last frame, one
// frame more and it is refused before any of it is decoded.
TEST (SndfileAudioFormat, AnMp3WithoutALengthHeaderIsCountedFromItsFrameHeadersAndHeldToTheBudget)
{
    constexpr int mp3FrameSamples = 1152;
    // 57.6 million samples per channel over 1152 per MP3 frame give 50,000 frames, about 4.8 MB of
    // file.
    constexpr int budgetMp3Frames = (int) (decodeBudget::maxDecodedSamples / 2 / mp3FrameSamples);
    // The division above has to come out even. With a budget that is no multiple of 2304 samples,
    // the last frame count allowed would fall short of the edge, and this stops the build instead.
    static_assert ((juce::int64) budgetMp3Frames * mp3FrameSamples * 2 == decodeBudget::maxDecodedSamples);
    // Seconds are no bound here: 57.6 million frames at 48 kHz are 1,200 s.
    SndfileAudioFormat format (4000.0);
    for (const auto count : { budgetMp3Frames, budgetMp3Frames + 1 })
    {
        const auto what = juce::String (count) + " frames";
        const auto bytes = silentMp3Frames (count);
        std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
        juce::String why;
        auto kind = SndfileAudioFormat::Refusal::unread;
        const auto reader = format.createReader (stream, why, &kind);
        if (count == budgetMp3Frames)
        {
            ASSERT_NE (reader, nullptr) << what << ": " << why;
            EXPECT_EQ (reader->lengthInSamples, (juce::int64) count * mp3FrameSamples) << what;
            juce::AudioBuffer<float> last (2, 1);
            EXPECT_TRUE (reader->read (&last, 0, 1, reader->lengthInSamples - 1, true, true)) << what;
        }
        else
        {
            EXPECT_EQ (reader, nullptr) << what;
            EXPECT_EQ (why, decodeBudget::overBudgetReason) << what;
            EXPECT_EQ (kind, SndfileAudioFormat::Refusal::overBudget) << what;
        }
    }
}

namespace
{
/** The MP3 of `silentMp3Frames`, made as it is read rather than held, counting the bytes read:
    a stream of any length costs nothing until it is read. */
class SilentMp3Stream final : public juce::InputStream
{
public:
    static constexpr int frameBytes = 144 * 32000 / 48000;

    explicit SilentMp3Stream (juce::int64 frames) : length (frames * frameBytes) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        // A position outside the stream is moved to its nearest end and still reported as success;
        // a read from the end then gives 0 bytes.
        position = juce::jlimit<juce::int64> (0, length, newPosition);
        return true;
    }

    // Each byte follows from its position alone, so reading after a seek needs no other state. Six
    // bytes from position 94 are the last two zeros of one frame and the four header bytes of the
    // next. Near the end fewer bytes are given than asked for.
    int read (void* destination, int bytes) override
    {
        const auto count = static_cast<int> (std::min<juce::int64> (bytes, length - position));
        auto* out = static_cast<std::uint8_t*> (destination);
        static constexpr std::uint8_t header[] = { 0xFF, 0xFB, 0x14, 0x00 };
        for (int i = 0; i < count; ++i)
        {
            const auto inFrame = (position + i) % frameBytes;
            out[i] = inFrame < 4 ? header[inFrame] : 0;
        }
        position += count;
        bytesRead += count;
        return count;
    }

    // Counts the bytes handed out, so a stretch read twice counts twice.
    juce::int64 bytesRead = 0;

private:
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

// An MP3 without a length header whose frames play far more than a load takes is refused
// once its frames pass the limit, not read through first: of a gigabyte of frames, no more
// is read than the limit's frames and a little, whichever limit (the decode budget, or the
// seconds a load takes) is the nearer.
TEST (SndfileAudioFormat, AnMp3WithoutALengthHeaderIsReadOnlyUntilItsFramesPassTheLimit)
{
    constexpr int mp3FrameSamples = 1152;
    constexpr juce::int64 streamFrames = 10'000'000; // 960 MB, 64 hours at 48 kHz
    const struct
    {
        double maxSeconds;
        juce::int64 limitFrames; // per channel
        const char* refusal;
        SndfileAudioFormat::Refusal kind;
    } cases[] = {
        { 4000.0, decodeBudget::maxDecodedSamples / 2, decodeBudget::overBudgetReason, SndfileAudioFormat::Refusal::overBudget },
        { sndfileTestSeconds, (juce::int64) sndfileTestSeconds * 48000, "longer than 600 s", SndfileAudioFormat::Refusal::tooLong },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.refusal);
        SndfileAudioFormat format (c.maxSeconds);
        // The plain pointer is kept to read the counter afterwards, while `stream` owns the
        // object. A refusal leaves the stream there, so the counter can still be read after
        // createReader.
        auto* counted = new SilentMp3Stream (streamFrames);
        std::unique_ptr<juce::InputStream> stream (counted);
        juce::String why;
        auto kind = SndfileAudioFormat::Refusal::unread;
        const auto reader = format.createReader (stream, why, &kind);
        EXPECT_EQ (reader, nullptr);
        EXPECT_EQ (why, c.refusal);
        EXPECT_EQ (kind, c.kind);
        // The budget's 57.6 million samples per channel are 50,000 frames or 4.8 MB; 600 s at 48
        // kHz are 25,000 frames or 2.4 MB. The check below allows a quarter more, 6 MB and 3 MB,
        // out of 960 MB.
        const auto limitBytes = c.limitFrames / mp3FrameSamples * SilentMp3Stream::frameBytes;
        std::cout << counted->bytesRead << " bytes read of " << counted->getTotalLength() << " for a limit of " << limitBytes << "\n";
        EXPECT_LT (counted->bytesRead, limitBytes + limitBytes / 4);
    }
}

TEST (SndfileAudioFormat, AFlacWhoseHeaderClaimsMoreThanItHoldsReadsTheFramesItHolds)
{
    const auto file = testFixturesFolder().getChildFile ("hostile-audio/pad-load-flac-claims-600s-768k.flac");
    juce::String why;
    auto reader = openWithSndfile (file, why);
    ASSERT_NE (reader, nullptr) << why;
    EXPECT_EQ (reader->lengthInSamples, 1500);
}

TEST (SndfileAudioFormat, CompressedFilesItWritesLoadTheirOwnLength)
{
    MediaFolder folder;
    const auto source = makeSineBuffer (1, 11025, 44100.0, 440.0, 0.5f);
    struct Encoding
    {
        const char* name;
        int format;
        // Opus takes only a few sample rates and 44100 is not among them, so that row says 48000.
        // The same 11025 samples are written, which then last a little less; only their count is
        // checked.
        int rate;
    };
    for (const auto& encoding : { Encoding { "x.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100 }, Encoding { "x.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100 },
                                  Encoding { "x.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000 },
                                  // LAME's encoder delay and padding, told by its gapless header.
                                  Encoding { "x.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100 } })
    {
        const auto file = folder.file (encoding.name);
        SF_INFO info {};
        info.channels = 1;
        info.samplerate = encoding.rate;
        info.format = encoding.format;
        auto* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (out, nullptr) << encoding.name << ": " << sf_strerror (nullptr);
        EXPECT_EQ (sf_writef_float (out, source.getReadPointer (0), 11025), 11025);
        // Closing writes out what the encoder still holds and completes the file, so it has to
        // come before the file is opened for reading.
        sf_close (out);

        juce::String why;
        auto reader = openWithSndfile (file, why);
        ASSERT_NE (reader, nullptr) << encoding.name << ": " << why;
        // The lossy codecs work in whole blocks: 11025 samples fill more than nine MP3 frames of
        // 1152, so ten or more are stored. An exact length shows that the added samples are left
        // out.
        EXPECT_EQ (reader->lengthInSamples, 11025) << encoding.name;
        // The last frame is there and the next is silence.
        juce::AudioBuffer<float> tail (1, 2);
        EXPECT_TRUE (reader->read (&tail, 0, 2, 11024, true, true));
        EXPECT_EQ (tail.getSample (0, 1), 0.0f) << encoding.name;
    }
}

// One NaN at frame 200 is enough to fail the read of all 300 frames, yet the buffer must come back
// finite throughout, so a caller that ignores the result still gets no NaN.
TEST (SndfileAudioFormat, AFileOfSamplesThatAreNotFiniteFailsItsReadAndHandsOnSilence)
{
    MediaFolder folder;
    juce::AudioBuffer<float> source (1, 300);
    for (int i = 0; i < 300; ++i)
        source.setSample (0, i, i == 200 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
    const auto file = folder.file ("nan.wav");
    ASSERT_TRUE (writeAudioFile (file, source, 44100.0, 32));

    juce::String why;
    auto reader = openWithSndfile (file, why);
    ASSERT_NE (reader, nullptr) << why;
    juce::AudioBuffer<float> out (1, 300);
    EXPECT_FALSE (reader->read (&out, 0, 300, 0, true, true));
    // Asked after the read, since it is the read that comes upon the sample. It tells this failure
    // from a read that failed for another reason.
    EXPECT_TRUE (readerFoundNonFiniteSamples (*reader));
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

// Run once by hand over a folder of real samples (Debian's hydrogen-drumkits):
// TULO_SAME_SAMPLES_FOLDER=/usr/share/hydrogen/data/drumkits build/tests/tulo_tests
//     --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_SameSamplesOverAFolder*'
TEST (SndfileAudioFormat, DISABLED_SameSamplesOverAFolderAsTheFrameworksReaders)
{
    const auto* folderPath = std::getenv ("TULO_SAME_SAMPLES_FOLDER");
    if (folderPath == nullptr)
        GTEST_SKIP() << "TULO_SAME_SAMPLES_FOLDER names no folder";
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    int files = 0, equal = 0, frameworkRefused = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (folderPath), true, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (! file.hasFileExtension ("wav;flac;aif;aiff;aifc"))
            continue;
        ++files;
        std::unique_ptr<juce::AudioFormatReader> reference;
        // The first format to accept the file gives the reference and the rest are then passed
        // over. Each attempt opens a new stream, as a refused one is deleted.
        for (auto* format : std::initializer_list<juce::AudioFormat*> { &wav, &aiff, &flac })
            if (reference == nullptr)
                reference.reset (format->createReaderFor (file.createInputStream().release(), true));
        juce::String why;
        auto reader = openWithSndfile (file, why);
        if (reference == nullptr)
        {
            ++frameworkRefused;
            std::cout << "framework refuses " << file.getFullPathName() << (reader != nullptr ? " (libsndfile reads it)" : "") << "\n";
            continue;
        }
        if (reader == nullptr)
        {
            std::cout << "libsndfile refuses " << file.getFullPathName() << ": " << why << "\n";
            continue;
        }
        juce::String where;
        // The shapes are compared first, so files of unequal length are never read whole; `where`
        // is then empty in the line printed below.
        if (reader->lengthInSamples == reference->lengthInSamples && reader->numChannels == reference->numChannels
            && reader->sampleRate == reference->sampleRate && bitEqual (readWhole (*reader), readWhole (*reference), where))
            ++equal;
        else
            std::cout << "differs " << file.getFullPathName() << ": " << reader->lengthInSamples << " against " << reference->lengthInSamples << " frames; "
                      << where << "\n";
    }
    // The outcome is this printed tally: a differing file does not fail the test. Files neither
    // equal nor refused by the framework either differ or were refused by libsndfile, and each of
    // them has a line of its own above.
    std::cout << files << " files, " << equal << " equal, " << frameworkRefused << " the framework does not read\n";
}
