#include "ui/settings/HostSlotsPanel.h"

#include "edit/MidiAssignController.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectType.h"
#include "processor/FakeControls.h"
#include "processor/HostParamBridge.h"
#include "ui/rack/MacroTargetPickerComponent.h"
#include "ui/settings/MacrosSettingsTab.h"
#include "ui/settings/SettingsViewTestSupport.h"

namespace
{
using tulo::HostSlotsViewModel;
using Status = HostSlotsViewModel::Row::Status;
using Tab = tulo::SettingsView::Tab;

struct Listening final : HostSlotsViewModel::Listener
{
    void hostSlotsChanged() override { ++calls; }
    int calls = 0;
};

/** Registers every pad's pitch and volume, the controls of the default map. */
void registerPadControls (tulo::test::FakeControls& controls)
{
    // Two controls for each of 32 pads give 64 targets, one per slot. Ids count from 0 and labels
    // from 1: "pad.7" is "Pad 8 Pitch".
    for (int pad = 0; pad < 32; ++pad)
    {
        controls.add ("pad." + juce::String (pad), "pitch", "Pad " + juce::String (pad + 1) + " Pitch");
        controls.add ("pad." + juce::String (pad), "volume", "Pad " + juce::String (pad + 1) + " Volume");
    }
}

struct HostSlotsFixture : ::testing::Test, tulo::test::ProcessorFixture
{
    // Members are built in this order, after the base class that supplies p(), and destroyed in
    // reverse.
    tulo::test::FakeControls controls { p().getControlRegistry() };
    HostSlotsViewModel model { p() };
    Listening listener;

    HostSlotsFixture()
    {
        // The order matters: the controls are registered before the reset maps slots to them, the
        // history is cleared so the reset is not counted as an undo step, and the listener joins
        // last so that its count starts at 0.
        registerPadControls (controls);
        model.resetAllToDefaults();
        p().getEditHistory().clear();
        model.addListener (&listener);
    }
    // The listener is declared after the model and so destroyed before it; without this call the
    // model would be left holding a dangling pointer.
    ~HostSlotsFixture() override { model.removeListener (&listener); }

    // Takes a slot from 1 to 64 and does no range check: slot 0 would wrap to a huge index.
    const HostSlotsViewModel::Row& row (int slot) const { return model.rows[static_cast<size_t> (slot - 1)]; }
    int undoSteps() { return p().getEditHistory().getUndoManager().getUndoDescriptions().size(); }
    juce::String undoName() { return p().getEditHistory().getUndoManager().getUndoDescription(); }
};

/** A settings view of the plug-in build showing its macros page. */
struct SettingsViewMacrosTab : ::testing::Test
{
    // JUCE gives a new processor the wrapper type that was set last, so this object has to be
    // alive before the processor is constructed. The destructor puts the undefined type back for
    // later tests.
    struct PluginScope
    {
        PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
        ~PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    struct Views : tulo::test::SettingsViewFixture
    {
        // A fixture can only be a plain member once the pure virtual TestBody is implemented.
        // gtest does not run this one; the enclosing fixture just uses its view and processor.
        void TestBody() override {}
    };

    // Must stay ahead of f, whose processor takes the wrapper type set here.
    PluginScope scope;
    Views f;
    tulo::test::FakeControls controls { f.p().getControlRegistry() };

