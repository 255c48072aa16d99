#pragma once

#include "processor/SettingsStore.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace tulo::test
{
/** Points HOME at a fresh folder for the life of a test, so that the machine settings file
    (under HOME) is the test's own; puts HOME back and deletes the folder afterwards. */
class TemporaryHome
{
public:
    TemporaryHome() = default;

    const juce::File& getFolder() const noexcept { return home.getFolder(); }

    /** Where the settings file lies under this HOME (its application-data folder). */
    juce::File settingsFile() const { return SettingsStore::makeOptions().getDefaultFile(); }

private:
    ScopedFolderVariable home { "HOME", "tulo-home" };

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
} // namespace tulo::test
