#pragma once

#include "processor/SettingsStore.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tulo::test
{
/** Points HOME at a fresh folder for the life of a test, so that the machine settings file
    (under HOME) is the test's own; puts HOME back and deletes the folder afterwards. */
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (createUniqueTemporaryFolder ("tulo-home"))
    {
        folder.createDirectory();
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.isNotEmpty())
            ::setenv ("HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    /** Where the settings file lies under this HOME (its application-data folder). */
    juce::File settingsFile() const { return SettingsStore::makeOptions().getDefaultFile(); }

private:
    juce::File folder;
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
} // namespace tulo::test
