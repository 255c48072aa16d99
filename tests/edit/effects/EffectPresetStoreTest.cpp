/*
 * Saves, lists, replaces, deletes and applies effect and chain presets, and checks that the
 * settings file always agrees with the store. Presets are made from chains that the controller
 * edits, kept by EffectPresetStore in one tree, and written to the file as XML text under a single
 * settings key. A store opened later, even in another process, reads that text back. The tests run
 * with a temporary home folder, so the settings file they write is their own.
 */
#include "ControllerTestSupport.h"

#include "edit/effects/EffectPresetStore.h"
#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace tulo;
using namespace tulo::test;

constexpr auto pad = EffectChainTarget::pad;

// Opens the settings file anew on each call, so the text is what is on disk and not what a store
// holds in memory.
juce::String storedPresetText()
{
    juce::PropertiesFile file (SettingsStore::makeOptions());
    return file.getValue (EffectPresetStore::settingsKey);
}

class EffectPresets : public ::testing::Test
{
protected:
    // Must stay declared before the fixture. Members are built in this order and destroyed in
    // reverse, so the home folder is in place for as long as the controller and its preset store
    // exist.
    TemporaryHome home;
    ControllerFixture f;
};

TEST_F (EffectPresets, ResavingANameReplacesItAtTheEndPerType)
{
    const auto delay = f.controller.addEffect (pad, 0, EffectType::delay, -1);
    const auto reverb = f.controller.addEffect (pad, 0, EffectType::reverb, -1);
    f.controller.saveEffectPreset ("Warm", pad, 0, delay);
    f.controller.saveEffectPreset ("Cold", pad, 0, delay);
    // Replacing removes the old entry and appends the new one, so the delay presets go from Warm,
    // Cold to Cold, Warm.
    f.controller.saveEffectPreset ("Warm", pad, 0, delay);
    f.controller.saveEffectPreset ("Warm", pad, 0, reverb);
    f.controller.saveChainPreset ("Warm", pad, 0);

    auto& store = f.controller.presetStore();
    const auto& tree = store.getTree();
    // Four entries remain from five saves. A name is unique only within its effect type, and chain
    // presets are a kind of their own, so three entries may share the name Warm.
    ASSERT_EQ (tree.getNumChildren(), 4);
    EXPECT_EQ (tree.getChild (0)[ids::presetName].toString(), "Cold");
    EXPECT_EQ (tree.getChild (1)[ids::effectType].toString(), "delay");
    EXPECT_EQ (tree.getChild (2)[ids::effectType].toString(), "reverb");
    EXPECT_TRUE (tree.getChild (3).hasType (ids::chainPreset));
    EXPECT_EQ (store.collectTypedPresets (EffectType::delay), juce::StringArray ({ "Cold", "Warm" }));
    // Lists chain presets only, so the two effect presets named Warm do not appear.
    EXPECT_EQ (store.collectPresets(), juce::StringArray ({ "Warm" }));
    EXPECT_TRUE (store.findTypedPreset ("Warm", EffectType::reverb).isValid());
    EXPECT_FALSE (store.findTypedPreset ("Warm", EffectType::gain).isValid());

    // Everything is in the file at once.
    const auto xml = juce::parseXML (storedPresetText());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*xml).isEquivalentTo (tree));

    f.controller.deletePreset ("Warm", static_cast<int> (EffectType::delay));
    // The second argument is the effect type, with 0 for chain presets. Cold for the delay and
    // Warm for the reverb are left.
    f.controller.deletePreset ("Warm", 0);
    EXPECT_EQ (store.getTree().getNumChildren(), 2);
    EXPECT_EQ (store.collectPresets().size(), 0);
}

