/*
 * Checks that pad audio survives the trip through its WAV entry and that damaged or overclaiming
 * entries are refused. writeWavEntry stores 24-bit samples and gives back a gainShift, the power
 * of two that brings loud peaks within full scale; readWavEntry needs the same shift to restore
 * the level. Above these, decodePadEntry checks an entry against the crc32 and length from the
 * manifest, and readPadEntry finds the bytes in the zip or, given a receipt, in the shared store.
 * The last tests damage headers at random under an allocation limit and compare the decoder with
 * JUCE's own reader.
 */
#include "project/format/PadAudioEntry.h"
#include "project/ContainerTestSupport.h"
#include "project/format/ContainerZip.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectBundle.h"
#include "project/format/SharedSampleStore.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

using namespace tulo::project;
using tulo::test::TestFolder;

namespace
{
juce::AudioBuffer<float> monoOf (std::initializer_list<float> samples)
{
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    int frame = 0;
    for (auto sample : samples)
        buffer.setSample (0, frame++, sample);
    return buffer;
}

// Bytes and shift belong together: the samples are stored divided by 2 to the gainShift, so
// decoding with another shift changes the level. The -1 is a shift that no test expects, which
// exposes an encoder that leaves it unset.
struct Encoded
{
    juce::MemoryBlock bytes;
    int gainShift = -1;
};

Encoded encode (const juce::AudioBuffer<float>& buffer, double rate = 26040.0)
{
    Encoded result;
    EXPECT_TRUE (writeWavEntry (buffer, rate, result.bytes, result.gainShift).ok);
    return result;
}

juce::AudioBuffer<float> decode (const Encoded& encoded)
{
    juce::AudioBuffer<float> out;
    double rate = 0.0;
    EXPECT_TRUE (readWavEntry (encoded.bytes, out, rate, encoded.gainShift).ok);
    return out;
}

/** A WAV header of 8-bit mono samples that claims `frames` frames and holds `held` bytes. */
juce::MemoryBlock wavHeaderClaiming (juce::uint32 frames, int held)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("RIFF", 4);
    // The RIFF size is 36 plus the data: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data
    // header. Frames equal bytes here because a mono 8-bit frame is one byte. The claim does not
    // depend on held, so it can far exceed what the block has.
    out.writeInt (static_cast<int> (36 + frames));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (26040);
    out.writeInt (26040);
    out.writeShort (1);
    out.writeShort (8);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (frames));
    for (int i = 0; i < held; ++i)
        out.writeByte (static_cast<char> (0x80));
    out.flush();
    // The stream may enlarge the block ahead of what it writes, so the block is cut to the 44
    // header bytes plus held.
    block.setSize (out.getDataSize());
    return block;
}
} // namespace

TEST (PadAudioEntry, GainShiftKeepsThePeakWithinFullScale)
{
    // The shift is the smallest that brings the peak to 1.0 or below: 3.9 / 4 is 0.975 and 4.0 / 4
    // is exactly 1.0, so both take 2. For 1e30 about 100 would be needed, but the shift stops at
    // 60, so that peak cannot come back and is not decoded.
    const struct
    {
        float peak;
        int gainShift;
    } cases[] = { { 1.0f, 0 }, { 1.5f, 1 }, { 3.9f, 2 }, { 4.0f, 2 }, { 1.0e30f, 60 } };

    for (const auto& row : cases)
    {
        const auto encoded = encode (monoOf ({ 0.25f, -row.peak, 0.0f }));
        EXPECT_EQ (encoded.gainShift, row.gainShift) << row.peak;
        if (row.gainShift < 60)
        {
            const auto decoded = decode (encoded);
            EXPECT_NEAR (decoded.getSample (0, 1), -row.peak, row.peak * 1.0e-6f) << row.peak;
            // A 24-bit step is 2^-23 of full scale and grows with the shift, so this allows two
            // steps: 2^-20 at a shift of 2.
            EXPECT_NEAR (decoded.getSample (0, 0), 0.25f, std::ldexp (1.0f, row.gainShift - 22)) << row.peak;
        }
    }
}

