#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo::project
{
/** What the repair passes changed in a bundle: every counted change is one line of the form
    path + ": " + message, in the order the passes made them. */
struct RepairReport
{
    juce::int32 fixedCount = 0; // values set to a sound value, or removed so the default applies
    juce::int32 droppedCount = 0; // children, audio records or bases removed or marked unusable
    juce::StringArray lines;

    void addFixed (const juce::String& path, const juce::String& message);
    void addDropped (const juce::String& path, const juce::String& message);
};

/** The one way every pass reads a number: integers and reals as they are, texts of
    "0123456789.-+eE" (blanks around allowed) as decimal numbers; true only when finite. */
bool readFiniteNumber (const juce::var& value, double& number);

/** How numbers appear in report lines: six significant digits, "%g" style (400, 0.5, 1e+06). */
juce::String realText (double value);

/** Stored numbers become integers by saturation, never by a cast: NaN gives 0. */
juce::int32 saturateToInt32 (double value) noexcept;
juce::int32 saturateToInt32 (juce::int64 value) noexcept;
/** A value as `juce::var` would convert it to an int, saturated instead of wrapped or cast. */
juce::int32 varToInt32 (const juce::var& value);
/** The leading decimal integer of a text (leading blanks and one sign allowed; no digits
    gives 0), saturated to 32 bits. */
juce::int32 leadingInteger (const juce::String& text);

/** Value rule 1: a value that is no finite number is removed so that the default applies. */
void requireNumber (juce::ValueTree& node, const juce::Identifier& property, const juce::String& path, RepairReport& report);
/** Value rule 2: limits a real number to low..high; a value inside keeps its stored form. */
void clampRealProperty (juce::ValueTree& node,
                        const juce::Identifier& property,
                        double low,
                        double high,
                        const juce::String& path,
                        RepairReport& report);
/** Value rule 3: limits a number, truncated toward zero, to low..high and stores it as an int. */
void clampIntProperty (juce::ValueTree& node,
                       const juce::Identifier& property,
                       juce::int32 low,
                       juce::int32 high,
                       const juce::String& path,
                       RepairReport& report);
/** The effect slot rule: wet/dry 0..1, and a reverb always fully wet. */
void repairEffectChain (juce::ValueTree chain, const juce::String& path, RepairReport& report);

/** The message of every value that does not read as a finite number. */
inline constexpr const char* kNonNumericMessage = "non-numeric or non-finite -> default";
} // namespace tulo::project
