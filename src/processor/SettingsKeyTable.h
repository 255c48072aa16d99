#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tulo
{
/** How a setting's stored text is checked and converted. */
enum class SettingKind : std::int32_t
{
    boolean = 0,
    integer = 1,
    floating = 2, // doubles rounded to single precision
    doublePrecision = 3,
    string = 4
};

/** The settings view section that offers a setting. */
enum class SettingsSection : std::int32_t
{
    audio = 0,
    engine = 1,
    metronome = 2,
    midi = 3,
    appearance = 4,
    general = 5,
    turntable = 6,
    library = 7
};

/** Which deliverable offers a setting. */
enum class SettingAvailability : std::int32_t
{
    both = 0,
    standaloneOnly = 1,
    pluginOnly = 2
};

/** One machine-wide setting: its key, kind, default, section, whether a project snapshot
    records it, where it is offered, and whether it stays out of the settings file. */
struct SettingsKeySpec
{
    juce::Identifier key;
    SettingKind kind = SettingKind::string;
    juce::var defaultValue;
    SettingsSection section = SettingsSection::general;
    bool embedInProject = false;
    SettingAvailability availability = SettingAvailability::both;
    bool instanceLocal = false;

    /** Whether the running deliverable shows the row. */
    bool isOfferedIn (bool standalone) const noexcept
    {
        return availability == SettingAvailability::both
               || (availability == SettingAvailability::standaloneOnly) == standalone;
    }
};

/** The machine's settings vocabulary: every key the settings store knows, in its fixed
    order. Built once, on first use, from any thread. */
const std::vector<SettingsKeySpec>& settingsKeyTable();

/** The row of a key, or null; rows live as long as the process. */
const SettingsKeySpec* findSettingsKeySpec (const juce::Identifier& key);

/** The rows of one section, in table order. */
std::vector<SettingsKeySpec> settingsKeysInSection (SettingsSection section);
} // namespace tulo
