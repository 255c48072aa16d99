/*
 * Converts between the flat bytes of a .sp12 disk image and an Sp12Image with one Sp12Sound for
 * each filled slot. Decoding keeps raw copies of the tables and sample memory beside the decoded
 * sounds, and encoding lays those copies down first and writes the sounds over them, so bytes the
 * model does not describe survive a round trip. Without the copies a fresh layout is the base.
 * Slots that point at the same sample region share one buffer, which the encoder relies on to
 * write it once. Encoding validates everything before it builds any output.
 */
#include "diskimage/Sp12Image.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace tulo
{
// Slots count up while bank letters count down: slot 0 is D1, slot 9 is C2 and slot 31 is A8. An
// out-of-range slot gives an empty string.
juce::String padSlotLabel (int slot)
{
    if (slot < 0 || slot >= sp1200::layout::slotCount)
        return {};
    return juce::String::charToString ("DCBA"[slot / 8]) + juce::String (slot % 8 + 1);
}
} // namespace tulo

namespace tulo::sp1200
{
namespace
{
    /** Two's complement of a 16-bit word: how the disk writes sample and loop counts. */
    int countOfWord (std::uint16_t word) { return (0x10000 - word) & 0xFFFF; }
    // 1000 samples are stored as 0xFC18, and countOfWord turns that back into 1000. A count of
    // 65536 would wrap to 0, so counts have to stay below it.
    std::uint16_t wordOfCount (int count) { return static_cast<std::uint16_t> ((0x10000 - count) & 0xFFFF); }

    // Two 12-bit samples share three bytes, so an even address and the odd one after it give the
    // same offset. Addresses 4 and 5 both lie in the triple at byte 6 of their segment.
    size_t tripleOffset (int segment, int address)
    {
        return static_cast<size_t> (layout::sampleMemoryOffset + layout::segmentBytes * segment + 3 * (address / 2));
    }

    // The first two bytes hold the high eight bits of the even and odd sample, and the third holds
    // their low nibbles, even in the lower half. Bytes 12 34 56 (hex) give 0x1260 for the even
    // address and 0x3450 for the odd one. The final shift moves the 12 bits to the top of a 16-bit
    // word.
    std::uint16_t readSample (const std::uint8_t* image, int segment, int address)
    {
        const auto b = tripleOffset (segment, address);
        const int value = (address % 2 == 0) ? ((image[b] << 4) | (image[b + 2] & 0x0F))
                                             : ((image[b + 1] << 4) | (image[b + 2] >> 4));
        return static_cast<std::uint16_t> (value << 4);
    }

    /** Rewrites only this sample's byte and nibble: the triple's other sample stays. */
    void writeSample (std::uint8_t* image, int segment, int address, std::uint16_t word)
    {
        const auto b = tripleOffset (segment, address);
        const auto high = static_cast<std::uint8_t> (word >> 8);
        // The lowest four bits of the word have no place on the disk and are dropped: 0x1267 reads
        // back as 0x1260.
        const auto nibble = static_cast<std::uint8_t> ((word >> 4) & 0x0F);
        if (address % 2 == 0)
        {
            image[b] = high;
            image[b + 2] = static_cast<std::uint8_t> ((image[b + 2] & 0xF0) | nibble);
        }
        else
        {
            image[b + 1] = high;
            image[b + 2] = static_cast<std::uint8_t> ((image[b + 2] & 0x0F) | (nibble << 4));
        }
    }

    juce::String paddedToSix (juce::String text)
    {
        text = text.substring (0, 6);
        while (text.length() < 6)
            text << " ";
        return text;
    }

    /** First three non-space characters marked with bit 7, as the machine writes new names. */
    std::array<std::uint8_t, 6> encodeName (const juce::String& name)
    {
        // Characters are cut to seven bits so that bit 7 is free for the mark. "KICK" becomes CB
        // C9 C3 4B 20 20 in hex: the fourth letter and the padding stay unmarked.
        const auto six = paddedToSix (name);
        std::array<std::uint8_t, 6> bytes {};
        int marked = 0;
        for (int i = 0; i < 6; ++i)
        {
            auto c = static_cast<std::uint8_t> (static_cast<juce::uint32> (six[i]) & 0x7F);
            if (c != ' ' && marked < 3)
            {
                c = static_cast<std::uint8_t> (c | 0x80);
                ++marked;
            }
            bytes[static_cast<size_t> (i)] = c;
        }
        return bytes;
    }

