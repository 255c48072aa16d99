/*
 * Checks the texts by which pads are shown: a code of bank and slot, a name taken from the pad,
 * its sample or a multi mode source, and a menu of the loaded pads grouped by bank. Pads are
 * loaded by writing their state directly. The nested menu is flattened into plain records so that
 * bank, text, id and tick can be compared one by one.
 */
#include "ui/rack/PadLabels.h"

#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    struct Pads
    {
        // With no name given the pad name is empty, and labels fall back to the file name without
        // its extension.
        void load (int pad, const juce::String& file, const juce::String& name = {})
        {
            auto* parameters = pads.getPadParametersByIndex (pad);
            // As a load leaves a pad: the sample keyed by the file's path, named by the file.
            parameters->assignSampleId ("/samples/" + file);
            juce::ValueTree (parameters->getTree()).setProperty (ids::sampleSource, file, nullptr);
            parameters->setPadName (name);
        }

        juce::ValueTree project { ids::projectState };
        PadManager pads { project };
    };

    struct MenuItem
    {
        juce::String bank, text;
        int id = 0;
        bool ticked = false;
    };

    // Walks the bank entries and then each bank's submenu, and stores the bank's text with every
    // pad found. Top-level entries without a submenu are skipped.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator banks (menu); banks.next();)
        {
            const auto& bank = banks.getItem();
            if (bank.subMenu == nullptr)
                continue;
            for (juce::PopupMenu::MenuItemIterator pads (*bank.subMenu); pads.next();)
                items.push_back ({ bank.text, pads.getItem().text, pads.getItem().itemID, pads.getItem().isTicked });
        }
        return items;
    }
} // namespace

TEST (PadLabels, CodesNameBankAndSlotWithAQuestionMarkOutsideTheBanks)
{
    // A bank has eight pads: 9 / 8 = 1 is bank B and 9 % 8 = 1 is its second slot. Pad 35 lies
    // past bank D, yet its slot is still 35 % 8 + 1 = 4.
    const std::vector<std::pair<int, juce::String>> cases { { 0, "A1" }, { 9, "B2" }, { 31, "D8" }, { 35, "?4" } };
    for (const auto& [pad, code] : cases)
        EXPECT_EQ (padLabels::padCode (pad), code) << pad;
}

TEST (PadLabels, NamesComeFromThePadOrItsSampleOrTheMultiModeSource)
{
    Pads fixture;
    fixture.load (0, "Kick Deep.wav");
    fixture.load (1, "snare.wav", "Crack");
    fixture.load (10, "tom.aif");

    EXPECT_EQ (padLabels::padName (fixture.pads, 0), "Kick Deep");
    EXPECT_EQ (padLabels::padName (fixture.pads, 1), "Crack");
    EXPECT_EQ (padLabels::loadedPadName (fixture.pads, 1), "Crack");
    EXPECT_EQ (padLabels::loadedPadName (fixture.pads, 2), "");
    EXPECT_EQ (padLabels::loadedPadName (fixture.pads, 32), "");

    // Bank index 1 covers pads 8 to 15. Pads 13 and 15 hold no sample of their own and take the
    // name of pad 10, the source.
    fixture.pads.getBankMultiMode (1)->applyState (BankMultiMode::makeMultiPitchState (*fixture.pads.getPadParametersByIndex (10), 2, 0));
    EXPECT_EQ (padLabels::padName (fixture.pads, 13), "tom");
    EXPECT_EQ (padLabels::loadedPadName (fixture.pads, 15), "tom");
}

TEST (PadLabels, TheMenuListsLoadedPadsByBankWithTheSelectedOneTicked)
{
    Pads fixture;
    EXPECT_EQ (padLabels::buildPadMenu (fixture.pads, nullptr, 0).getNumItems(), 0) << "no pad is loaded";

    fixture.load (0, "kick.wav");
    fixture.load (31, "hat.wav", "Hat");
    // Loaded last but listed before pad 31, since the menu follows the pad index and not the order
    // of loading.
    fixture.load (25, "clap.wav");
    const auto items = itemsOf (padLabels::buildPadMenu (fixture.pads, nullptr, 31));

    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].bank, "Bank A");
    EXPECT_EQ (items[0].text, "A1 - kick");
    // Ids are the pad index plus one, because a PopupMenu returns 0 when nothing is chosen.
    EXPECT_EQ (items[0].id, 1);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_EQ (items[1].bank, "Bank D");
    EXPECT_EQ (items[1].text, "D2 - clap");
    EXPECT_EQ (items[1].id, 26);
    EXPECT_EQ (items[2].text, "D8 - Hat");
    EXPECT_EQ (items[2].id, 32);
    EXPECT_TRUE (items[2].ticked);
    EXPECT_EQ (padLabels::buildPadMenu (fixture.pads, nullptr, 31).getNumItems(), 2) << "banks B and C have no loaded pad";
}
} // namespace tulo::test
