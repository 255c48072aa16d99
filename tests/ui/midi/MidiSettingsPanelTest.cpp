/*
 * Runs the MIDI settings panel inside a real SettingsView, works its controls and reads back what
 * its labels, combos and rows show. PanelFixture puts the view over a MidiSettingsFixture, so
 * scripted devices reach the panel through the real device manager and view-model. Clicks made
 * with triggerClick and rebuilds after a model change are delivered by the message loop, so the
 * tests pump it, or call poll, before they look at the result. A rebuild may replace the row
 * components, so rows are fetched again after one. The last two tests build single row components
 * with no panel around them.
 */
#include "ui/midi/MidiSettingsPanel.h"

#include "support/MessagePump.h"
#include "ui/midi/MidiSettingsTestSupport.h"
#include "ui/settings/MidiSettingsTab.h"
#include "ui/settings/SettingsView.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulo::test
{
namespace
{
    // The text colour expected on the status line after a failed action and on a binding whose
    // target is not found.
    constexpr juce::uint32 warningColour = 0xffe0a030;

    /** The settings view as the product builds it, on its MIDI tab. */
    struct PanelFixture
    {
        explicit PanelFixture (std::initializer_list<std::pair<const char*, const char*>> plugged, bool standalone = false)
            : f (plugged, standalone)
        {
            view = std::make_unique<SettingsView> (f.p());
            view->setSize (900, 700);
            // panel() asks the view for its current page as a MidiSettingsTab, so this tab must be
            // selected before any test calls it.
            view->selectTab (SettingsView::Tab::midi);
        }

        ~PanelFixture() { view.reset(); }

        MidiSettingsPanel& panel()
        {
            auto* found = view->currentPage<MidiSettingsTab>()->getPanel();
            EXPECT_NE (found, nullptr);
            return *found;
        }

        // Declared before the view, so the processor exists when the view is built and is still
        // there when the view goes.
        MidiSettingsFixture f;
        std::unique_ptr<SettingsView> view;
    };

    juce::Colour textColour (juce::Label& label) { return label.findColour (juce::Label::textColourId); }
} // namespace

TEST (MidiSettingsPanel, TheHostInputAloneIsSelectedAndDescribed)
{
    PanelFixture t ({});
    auto& panel = t.panel();
    EXPECT_EQ (panel.getSelectedSlot(), 0);
    // Whether the host row counts as connected is read from the model, so the test fixes the
    // wording for either state without assuming one.
    const auto connected = t.f.model->getDevices().front().connected;
    EXPECT_EQ (panel.getSlotInfo().getText(), juce::String ("Slot 0 (this app's host input) - ") + (connected ? "connected" : "not connected"));
    EXPECT_TRUE (panel.getEmptyMapping().isVisible());
    EXPECT_EQ (panel.getRouteRows().size(), 16);
    EXPECT_FALSE (panel.getRoutingNote().isVisible());
    EXPECT_TRUE (t.view->getContent().getChildren().contains (&panel));
    // The panel must be at least as tall as its content asks, or the lowest rows would be cut off.
    EXPECT_GE (panel.getHeight(), panel.contentHeight());
}

TEST (MidiSettingsPanel, TheStandaloneListsItsOwnInputsAndNeverTheHost)
{
    PanelFixture t ({}, true);
    auto& panel = t.panel();
    ASSERT_TRUE (panel.getSettingsModel().hasOutputPort()) << "the standalone program";
    // Reads the combo afresh on each call, because the same question is asked before and after a
    // device arrives.
    const auto listed = [&panel]
    {
        juce::StringArray names;
        for (int i = 0; i < panel.getDeviceCombo().getNumItems(); ++i)
            names.add (panel.getDeviceCombo().getItemText (i));
        return names;
    };
    EXPECT_TRUE (listed().isEmpty()) << "no host there: nothing ever arrives on its slot";
    EXPECT_EQ (panel.getSelectedSlot(), -1);

    // A new device travels in steps: plug changes the script, syncDevices makes the manager see
    // it, the view's timer callback, called by hand rather than waited for, polls for the change,
    // and the pump lets the posted rebuild run.
    t.f.devices.plug ("d1", "Pads");
    t.f.p().getMidiDeviceManager().syncDevices();
    t.view->timerCallback();
    pumpFor (20);
    EXPECT_EQ (listed(), juce::StringArray ("Pads"));
    // The selection moves from -1, nothing to show, to slot 1 without the user choosing anything.
    EXPECT_EQ (panel.getSelectedSlot(), 1) << "the device that arrived is shown";
    EXPECT_EQ (panel.getDeviceCombo().getText(), "Pads");
    EXPECT_FALSE (panel.getSlotInfo().getText().contains ("host"));
}

TEST (MidiSettingsPanel, AnAlsaVirtualPortIsListedInTheStandalone)
{
    if (const auto reason = alsaSequencerUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;
    const juce::String portName ("Tulo Test Controller");
    // A virtual output of this process appears to others as an input they can read. It lasts only
    // as long as this object, so the object must live until the names are collected.
    const auto port = juce::MidiOutput::createNewDevice (portName);
    ASSERT_NE (port, nullptr) << "the sequencer opens, but gives no virtual port";

    std::unique_ptr<ProcessorFixture> f;
    {
        // The kind is taken when a processor is constructed, so the scope needs to enclose just
        // this construction; leaving it puts the setting back for later tests.
        StandaloneProcessorScope scope;
        f = std::make_unique<ProcessorFixture>();
    }
    // As the standalone program does once its window is up.
    f->p().getMidiDeviceManager().openEnabledDevices();
    auto view = std::make_unique<SettingsView> (f->p());
    view->setSize (900, 700);
    view->selectTab (SettingsView::Tab::midi);
    auto* page = view->currentPage<MidiSettingsTab>();
    ASSERT_NE (page, nullptr);
    auto* panel = page->getPanel();
    ASSERT_NE (panel, nullptr);
    juce::StringArray names;
    for (int i = 0; i < panel->getDeviceCombo().getNumItems(); ++i)
        names.add (panel->getDeviceCombo().getItemText (i));
    EXPECT_TRUE (names.contains (portName)) << names.joinIntoString (", ");
    EXPECT_FALSE (names.contains ("Host"));
    // The view was built on the processor, so it has to go first.
    view.reset();
    f.reset();
}

// Without an output port the output controls are hidden and a note takes their place, while the
// advice about the host input goes in with the device warnings.
TEST (MidiSettingsPanel, PluginBuildHasNoOutputRowAndShowsTheHostNotes)
{
    PanelFixture t ({});
    auto& panel = t.panel();
    ASSERT_FALSE (panel.getSettingsModel().hasOutputPort());
    EXPECT_FALSE (panel.getOutputCombo().isVisible());
    EXPECT_FALSE (panel.getCloseOutputButton().isVisible());
    EXPECT_TRUE (panel.getOutputNote().isVisible());
    EXPECT_EQ (panel.getOutputNote().getText(), panel.getSettingsModel().outputHostNote());
    EXPECT_TRUE (panel.getDeviceWarnings().getText().contains (panel.getSettingsModel().hostInputNote()));
}

TEST (MidiSettingsPanel, SlotSevenGreysAndDisablesThru)
{
    // Seven devices fill hardware slots 1 to 7, the only way to reach the last one, where thru is
    // not available.
    PanelFixture t ({ { "d1", "One" }, { "d2", "Two" }, { "d3", "Three" }, { "d4", "Four" }, { "d5", "Five" }, { "d6", "Six" }, { "d7", "Seven" } });
    auto& panel = t.panel();
    EXPECT_EQ (panel.getSelectedSlot(), 1) << "the first hardware device comes first";
    // Combo ids are the slot number plus one, since a ComboBox keeps id 0 for "nothing selected";
    // id 8 is slot 7.
    panel.getDeviceCombo().setSelectedId (8, juce::sendNotificationSync);
    ASSERT_EQ (panel.getSelectedSlot(), 7);
    EXPECT_TRUE (panel.getRoutingNote().isVisible());
    EXPECT_EQ (panel.getRoutingNote().getText(), MidiSettingsViewModel::thruUnavailableReason (7));
    ASSERT_EQ (panel.getRouteRows().size(), 16);
    for (auto* row : panel.getRouteRows())
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE (row->getThruToggle (i).isEnabled());
            EXPECT_EQ (row->getThruToggle (i).findColour (juce::ToggleButton::textColourId), juce::Colour (0xff888888));
        }
    EXPECT_TRUE (panel.getRouteRows()[0]->getKindCombo().isEnabled()) << "the kind still works";
}

TEST (MidiSettingsPanel, NotificationsInOneTurnCauseOneRebuild)
{
    PanelFixture t ({ { "d1", "Pads" } });
    auto& panel = t.panel();
    const auto before = panel.getRebuildCount();
    // The refreshes all happen before the message loop runs again, so they must fold into one
    // pending rebuild: the count goes up by 1, not by 10.
    for (int i = 0; i < 10; ++i)
        panel.getSettingsModel().refresh();
    pumpFor (50);
    EXPECT_EQ (panel.getRebuildCount(), before + 1);

    // Here poll does the pending rebuild at once. The call already posted then finds nothing to
    // do, so the total is before + 2 and not before + 3.
    panel.getSettingsModel().refresh();
    panel.poll();
    pumpFor (50);
    EXPECT_EQ (panel.getRebuildCount(), before + 2) << "a poll that ran the rebuild leaves the posted call nothing";
}

TEST (MidiSettingsPanel, EditsReportTheirAnswerAndRebuildAfterTheChange)
{
    PanelFixture t ({ { "d1", "Pads" } });
    auto& panel = t.panel();
    auto* route = panel.getRouteRows()[0];
    // Kind combo ids are the kind plus one, so id 3 picks kind 2, Instrument.
    route->getKindCombo().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_NE (textColour (panel.getStatusLine()), juce::Colour (warningColour));
    // The pad combo becomes usable only once the row is rebuilt from the changed route. The row is
    // looked up again on each try because a rebuild may have replaced the one held in route.
    pumpUntil ([&]
               {
                   panel.poll();
                   return panel.getRouteRows()[0]->getPadCombo().isEnabled(); });
    EXPECT_TRUE (panel.getRouteRows()[0]->getPadCombo().isEnabled()) << "the rebuilt row shows the Instrument route";

    // A failed action shows its message in the warning colour.
    dynamic_cast<juce::Button*> (panel.getContent().findChildWithID ("settings.midi.mapping.load"))->triggerClick();
    // triggerClick posts the click, so the status line has no answer until the message loop has
    // run.
    pumpFor (20);
    const auto loaded = panel.getStatusLine().getText();
    EXPECT_FALSE (loaded.isEmpty());
    // The route edit above may itself have saved a file for Pads, and then the load succeeds. The
    // warning colour is therefore demanded only when there was no file to load.
    if (! panel.getSettingsModel().hasSavedMappingFile ("Pads"))
    {
        EXPECT_EQ (textColour (panel.getStatusLine()), juce::Colour (warningColour)) << loaded;
    }
}

TEST (MidiSettingsPanel, CancellingTheResetBoxChangesNothing)
{
    PanelFixture t ({ { "d1", "Pads" } });
    auto& panel = t.panel();
    std::vector<juce::String> asked;
    std::function<void (int)> answer;
    // Stands in for the modal box: it records what was asked and keeps the callback, so the test
    // can give the answer later.
    panel.setConfirmBox ([&] (const juce::String& title, const juce::String&, const juce::String& confirmText, std::function<void (int)> onResult)
                         {
                             asked.push_back (title + "|" + confirmText);
                             answer = std::move (onResult); });
    // Enabled by hand so that the click reaches the box whatever state the panel gave the button.
    panel.getResetButton().setEnabled (true);
    panel.getResetButton().triggerClick();
    pumpFor (20);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], "Reset MIDI mapping?|Reset");
    // 0 is the cancel answer, and an empty status line shows that no action ran. The same callback
    // is then given 1, the confirm answer, to show that the silence came from the answer and not
    // from a dead button.
    answer (0);
    EXPECT_TRUE (panel.getStatusLine().getText().isEmpty());
    answer (1);
    EXPECT_FALSE (panel.getStatusLine().getText().isEmpty());
}