TEST_F (EffectPresets, AChainPresetKeepsSlotOrderAndAppliesWithNewIds)
{
    auto chain = juce::ValueTree (ids::effectChain);
    // The slots are appended with indices 5, 1, 3 and 9, so child order differs from slot order.
    // The preset must come out as 1, 5, 9, that is gain, delay, hosted, with the unknown type at 3
    // left out.
    chain.appendChild (makeSlot (EffectType::delay, 30, 5), nullptr);
    chain.appendChild (makeSlot (EffectType::gain, 31, 1), nullptr);
    auto unknown = makeSlot (EffectType::gain, 32, 3);
    unknown.setProperty (ids::effectType, "mystery", nullptr);
    chain.appendChild (unknown, nullptr);
    auto hosted = makeSlot (EffectType::hostedPlugin, 33, 9);
    hosted.setProperty (ids::hostedKnobParams, "a\n\n\n\n\n", nullptr);
    hosted.setProperty (ids::opaqueState, "AAEC", nullptr);
    juce::ValueTree description (ids::hostedPlugin);
    description.setProperty (ids::pluginUid, 5, nullptr);
    hosted.appendChild (description, nullptr);
    chain.appendChild (hosted, nullptr);
    f.padNode (0).appendChild (chain, nullptr);
    f.controller.bindToProjectState();

    f.controller.saveChainPreset ("Stack", pad, 0);
    const auto preset = f.controller.presetStore().findPreset ("Stack");
    ASSERT_EQ (preset.getNumChildren(), 3);
    EXPECT_EQ (preset.getChild (0)[ids::effectType].toString(), "gain");
    EXPECT_EQ (preset.getChild (1)[ids::effectType].toString(), "delay");
    const auto savedHosted = preset.getChild (2);
    // Index and id belong to one place in one chain, so they are not saved. The knob assignment is
    // left out too, while the plugin's state and description are kept.
    EXPECT_FALSE (savedHosted.hasProperty (ids::hostedKnobParams));
    EXPECT_FALSE (savedHosted.hasProperty (ids::slotIndex));
    EXPECT_FALSE (savedHosted.hasProperty (ids::effectInstanceId));
    EXPECT_EQ (savedHosted[ids::opaqueState].toString(), "AAEC");
    EXPECT_TRUE (savedHosted.getChildWithName (ids::hostedPlugin).isValid());

    f.controller.applyChainPreset (pad, 7, preset);
    const auto applied = f.controller.chainTree (pad, 7);
    ASSERT_EQ (applied.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (static_cast<int> (applied.getChild (i)[ids::slotIndex]), i);
        // The highest id in the bound project is 33, so each applied slot must get a new one above
        // it.
        EXPECT_GT (static_cast<juce::int64> (applied.getChild (i)[ids::effectInstanceId]), 33);
    }
    EXPECT_EQ (static_cast<int> (applied.getChild (2).getChildWithName (ids::hostedPlugin)[ids::pluginUid]), 5);
}

TEST_F (EffectPresets, AnUntouchedPadSavesAnEmptyPresetThatEmptiesAChain)
{
    f.controller.saveChainPreset ("Nothing", pad, 12);
    // Saving needs a chain to read, so it creates the empty node on a pad that had none.
    EXPECT_TRUE (f.padNode (12).getChildWithName (ids::effectChain).isValid());
    f.controller.addEffect (pad, 1, EffectType::gain, -1);
    f.controller.applyChainPreset (pad, 1, f.controller.presetStore().findPreset ("Nothing"));
    EXPECT_EQ (f.controller.chainTree (pad, 1).getNumChildren(), 0);
    // The two steps are the add and the apply on pad 1. Saving a preset and creating pad 12's
    // chain node record nothing.
    EXPECT_EQ (f.steps(), 2);
}

