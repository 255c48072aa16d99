#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tulo
{
/** The seven values of a channel strip (pads, groups, the master, stored mixes), in the
    order every caller and `ChannelStripSettings` use. */
enum class StripField
{
    gain = 0, // dB, -24..24
    eqHi = 1, // dB, -12..12
    eqHiMid = 2,
    eqLoMid = 3,
    eqLow = 4,
    comp = 5, // 0..1
    fader = 6 // linear gain, 0..3.9810717 (+12 dB)
};

inline constexpr int numStripParamKinds = 7;

/** One strip's values in kind order; the default holds six zeros and a fader of 1. */
struct ChannelStripSettings
{
    std::array<float, numStripParamKinds> values { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };

    float get (StripField kind) const noexcept { return values[static_cast<size_t> (kind)]; }
    void set (StripField kind, float value) noexcept { values[static_cast<size_t> (kind)] = value; }

    /** Kinds 0..5: the value is exactly 0; kind 6: the fader is exactly 1; any other kind is
        neutral. A NaN is never neutral. */
    bool isNeutralValue (int kind) const noexcept
    {
        if (kind < 0 || kind >= numStripParamKinds)
            return true;
        return values[static_cast<size_t> (kind)] == (kind == 6 ? 1.0f : 0.0f);
    }

    /** True when every value is at rest: a strip with these settings changes nothing. */
    bool isNeutral() const noexcept
    {
        for (int kind = 0; kind < numStripParamKinds; ++kind)
            if (! isNeutralValue (kind))
                return false;
        return true;
    }

    bool operator== (const ChannelStripSettings&) const = default;
};

/** The property of a kind; any number other than 1..6 gives `stripGain`. */
const juce::Identifier& stripParamId (int kind);

/** The value clamped to the kind's range, after a non-finite value became the kind's
    replacement (1 for the fader, 0 for the rest). A number outside 0..6 is clamped as EQ. */
float clampStripParam (int kind, float value) noexcept;

/** 1 for the fader (kind 6), 0 for every other number. */
float defaultStripValue (int kind) noexcept;
} // namespace tulo
