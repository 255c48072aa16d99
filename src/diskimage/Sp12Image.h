#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
/** A disk slot's label: bank letter from "DCBA" by slot / 8, then slot mod 8 + 1 ("D1" for
    slot 0); empty for a slot outside 0..31. */
juce::String padSlotLabel (int slot);
} // namespace tulo

namespace tulo::sp1200
{
using Bytes = std::vector<std::uint8_t>;

/** The result of every disk codec and conversion: ok, or the one message that says why not. */
struct CodecStatus
{
    bool ok = true;
    juce::String message;

    static CodecStatus success() { return {}; }
    static CodecStatus failure (juce::String text) { return { false, std::move (text) }; }
};

/** A sound's sample words: the 12-bit offset-binary value in the top 12 bits (0x8000 is
    silence). Immutable once built, so slots naming one region can share it. */
using SampleWords = std::vector<std::uint16_t>;
using SharedSamples = std::shared_ptr<const SampleWords>;

struct Sp12Sound
{
    int slot = 0;
    juce::String name;
    std::array<std::uint8_t, 6> rawName {};
    SharedSamples samples;
    int tuneDecayCode = 16;
    int levelCode = 0;
    int channel = 0;
    bool decayMode = false;
    bool hasLoop = false;
    int loopStart = 0;
    int loopEnd = 0;
    std::optional<std::uint16_t> allocatedLength;
    std::optional<std::array<std::uint16_t, 5>> leadWords;
    std::optional<int> segment;
    std::optional<int> startAddr;

    int sampleCount() const { return samples != nullptr ? static_cast<int> (samples->size()) : 0; }
};

/** One decoded disk: its sound slots and the regions that are carried as bytes. */
struct Sp12Image
{
    std::array<std::uint8_t, 16> head {};
    std::vector<Sp12Sound> sounds;
    std::uint8_t preservedByteA = 0xFF;
    std::uint8_t preservedByteB = 0x1F;
    Bytes sequenceRegion;
    Bytes soundTable;
    Bytes sampleMemory;
};

namespace layout
{
    constexpr int imageBytes = 824546;
    constexpr int headBytes = 16;
    constexpr int sequenceOffset = 16;
    constexpr int sequenceBytes = 37120;
    constexpr int soundTableOffset = 37136;
    constexpr int soundTableBytes = 978;
    constexpr int sampleMemoryOffset = 38114;
    constexpr int sampleMemoryBytes = 786432;
    constexpr int segmentCount = 8;
    constexpr int segmentBytes = 98304;
    constexpr int segmentWords = 65536;
    constexpr int slotCount = 32;
    constexpr int preservedByteAOffset = 37472;
    constexpr int preservedByteBOffset = 37473;
    /** Where the high-water word of each sample segment lies, in segment order. */
    constexpr std::array<int, 8> highWaterOffsets { 37464, 37466, 37460, 37462, 37136, 37138, 37468, 37470 };
} // namespace layout

int soundRecordOffset (int slot);
int nameOffset (int slot);
int placementOffset (int slot);
int leadWordsOffset (int slot);

/** Little-endian 16-bit words; the caller keeps the offset inside the block. */
std::uint16_t readWord (const std::uint8_t* bytes, size_t offset);
void writeWord (std::uint8_t* bytes, size_t offset, std::uint16_t value);

/** "SND" and the 0-based slot number, cut and padded to six characters. */
juce::String defaultSoundName (int slot);

/** The disk slot whose label matches the pad slot's (and back: the mapping is its own inverse). */
int diskSlotForPad (int padSlot);

/** The words a sound of `count` samples reserves: count + 10 with bit 0 cleared. */
int allocatedLengthFor (int count);

/** What decoding makes of six stored name bytes: printable 7-bit characters padded to six, or
    the slot's default name when that is blank. */
juce::String decodedNameOf (const std::array<std::uint8_t, 6>& rawName, int slot);

/** The whole image as an `Sp12Image`; fails only on a wrong size. Skipped sounds and dropped
    loops append a line to `report` when given. */
CodecStatus decodeSp12Image (const Bytes& bytes, Sp12Image& image, juce::StringArray* report = nullptr);
CodecStatus decodeSp12Image (const std::uint8_t* bytes, size_t size, Sp12Image& image, juce::StringArray* report = nullptr);

/** The image as 824,546 bytes; on failure `bytes` is unchanged and the status names the first
    offending item. */
CodecStatus encodeSp12Image (const Sp12Image& image, Bytes& bytes);
} // namespace tulo::sp1200