TEST (MidiSettingsPanel, TheResetBoxSaysUndoBringsTheSavedFileBackAndUndoDoes)
{
    constexpr const char* keyboard = "Tulo Example Keyboard"; // one of the program's built-in mappings
    PanelFixture t ({ { "d1", keyboard } });
    auto& panel = t.panel();
    // The box speaks of deleting a file only when there is one, so a saved file has to exist
    // first.
    ASSERT_TRUE (t.f.model->saveMapping (keyboard).ok);
    const juce::File saved (t.f.model->mappingFilePath (keyboard));
    const auto bytes = saved.loadFileAsString();
    ASSERT_TRUE (bytes.isNotEmpty());

    juce::String message;
    std::function<void (int)> answer;
    panel.setConfirmBox ([&] (const juce::String&, const juce::String& text, const juce::String&, std::function<void (int)> onResult)
                         {
                             message = text;
                             answer = std::move (onResult); });
    // Lets any posted rebuild run before the button's state is read.
    pumpFor (20);
    ASSERT_TRUE (panel.getResetButton().isEnabled());
    panel.getResetButton().triggerClick();
    pumpFor (20);
    EXPECT_TRUE (message.contains ("deletes your saved file " + saved.getFileName())) << message;
    EXPECT_TRUE (message.contains ("Undo brings the file back")) << message;
    EXPECT_FALSE (message.contains ("cannot")) << message;

    // Proves that the click opened the box; calling an empty std::function would throw.
    ASSERT_TRUE (answer != nullptr);
    answer (1);
    EXPECT_FALSE (saved.existsAsFile());
    // The reset's undo step covers the file as well as the live mapping, so one undo has to bring
    // back the same text.
    ASSERT_TRUE (t.f.p().getEditHistory().undo());
    EXPECT_TRUE (saved.existsAsFile()) << "what the box promised";
    EXPECT_EQ (saved.loadFileAsString(), bytes);
}

