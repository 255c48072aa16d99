/*
 * Ties each strip kind number to its stored property, its allowed range and its resting value. The
 * three functions use the numbering of `StripField`, so they have to be changed together.
 */
#include "state/ChannelStripSettings.h"

#include "state/Identifiers.h"
#include "state/PadParameterRules.h"

namespace tulo
{
const juce::Identifier& stripParamId (int kind)
{
    switch (kind)
    {
        case 1: return ids::stripEqHi;
        case 2: return ids::stripEqHiMid;
        case 3: return ids::stripEqLoMid;
        case 4: return ids::stripEqLow;
        case 5: return ids::stripComp;
        case 6: return ids::stripFader;
        default: return ids::stripGain;
    }
}

float clampStripParam (int kind, float value) noexcept
{
    switch (kind)
    {
        case 0: return clampFinite (value, -24.0f, 24.0f, 0.0f);
        case 5: return clampFinite (value, 0.0f, 1.0f, 0.0f);
        // The replacement is 1, so a non-finite fader value leaves the level alone instead of
        // silencing the strip.
        case 6: return clampFinite (value, 0.0f, maxStripFaderGain, 1.0f);
        default: return clampFinite (value, -12.0f, 12.0f, 0.0f);
    }
}

float defaultStripValue (int kind) noexcept
{
    return kind == 6 ? 1.0f : 0.0f;
}
} // namespace tulo
