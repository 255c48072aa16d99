/*
 * Pins down the byte format of a .sp12 disk image by driving decodeSp12Image and encodeSp12Image
 * against each other and against records patched in by hand. Most cases start from an encoded
 * image, alter some bytes or fields, and check the decoded sounds, the report lines or the
 * re-encoded bytes. Two rules run through them: bytes that no field describes survive a decode and
 * encode, and a refused call leaves its output as it was. Sounds are named in messages by pad
 * label, where slot 0 is D1 and slot 31 is A8.
 */
#include "diskimage/DiskImageTestSupport.h"

namespace tulo::sp1200
{
namespace
{
    using namespace test;

    Bytes freshImage() { return encodedImage (Sp12Image {}); }

    // A failed decode is recorded but the image is still returned, so callers assert the number of
    // sounds before they index into it.
    Sp12Image decoded (const Bytes& bytes, juce::StringArray* report = nullptr)
    {
        Sp12Image image;
        const auto status = decodeSp12Image (bytes, image, report);
        EXPECT_TRUE (status.ok) << status.message;
        return image;
    }
} // namespace

TEST (Sp12Image, WrongSizesAreRefusedWithBothCounts)
{
    // One byte short, one byte long and empty: the size must match exactly.
    for (const int size : { 824545, 824547, 0 })
    {
        Sp12Image image;
        // A marker value in the target, checked below, shows that a refusal happens before the
        // image is changed.
        image.preservedByteA = 0x12;
        const auto status = decodeSp12Image (Bytes (static_cast<size_t> (size)), image);
        EXPECT_FALSE (status.ok);
        EXPECT_EQ (status.message, "Not a .sp12 image: expected 824546 bytes, got " + juce::String (size));
        EXPECT_EQ (image.preservedByteA, 0x12);
    }
}

TEST (Sp12Image, LengthWordsOfThreeOrFewerSamplesLeaveTheSlotEmpty)
{
    // A length word holds the negated sample count modulo 65536. 0xFFFC is 65536 - 4, so four
    // samples; 0xFFFD means three and 0xFFFF one, both too short to count as a sound.
    struct Case
    {
        std::uint16_t word;
        int expectedCount;
    };
    for (const auto& c : { Case { 0x0000, 0 }, Case { 0xFFFD, 0 }, Case { 0xFFFF, 0 }, Case { 0xFFFC, 4 } })
    {
        auto bytes = freshImage();
        setSoundRecord (bytes, 5, 0, 0x80, 100, c.word);
        juce::StringArray report;
        const auto image = decoded (bytes, &report);
        // An empty slot is a normal state, so it must not produce a report line.
        EXPECT_TRUE (report.isEmpty()) << report.joinIntoString ("|");
        if (c.expectedCount == 0)
            EXPECT_TRUE (image.sounds.empty()) << c.word;
        else
        {
            ASSERT_EQ (image.sounds.size(), 1u);
            EXPECT_EQ (image.sounds[0].slot, 5);
            EXPECT_EQ (image.sounds[0].sampleCount(), c.expectedCount);
        }
    }
}

TEST (Sp12Image, ARegionPastTheSegmentEndIsSkippedWithItsLine)
{
    auto bytes = freshImage();
    // The end is exclusive: 65532 + 4 = 65536 just fits the segment, while 65533 + 4 = 65537 in
    // the next record is one too far. The low bits of 0x80 | 3 select segment 3.
    setSoundRecord (bytes, 0, 0, 0x80 | 3, 65532, lengthWordFor (4));
    setSoundRecord (bytes, 9, 0, 0x80 | 3, 65533, lengthWordFor (4));
    juce::StringArray report;
    const auto image = decoded (bytes, &report);
    ASSERT_EQ (image.sounds.size(), 1u);
    EXPECT_EQ (image.sounds[0].slot, 0);
    EXPECT_EQ (image.sounds[0].sampleCount(), 4);
    // Slot 9 is the second slot of the second group of eight, and the groups run D, C, B, A, hence
    // C2. One bad record does not fail the whole decode.
    EXPECT_EQ (report, juce::StringArray ({ "Skipped C2: sample region [65533+4] overruns segment 3" }));
}

TEST (Sp12Image, AnOddStartKeepsTheOtherSampleOfItsTriple)
{
    Sp12Image source;
    source.sounds.push_back (placedSound (0, rampSamples (6, 1), 2, 101));
    auto bytes = encodedImage (source);
    // Address 100 shares its triple with 101: give it a value of its own.
    const auto triple = static_cast<size_t> (layout::sampleMemoryOffset + layout::segmentBytes * 2 + 3 * 50);
    bytes[triple] = 0x3C;
    // The third byte is split: its low nibble belongs to the even address and its high nibble to
    // the odd one. The mask keeps the high nibble, which is part of the sound's first sample at
    // 101.
    bytes[triple + 2] = static_cast<std::uint8_t> ((bytes[triple + 2] & 0xF0) | 0x05);

    auto image = decoded (bytes);
    ASSERT_EQ (image.sounds.size(), 1u);
    EXPECT_EQ (*image.sounds[0].samples, *rampSamples (6, 1));

    // New sample data makes the encoder rewrite the shared byte. It has to merge nibbles there, or
    // the neighbour at address 100 would be lost.
    image.sounds[0].samples = rampSamples (6, 7);
    Bytes again;
    ASSERT_TRUE (encodeSp12Image (image, again).ok);
    EXPECT_EQ (again[triple], 0x3C);
    EXPECT_EQ (again[triple + 2] & 0x0F, 0x05);
    EXPECT_EQ (*decoded (again).sounds[0].samples, *rampSamples (6, 7));
}

TEST (Sp12Image, SlotsNamingOneRegionShareOneBufferWrittenOnce)
{
    const auto shared = rampSamples (500, 2);
    Sp12Image source;
    source.sounds.push_back (placedSound (3, shared, 1, 40));
    source.sounds.push_back (placedSound (17, shared, 1, 40));
    const auto bytes = encodedImage (source);

    auto image = decoded (bytes);
    ASSERT_EQ (image.sounds.size(), 2u);
    // Pointer equality is meant here, not equal contents: the decoder recognises that both records
    // name the same region and hands out one buffer.
    EXPECT_EQ (image.sounds[0].samples.get(), image.sounds[1].samples.get());
    EXPECT_EQ (*image.sounds[0].samples, *shared);

    Bytes again;
    ASSERT_TRUE (encodeSp12Image (image, again).ok);
    EXPECT_EQ (again, bytes);

    // Sharing a buffer implies sharing a placement. Anyone who moves one of the sounds must move
    // the other as well or give it its own buffer; otherwise the encode is refused, naming the
    // later slot, 17, as B2.
    image.sounds[1].startAddr = 1000;
    Bytes untouched { 1, 2, 3 };
    const auto status = encodeSp12Image (image, untouched);
    EXPECT_EQ (status.message, "Cannot serialize B2: shares a sample buffer with another sound at a different placement");
    EXPECT_EQ (untouched, (Bytes { 1, 2, 3 }));
}

TEST (Sp12Image, BlankNamesDecodeToDefaultsAndTheirBytesSurvive)
{
    EXPECT_EQ (defaultSoundName (0), "SND0  ");
    EXPECT_EQ (defaultSoundName (31), "SND31 ");

    Sp12Image source;
    source.sounds.push_back (placedSound (0, rampSamples (10), 0, 4));
    source.sounds.push_back (placedSound (31, rampSamples (10, 1), 0, 40));
    auto bytes = encodedImage (source);
    // 0xA0 is a space with the top bit set. A name made of marked and plain spaces still counts as
    // blank, whatever the mix.
    const std::uint8_t marked[6] = { 0xA0, 0x20, 0xA0, 0x20, 0x20, 0xA0 };
    std::copy (std::begin (marked), std::end (marked), bytes.begin() + nameOffset (0));
    std::fill_n (bytes.begin() + nameOffset (31), 6, std::uint8_t { 0x20 });

    const auto image = decoded (bytes);
    EXPECT_EQ (image.sounds[0].name, "SND0  ");
    EXPECT_EQ (image.sounds[1].name, "SND31 ");
    Bytes again;
    ASSERT_TRUE (encodeSp12Image (image, again).ok);
    // The default names exist in memory only. If the encoder wrote "SND0  " back, an untouched
    // disk would change.
    EXPECT_EQ (again, bytes);
}

TEST (Sp12Image, NewNamesMarkTheirFirstThreeCharacters)
{
    // The top bit goes on the first three characters that are not spaces, wherever they stand: in
    // " a b c" those are positions 1, 3 and 5. Short names are padded with plain spaces and long
    // ones cut, so "KICKDRUM" becomes KICKDR.
    struct Case
    {
        const char* name;
        std::array<std::uint8_t, 6> bytes;
    };
    const Case cases[] = {
        { "ab", { 'a' | 0x80, 'b' | 0x80, ' ', ' ', ' ', ' ' } },
        { "ABCDEF", { 'A' | 0x80, 'B' | 0x80, 'C' | 0x80, 'D', 'E', 'F' } },
        { "KICKDRUM", { 'K' | 0x80, 'I' | 0x80, 'C' | 0x80, 'K', 'D', 'R' } },
        { " a b c", { ' ', 'a' | 0x80, ' ', 'b' | 0x80, ' ', 'c' | 0x80 } },
    };
    for (const auto& c : cases)
    {
        Sp12Image image;
        image.sounds.push_back (placedSound (4, rampSamples (8), 0, 4));
        image.sounds[0].name = c.name;
        const auto bytes = encodedImage (image);
        EXPECT_TRUE (std::equal (c.bytes.begin(), c.bytes.end(), bytes.begin() + nameOffset (4))) << c.name;
    }
}

TEST (Sp12Image, EncodingRefusesTheFirstFaultyItem)
{
    struct Case
    {
        // Breaks a valid image of two sounds, D1 and D2, that is built afresh for every case.
        std::function<void (Sp12Image&)> change;
        const char* message;
    };
    // The expected texts also fix the order of the checks. With D1 unplaced and D2 in segment 9,
    // D1 is the one reported. A sound of 65526 samples at address 0 would end inside the 65536
    // addresses, so capacity is a separate and tighter limit than the region check. A null buffer
    // counts as 0 samples.
    const Case cases[] = {
        { [] (Sp12Image& i)
          { i.sequenceRegion.resize (10); },
          "Cannot serialize: sequence region must be empty or exactly 37120 bytes, got 10" },
        { [] (Sp12Image& i)
          { i.sounds[0].slot = 32; },
          "Cannot serialize: slot 32 out of range 0..31" },
        { [] (Sp12Image& i)
          { i.sounds[1].slot = 0; },
          "Cannot serialize: duplicate slot D1" },
        { [] (Sp12Image& i)
          { i.sounds[0].samples = rampSamples (3); },
          "Cannot serialize D1: 3 samples is an empty sound (<= 3); empty pads are not represented" },
        { [] (Sp12Image& i)
          { i.sounds[0].samples = nullptr; },
          "Cannot serialize D1: 0 samples is an empty sound (<= 3); empty pads are not represented" },
        { [] (Sp12Image& i)
          { i.sounds[0].segment.reset(); i.sounds[1].segment = 9; },
          "Cannot serialize D1: sound has no placement (segment/startAddr). Run KitBudget first." },
        { [] (Sp12Image& i)
          { i.sounds[0].samples = rampSamples (65526); i.sounds[0].startAddr = 0; },
          "Cannot serialize D1: 65526 samples exceeds segment capacity" },
        { [] (Sp12Image& i)
          { i.sounds[1].segment = 8; },
          "Cannot serialize D2: segment 8 out of range" },
        { [] (Sp12Image& i)
          { i.sounds[1].startAddr = 65530; },
          "Cannot serialize D2: sample region [65530+20] overruns segment 0" },
        { [] (Sp12Image& i)
          { i.sounds[1].startAddr = -1; },
          "Cannot serialize D2: sample region [-1+20] overruns segment 0" },
    };
    for (const auto& c : cases)
    {
        Sp12Image image;
        image.sounds.push_back (placedSound (0, rampSamples (20), 0, 4));
        image.sounds.push_back (placedSound (1, rampSamples (20), 0, 40));
        c.change (image);
        // A one-byte marker: the encoder must not clear or partly fill the output before it has
        // accepted the image.
        Bytes untouched { 7 };
        const auto status = encodeSp12Image (image, untouched);
        EXPECT_FALSE (status.ok);
        EXPECT_EQ (status.message, c.message);
        EXPECT_EQ (untouched, Bytes { 7 });
    }
}

TEST (Sp12Image, TheLargestSoundFillsItsSegment)
{
    Sp12Image image;
    // 65525 is the capacity limit, one sample less than the size refused in the case above.
    image.sounds.push_back (placedSound (0, rampSamples (65525), 6, 0));
    const auto bytes = encodedImage (image);
    // The sound's own end word and the high water of its segment agree, and both still fit in 16
    // bits.
    EXPECT_EQ (readWord (bytes.data(), static_cast<size_t> (placementOffset (0) + 2)), 65534);
    EXPECT_EQ (readWord (bytes.data(), 37468), 65534); // segment 6's high water
    EXPECT_EQ (*decoded (bytes).sounds[0].samples, *rampSamples (65525));
}

TEST (Sp12Image, AFreshLayoutNamesEmptySlotsAndHoldsSilence)
{
    const auto bytes = freshImage();
    for (int s = 0; s < 32; ++s)
    {
        // The stored name counts banks from A, so slot 0 reads "A1" here although its pad label is
        // D1. The blank after it carries the top bit as the third marked character.
        const std::uint8_t expected[6] = { static_cast<std::uint8_t> ("ABCD"[s / 8]), static_cast<std::uint8_t> ('1' + s % 8), 0xA0, ' ', ' ', ' ' };
        EXPECT_TRUE (std::equal (std::begin (expected), std::end (expected), bytes.begin() + nameOffset (s))) << s;
        const auto record = static_cast<size_t> (soundRecordOffset (s));
        EXPECT_EQ (bytes[record], s % 8);
        EXPECT_EQ (bytes[record + 1], 0x80);
        // 0xFFFD stands for three samples, which the decoder takes as empty.
        EXPECT_EQ (readWord (bytes.data(), record + 4), 0xFFFD);
        EXPECT_EQ (readWord (bytes.data(), record + 8), 0xFFFD);
    }
    EXPECT_EQ (decoded (bytes).preservedByteB, 31);
    // Every sample no sound covers reads as silence.
    Sp12Image reader;
    auto raw = freshImage();
    // These records point at memory that no sound was written to, so decoding them exposes the
    // filler. The first runs to the very end of segment 7, as 65000 + 536 = 65536; the second
    // starts at address 0 of segment 3.
    setSoundRecord (raw, 0, 0, 0x80 | 7, 65000, lengthWordFor (536));
    setSoundRecord (raw, 1, 0, 0x80 | 3, 0, lengthWordFor (1000));
    ASSERT_TRUE (decodeSp12Image (raw, reader).ok);
    for (const auto& sound : reader.sounds)
        for (auto word : *sound.samples)
            ASSERT_EQ (word, 0x8000);
}

TEST (Sp12Image, EncodeDecodeEncodeGivesTheSameBytes)
{
    Sp12Image image;
    for (int i = 0; i < 12; ++i)
    {
        // Twelve sounds over eight segments put a second sound into segments 0 to 3, at 20004 or
        // 20005, well clear of the first. The i % 2 term gives odd start addresses, which begin in
        // the middle of a triple. Slots rise with i, so sounds can be compared by index
        // afterwards.
        auto sound = placedSound (i * 2 + 1, rampSamples (1000 + 333 * i, i), i % 8, 4 + 20000 * (i / 8) + i % 2);
        sound.name = juce::String ("S") + juce::String (i);
        sound.levelCode = i;
        sound.channel = i % 8;
        sound.tuneDecayCode = 31 - i;
        sound.decayMode = i % 3 == 0;
        sound.hasLoop = i % 2 == 0;
        sound.loopStart = 10 * i;
        // A loop end is exclusive and may equal the sample count.
        sound.loopEnd = sound.sampleCount();
        image.sounds.push_back (sound);
    }
    image.head[3] = 0x55;
    image.preservedByteA = 0x42;
    image.preservedByteB = 0x11;
    const auto first = encodedImage (image);
    const auto back = decoded (first);
    ASSERT_EQ (back.sounds.size(), image.sounds.size());
    for (size_t i = 0; i < back.sounds.size(); ++i)
    {
        EXPECT_EQ (*back.sounds[i].samples, *image.sounds[i].samples);
        EXPECT_EQ (back.sounds[i].hasLoop, image.sounds[i].hasLoop);
        EXPECT_EQ (back.sounds[i].levelCode, image.sounds[i].levelCode);
        EXPECT_EQ (back.sounds[i].tuneDecayCode, image.sounds[i].tuneDecayCode);
        EXPECT_EQ (back.sounds[i].decayMode, image.sounds[i].decayMode);
    }
    EXPECT_EQ (back.head[3], 0x55);
    EXPECT_EQ (back.preservedByteB, 0x11);
    // The second encode catches anything the field checks above leave out, such as names,
    // placements and loop points.
    Bytes second;
    ASSERT_TRUE (encodeSp12Image (back, second).ok);
    EXPECT_EQ (second, first);
}

TEST (Sp12Image, LoopsOutsideTheSoundAreDroppedWithALine)
{
    auto bytes = freshImage();
    // The loop starts 10 samples before the sound: 990 - 1000 wraps to 65526, and 20 more gives
    // the end 65546 shown in the report.
    setSoundRecord (bytes, 0, 0, 0x80, 1000, lengthWordFor (100), 990, lengthWordFor (20));
    // A loop length of three means that there is no loop, so it is dropped without a line.
    setSoundRecord (bytes, 1, 0, 0x80, 2000, lengthWordFor (100), 2010, lengthWordFor (3));
    // The loop starts at 3010 - 3000 = 10 and ends at 10 + 90 = 100, exactly the sample count,
    // which is still allowed.
    setSoundRecord (bytes, 2, 0, 0x80, 3000, lengthWordFor (100), 3010, lengthWordFor (90));
    juce::StringArray report;
    const auto image = decoded (bytes, &report);
    ASSERT_EQ (image.sounds.size(), 3u);
    EXPECT_FALSE (image.sounds[0].hasLoop);
    EXPECT_FALSE (image.sounds[1].hasLoop);
    EXPECT_TRUE (image.sounds[2].hasLoop);
    EXPECT_EQ (image.sounds[2].loopStart, 10);
    EXPECT_EQ (image.sounds[2].loopEnd, 100);
    EXPECT_EQ (report, juce::StringArray ({ "Dropped loop on D1: range [65526,65546) outside sample count 100" }));
}

TEST (Sp12Image, SlotsAndPadsMeetThroughTheirLabels)
{
    EXPECT_EQ (padSlotLabel (0), "D1");
    EXPECT_EQ (padSlotLabel (31), "A8");
    EXPECT_EQ (padSlotLabel (32), "");
    EXPECT_EQ (padSlotLabel (-1), "");
    // Pads count banks from A and slots from D, so the bank order is reversed while the position
    // within the bank stays: pad 0 is slot 24 and pad 31 is slot 7.
    EXPECT_EQ (diskSlotForPad (0), 24);
    EXPECT_EQ (diskSlotForPad (31), 7);
    // An out-of-range pad yields 0, which is also the slot of pad 24, so callers must check the
    // range themselves.
    EXPECT_EQ (diskSlotForPad (40), 0);
    // The mapping is its own inverse, so the one function also turns a slot into its pad.
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ (diskSlotForPad (diskSlotForPad (s)), s);
}
} // namespace tulo::sp1200
