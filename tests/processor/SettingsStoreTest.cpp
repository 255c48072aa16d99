/*
 * Runs the settings store against a real file in a private HOME and checks what it reads, merges,
 * refuses and writes. The helpers open that file through a PropertiesFile of their own, so the
 * checks see the disk and not a store's memory. Owners stand for the objects that hold a setting's
 * live value; binding connects them to a store, which may push a stored value in and write the
 * accepted one back. In the merge tests the order matters: a store is opened before someone else
 * writes, so its tree is out of date when it writes.
 */
#include "processor/SettingsStore.h"

#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
namespace ids = tulo::ids;
using tulo::SettingsStore;

/** Writes the settings file as another program would: "machineSettings" with the given text
    and any further keys. */
void writeSettingsFile (const juce::String& machineSettings, const juce::StringPairArray& otherKeys = {})
{
    juce::PropertiesFile file (SettingsStore::makeOptions());
    file.setValue (SettingsStore::machineSettingsKey, machineSettings);
    for (const auto& key : otherKeys.getAllKeys())
        file.setValue (key, otherKeys[key]);
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE (file.save());
}

// Values go in as text, so the store meets strings for booleans and numbers too, as it does when
// reading a file.
juce::String settingsXml (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement xml ("settings");
    for (const auto& [name, value] : attributes)
        xml.setAttribute (name, value);
    return xml.toString();
}

// A new PropertiesFile loads from disk on each call, so changes by another store or process are
// seen.
juce::String readFileValue (const juce::String& key)
{
    juce::PropertiesFile file (SettingsStore::makeOptions());
    return file.getValue (key);
}

/** The settings tree the file holds now. */
juce::ValueTree readFileTree()
{
    return SettingsStore::parseSettingsXml (readFileValue (SettingsStore::machineSettingsKey));
}

// Counts the calls, so that a test can tell a binding that applied a value from one that left the
// owner alone.
struct Owner
{
    juce::var value;
    int sets = 0;
    int gets = 0;
};

// The callbacks hold the owner by reference, so it must be alive whenever the store calls them.
// Without `accept` the owner takes the value as given; with it, the owner keeps the result, which
// the getter then reports.
void bindOwner (SettingsStore& store, const juce::Identifier& key, Owner& owner, bool writeBack,
                std::function<juce::var (const juce::var&)> accept = {})
{
    store.bind (
        key,
        [&owner]
        {
            ++owner.gets;
            return owner.value;
        },
        [&owner, accept] (const juce::var& value)
        {
            ++owner.sets;
            owner.value = accept ? accept (value) : value;
        },
        writeBack);
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    // Built before the test body and destroyed after its locals, so stores made in a body live
    // wholly under the temporary HOME.
    tulo::test::TemporaryHome home;
};

TEST_F (SettingsStoreTest, TheFileLiesUnderHome)
{
    SettingsStore store (SettingsStore::makeOptions());
    EXPECT_EQ (store.getSettingsFile(), home.settingsFile());

    // One set is enough to create the file; no saveAll is needed.
    store.set (ids::theme, "light");
    EXPECT_TRUE (home.settingsFile().existsAsFile());
    EXPECT_EQ (readFileTree()[ids::theme].toString(), "light");
}

TEST_F (SettingsStoreTest, TwoStoresMergeTheirChanges)
{
    SettingsStore a (SettingsStore::makeOptions());
    SettingsStore b (SettingsStore::makeOptions()); // reads the file before a writes

    a.set (ids::uiScale, 1.5);
    // b's tree was read before uiScale was written. Writing it out whole would lose the 1.5, so b
    // has to merge its one change into the file's present contents, and it takes up a's value as
    // it does so.
    b.set (ids::theme, "light");

    const auto file = readFileTree();
    EXPECT_DOUBLE_EQ (static_cast<double> (file[ids::uiScale]), 1.5);
    EXPECT_EQ (file[ids::theme].toString(), "light");
    EXPECT_DOUBLE_EQ (static_cast<double> (b.get (ids::uiScale)), 1.5);
}

TEST_F (SettingsStoreTest, SaveAllKeepsWhatOthersWrote)
{
    SettingsStore a (SettingsStore::makeOptions());
    SettingsStore b (SettingsStore::makeOptions());
    b.set (ids::uiScale, 2.0);

    a.set (ids::theme, "light");
    a.set (ids::uiScale, 1.25);
    // A plain dump of b's tree would put uiScale back to 2.0 and undo the theme. The file's later
    // values win, and b adopts them.
    b.saveAll(); // b's tree still holds the old theme and its own older uiScale

    const auto file = readFileTree();
    EXPECT_EQ (file[ids::theme].toString(), "light");
    EXPECT_DOUBLE_EQ (static_cast<double> (file[ids::uiScale]), 1.25);
    EXPECT_EQ (b.get (ids::theme).toString(), "light");
}