TEST_F (EffectPresets, APresetReadBackFromTheFileSoundsTheSame)
{
    const auto gain = f.controller.addEffect (pad, 0, EffectType::gain, -1);
    f.controller.setParam (pad, 0, gain, "gain", -7.5f);
    const auto width = f.controller.addEffect (pad, 0, EffectType::saturation, -1);
    f.controller.setWetDry (pad, 0, width, 0.35f);
    f.controller.saveChainPreset ("Grit", pad, 0);

    EffectPresetStore reopened; // as after a restart: every value comes back as text
    const auto preset = reopened.findPreset ("Grit");
    ASSERT_TRUE (preset.isValid());
    // Confirms that the value really is text here, so that applying the preset has to turn it back
    // into a number.
    EXPECT_TRUE (preset.getChild (1)[ids::wetDry].isString());
    f.controller.applyChainPreset (pad, 1, preset);

    const auto original = f.renderedLevel (pad, 0);
    // Without this check two silent pads would pass as equal.
    EXPECT_GT (original, 0.01f);
    EXPECT_FLOAT_EQ (f.renderedLevel (pad, 1), original);
}

// Run by the test below in a second process, with HOME pointing at the parent's folder.
TEST (EffectPresetsChild, DISABLED_SavesAPreset)
{
    EffectPresetStore store;
    store.saveTypedPreset ("FromElsewhere", EffectType::delay, 0.5f, {});
}

TEST_F (EffectPresets, APresetAnotherProcessSavedSurvivesTheNextSave)
{
    auto& store = f.controller.presetStore(); // reads before the other process writes
    store.saveTypedPreset ("Early", EffectType::gain, 1.0f, {});

    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // The child runs this same executable with just the one test, which its DISABLED_ prefix keeps
    // out of normal runs. The sharding variables are removed because a sharded child could
    // otherwise leave that test to another shard and save nothing. The 0 asks for no output, which
    // nobody here would read.
    ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/env", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX", self, "--gtest_also_run_disabled_tests", "--gtest_filter=EffectPresetsChild.DISABLED_SavesAPreset" }, 0));
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    ASSERT_EQ (child.getExitCode(), 0u);

    // The store's own tree does not know the other process's preset yet. Saving must read the file
    // again and merge, or this write would erase FromElsewhere.
    store.saveTypedPreset ("Mine", EffectType::gain, 1.0f, {});
    EXPECT_EQ (store.collectTypedPresets (EffectType::delay), juce::StringArray ({ "FromElsewhere" }));
    EXPECT_EQ (store.collectTypedPresets (EffectType::gain), juce::StringArray ({ "Early", "Mine" }));
    EffectPresetStore fromFile;
    EXPECT_TRUE (fromFile.getTree().isEquivalentTo (store.getTree()));
}

TEST_F (EffectPresets, AnUnreadableValueIsKeptBesideTheFileBeforeItIsReplaced)
{
    {
        juce::PropertiesFile file (SettingsStore::makeOptions());
        // The text breaks off inside an attribute, so it cannot be parsed as XML.
        file.setValue (EffectPresetStore::settingsKey, "<effectPresets><effectPreset presetName=");
        file.setValue ("recentProjects", "keep me");
        ASSERT_TRUE (file.saveIfNeeded());
    }

    EffectPresetStore store;
    // Unreadable text gives an empty store, not a failure.
    EXPECT_EQ (store.getTree().getNumChildren(), 0);
    store.saveTypedPreset ("New", EffectType::gain, 1.0f, {});

    const auto kept = home.settingsFile().getSiblingFile ("effectPresets-unreadable.xml");
    ASSERT_TRUE (kept.existsAsFile());
    // The old text must be kept exactly, since the save has replaced it in the settings file.
    EXPECT_EQ (kept.loadFileAsString(), "<effectPresets><effectPreset presetName=");
    EXPECT_EQ (EffectPresetStore().collectTypedPresets (EffectType::gain), juce::StringArray ({ "New" }));
    juce::PropertiesFile file (SettingsStore::makeOptions());
    // The presets share the file with other settings, and those must survive the save.
    EXPECT_EQ (file.getValue ("recentProjects"), "keep me");

    // A later save finds readable text and keeps no further copy.
    store.saveTypedPreset ("Newer", EffectType::gain, 1.0f, {});
    EXPECT_EQ (home.settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "effectPresets-unreadable*"), 1);
}
} // namespace
