#include "ui/mixer/StripReadout.h"

#include <cmath>

namespace tulo::stripReadout
{
namespace
{
    constexpr int masterLook = 2;
    constexpr int padLook = 0;

    /** One decimal with its sign; a value that rounds to zero reads "0.0", never "-0.0". */
    juce::String signedTenths (double value)
    {
        const auto tenths = std::round (value * 10.0);
        if (tenths == 0.0)
            return "0.0";
        return (tenths > 0.0 ? "+" : "") + juce::String (tenths / 10.0, 1);
    }

    juce::String percent (double value)
    {
        return juce::String (juce::roundToInt (juce::jlimit (0.0, 1.0, value) * 100.0)) + "%";
    }
} // namespace

juce::String knobCaption (StripField field, int look)
{
    switch (field)
    {
        case StripField::gain: return look == masterLook ? "TRIM" : "GAIN";
        case StripField::eqHi: return "HI";
        case StripField::eqHiMid: return "HI MID";
        case StripField::eqLoMid: return "LO MID";
        case StripField::eqLow: return "LOW";
        case StripField::comp: return "COMP";
        case StripField::fader: return "FADER";
    }
    return {};
}

juce::String knobValueText (StripField field, int look, double value)
{
    if (field == StripField::comp || (field == StripField::gain && look == padLook))
        return percent (value);
    if (field == StripField::fader)
        return faderGainText (static_cast<float> (value));
    return signedTenths (value) + " dB";
}

juce::String faderGainText (float gain)
{
    // Below a tenth of a millionth the fader is off, whatever the last bit of travel says.
    if (! (gain > 1.0e-7f) || ! std::isfinite (gain))
        return "-inf dB";
    return signedTenths (20.0 * std::log10 (static_cast<double> (gain))) + " dB";
}
} // namespace tulo::stripReadout