    tulo::HostSlotsPanel& openMacros()
    {
        registerPadControls (controls);
        f.view->open();
        f.selectTab (Tab::macros);
        auto* panel = tulo::test::panelOf<tulo::MacrosSettingsTab> (*f.view);
        EXPECT_NE (panel, nullptr);
        panel->viewModel.resetAllToDefaults();
        f.p().getEditHistory().clear();
        return *panel;
    }
};
} // namespace

TEST_F (HostSlotsFixture, RowsStartAtTheDefaultMapAndChangesAreSingleUndoSteps)
{
    ASSERT_EQ (model.rows.size(), 64u);
    for (int slot = 1; slot <= 64; ++slot)
    {
        EXPECT_EQ (row (slot).status, Status::mapped) << slot;
        EXPECT_TRUE (row (slot).isDefault) << slot;
    }
    // Slots 1 to 32 hold the pitch of pads 0 to 31 and slots 33 to 64 their volume. Slot 3 is
    // therefore pad.2, and slot 40 is pad.7, from 40 - 33.
    EXPECT_EQ (row (3).targetPath, "pad.2/pitch");
    EXPECT_EQ (row (40).targetPath, "pad.7/volume");
    EXPECT_FALSE (row (3).label.isEmpty());

    // Slot 5 takes slot 9's target: slot 9 is left unmapped, in one step.
    p().getEditHistory().clear();
    listener.calls = 0;
    // pad.8/pitch is the default of slot 9. A target belongs to one slot at a time, so two rows
    // change here, yet there is one undo step and one notification.
    EXPECT_TRUE (model.assignSlot (5, "pad.8", "pitch"));
    const auto steps = undoSteps();
    EXPECT_EQ (steps, 1);
    EXPECT_EQ (undoName(), "Map Macro");
    EXPECT_EQ (row (5).targetPath, "pad.8/pitch");
    EXPECT_FALSE (row (5).isDefault);
    EXPECT_EQ (row (9).status, Status::unmapped);
    EXPECT_EQ (HostSlotsViewModel::targetText (row (9)), "Unmapped");
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (model.assignSlot (5, "pad.8", "pitch")) << "the same target again is no step";
    EXPECT_EQ (undoSteps(), steps);

    ASSERT_TRUE (p().getEditHistory().undo());
    // Undo works on the history, not on the model, so the rows are refreshed before they are read.
    model.refresh();
    EXPECT_EQ (row (5).targetPath, "pad.4/pitch");
    EXPECT_EQ (row (9).targetPath, "pad.8/pitch");

    // An unchanged refresh tells nobody.
    listener.calls = 0;
    model.refresh();
    EXPECT_EQ (listener.calls, 0);

    EXPECT_TRUE (model.clearSlot (12));
    EXPECT_EQ (row (12).status, Status::unmapped);
    EXPECT_EQ (row (12).targetPath, "");
    EXPECT_FALSE (row (12).isDefault);
    EXPECT_TRUE (model.resetSlotToDefault (12));
    EXPECT_EQ (undoName(), "Default Macro");
    EXPECT_FALSE (model.resetSlotToDefault (12)) << "already at its default";

    // Invalid slots and targets are refused.
    for (const auto slot : { 0, 65 })
    {
        EXPECT_FALSE (model.assignSlot (slot, "pad.1", "pitch"));
        EXPECT_FALSE (model.resetSlotToDefault (slot));
        EXPECT_FALSE (model.learnSlot (slot));
    }
    EXPECT_FALSE (model.assignSlot (3, "", "pitch"));

    model.clearSlot (1);
    // pad.9/pitch is the default of slot 10, so with slot 1 cleared, slots 1, 2 and 10 now differ
    // from the default map and the reset has to restore all three.
    model.assignSlot (2, "pad.9", "pitch");
    EXPECT_TRUE (model.resetAllToDefaults());
    EXPECT_EQ (undoName(), "Reset Macros");
    for (int slot = 1; slot <= 64; ++slot)
        EXPECT_TRUE (row (slot).isDefault) << slot;
}

TEST_F (HostSlotsFixture, AnEffectTargetGoesMissingWithItsPathAndTitlesComeFromTheChains)
{
    const auto id = p().getEffectsController().addEffect (tulo::EffectChainTarget::pad, 2, tulo::EffectType::gain, -1);
    const auto instance = "fx." + juce::String (id);
    const auto candidates = model.pickerCandidates();
    const auto effectRow = std::find_if (candidates.begin(), candidates.end(), [&] (const auto& c)
                                         { return c.instanceId == instance; });
    // Has to be an ASSERT, since effectRow is dereferenced further down. It points into
    // candidates, which must stay unchanged until then.
    ASSERT_NE (effectRow, candidates.end());
    for (const auto& candidate : candidates)
        EXPECT_FALSE (candidate.instanceId.isEmpty() || candidate.paramKey.isEmpty());

    const auto picker = model.buildPickerModel (candidates, {});
    ASSERT_FALSE (picker.effects.sections.empty());
    EXPECT_EQ (picker.effects.sections[0].title, p().getEffectsController().targetLabel (id));
    EXPECT_TRUE (picker.effects.sections[0].title.contains ("FX")) << picker.effects.sections[0].title;
    // An id that is no number gets no title from the chains.
    const auto odd = model.buildPickerModel ({ { "fx.12a", "mix", "Mix" } }, {});
    EXPECT_EQ (odd.effects.sections[0].title, "Effect 12a");

    ASSERT_TRUE (model.assignSlot (7, effectRow->instanceId, effectRow->paramKey));
    EXPECT_EQ (row (7).status, Status::mapped);
    p().getEffectsController().removeEffect (tulo::EffectChainTarget::pad, 2, id);
    // Removing the effect does not touch the mapping. The refresh finds no control at the stored
    // path, reports the slot as missing rather than unmapped, and keeps the path.
    model.refresh();
    EXPECT_EQ (row (7).status, Status::missing);
    EXPECT_EQ (HostSlotsViewModel::targetText (row (7)), "Missing");
    EXPECT_EQ (row (7).targetPath, effectRow->instanceId + "/" + effectRow->paramKey);
}

TEST_F (HostSlotsFixture, TheRowLaysOutItsButtonsFromTheRight)
{
    tulo::HostSlotsPanel::SlotRow slotRow (model, 2, {});
    slotRow.setSize (600, 48);
    // Laid out from the right edge: 600 - 8 - 64 = 528 for the last button, then steps of 70,
    // which is 64 plus a gap of 6. The height is 48 less 6 above and below.
    const std::vector<std::pair<juce::TextButton*, int>> buttons { { slotRow.chooseButton.get(), 318 },
                                                                   { slotRow.learnButton.get(), 388 },
                                                                   { slotRow.clearButton.get(), 458 },
                                                                   { slotRow.defaultButton.get(), 528 } };
    for (const auto& [button, x] : buttons)
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, 6, 64, 36)) << button->getButtonText();
    EXPECT_EQ (slotRow.slotLabel->getBounds(), juce::Rectangle<int> (8, 6, 75, 36));
    // The target label runs from 83 to 308, leaving 10 before the first button at 318.
    EXPECT_EQ (slotRow.targetLabel->getBounds(), juce::Rectangle<int> (83, 6, 225, 36));
    slotRow.detailLabel->setText ("fx.3/mix", juce::dontSendNotification);
    // Setting the text does not lay the row out again, so the test asks for it. The detail text
    // takes 150 of the 225 pixels and leaves the target 75.
    slotRow.resized();
    EXPECT_EQ (slotRow.targetLabel->getBounds(), juce::Rectangle<int> (83, 6, 75, 36));
    EXPECT_EQ (slotRow.detailLabel->getBounds(), juce::Rectangle<int> (158, 6, 150, 36));
    slotRow.setSize (10, 48);
    // A row too narrow for its buttons gives them no width instead of a negative one.
    EXPECT_EQ (slotRow.chooseButton->getWidth(), 0);

    // Even slots are striped, odd ones are not.
    const auto striped = slotRow.createComponentSnapshot ({ 0, 0, 10, 48 }, false).getPixelAt (1, 1);
    // The pixel at (1, 1) lies left of the labels, which start at 8, so it shows the row's
    // background: alpha 0x59 is 89 of 255, about 35 percent.
    EXPECT_NEAR (striped.getAlpha(), 0x59, 2);
    tulo::HostSlotsPanel::SlotRow odd (model, 3, {});
    odd.setSize (100, 48);
    EXPECT_EQ (odd.createComponentSnapshot ({ 0, 0, 100, 48 }, false).getPixelAt (1, 1).getAlpha(), 0);
    tulo::test::clickOn (*odd.chooseButton); // no onChoose: nothing happens
}