    // Gives every slot a record that decodes as empty. 0xFFFD stands for a count of 3, which the
    // decoder skips as a sound and ignores as a loop.
    void writeFreshLayout (std::uint8_t* out)
    {
        for (int s = 0; s < layout::slotCount; ++s)
        {
            const std::uint8_t name[6] = { static_cast<std::uint8_t> ('A' + s / 8), static_cast<std::uint8_t> ('1' + s % 8), 0xA0, ' ', ' ', ' ' };
            std::copy (std::begin (name), std::end (name), out + nameOffset (s));
            const auto record = static_cast<size_t> (soundRecordOffset (s));
            out[record] = static_cast<std::uint8_t> (s % 8);
            out[record + 1] = 0x80;
            writeWord (out, record + 2, 0);
            writeWord (out, record + 4, 0xFFFD);
            writeWord (out, record + 6, 0);
            writeWord (out, record + 8, 0xFFFD);
        }
        // The pattern 80 80 00 unpacks to 0x8000 for both samples of a triple, the midpoint of the
        // unsigned 16-bit range.
        auto* memory = out + layout::sampleMemoryOffset;
        for (int i = 0; i < layout::sampleMemoryBytes; i += 3)
        {
            memory[i] = 0x80;
            memory[i + 1] = 0x80;
            memory[i + 2] = 0x00;
        }
    }

