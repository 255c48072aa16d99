#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tulo
{
/** The fourteen switches of the emulated input and converter stages, in their fixed order. */
enum class InputStageSwitch : int
{
    inputStage = 0,
    saturation,
    slew,
    preampNoise,
    hfDroop,
    phaseInversion,
    antiAlias,
    sampleHold,
    dacInl,
    carryGlitch,
    comparatorDither,
    settling,
    noiseFloor,
    clockBleed
};

inline constexpr int numInputStageSwitches = 14;

/** A switch's setting key and its value in a new engine. */
struct InputStageSwitchSpec
{
    juce::Identifier key;
    bool initial = true;
};

/** The switches in order; the first six also drive the live sampling input. Any thread. */
const std::array<InputStageSwitchSpec, numInputStageSwitches>& inputStageSwitchSpecs();

/** The import chain's copy of the fourteen switches, plus DC removal, which has a setting of
    its own and runs whatever the master switch says. A plain value. */
struct InputStageSwitches
{
    std::array<bool, numInputStageSwitches> flags = initialFlags();
    bool dcRemovalEnabled = true;

    bool operator[] (InputStageSwitch which) const noexcept { return flags[(size_t) which]; }
    bool& operator[] (InputStageSwitch which) noexcept { return flags[(size_t) which]; }

    bool operator== (const InputStageSwitches&) const = default;

    /** Each switch at its value in a new engine. */
    static std::array<bool, numInputStageSwitches> initialFlags();
};
} // namespace tulo