TEST (PadAudioEntry, FullScaleClampsToTheTwentyFourBitRange)
{
    // +1.0 would be 8388608, one past the largest 24-bit value, so it loses one step, while -1.0
    // fits exactly.
    const auto decoded = decode (encode (monoOf ({ 1.0f, -1.0f, 0.5f })));
    EXPECT_EQ (std::lround (decoded.getSample (0, 0) * 8388608.0), 8388607);
    EXPECT_EQ (std::lround (decoded.getSample (0, 1) * 8388608.0), -8388608);
    EXPECT_EQ (decoded.getSample (0, 2), 0.5f);
}

TEST (PadAudioEntry, NonFiniteSamplesBecomeSilenceAndLeaveTheLevelAlone)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto bad : { inf, -inf, nan })
    {
        // If an infinite sample counted towards the peak, the shift would rise and cost the good
        // samples precision; 0 shows that it was left out. 0.5 and -0.75 are whole numbers of
        // 24-bit steps, so they come back exactly.
        const auto encoded = encode (monoOf ({ 0.5f, bad, -0.75f }));
        EXPECT_EQ (encoded.gainShift, 0);
        const auto decoded = decode (encoded);
        EXPECT_EQ (decoded.getSample (0, 0), 0.5f);
        EXPECT_EQ (decoded.getSample (0, 1), 0.0f);
        EXPECT_EQ (decoded.getSample (0, 2), -0.75f);
    }
}

TEST (PadAudioEntry, EncoderRefusesWhatCannotBeAWav)
{
    juce::MemoryBlock bytes;
    int gainShift = 0;
    EXPECT_EQ (writeWavEntry (monoOf ({ 0.1f }), 0.0, bytes, gainShift).message, "invalid sample rate");
    EXPECT_EQ (writeWavEntry (juce::AudioBuffer<float>(), 26040.0, bytes, gainShift).message, "empty buffer");
}

TEST (PadAudioEntry, DecoderRefusesDamagedAndHostileEntries)
{
    const auto entry = encode (*tulo::test::sineBuffer (2, 1000, 3.0));
    const auto crc = crc32Of (entry.bytes);
    std::unique_ptr<juce::AudioBuffer<float>> out;
    juce::String message;

    auto flipped = entry.bytes;
    flipped[100] = static_cast<char> (flipped[100] ^ 0x01);
    EXPECT_FALSE (decodePadEntry (flipped, crc, 1000, 0, out, message));
    EXPECT_EQ (message, "crc32 mismatch (manifest " + hex8 (crc) + ", entry " + hex8 (crc32Of (flipped)) + ")");

    EXPECT_FALSE (decodePadEntry (entry.bytes, crc, 999, 0, out, message));
    EXPECT_EQ (message, "lengthSamples mismatch (manifest 999, entry 1000)");
    EXPECT_EQ (out, nullptr);

    ASSERT_TRUE (decodePadEntry (entry.bytes, crc, 1000, 0, out, message));
    EXPECT_EQ (out->getNumChannels(), 2);

    // Frame counts from a header are claims; neither may size a buffer.
    const auto tooLong = wavHeaderClaiming (0x80000000u, 64);
    // 0x80000000 is one past the largest int, the type of a buffer's frame count. Header and
    // manifest agree on it and the crc is taken from the block itself, so it is left to the length
    // limit to refuse it.
    EXPECT_FALSE (decodePadEntry (tooLong, crc32Of (tooLong), 0x80000000ll, 0, out, message));
    EXPECT_EQ (message, "WAV too long");
    // 64 bytes posing as 100000000 frames. A manifest that says 1000 gives a mismatch; one that
    // repeats the claim gets past that check, and the entry fails when its samples are read.
    const auto overclaimed = wavHeaderClaiming (100000000u, 64);
    EXPECT_FALSE (decodePadEntry (overclaimed, crc32Of (overclaimed), 1000, 0, out, message));
    EXPECT_EQ (message, "lengthSamples mismatch (manifest 1000, entry 100000000)");
    EXPECT_FALSE (decodePadEntry (overclaimed, crc32Of (overclaimed), 100000000, 0, out, message));
    EXPECT_EQ (message, "WAV read failed");
    juce::MemoryBlock noise (500);
    EXPECT_FALSE (decodePadEntry (noise, crc32Of (noise), 10, 0, out, message));
    EXPECT_EQ (message, "not a readable WAV");
}