    // Returns the first refusal, or an empty string when the image can be encoded. encodeSp12Image
    // reads the optional segment and start address without testing them, and indexes its arrays by
    // slot and segment, so these checks must run first.
    juce::String checkSounds (const Sp12Image& image)
    {
        if (! image.sequenceRegion.empty() && image.sequenceRegion.size() != static_cast<size_t> (layout::sequenceBytes))
            return "Cannot serialize: sequence region must be empty or exactly " + juce::String (layout::sequenceBytes) + " bytes, got " + juce::String (static_cast<juce::int64> (image.sequenceRegion.size()));

        std::array<bool, layout::slotCount> seen {};
        std::map<const SampleWords*, std::pair<int, int>> placedBuffers;
        for (const auto& sound : image.sounds)
        {
            if (sound.slot < 0 || sound.slot >= layout::slotCount)
                return "Cannot serialize: slot " + juce::String (sound.slot) + " out of range 0..31";
            const auto label = padSlotLabel (sound.slot);
            if (seen[static_cast<size_t> (sound.slot)])
                return "Cannot serialize: duplicate slot " + label;
            seen[static_cast<size_t> (sound.slot)] = true;

            const auto count = sound.sampleCount();
            if (count <= 3)
                return "Cannot serialize " + label + ": " + juce::String (count) + " samples is an empty sound (<= 3); empty pads are not represented";
            if (! sound.segment.has_value() || ! sound.startAddr.has_value())
                return "Cannot serialize " + label + ": sound has no placement (segment/startAddr). Run KitBudget first.";
            // The allocated length must fit in a word as an even number. 65525 samples round to
            // 65534 and pass; 65526 would need 65536 and are refused.
            if (allocatedLengthFor (count) > 0xFFFE)
                return "Cannot serialize " + label + ": " + juce::String (count) + " samples exceeds segment capacity";
            const auto segment = *sound.segment;
            const auto start = *sound.startAddr;
            if (segment < 0 || segment >= layout::segmentCount)
                return "Cannot serialize " + label + ": segment " + juce::String (segment) + " out of range";
            // The sum is made in 64 bits so that a huge start address can't overflow and slip
            // under the limit.
            if (start < 0 || static_cast<juce::int64> (start) + count > layout::segmentWords)
                return "Cannot serialize " + label + ": sample region [" + juce::String (start) + "+" + juce::String (count) + "] overruns segment " + juce::String (segment);
            // The encoder writes each buffer once, at the place of the first sound that uses it. A
            // second sound with the same buffer elsewhere would point at memory that was not
            // filled for it, so sharing is allowed only at an identical segment and start.
            const auto [known, inserted] = placedBuffers.try_emplace (sound.samples.get(), segment, start);
            if (! inserted && known->second != std::make_pair (segment, start))
                return "Cannot serialize " + label + ": shares a sample buffer with another sound at a different placement";
        }
        return {};
    }
} // namespace

// Offsets count from the start of the image and the slot is not checked. The tables are packed: 32
// names end at 37332 where the placements start, and 32 sound records end at 37794 where the lead
// words start.
int soundRecordOffset (int slot) { return 37474 + 10 * slot; }
int nameOffset (int slot) { return 37140 + 6 * slot; }
int placementOffset (int slot) { return 37332 + 4 * slot; }
int leadWordsOffset (int slot) { return 37794 + 10 * slot; }

// Words are stored low byte first. The caller must make sure that both `offset` and `offset + 1`
// are inside the buffer.
std::uint16_t readWord (const std::uint8_t* bytes, size_t offset)
{
    return static_cast<std::uint16_t> (bytes[offset] | (bytes[offset + 1] << 8));
}

void writeWord (std::uint8_t* bytes, size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t> (value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t> (value >> 8);
}

juce::String defaultSoundName (int slot)
{
    return paddedToSix ("SND" + juce::String (slot));
}

// Reverses the order of the four banks and keeps the position within the bank: 0 becomes 24 and 9
// becomes 17. Applying it twice gives the slot back. An out-of-range pad returns 0, which is also
// the valid answer for pad slot 24.
int diskSlotForPad (int padSlot)
{
    if (padSlot < 0 || padSlot >= layout::slotCount)
        return 0;
    return (3 - padSlot / 8) * 8 + padSlot % 8;
}

// Leaves nine or ten words beyond the samples and keeps the length even: 100 and 101 samples both
// get 110.
int allocatedLengthFor (int count)
{
    return (count + 10) & ~1;
}

// Bit 7 is removed and unprintable characters are dropped, so later ones close up before the name
// is padded to six. A name with nothing but spaces left becomes the default, such as "SND12 " for
// slot 12.
juce::String decodedNameOf (const std::array<std::uint8_t, 6>& rawName, int slot)
{
    juce::String kept;
    for (auto byte : rawName)
    {
        const auto c = static_cast<char> (byte & 0x7F);
        if (c >= 0x20 && c <= 0x7E)
            kept << juce::String::charToString (static_cast<juce::juce_wchar> (c));
    }
    kept = paddedToSix (kept);
    return kept.trim().isEmpty() ? defaultSoundName (slot) : kept;
}

CodecStatus decodeSp12Image (const Bytes& bytes, Sp12Image& image, juce::StringArray* report)
{
    return decodeSp12Image (bytes.data(), bytes.size(), image, report);
}

// Fails only on a wrong size. A sound that can't be read is left out and a bad loop is dropped,
// each with one report line if a report was given. The result is built in a local and moved at the
// end, so `image` stays as it was on failure.
CodecStatus decodeSp12Image (const std::uint8_t* in, size_t size, Sp12Image& image, juce::StringArray* report)
{
    if (size != static_cast<size_t> (layout::imageBytes))
        return CodecStatus::failure ("Not a .sp12 image: expected " + juce::String (layout::imageBytes) + " bytes, got " + juce::String (static_cast<juce::int64> (size)));

    Sp12Image result;
    std::copy (in, in + layout::headBytes, result.head.begin());
    result.sequenceRegion.assign (in + layout::sequenceOffset, in + layout::sequenceOffset + layout::sequenceBytes);
    result.soundTable.assign (in + layout::soundTableOffset, in + layout::soundTableOffset + layout::soundTableBytes);
    result.sampleMemory.assign (in + layout::sampleMemoryOffset, in + layout::sampleMemoryOffset + layout::sampleMemoryBytes);
    result.preservedByteA = in[layout::preservedByteAOffset];
    result.preservedByteB = in[layout::preservedByteBOffset];

    // Keyed by segment, start and count. Slots that match in all three get the same buffer, which
    // saves unpacking it again and meets the sharing rule in checkSounds. Regions that merely
    // overlap get separate buffers.
    std::map<std::tuple<int, int, int>, SharedSamples> regions;
    for (int s = 0; s < layout::slotCount; ++s)
    {
        const auto record = static_cast<size_t> (soundRecordOffset (s));
        const auto count = countOfWord (readWord (in, record + 4));
        if (count <= 3)
            continue;

        const auto label = padSlotLabel (s);
        // The second record byte packs two fields: 0x5A is segment 2 in the low three bits and
        // tune/decay code 11 in the upper five.
        const int segment = in[record + 1] & 0x07;
        const int start = readWord (in, record + 2);
        if (start + count > layout::segmentWords)
        {
            if (report != nullptr)
                report->add ("Skipped " + label + ": sample region [" + juce::String (start) + "+" + juce::String (count) + "] overruns segment " + juce::String (segment));
            continue;
        }

        Sp12Sound sound;
        sound.slot = s;
        std::copy (in + nameOffset (s), in + nameOffset (s) + 6, sound.rawName.begin());
        sound.name = decodedNameOf (sound.rawName, s);
        sound.tuneDecayCode = in[record + 1] >> 3;
        // In the first record byte, bit 7 is the decay mode, bits 3 to 6 the level and bits 0 to 2
        // the channel: 0xAB gives decay mode on, level 5 and channel 3.
        sound.levelCode = (in[record] >> 3) & 0x0F;
        sound.channel = in[record] & 0x07;
        sound.decayMode = (in[record] & 0x80) != 0;

        auto& shared = regions[{ segment, start, count }];
        if (shared == nullptr)
        {
            auto words = std::make_shared<SampleWords> (static_cast<size_t> (count));
            for (int i = 0; i < count; ++i)
                (*words)[static_cast<size_t> (i)] = readSample (in, segment, start + i);
            shared = std::move (words);
        }
        sound.samples = shared;

        const auto loopLength = countOfWord (readWord (in, record + 8));
        if (loopLength >= 4)
        {
            // The disk stores the loop start as a segment address, while the model counts from the
            // first sample. With a sound at 1000, the word 1200 becomes 200. A word below the
            // start wraps to a large value, 900 giving 65436, and the range test then rejects it
            // unless the sound is that long.
            const auto rel = (readWord (in, record + 6) - start + 0x10000) % 0x10000;
            const auto end = rel + loopLength;
            if (rel <= count && end <= count)
            {
                sound.hasLoop = true;
                sound.loopStart = rel;
                sound.loopEnd = end;
            }
            else if (report != nullptr)
            {
                report->add ("Dropped loop on " + label + ": range [" + juce::String (rel) + "," + juce::String (end) + ") outside sample count " + juce::String (count));
            }
        }

        // The allocated length and lead words are kept exactly as read, so that encoding writes
        // them back instead of working out new ones.
        sound.allocatedLength = readWord (in, static_cast<size_t> (placementOffset (s) + 2));
        std::array<std::uint16_t, 5> lead {};
        for (size_t i = 0; i < lead.size(); ++i)
            lead[i] = readWord (in, static_cast<size_t> (leadWordsOffset (s)) + 2 * i);
        sound.leadWords = lead;
        sound.segment = segment;
        sound.startAddr = start;
        result.sounds.push_back (std::move (sound));
    }

    image = std::move (result);
    return CodecStatus::success();
}

// The bytes are laid down in layers: base tables and memory, then each sound's table entries, then
// the high-water words and preserved bytes, and last the samples. `bytes` is assigned only at the
// end, so a refusal leaves it unchanged.
CodecStatus encodeSp12Image (const Sp12Image& image, Bytes& bytes)
{
    if (const auto refusal = checkSounds (image); refusal.isNotEmpty())
        return CodecStatus::failure (refusal);

    Bytes out (static_cast<size_t> (layout::imageBytes), 0);
    auto* o = out.data();
    std::copy (image.head.begin(), image.head.end(), o);
    if (image.sequenceRegion.size() == static_cast<size_t> (layout::sequenceBytes))
        std::copy (image.sequenceRegion.begin(), image.sequenceRegion.end(), o + layout::sequenceOffset);

    // Both copies must have their full size, otherwise neither is used. When they are, a slot
    // without a sound in `image.sounds` keeps the table bytes it came with.
    const auto preserving = image.soundTable.size() == static_cast<size_t> (layout::soundTableBytes)
                            && image.sampleMemory.size() == static_cast<size_t> (layout::sampleMemoryBytes);
    if (preserving)
    {
        std::copy (image.soundTable.begin(), image.soundTable.end(), o + layout::soundTableOffset);
        std::copy (image.sampleMemory.begin(), image.sampleMemory.end(), o + layout::sampleMemoryOffset);
    }
    else
    {
        writeFreshLayout (o);
    }

    // Sorting pointers leaves the const image alone and makes the output independent of the order
    // of `sounds`. Where two different buffers overlap in memory, the higher slot is written later
    // and wins.
    std::vector<const Sp12Sound*> bySlot;
    for (const auto& sound : image.sounds)
        bySlot.push_back (&sound);
    std::stable_sort (bySlot.begin(), bySlot.end(), [] (auto* a, auto* b)
                      { return a->slot < b->slot; });

    std::array<int, layout::segmentCount> highWater {};
    for (const auto* sound : bySlot)
    {
        const auto s = sound->slot;
        const auto count = sound->sampleCount();
        const auto segment = *sound->segment;
        const auto start = *sound->startAddr;
        const int allocated = sound->allocatedLength.has_value() ? *sound->allocatedLength : allocatedLengthFor (count);
        auto& water = highWater[static_cast<size_t> (segment)];
        // Each segment records the furthest end of its allocations, capped so that it fits a word.
        // A sound at 1001 with 101 samples and no stored length counts from 1000 and takes 110,
        // which gives 1110.
        water = std::max (water, std::min (0xFFFE, (start & ~1) + allocated));

        // The raw bytes are reused while the name still matches what they decode to, which keeps
        // their bit-7 marks and any unprintable characters. The comparison includes the padding,
        // so an unpadded "KICK" is encoded anew.
        const auto rawMatches = sound->name == decodedNameOf (sound->rawName, s);
        const auto name = rawMatches ? sound->rawName : encodeName (sound->name);
        std::copy (name.begin(), name.end(), o + nameOffset (s));

        // The placement start is rounded down to an even address, where a three-byte group begins.
        // The sound record below keeps the exact start.
        writeWord (o, static_cast<size_t> (placementOffset (s)), static_cast<std::uint16_t> (start & ~1));
        writeWord (o, static_cast<size_t> (placementOffset (s) + 2), static_cast<std::uint16_t> (allocated));

        const auto record = static_cast<size_t> (soundRecordOffset (s));
        o[record] = static_cast<std::uint8_t> ((sound->decayMode ? 0x80 : 0) | ((sound->levelCode & 15) << 3) | (sound->channel & 7));
        o[record + 1] = static_cast<std::uint8_t> (((sound->tuneDecayCode << 3) | (segment & 7)) & 0xFF);
        writeWord (o, record + 2, static_cast<std::uint16_t> (start));
        writeWord (o, record + 4, wordOfCount (count));
        // These defaults read back as no loop. They also remain for a loop shorter than 4 samples
        // after clamping, because the decoder would ignore it.
        std::uint16_t loopStartWord = 0, loopLengthWord = 0xFFFD;
        if (sound->hasLoop)
        {
            const auto a = juce::jlimit (0, count, sound->loopStart);
            const auto b = juce::jlimit (0, count, sound->loopEnd);
            if (b - a >= 4)
            {
                // The loop goes back to a segment address and a negated length: for a sound at
                // 1000, a loop from 200 to 700 is stored as 1200 and 0xFE0C.
                loopStartWord = static_cast<std::uint16_t> ((start + a) & 0xFFFF);
                loopLengthWord = wordOfCount (b - a);
            }
        }
        writeWord (o, record + 6, loopStartWord);
        writeWord (o, record + 8, loopLengthWord);

        // Without stored lead words the sound's first samples are used. A sound may have just 4
        // samples, hence the limit; its fifth word then keeps the value from the base layer.
        const auto lead = static_cast<size_t> (leadWordsOffset (s));
        if (sound->leadWords.has_value())
            for (size_t i = 0; i < 5; ++i)
                writeWord (o, lead + 2 * i, (*sound->leadWords)[i]);
        else
            for (size_t i = 0; i < static_cast<size_t> (std::min (count, 5)); ++i)
                writeWord (o, lead + 2 * i, (*sound->samples)[i]);
    }

    // Every segment's word is written, so one without sounds gets 0 even when the base table
    // carried another value.
    for (int g = 0; g < layout::segmentCount; ++g)
        writeWord (o, static_cast<size_t> (layout::highWaterOffsets[static_cast<size_t> (g)]), static_cast<std::uint16_t> (highWater[static_cast<size_t> (g)]));
    o[layout::preservedByteAOffset] = image.preservedByteA;
    o[layout::preservedByteBOffset] = image.preservedByteB;

    // Shared buffers are recognised by pointer and written once. checkSounds has already made sure
    // that all their users have the same placement, so skipping the later ones loses nothing.
    std::vector<const SampleWords*> written;
    for (const auto* sound : bySlot)
    {
        const auto* words = sound->samples.get();
        if (std::find (written.begin(), written.end(), words) != written.end())
            continue;
        written.push_back (words);
        const auto start = *sound->startAddr;
        const auto end = std::min (layout::segmentWords, start + sound->sampleCount());
        for (int address = start; address < end; ++address)
            writeSample (o, *sound->segment, address, (*words)[static_cast<size_t> (address - start)]);
    }

    bytes = std::move (out);
    return CodecStatus::success();
}
} // namespace tulo::sp1200