TEST (MidiSettingsPanel, MonitorRowsReachTheListAndGrowIt)
{
    PanelFixture t ({});
    auto& panel = t.panel();
    ASSERT_TRUE (panel.getActivityModel().isActive()) << "a visible page monitors";
    juce::MidiBuffer buffer;
    // Thirty note-ons, numbers 36 to 65, sit one sample apart at positions 0 to 29, well within
    // the 512-sample block.
    for (int i = 0; i < 30; ++i)
        buffer.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), i);
    // The router is fed from another thread, as an audio callback would do it. Joining before the
    // poll makes sure that all thirty events are there to be read.
    std::thread producer ([&]
                          { t.f.p().getMidiRouter().process (buffer, 512); });
    producer.join();
    panel.poll();
    EXPECT_EQ (panel.getMonitorList().getEntries().size(), 30u);
    // The list takes a fixed 24 plus 20 for each row: 24 + 20 * 30 = 624.
    EXPECT_EQ (panel.getMonitorList().getHeight(), 24 + 20 * 30);
    EXPECT_TRUE (panel.getMonitorStatus().getText().isEmpty());

    // Hiding the panel must stop the monitoring that showing it started.
    panel.setVisible (false);
    EXPECT_FALSE (panel.getActivityModel().isActive());
}

