#pragma once

#include "effects/EffectType.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace tulo
{
/** The user's effect presets (one effect type's parameters and wet/dry under a name) and
    chain presets (a whole chain under a name), kept as XML under "effectPresets" in the
    machine settings file, so every project, the standalone program and every plug-in
    instance share them.

    Every change is made to what the file holds at that moment, under the settings file's
    locks, so presets that another instance saved meanwhile survive it. Message thread. */
class EffectPresetStore
{
public:
    /** The properties-file key that holds the preset tree's XML. */
    static constexpr const char* settingsKey = "effectPresets";

    /** Opens the machine settings file (`SettingsStore::makeOptions`). */
    EffectPresetStore();
    explicit EffectPresetStore (const juce::PropertiesFile::Options& options);
    ~EffectPresetStore();

    /** Adopts the file's preset tree when it holds a readable one. */
    void readFromSettings();

    juce::ValueTree findPreset (const juce::String& name) const;
    juce::ValueTree findTypedPreset (const juce::String& name, EffectType type) const;
    juce::StringArray collectPresets() const;
    juce::StringArray collectTypedPresets (EffectType type) const;

    void deletePreset (const juce::String& name);
    void deleteTypedPreset (const juce::String& name, EffectType type);

    /** Replaces every chain preset of the name by a new one at the end, one slot per tree. */
    void savePreset (const juce::String& name, const std::vector<juce::ValueTree>& slots);
    /** Replaces every effect preset of the name and type by a new one at the end. */
    void saveTypedPreset (const juce::String& name, EffectType type, float wet, const juce::ValueTree& parameters);

    const juce::ValueTree& getTree() const noexcept { return presets; }

private:
    using Change = std::function<void (juce::ValueTree& presetTree)>;

    /** Under both locks: reloads the file, applies the change to its presets, writes them and
        adopts them. */
    void modify (const Change& change);
    juce::PropertiesFile* openFile();
    void keepUnreadableCopy (juce::PropertiesFile& file, const juce::String& text);

    static juce::ValueTree parse (const juce::String& text);
    static void removeAll (juce::ValueTree& presetTree, const std::function<bool (const juce::ValueTree&)>& matches);

    juce::ApplicationProperties properties;
    juce::ValueTree presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPresetStore)
};
} // namespace tulo
