/*
 * Exercises the mixer desk at three levels: the layout as a pure function of size and channel
 * count, the menus as item lists built without showing them, and the handling of a chosen menu id.
 * The desk reaches the outside through a Services struct of callbacks, which the tests fill with
 * lambdas over local state. The tests that open real menus skip themselves where DISPLAY is not
 * set.
 */
#include "ui/mixer/MixerDeskComponent.h"

#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tulo;

namespace
{
using Desk = MixerDeskComponent;

struct MenuItem
{
    int id;
    juce::String text;
    bool ticked, enabled;
};

// Separators are dropped, so the sizes and indexes used below count choices only.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (const auto& item = it.getItem(); ! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
    return items;
}

juce::ValueTree slot (const char* type, juce::int64 instanceId)
{
    juce::ValueTree s (ids::effectSlot);
    s.setProperty (ids::effectType, type, nullptr);
    s.setProperty (ids::effectInstanceId, instanceId, nullptr);
    return s;
}
} // namespace

TEST (MixerDeskLayout, ScalesFromTheHeightFitsWholeStripsAndCentresTheBlock)
{
    const auto wide = Desk::computeLayout (1600.0f, 900.0f, 12);
    // The 46 pixel header leaves 854 of the 900 pixels, and 854 / 0.50652 is about 1686 layout
    // units of height. A strip is 298 units, or about 151 pixels, wide at this scale.
    EXPECT_NEAR (wide.scale, 0.50652f, 1.0e-5f);
    EXPECT_EQ (wide.stripsThatFit, 9);
    EXPECT_EQ (wide.visibleStrips, 9);
    EXPECT_TRUE (wide.scrollNeeded);
    EXPECT_FALSE (wide.widthLimited);
    EXPECT_FLOAT_EQ (wide.leftPanelArea.getX(), 8.0f);
    EXPECT_FLOAT_EQ (wide.masterArea.getX(), 8.0f + 67.0f * wide.scale);
    EXPECT_FLOAT_EQ (wide.headerArea.getHeight(), 46.0f);

    // Narrower than one strip beside the master: the width sets the scale.
    const auto narrow = Desk::computeLayout (300.0f, 900.0f, 4);
    EXPECT_TRUE (narrow.widthLimited);
    // The 741 units hold one strip of 298 and 443 for the rest of the block. At the height's scale
    // of 0.5065 they would need about 375 pixels, more than the 300 given, so the scale drops to
    // about 0.405.
    EXPECT_FLOAT_EQ (narrow.scale, 300.0f / 741.0f);
    EXPECT_EQ (narrow.stripsThatFit, 1);
    EXPECT_LT (narrow.masterArea.getHeight() + 46.0f, 900.0f);

    // Fewer channels: centred as if all fitting strips were there, the right panel after the last.
    const auto few = Desk::computeLayout (1600.0f, 900.0f, 2);
    EXPECT_FLOAT_EQ (few.leftPanelArea.getX(), wide.leftPanelArea.getX());
    EXPECT_FALSE (few.scrollNeeded);
    EXPECT_FLOAT_EQ (few.rightPanelArea.getX(), few.stripsArea.getX() + 2.0f * 298.0f * few.scale);

    // No width, or a height that the header uses up entirely, gives scale 0 instead of a negative
    // or meaningless one.
    for (const auto& [w, h] : { std::pair { 0.0f, 900.0f }, std::pair { 800.0f, 46.0f } })
        EXPECT_EQ (Desk::computeLayout (w, h, 3).scale, 0.0f);
}

TEST (MixerDeskMenus, ListTheirChoicesTickedAsTheDeskStands)
{
    const auto bank = itemsOf (Desk::buildBankMenu (1, false));
    ASSERT_EQ (bank.size(), 5u) << "no Groups without a group in use";
    EXPECT_EQ (bank[1].text, "Bank B");
    EXPECT_TRUE (bank[1].ticked);
    EXPECT_EQ (bank[4].id, 100);
    // The Groups entry is listed while the groups view is current, even though the flag for groups
    // in use is false.
    EXPECT_EQ (itemsOf (Desk::buildBankMenu (MixerViewModel::groupsView, false)).back().text, "Groups");

    const auto meter = itemsOf (Desk::buildMeterMenu (2, true, false));
    ASSERT_EQ (meter.size(), 6u);
    EXPECT_TRUE (meter[2].ticked && meter[4].ticked);
    EXPECT_FALSE (meter[5].enabled) << "Clear Clip only while clipped";

    const auto exportItems = itemsOf (Desk::buildExportMenu (false));
    EXPECT_EQ (exportItems[0].text, "Master Mixdown");
    EXPECT_FALSE (exportItems[0].enabled);

    // Item ids are 100 plus the slot index in the chain. The unknown effect in slot 1 gets no item
    // but still uses up its number, so the delay in slot 2 keeps id 102.
    juce::ValueTree chain (ids::effectChain);
    chain.appendChild (slot ("reverb", 11), nullptr);
    chain.appendChild (slot ("noSuchEffect", 12), nullptr);
    chain.appendChild (slot ("delay", 13), nullptr);
    std::map<int, Desk::EffectEntry> entries;
    const auto fx = itemsOf (Desk::buildEffectsMenu (chain, entries));
    ASSERT_EQ (fx.size(), 3u);
    EXPECT_EQ (fx[0].id, 100);
    EXPECT_EQ (fx[1].id, 102);
    EXPECT_EQ (fx[2].text, "Open Effects Rack");
    EXPECT_EQ (entries.at (102).instanceId, 13);
    EXPECT_TRUE (Desk::chainSummary (chain).contains (" > "));
}