TEST_F (SettingsStoreTest, ABoundClampIsWhatTheFileReceives)
{
    writeSettingsFile (settingsXml ({ { "sp1200SampleRate", "100000" } }));
    SettingsStore store (SettingsStore::makeOptions());

    Owner rate { 26040 };
    // Binding passes the stored 100000 to the owner, which clamps it to 48000; with write-back on,
    // the store reads the owner again and saves 48000. A later set of 5000 takes the same path and
    // ends as 8000 in the file and in the store.
    bindOwner (store, ids::sp1200SampleRate, rate, true, [] (const juce::var& v)
               { return juce::jlimit (8000, 48000, static_cast<int> (v)); });
    EXPECT_EQ (static_cast<int> (rate.value), 48000);
    EXPECT_EQ (readFileTree()[ids::sp1200SampleRate].toString(), "48000");

    store.set (ids::sp1200SampleRate, 5000);
    EXPECT_EQ (readFileTree()[ids::sp1200SampleRate].toString(), "8000");
    EXPECT_EQ (static_cast<int> (store.get (ids::sp1200SampleRate)), 8000);
}

TEST_F (SettingsStoreTest, BindingWithoutAStoredValueTouchesNothing)
{
    SettingsStore store (SettingsStore::makeOptions());
    Owner owner { true };
    // With no stored value the owner's own value stands: neither callback runs, and even with
    // write-back on no file is created.
    bindOwner (store, ids::inputStageEnabled, owner, true);

    EXPECT_EQ (owner.sets, 0);
    EXPECT_EQ (owner.gets, 0);
    EXPECT_FALSE (home.settingsFile().exists());
}

TEST_F (SettingsStoreTest, InstanceLocalKeysNeverReachTheFile)
{
    writeSettingsFile (settingsXml ({ { "sp1200Mode", "1" }, { "theme", "light" } }));
    {
        SettingsStore store (SettingsStore::makeOptions());
        EXPECT_EQ (static_cast<int> (store.get (ids::sp1200Mode)), 0); // the default, not the file's 1

        Owner mode { 0 };
        // The file's 1 must not reach the owner, as this key belongs to one instance; other keys
        // in the file stay.
        bindOwner (store, ids::sp1200Mode, mode, true);
        EXPECT_EQ (mode.sets, 0);
        EXPECT_FALSE (readFileTree().hasProperty (ids::sp1200Mode)); // the legacy value is dropped
        EXPECT_EQ (readFileTree()[ids::theme].toString(), "light");

        store.set (ids::sp1200Mode, 2);
        EXPECT_EQ (static_cast<int> (mode.value), 2);
        // Saving another key is the moment when an instance-local value could slip into the file
        // along with it.
        store.set (ids::theme, "dark");
        EXPECT_FALSE (readFileTree().hasProperty (ids::sp1200Mode));
    }

    SettingsStore store (SettingsStore::makeOptions());
    store.set (ids::swingResolution, 1);
    EXPECT_EQ (static_cast<int> (store.get (ids::swingResolution)), 1);
    store.set (ids::uiScale, 1.5);
    store.saveAll();
    EXPECT_FALSE (readFileTree().hasProperty (ids::swingResolution));
    EXPECT_EQ (static_cast<int> (store.get (ids::swingResolution)), 1); // kept in this instance

    // Set before its owner exists, the value reaches the owner at bind time.
    Owner resolution { 0 };
    bindOwner (store, ids::swingResolution, resolution, true);
    // Exactly one set: the value comes from this store's memory, since the file never held it.
    EXPECT_EQ (resolution.sets, 1);
    EXPECT_EQ (static_cast<int> (resolution.value), 1);
}

TEST_F (SettingsStoreTest, StoredTextIsCheckedByTheKeysKind)
{
    // One text for each outcome: " TRUE " is accepted despite its spaces and capitals, "3.5" is no
    // integer and is refused, "0.3" is narrowed to float, and "0" belongs to a key without a row.
    writeSettingsFile (settingsXml ({ { "inputStageEnabled", " TRUE " }, { "engineBitDepth", "3.5" }, { "metronomeGain", "0.3" }, { "makeupGainEnabled", "0" } }));
    SettingsStore store (SettingsStore::makeOptions());

    Owner inputStage { false }, bits { 12 }, gain { 0.5 }, makeup { true };
    bindOwner (store, ids::inputStageEnabled, inputStage, true);
    bindOwner (store, ids::engineBitDepth, bits, true);
    bindOwner (store, ids::metronomeGain, gain, true);
    bindOwner (store, ids::makeupGainEnabled, makeup, true);

    EXPECT_TRUE (inputStage.value.isBool());
    EXPECT_TRUE (static_cast<bool> (inputStage.value));
    EXPECT_EQ (bits.sets, 0); // refused
    // Refused text is left in the file even though the binding asked for write-back.
    EXPECT_EQ (readFileTree()[ids::engineBitDepth].toString(), "3.5"); // and kept
    EXPECT_DOUBLE_EQ (static_cast<double> (gain.value), static_cast<double> (0.3f));
    EXPECT_EQ (makeup.value.toString(), "0"); // outside the table: applied as stored
}