TEST (MidiSettingsRows, BindingRowLayoutGivesTheTogglesRoomFirst)
{
    MidiSettingsViewModel::BindingRow binding;
    binding.sourceLabel = "Ch 1 CC 7";
    binding.targetLabel = "Volume";
    binding.mode = static_cast<std::uint8_t> (BindingMode::absolute14Bit);
    std::optional<std::tuple<BindingMode, bool, bool>> changed;
    BindingRowComponent row (binding, {}, [&] (const MidiSettingsViewModel::BindingRow&, BindingMode mode, bool invert, bool pickup)
                             { changed = std::make_tuple (mode, invert, pickup); });
    // With 2 kept free at each side, 200 leaves 196, which the fixed widths use up exactly: 72 +
    // 84 + 40. The mode combo gets what remains, so it shrinks to 0 before any toggle loses room.
    row.setSize (200, 48);
    EXPECT_EQ (row.getDelete().getWidth(), 72);
    EXPECT_EQ (row.getPickup().getWidth(), 84);
    EXPECT_EQ (row.getInvert().getWidth(), 40);
    EXPECT_EQ (row.getModeCombo().getWidth(), 0);
    EXPECT_EQ (row.getDelete().getRight(), 198);
    // The row data never sets targetFound, so the label is drawn as it is for a missing target.
    EXPECT_EQ (row.getTargetLabel().findColour (juce::Label::textColourId), juce::Colour (warningColour)) << "target not found";

    row.setSize (600, 48);
    EXPECT_GE (row.getModeCombo().getWidth(), 56);
    row.getPickup().triggerClick();
    pumpFor (20);
    ASSERT_TRUE (changed.has_value());
    // A click on one toggle reports all three values: the mode and invert as they were, and pickup
    // as it is now.
    EXPECT_EQ (*changed, std::make_tuple (BindingMode::absolute14Bit, false, true));
}

