/*
 * Keeps one host-automated control as an atomic number from 0 to 1, together with the texts and
 * names a host shows for it. Writes by the host and by the machine end in the same atomic, but
 * only the host's can raise the changed flag, so a value the machine sends out is not taken for a
 * host edit. getText and getValueForText run the same scale in opposite directions for each kind.
 * Only the two names need a lock.
 */
#include "processor/HostSlotParameter.h"

#include "state/PadParameterRules.h"
#include "state/SegmentModel.h"

#include <cmath>
#include <mutex>

namespace tulo
{
namespace
{
    // Step k sits at the normalised value k / 5, so the length is tied to the 6 in getNumSteps and
    // the 5s in the text conversions.
    constexpr int swingPercents[] = { 50, 54, 58, 63, 67, 71 };

    float clampUnit (float v) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, v);
    }

    /** The number a text begins with, after trimming; 0 when it begins with none. */
    double leadingNumber (const juce::String& text)
    {
        return text.trim().getDoubleValue();
    }
} // namespace

const juce::StringArray& HostSlotParameter::parameterIds()
{
    static const juce::StringArray ids = []
    {
        // The position in the list matches the slot makeDisplayName takes: 0 for volume, 1 for
        // swing, n + 1 for macro n.
        juce::StringArray list { "tulo_main_volume", "tulo_swing" };
        for (int n = 1; n <= numMacros; ++n)
            list.add ("tulo_macro_" + juce::String (n));
        return list;
    }();
    return ids;
}

juce::String HostSlotParameter::makeDisplayName (int slot)
{
    if (slot <= 0)
        return "Master Volume";
    if (slot == 1)
        return "Swing";
    return "Macro " + juce::String (slot - 1);
}

HostSlotParameter::HostSlotParameter (const juce::String& parameterId, const juce::String& displayName, int parameterKind, float defaultNormalised)
    : AudioProcessorParameterWithID (juce::ParameterID { parameterId, 1 }, displayName),
      kind (parameterKind),
      defaultValue (clampUnit (defaultNormalised)),
      value (defaultValue),
      longName (displayName),
      shortName (displayName)
{
}

void HostSlotParameter::setValue (float newValue)
{
    // NaN passes through jlimit, as its comparisons are all false, so it has to be stopped before
    // the clamp.
    if (std::isnan (newValue))
        return;
    value.store (clampUnit (newValue), std::memory_order_relaxed);
    // The flag goes up after the value is stored, so a thread that takes it through
    // takeChangedByHost sees this value or a newer one.
    if (acceptHostChanges.load())
        changedByHost.store (1);
}

void HostSlotParameter::setValueFromMachine (float newValue) noexcept
{
    if (! std::isnan (newValue))
        value.store (clampUnit (newValue), std::memory_order_relaxed);
}

juce::String HostSlotParameter::getName (int maximumStringLength) const
{
    juce::String longText, shortText;
    {
        const std::scoped_lock lock (nameLock);
        longText = longName;
        shortText = shortName;
    }
    // With a limit of 8, "Master Volume" (13 characters) gives way to the short name, itself cut
    // to 8. A limit of 0 or less means no limit.
    if (maximumStringLength > 0 && longText.length() > maximumStringLength)
        return shortText.substring (0, maximumStringLength);
    return longText;
}

bool HostSlotParameter::setDisplayStrings (const juce::String& newLongName, const juce::String& newShortName)
{
    const std::scoped_lock lock (nameLock);
    if (longName == newLongName && shortName == newShortName)
        return false;
    longName = newLongName;
    shortName = newShortName;
    return true;
}

int HostSlotParameter::getNumSteps() const
{
    return kind == swing ? 6 : AudioProcessorParameter::getNumSteps();
}

juce::String HostSlotParameter::getText (float normalisedValue, int maximumStringLength) const
{
    const auto v = clampUnit (normalisedValue);
    juce::String text;
    if (kind == masterVolume)
    {
        const auto gain = gainFromFaderPosition (v * 127.0f);
        // The logarithm of 0 has no finite value, so a gain of 0 gets its own text, which
        // getValueForText recognises by its start.
        text = gain <= 0.0f ? juce::String ("-inf dB") : juce::String (20.0 * std::log10 ((double) gain), 1) + " dB";
    }
    else if (kind == swing)
    {
        const auto step = juce::jlimit (0, 5, static_cast<int> (std::lround (v * 5.0f)));
        text = juce::String (swingPercents[step]) + "%";
    }
    else
    {
        text = juce::String (v * 100.0, 1) + "%";
    }
    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

float HostSlotParameter::getValueForText (const juce::String& text) const
{
    const auto trimmed = text.trim();
    if (kind == masterVolume)
    {
        if (trimmed.startsWithIgnoreCase ("-inf"))
            return 0.0f;
        // -6 dB becomes 10^(-0.3), about 0.501. Text without a number reads as 0 dB, which is
        // unity gain and not silence.
        const auto gain = static_cast<float> (std::pow (10.0, leadingNumber (trimmed) / 20.0));
        return faderPositionFromGain (gain) / 127.0f;
    }
    if (kind == swing)
        return static_cast<float> (swingIndexFromPercent (leadingNumber (trimmed))) / 5.0f;
    return clampUnit (static_cast<float> (leadingNumber (trimmed) / 100.0));
}
} // namespace tulo