// Checks the two static functions without a file: coerceStoredValue decides whether a value is
// acceptable, and convertToKind is called only for those that are.
TEST (SettingsStoreValues, CoercionAndConversionByKind)
{
    struct Case
    {
        juce::Identifier key;
        juce::var stored;
        bool accepted;
        juce::var converted;
    };
    // The refused numbers include 99999999999, beyond a 32-bit int's 2147483647, and 1e999, beyond
    // the largest double of about 1.8e308. A nonzero number such as 5 counts as true, but a number
    // is no substitute for a string.
    const Case cases[] = {
        { ids::lcdInvert, "1", true, true },
        { ids::lcdInvert, "false", true, false },
        { ids::lcdInvert, "yes", false, {} },
        { ids::lcdInvert, 5, true, true },
        { ids::loopRepeats, " 12 ", true, 12 },
        { ids::loopRepeats, "", false, {} },
        { ids::loopRepeats, "99999999999", false, {} },
        { ids::uiScale, "1.1", true, static_cast<double> (1.1f) },
        { ids::uiScale, "1e999", false, {} },
        { ids::countInBars, "2.25", true, 2.25 },
        { ids::theme, "light", true, "light" },
        { ids::theme, 3, false, {} },
        { ids::makeupGainEnabled, "anything", true, "anything" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.toString() + " = " + c.stored.toString());
        EXPECT_EQ (SettingsStore::coerceStoredValue (c.key, c.stored), c.accepted);
        if (c.accepted)
        {
            const auto converted = SettingsStore::convertToKind (c.key, c.stored);
            EXPECT_EQ (converted, c.converted);
            // juce::var compares loosely across types: the string "1" equals true. This check
            // catches a value that was left as text.
            EXPECT_EQ (converted.isString(), c.converted.isString());
        }
    }
}

TEST_F (SettingsStoreTest, UnreadableSettingsReadEmptyAndOtherKeysSurvive)
{
    juce::StringPairArray other;
    other.set ("recentProjects", "keep me");
    // The first text doesn't parse; the second does but has the wrong root element, so its "light"
    // must not be picked up either.
    for (const auto* text : { "this is not xml <", "<other theme=\"light\"/>" })
    {
        SCOPED_TRACE (text);
        writeSettingsFile (text, other);

        SettingsStore store (SettingsStore::makeOptions());
        EXPECT_EQ (store.get (ids::theme).toString(), "dark");

        store.set (ids::uiScale, 1.5);
        EXPECT_EQ (readFileValue ("recentProjects"), "keep me");
        const auto file = readFileTree();
        // The unreadable text is replaced by a fresh tree holding just the key that was set.
        EXPECT_EQ (file.getNumProperties(), 1);
        EXPECT_DOUBLE_EQ (static_cast<double> (file[ids::uiScale]), 1.5);
    }
}

// Run by the test below in a second process, with HOME pointing at the parent's folder.
TEST (SettingsStoreChild, DISABLED_SetsTheme)
{
    const auto* value = std::getenv ("TULO_CHILD_THEME");
    // Without the variable the test stops before a store is made, so running the disabled tests by
    // hand doesn't write to the user's real settings.
    ASSERT_NE (value, nullptr);
    SettingsStore store (SettingsStore::makeOptions());
    store.set (ids::theme, value);
}

TEST_F (SettingsStoreTest, TwoProcessesMergeTheirChanges)
{
    SettingsStore store (SettingsStore::makeOptions()); // reads before the other process writes
    ::setenv ("TULO_CHILD_THEME", "light", 1);

    juce::ChildProcess child;
    // The child is this same test binary; it inherits HOME and the theme variable from this
    // process.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Sharding variables would filter the child's one test away.
    ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/env", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX", self, "--gtest_also_run_disabled_tests", "--gtest_filter=SettingsStoreChild.DISABLED_SetsTheme" }, 0));
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    // A filter that matches no test can also exit with 0; the theme check below is what proves
    // that the child wrote.
    ASSERT_EQ (child.getExitCode(), 0u);
    ::unsetenv ("TULO_CHILD_THEME");

    store.set (ids::uiScale, 1.5);
    const auto file = readFileTree();
    EXPECT_EQ (file[ids::theme].toString(), "light");
    EXPECT_DOUBLE_EQ (static_cast<double> (file[ids::uiScale]), 1.5);
    EXPECT_EQ (store.get (ids::theme).toString(), "light");
}
} // namespace