TEST_F (SettingsViewMacrosTab, AFreshInstanceListsTheDefaultMapOnItsOwnControls)
{
    // No reset and no stand-in controls: the page as a new plug-in instance opens it.
    f.view->open();
    f.selectTab (Tab::macros);
    auto* panel = tulo::test::panelOf<tulo::MacrosSettingsTab> (*f.view);
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->viewModel.rows.size(), 64u);
    for (const auto& row : panel->viewModel.rows)
    {
        EXPECT_EQ (row.status, Status::mapped) << row.slot;
        EXPECT_TRUE (row.isDefault) << row.slot;
    }
    EXPECT_EQ (panel->getSlotRow (1)->targetLabel->getText(), "Pad 1 Pitch");
    EXPECT_EQ (panel->getSlotRow (32)->targetLabel->getText(), "Pad 32 Pitch");
    EXPECT_EQ (panel->getSlotRow (33)->targetLabel->getText(), "Pad 1 Level");
    EXPECT_EQ (panel->getSlotRow (64)->targetLabel->getText(), "Pad 32 Level");
    EXPECT_EQ (f.p().getHostParamBridge().parameter (2).getName (100), "M1: Pad 1 Pitch") << "the host sees the same names";
    EXPECT_FALSE (f.p().getEditHistory().getUndoManager().canUndo()) << "starting at the defaults is no edit";
}

