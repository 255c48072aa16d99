#include "app/SharedPropertiesFile.h"

#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (SharedPropertiesFile, ItsSavesKeepTheMachineSettingsWrittenMeanwhile)
{
    TemporaryHome home;
    SharedPropertiesFile program (SettingsStore::makeOptions());
    program.setValue ("filterState", "stale");

    // The settings store writes a setting after the program's file was read.
    {
        SettingsStore store (SettingsStore::makeOptions());
        store.set (ids::mainOutputChannel, 4);
        store.saveAll();
    }

    // The framework holder stores its device set-up, and the window its keys.
    program.setValue ("audioSetup", "<DEVICESETUP/>");
    program.removeValue ("filterState");
    program.setValue ("windowX", 12);

    SettingsStore reread (SettingsStore::makeOptions());
    EXPECT_EQ (static_cast<int> (reread.get (ids::mainOutputChannel)), 4);
    juce::PropertiesFile file (SettingsStore::makeOptions());
    EXPECT_EQ (file.getValue ("audioSetup"), "<DEVICESETUP/>");
    EXPECT_EQ (file.getIntValue ("windowX"), 12);
    EXPECT_FALSE (file.containsKey ("filterState"));
    EXPECT_TRUE (program.containsKey (SettingsStore::machineSettingsKey)); // it sees the store's write too
}
} // namespace tulo::test
