/*
 * Checks that the plug-in lists survive a round trip through the settings file and share that file
 * with other writers. The tests plant raw text with writeRaw() or make changes through a store,
 * then open a fresh store or read the file's value, so what they compare has been on disk. A
 * planted value has to be saved before makeStore() is called, since the tests expect a new store
 * to hold it at once.
 */
#include "hosting/PluginListStore.h"
#include "hosting/ScanTestSupport.h"

namespace tulo::test
{
namespace
{
    class PluginListStoreTest : public ::testing::Test, protected StoreFixture
    {
    };

    // Goes past the store, so a test can plant text that the store itself might not write. The
    // ASSERT ends only this helper: a failed save marks the test as failed, but the caller runs
    // on.
    void writeRaw (const char* key, const juce::String& value)
    {
        juce::PropertiesFile file (SettingsStore::makeOptions());
        file.setValue (key, value);
        ASSERT_TRUE (file.save());
    }
} // namespace

TEST_F (PluginListStoreTest, BlacklistLinesSplitAtLfCrLfOrCr)
{
    struct Case
    {
        const char* stored;
        juce::StringArray expected;
    };
    // The third text mixes a lone CR, a CRLF pair, an empty line and a line of two spaces. Only
    // the two paths may come out of it, so blank lines are no entries.
    const Case cases[] = {
        { "/a/One.vst3\n/b/Two.vst3", { "/a/One.vst3", "/b/Two.vst3" } },
        { "/a/One.vst3\r\n/b/Two.vst3", { "/a/One.vst3", "/b/Two.vst3" } },
        { "/a/One.vst3\r/b/Two.vst3\r\n\r\n  \n", { "/a/One.vst3", "/b/Two.vst3" } },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        writeRaw (PluginListStore::Keys::pluginBlacklist, c.stored);
        const auto store = makeStore();
        EXPECT_EQ (store->getBlacklist(), c.expected) << c.stored;
        // The paths must reach the JUCE list too, not just the store's own getBlacklist().
        for (const auto& entry : c.expected)
            EXPECT_TRUE (store->knownList.getBlacklistedFiles().contains (entry));
    }
}

TEST_F (PluginListStoreTest, ListsReadBackFromTheSettingsFile)
{
    {
        const auto store = makeStore();
        store->knownList.addType (describe ("/plugins/Delay.vst3", 7));
        store->addToBlacklist ("/plugins/Crash.vst3");
        store->setScanConfig ({ "/extra/one", "/extra/two" }, { "VST3" });
        // The spaces and capitals matter: the key expected below is built from "maker" and
        // "delay", so both spellings have to give the same identity.
        store->setPluginFavorite ("Maker ", " Delay", true);
    }
    EXPECT_EQ (fileValue (PluginListStore::Keys::pluginBlacklist), "/plugins/Crash.vst3");

    // The first store ended with its block, so this one can know the lists only from the file.
    const auto store = makeStore();
    ASSERT_EQ (store->knownList.getNumTypes(), 1);
    EXPECT_EQ (store->knownList.getTypes()[0].fileOrIdentifier, "/plugins/Delay.vst3");
    EXPECT_EQ (store->getBlacklist(), juce::StringArray ("/plugins/Crash.vst3"));
    EXPECT_EQ (store->getSearchPaths(), juce::StringArray ({ "/extra/one", "/extra/two" }));
    EXPECT_EQ (store->getEnabledFormats(), juce::StringArray ("VST3"));
    EXPECT_EQ (store->getFavourites(), juce::StringArray (hosted::pluginIdentityKey ("maker", "delay")));
}

TEST_F (PluginListStoreTest, WritesKeepEveryOtherKey)
{
    writeRaw (SettingsStore::machineSettingsKey, "<settings someKey=\"1\"/>");
    writeRaw ("someoneElsesKey", "kept");

    const auto store = makeStore();
    store->addToBlacklist ("/plugins/Crash.vst3");
    store->setPluginScanOffered();
    store->setPluginFavorite ("A", "B", true);

    EXPECT_EQ (fileValue (SettingsStore::machineSettingsKey), "<settings someKey=\"1\"/>");
    EXPECT_EQ (fileValue ("someoneElsesKey"), "kept");
    EXPECT_TRUE (store->getPluginScanOffered());

    // And the settings store's own writes keep the plug-in lists.
    {
        SettingsStore settings (SettingsStore::makeOptions());
        settings.saveAll();
    }
    EXPECT_EQ (fileValue (PluginListStore::Keys::pluginBlacklist), "/plugins/Crash.vst3");
}

TEST_F (PluginListStoreTest, BlacklistAndFavouriteChangesThatChangeNothingWriteNothing)
{
    const auto store = makeStore();
    store->addToBlacklist ("/plugins/Crash.vst3");
    store->setPluginFavorite ("Maker", "Name", true);
    const auto settingsFile = home.settingsFile();
    ASSERT_TRUE (settingsFile.existsAsFile());
    // A date in 2000 (months count from 0) makes a rewrite visible even where file times are
    // coarse. The stamp is read back instead of assumed, so rounding by the file system does no
    // harm.
    settingsFile.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0));
    const auto stamp = settingsFile.getLastModificationTime();

    store->addToBlacklist ("");
    store->addToBlacklist ("/plugins/Crash.vst3");
    store->removeFromBlacklist ("/plugins/Absent.vst3");
    // Trimmed and without regard to case this is the favourite already set, so it is a duplicate.
    // The next call removes one that was never there.
    store->setPluginFavorite ("maker ", "NAME", true);
    store->setPluginFavorite ("Other", "Name", false);

    EXPECT_EQ (settingsFile.getLastModificationTime(), stamp);
    EXPECT_EQ (store->getBlacklist().size(), 1);
    EXPECT_EQ (store->getFavourites().size(), 1);

    store->removeFromBlacklist ("/plugins/Crash.vst3");
    EXPECT_TRUE (store->getBlacklist().isEmpty());
    EXPECT_FALSE (store->isBlacklisted ("/plugins/Crash.vst3"));
    EXPECT_EQ (fileValue (PluginListStore::Keys::pluginBlacklist), "");
}

TEST_F (PluginListStoreTest, MalformedValuesLeaveListsEmpty)
{
    // This is well-formed XML under the wrong root, so it is the root's name that must keep the
    // inner PLUGIN element out of the list.
    writeRaw (PluginListStore::Keys::knownPluginList, "<NOTKNOWN><PLUGIN name=\"x\"/></NOTKNOWN>");
    writeRaw (PluginListStore::Keys::scanConfig, "not xml at all");
    const auto store = makeStore();
    EXPECT_EQ (store->knownList.getNumTypes(), 0);
    EXPECT_TRUE (store->getSearchPaths().isEmpty());
    EXPECT_FALSE (store->getPluginScanOffered());
}
} // namespace tulo::test