TEST (MidiSettingsRows, RouteRowSelectsPadsAndHandsBackTheStoredFields)
{
    MidiSettingsViewModel::RouteRow route;
    route.channel = 3;
    route.kind = static_cast<std::uint8_t> (RouteKind::controlBindings);
    route.thru = 2;
    // A stored pad on a route that is not Instrument must show as "None" in a disabled combo.
    route.targetPad = 40;
    std::vector<std::tuple<int, RouteKind, int, bool>> calls;
    RouteRowComponent row (route, true, [&] (int channel, RouteKind kind, std::uint8_t thru, bool kindChanged)
                           { calls.emplace_back (channel, kind, thru, kindChanged); },
                           {});
    EXPECT_EQ (row.getPadCombo().getText(), "None");
    EXPECT_FALSE (row.getPadCombo().isEnabled());
    row.getKindCombo().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FALSE (row.getPadCombo().isEnabled()) << "only a rebuild enables it";
    // The state is set silently and onClick called directly, so the callback runs once and at
    // once, with no need to pump.
    row.getThruToggle (0).setToggleState (true, juce::dontSendNotification);
    row.getThruToggle (0).onClick();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_tuple (3, RouteKind::instrument, 2, true));
    // Thru bit 0 joins the stored 2, giving 3. The kind is still the stored controlBindings
    // although the combo now shows Instrument, because an edit not yet confirmed by a rebuild must
    // not slip in with the next one.
    EXPECT_EQ (calls[1], std::make_tuple (3, RouteKind::controlBindings, 3, false));

    route.kind = static_cast<std::uint8_t> (RouteKind::instrument);
    route.targetPad = 9;
    RouteRowComponent instrument (route, true, {}, {});
    // Pads count from zero in lettered groups of eight: 9 is 1 * 8 + 1, so the second group and
    // its second pad.
    EXPECT_EQ (instrument.getPadCombo().getText(), "B2");
    instrument.setSize (400, 48);
    EXPECT_EQ (instrument.getThruToggle (2).getRight(), 398);
}
} // namespace tulo::test