// Opening the menu remembers which effect instance stood behind each id. A choice made later
// counts only if that instance is still there, so swapping in another reverb with a new instance
// id makes choice 100 stale while 101 still finds the delay.
TEST (MixerDeskMenusDisplay, AStaleEffectChoiceDoesNothingAndALoneMixdownRunsAtOnce)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "shows its menus: needs a display (runs under Xvfb)";
    juce::ValueTree chain (ids::effectChain);
    chain.appendChild (slot ("reverb", 11), nullptr);
    chain.appendChild (slot ("delay", 13), nullptr);
    std::vector<int> faceplates;
    int mixdowns = 0;
    // Declared after the locals its services capture by reference, so the desk is destroyed before
    // them.
    Desk desk;
    Desk::Services services;
    // A ValueTree is a handle to shared data, so the desk sees the edits made to the chain further
    // down.
    services.effectChainFor = [&chain] (EffectChainTarget, int)
    { return chain; };
    services.openEffectFaceplate = [&faceplates] (EffectChainTarget, int, int slotIndex)
    { faceplates.push_back (slotIndex); };
    services.exportMixdown = [&mixdowns]
    { ++mixdowns; };
    desk.setServices (services);
    desk.setSize (1600, 900);

    const MixerStripRef master { MixerStripRef::master, -1 };
    desk.openEffectsMenu (master, { 10, 10, 20, 20 });
    // The call returns true only if a menu was open, so it both proves the menu was shown and
    // closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "shown";
    chain.removeChild (0, nullptr);
    chain.addChild (slot ("reverb", 99), 0, nullptr);
    desk.handleEffectsMenuResult (master, 100);
    EXPECT_TRUE (faceplates.empty()) << "the reverb chosen is gone";
    desk.handleEffectsMenuResult (master, 101);
    EXPECT_EQ (faceplates, std::vector<int> { 1 });

    desk.openExportMenu();
    EXPECT_EQ (mixdowns, 1) << "a lone mixdown runs at once, without a menu";
}

TEST (MixerDeskMenusDisplay, AClippedMeterClickClearsTheClipWithoutAMenu)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "shows its menus: needs a display (runs under Xvfb)";
    // The flag links the two services: the reading reports a clip until the clear callback sets
    // it.
    bool cleared = false;
    Desk desk;
    Desk::Services services;
    // A tap that clipped until its clip was cleared.
    services.readMeter = [&cleared] (const MixerStripRef&, bool)
    {
        MeterTap::Reading reading;
        reading.left = reading.right = reading.peak = 0.5f;
        reading.clipped = ! cleared;
        return reading;
    };
    services.clearMeterClip = [&cleared] (const MixerStripRef&, bool)
    { cleared = true; };
    desk.setServices (services);
    desk.setSize (1600, 900);
    auto& master = desk.getMasterStrip();
    master.getMeter().isOnScreen = []
    { return true; }; // as in a window
    master.getMeter().tick();
    tulo::test::pumpFor (50); // menus an earlier check closed are gone
    ASSERT_TRUE (master.getMeter().isClipped());
    master.onMeterClicked ({ 10, 10, 20, 20 });
    EXPECT_TRUE (cleared);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    tulo::test::pumpFor (20);
    master.onMeterClicked ({ 10, 10, 20, 20 });
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "unclipped: the meter menu";

    // The ids here run one ahead of the list positions checked above: 5 selects pre-fader and 3
    // selects channel mode 2.
    desk.handleMeterMenuResult ({ MixerStripRef::master, -1 }, 5);
    EXPECT_TRUE (desk.isMeterPreFader ({ MixerStripRef::master, -1 }));
    desk.handleMeterMenuResult ({ MixerStripRef::master, -1 }, 3);
    EXPECT_EQ (master.getMeter().getChannelMode(), 2);
}