TEST (PadAudioEntry, MissingEntriesNameTheEntryOrTheReceipt)
{
    TestFolder temp ("tulo-pad-entry-test");
    const auto pad = encode (*tulo::test::sineBuffer (1, 500, 2.0));
    const auto crc = crc32Of (pad.bytes);
    const auto zipBytes = tulo::test::buildRawZip ({ tulo::test::textEntry ("project.json", "{}") });
    // The zip holds project.json alone, so the pad entry is not found in it. The stream reads
    // zipBytes in place, so zipBytes must outlive zip.
    ContainerZip zip (std::make_unique<juce::MemoryInputStream> (zipBytes, false));

    PadAudioRecord record;
    const auto hash = contentHashHex (pad.bytes);
    const Receipt receipt { hash, static_cast<juce::int64> (pad.bytes.getSize()) };
    const auto storeRoot = temp.folder.getChildFile ("AudioStore");
    const auto emptyRoot = temp.folder.getChildFile ("Empty");

    // Without a receipt the entry is sought in the zip, and its absence is no receipt problem.
    // With one, a null store and an empty store fail alike. A receipt one byte too long fails
    // although its hash is right, so the size is checked as well.
    const struct
    {
        std::optional<Receipt> receipt;
        const juce::File* store;
        bool ok;
        const char* message;
        bool receiptProblem;
    } cases[] = {
        { std::nullopt, nullptr, false, "entry 'bank-A/pad-1.wav' missing", false },
        { receipt, nullptr, false, "receipt missing (", true },
        { receipt, &emptyRoot, false, "receipt missing (", true },
        { Receipt { hash, receipt.bytes + 1 }, &storeRoot, false, "receipt mismatch (size mismatch)", true },
        { receipt, &storeRoot, true, "", false },
    };

    ASSERT_TRUE (SharedSampleStore (storeRoot).writeEntry (hash, pad.bytes).ok);
    for (const auto& row : cases)
    {
        // A fresh registry for each row, so that the hash counted after the good read can only
        // come from that read.
        LiveBlobRegistry live { true, {} };
        const PadEntryReadContext context { &zip, row.store, &live };
        std::unique_ptr<juce::AudioBuffer<float>> out;
        juce::String message;
        bool receiptProblem = false;
        EXPECT_EQ (readPadEntry (context, record.audioEntryPath(), row.receipt, crc, 500, pad.gainShift, out, message, receiptProblem), row.ok);
        EXPECT_EQ (receiptProblem, row.receiptProblem);
        if (juce::String (row.message) == "receipt missing (")
            EXPECT_EQ (message, "receipt missing (" + hash.substring (0, 8) + ")");
        else if (! row.ok)
            EXPECT_EQ (message, row.message);
        else
            EXPECT_EQ (live.blobs.count (hash), 1u);
    }
}