TEST_F (SettingsViewMacrosTab, ThePageLaysOutAsksBeforeResetAndClosesThePickerWhenHidden)
{
    auto& panel = openMacros();
    ASSERT_FALSE (f.p().isStandaloneWrapper());
    panel.setBounds (0, 0, 900, 600);
    EXPECT_EQ (panel.getResetAllButton().getBounds(), juce::Rectangle<int> (780, 10, 120, 36));
    EXPECT_EQ (panel.getIntroLabel().getBounds(), juce::Rectangle<int> (0, 0, 768, 56));
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (0, 62, 900, 538));
    // 64 rows of 48 pixels. The viewport starts 6 below the 56 high intro, at 62, and takes the
    // remaining 538.
    EXPECT_EQ (panel.getRowsHolder().getHeight(), 3072);

    // "Reset All" asks in the view's dialog and changes nothing until confirmed.
    panel.viewModel.clearSlot (4);
    tulo::test::clickOn (panel.getResetAllButton());
    auto& dialog = f.view->getConfirmDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessage(), "Reset all 64 Macros to the default map? (Undo restores them.)");
    EXPECT_EQ (panel.viewModel.rows[3].status, Status::unmapped);
    dialog.confirm();
    EXPECT_EQ (panel.viewModel.rows[3].status, Status::mapped);

    // Choose opens the picker for the slot; a pick maps the slot.
    tulo::test::clickOn (*panel.getSlotRow (6)->chooseButton);
    EXPECT_EQ (panel.getPickerSlot(), 6);
    EXPECT_TRUE (panel.getPicker().isVisible());
    panel.pickTarget (tulo::ControlAddress::makeNamed ("pad.20", "volume"));
    // 0 means that no slot is being chosen for, since slots start at 1.
    EXPECT_EQ (panel.getPickerSlot(), 0);
    EXPECT_EQ (panel.viewModel.rows[5].targetPath, "pad.20/volume");
    // pad.20/volume was the default of slot 53, from 33 + 20, so the pick took it away from there.
    EXPECT_EQ (panel.getSlotRow (53)->targetLabel->getText(), "Unmapped");

    // Hiding the settings view closes an open picker.
    panel.showPickerForSlot (2);
    f.view->close();
    EXPECT_EQ (panel.getPickerSlot(), 0);
    EXPECT_FALSE (panel.getPicker().isVisible());
}

TEST_F (SettingsViewMacrosTab, AnUndoShowsWithinOneTickAndLearnHidesTheView)
{
    auto& panel = openMacros();
    panel.viewModel.assignSlot (10, "pad.30", "pitch");
    EXPECT_EQ (panel.getSlotRow (10)->targetLabel->getText(), panel.viewModel.rows[9].label);
    ASSERT_TRUE (f.p().getEditHistory().undo());
    // The undo bypasses the panel, and the view's timer is what brings the rows up to date.
    // Calling the callback directly spares the test from waiting.
    f.view->timerCallback();
    EXPECT_EQ (panel.viewModel.rows[9].targetPath, "pad.9/pitch");
    EXPECT_EQ (panel.getSlotRow (10)->targetLabel->getText(), panel.viewModel.rows[9].label);

    // The same page survives a rebuild of its own tab.
    f.view->rebuildTabContent();
    // Compares addresses: the rebuild must keep this very panel, or the reference used below would
    // dangle.
    EXPECT_EQ (tulo::test::panelOf<tulo::MacrosSettingsTab> (*f.view), &panel);

    tulo::test::clickOn (*panel.getSlotRow (3)->learnButton);
    EXPECT_FALSE (f.view->isVisible());
    EXPECT_FALSE (f.view->isTimerRunning());
    // Learning hands over to the MIDI assign controller, which remembers slot 3 while the hidden
    // view lets the user reach the controls.
    EXPECT_TRUE (f.p().getMidiAssign().isAssignMode());
    EXPECT_EQ (f.p().getMidiAssign().getMacroSlot(), 3);
    // The control the user touches next, as a face control reports it, lands in the slot.
    f.p().getMidiAssign().selectTarget (tulo::ControlAddress::makeNamed ("pad.17", "volume"));
    // The view's timer stopped when it was hidden, so the tick is made by hand before the row is
    // read.
    f.view->timerCallback();
    EXPECT_EQ (panel.viewModel.rows[2].targetPath, "pad.17/volume");
    EXPECT_EQ (panel.getSlotRow (3)->targetLabel->getText(), "Pad 18 Volume");
}
