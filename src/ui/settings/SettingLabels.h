#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tulo
{
/** One entry of a number-valued choice list: the value stored and the text shown. */
struct SettingChoice
{
    int value = 0;
    juce::String label;
};

/** One entry of a text-valued choice list. */
struct SettingTextChoice
{
    juce::String value;
    juce::String label;
};

/** The caption of a settings key; the key's own text for a key without one. */
juce::String settingLabel (const juce::Identifier& key);
/** "setting." and the key: the component and help id of the key's caption and control. */
juce::String settingHelpId (const juce::Identifier& key);

/** The list a number-valued key is picked from, empty for keys not picked from a list. */
std::vector<SettingChoice> settingChoices (const juce::Identifier& key);
/** The list a text-valued key is picked from, empty for keys not picked from a list. */
std::vector<SettingTextChoice> settingTextChoices (const juce::Identifier& key);

/** Older files store the classic click as nothing or "default". */
juce::String normaliseSettingText (const juce::Identifier& key, const juce::String& text);

/** The item id (entry + 1) showing a stored text: the first entry when none matches, 0 for an
    empty list. */
int choiceIdForText (const std::vector<SettingTextChoice>& list, const juce::Identifier& key, const juce::String& storedText);
/** The item id showing a stored number, 0 (nothing selected) when no entry has it. */
int choiceIdForValue (const std::vector<SettingChoice>& list, int storedValue);

/** Whether any of the device names is an APC mini's: blanks removed, case ignored. */
bool isApcMiniConnected (const juce::StringArray& inputNames, const juce::StringArray& outputNames);
/** The same over the system's MIDI device lists, asked afresh at every call. */
bool isApcMiniConnected();
} // namespace tulo
