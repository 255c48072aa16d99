#pragma once

#include "engine/dsp/DacQuantizer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace tulo
{
/** The emulated machine's 12-bit successive-approximation converter: integral non-linearity
    from twelve mismatched bit weights, comparator noise, glitches on major carries and
    incomplete settling, each with its own switch (all on after construction).

    The tables come from a Mersenne Twister seeded with 42, so every instance on every machine
    is the same converter. Construction draws about 16,400 values; afterwards nothing
    allocates. One thread at a time; the owner resets it before each sound. */
class AdcModel
{
public:
    static constexpr int numCodes = 4096;
    static constexpr int ditherTableSize = 16384;
    static constexpr int numSlots = 2;

    struct Switches
    {
        bool dacInl = true;
        bool carryGlitch = true;
        bool comparatorDither = true;
        bool settling = true;
    };

    AdcModel();

    void setSwitches (const Switches& newSwitches) noexcept { switches = newSwitches; }
    const Switches& getSwitches() const noexcept { return switches; }

    /** Both slots forget their previous code and glitch; the dither restarts at its first entry. */
    void reset() noexcept;

    /** One slot forgets its previous code and glitch. */
    void clearSlot (int slot) noexcept;

    void setDitherPosition (std::uint64_t position) noexcept { ditherPosition = position; }

    /** One sample (−1..1) through the converter; the slot (0 or 1) holds per-channel state. */
    float convertSample (float x, int slot) noexcept;

    /** Every channel in turn from a cleared slot (min (channel, 1)): through the converter at
        12 bits, plainly truncated at other depths below 16, untouched at 16 and more. */
    void quantiseBuffer (juce::AudioBuffer<float>& buffer, int bitDepth) noexcept;

    /** Each code's deviation from the ideal line in 12-bit steps, indexed by code + 2048. */
    const DacErrorTable& getInlTable() const noexcept { return inl; }
    const std::array<float, ditherTableSize>& getDitherTable() const noexcept { return ditherTable; }

private:
    static constexpr int noCode = std::numeric_limits<int>::max();

    DacErrorTable inl {};
    std::array<float, ditherTableSize> ditherTable {};
    std::uint64_t ditherPosition = 0;
    Switches switches;
    std::array<int, numSlots> previousCode { noCode, noCode };
    std::array<float, numSlots> glitch {};
};
} // namespace tulo