TEST (PadAudioEntry, EncodeKeysNeedBothTheKeyAndTheToken)
{
    EXPECT_EQ (makeEncodeKey ("pad:A:1", 7, 26040.0).text, "pad:A:1#7");
    EXPECT_TRUE (makeEncodeKey ("pad:A:1", 0, 26040.0).text.isEmpty());
    EXPECT_TRUE (makeEncodeKey ({}, 7, 26040.0).text.isEmpty());
    // NaN is unequal to itself, so a key with a NaN rate does not match even itself.
    const auto nanKey = makeEncodeKey ("k", 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE (nanKey.matches (nanKey));
}

TEST (PadAudioEntry, DamagedHeadersFailOrDecodeButNeverCrash)
{
    const auto entry = encode (*tulo::test::sineBuffer (2, 300, 3.0));
    juce::Random random (99);
    for (int trial = 0; trial < 400; ++trial)
    {
        auto bytes = entry.bytes;
        for (int flips = 0; flips < 3; ++flips)
            bytes[static_cast<size_t> (random.nextInt (48))] = static_cast<char> (random.nextInt (256));
        juce::AudioBuffer<float> out;
        double rate = 0.0;
        // Created after the damaged copy so that the copy is not counted. The factor 4 in the
        // limit fits the tightest case, 8-bit samples, where one byte of the entry becomes one
        // four-byte float.
        tulo::test::AllocationCounter counter;
        const auto read = readWavEntry (bytes, out, rate, 0);
        // Whatever the header claims, the buffer holds no more floats than the entry has bytes.
        EXPECT_LE (counter.peakBytes(), 4 * static_cast<long long> (bytes.getSize()) + 4096);
        if (read.ok)
        {
            EXPECT_GT (out.getNumChannels(), 0);
            EXPECT_GT (out.getNumSamples(), 0);
        }
    }
}

TEST (PadAudioEntry, DecodesEveryWavTheFrameworkWritesAsItsReaderDoes)
{
    // Whatever the framework's writer makes, at any depth and channel count and with metadata
    // chunks before the samples, decodes to the very samples its own reader gives. More than
    // two channels take the extensible format; 32 bits are float.
    const struct
    {
        int bits;
        int channels;
        bool metadata;
    } cases[] = { { 8, 1, false }, { 16, 2, true }, { 24, 1, false }, { 24, 3, true }, { 32, 2, false }, { 32, 1, true } };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (juce::String (row.bits) + " bits, " + juce::String (row.channels) + " channels");
        // 777 is odd, so for 8-bit mono the sample data has an odd byte count, which RIFF follows
        // with a padding byte.
        const auto source = tulo::test::sineBuffer (row.channels, 777, 5.0, 0.9f);
        juce::StringPairArray metadata;
        if (row.metadata)
        {
            metadata.set (juce::WavAudioFormat::bwavDescription, "a pad");
            metadata.set ("MidiUnityNote", "60");
            metadata.set ("NumSampleLoops", "1");
            metadata.set ("Loop0Start", "10");
            metadata.set ("Loop0End", "500");
        }
        juce::MemoryBlock bytes;
        {
            // The inner scope destroys the writer before the bytes are read, since the writer
            // completes the WAV header as it closes.
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                new juce::MemoryOutputStream (bytes, false), 44100.0, static_cast<unsigned int> (row.channels), row.bits, metadata, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (*source, 0, source->getNumSamples()));
        }

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> expected (row.channels, static_cast<int> (reader->lengthInSamples));
        ASSERT_TRUE (reader->read (&expected, 0, expected.getNumSamples(), 0, true, true));

        juce::AudioBuffer<float> decoded;
        double rate = 0.0;
        ASSERT_TRUE (readWavEntry (bytes, decoded, rate, 0).ok);
        EXPECT_EQ (rate, 44100.0);
        ASSERT_EQ (decoded.getNumChannels(), row.channels);
        ASSERT_EQ (decoded.getNumSamples(), 777);
        for (int channel = 0; channel < row.channels; ++channel)
            for (int frame = 0; frame < 777; ++frame)
                ASSERT_EQ (decoded.getSample (channel, frame), expected.getSample (channel, frame)) << channel << ":" << frame;
    }
}
