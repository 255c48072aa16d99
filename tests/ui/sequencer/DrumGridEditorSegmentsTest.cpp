/*
 * These tests cover the grid's commands on whole segments, pads, swing, tempo and transport,
 * called directly or through simulated clicks. Most follow one pattern: set up the active segment,
 * run the command, then compare the model, the toast text and the undo history. The number of undo
 * steps matters as much as the result, because a refused or pointless command must leave no step
 * behind. The segment and hits helpers follow the active segment, so what they return changes
 * after activate.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "ui/sequencer/DrumGridTempoSwing.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
struct DrumGridSegments : DrumGridFixture
{
    void activate (int index)
    {
        writeActiveSegment (seq(), index);
        seq().getSegment (index);
    }
};

TEST_F (DrumGridSegments, CopyNamesTheSegmentAndRefusesAnEmptyOne)
{
    activate (0);
    grid().copySegment();
    EXPECT_EQ (toastText(), "Nothing to copy");
    EXPECT_EQ (grid().getCopiedSegment(), -1);
    addHit (0, 0);
    grid().copySegment();
    EXPECT_EQ (toastText(), "Copied Seg 1");
    // Segment 4 has no hits, so this copy is refused, and the earlier copy of segment 0 must
    // survive the refusal.
    activate (4);
    grid().copySegment();
    EXPECT_EQ (grid().getCopiedSegment(), 0);
}

TEST_F (DrumGridSegments, PasteDuplicatesIntoAnEmptySegmentAndAppendsOntoHits)
{
    grid().pasteSegment();
    EXPECT_EQ (toastText(), "Nothing copied");

    activate (0);
    addHit (0, 0);
    addHit (1, 480);
    segment().setLengthBars (3);
    grid().copySegment();
    // Pasting into an empty segment takes over the source's length, 3 bars. Pasting again onto the
    // hits adds the source at the end: 3 + 3 = 6 bars and 2 + 2 = 4 hits, undone as one step.
    activate (5);
    grid().pasteSegment();
    EXPECT_EQ (undoLabel(), "Duplicate Segment");
    EXPECT_EQ (hits().size(), 2u);
    EXPECT_EQ (segment().getLengthBars(), 3);

    grid().pasteSegment();
    EXPECT_EQ (undoLabel(), "Append Segment");
    EXPECT_EQ (hits().size(), 4u);
    EXPECT_EQ (segment().getLengthBars(), 6);
    history().undo();
    EXPECT_EQ (hits().size(), 2u);
}

TEST_F (DrumGridSegments, AppendStopsAtNinetyNineBars)
{
    activate (0);
    addHit (0, 0);
    segment().setLengthBars (40);
    grid().copySegment();
    activate (1);
    addHit (1, 0);
    // 60 + 40 = 100 bars is one over the limit, so the paste is refused whole: no step, and the
    // length stays as it was.
    segment().setLengthBars (60);
    const auto steps = undoSteps();
    grid().pasteSegment();
    EXPECT_EQ (toastText(), "Segment too long (max 99 bars)");
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (segment().getLengthBars(), 60);

    // The source is shortened after it was copied, and the paste uses the new length: 60 + 39 = 99
    // fits exactly. The copy therefore remembers which segment to take, not its contents at the
    // time of copying.
    seq().getSegment (0).setLengthBars (39);
    grid().pasteSegment();
    EXPECT_EQ (segment().getLengthBars(), 99);
}

TEST_F (DrumGridSegments, ClearTakesACheckpointOnlyWhenThereIsSomethingToClear)
{
    activate (7);
    std::vector<juce::String> checkpoints;
    auto services = grid().getServices();
    services.captureCheckpoint = [&checkpoints] (const juce::String& label) -> std::optional<int>
    {
        checkpoints.push_back (label);
        return 1;
    };
    grid().setServices (services);
    const auto steps = undoSteps();
    grid().clearSegment();
    EXPECT_TRUE (checkpoints.empty());
    EXPECT_EQ (undoSteps(), steps);

    addHit (0, 0);
    grid().clearSegment();
    EXPECT_EQ (checkpoints, std::vector<juce::String> { "Clear Segment 07" });
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (undoLabel(), "Clear Segment");
}

TEST_F (DrumGridSegments, SwingFollowsTheSpSettingsOrTheWholeRange)
{
    int spMode = 1;
    auto services = grid().getServices();
    services.sp1200Mode = [&spMode]
    { return spMode; };
    grid().setServices (services);
    // In this mode a value goes to the nearest setting: 60 is 2 from 58 and 3 from 63, so it
    // becomes 58, while 61 becomes 63. A tie goes down: 52 lies midway between 50 and 54 and
    // becomes 50.
    const std::pair<double, double> spCases[] = { { 60.0, 58.0 }, { 61.0, 63.0 }, { 52.0, 50.0 }, { 56.0, 54.0 } };
    for (const auto& [asked, stored] : spCases)
    {
        grid().setSwingFromUi (asked);
        EXPECT_DOUBLE_EQ (segment().getSwing(), stored) << asked;
    }
    const auto swingMenu = grid().buildSwingMenu();
    // The iterator walks the menu it was given without copying it, so the menu is kept in a local
    // that outlives it.
    juce::PopupMenu::MenuItemIterator spMenu (swingMenu);
    int items = 0;
    while (spMenu.next())
        items += spMenu.getItem().isSeparator ? 0 : 1;
    EXPECT_EQ (items, 6);

    // The service reads this variable by reference, so the grid leaves the mode at once. Values
    // are now only limited to 0 to 100: 150 becomes 100, -5 becomes 0 and 60 stays.
    spMode = 0;
    const std::pair<double, double> cases[] = { { 150.0, 100.0 }, { -5.0, 0.0 }, { 60.0, 60.0 } };
    for (const auto& [asked, stored] : cases)
    {
        grid().setSwingFromUi (asked);
        EXPECT_DOUBLE_EQ (segment().getSwing(), stored) << asked;
    }
    EXPECT_EQ (toastText(), "Set Swing: 60%");
    const auto steps = undoSteps();
    // Asking for the swing already stored must not add an undo step.
    grid().setSwingFromUi (60.0);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (DrumGridSegments, EntriesWithoutANumberChangeNothing)
{
    grid().setSwingFromUi (58.0);
    for (const auto* text : { ".", "..", "" })
    {
        grid().openSwingEditor();
        // The text is set without notifying listeners, so the commit call alone decides what
        // happens to it.
        grid().getTempoSwing().getSwingEditor().setText (text, juce::dontSendNotification);
        grid().commitSwingEditor();
        EXPECT_DOUBLE_EQ (segment().getSwing(), 58.0) << text;
    }
    const auto tempo = grid().currentTempo();
    // Zero is a number but no usable tempo, so it is turned down like the unreadable entries. A
    // number that is too high is limited instead: 500 below becomes 400.
    for (const auto* text : { "0", "", ".", "1.2.3" })
    {
        grid().openTempoEditor();
        grid().getTempoSwing().getTempoEditor().setText (text, juce::dontSendNotification);
        grid().commitTempoEditor();
        EXPECT_DOUBLE_EQ (grid().currentTempo(), tempo) << text;
    }
    grid().openTempoEditor();
    grid().getTempoSwing().getTempoEditor().setText ("500", juce::dontSendNotification);
    grid().commitTempoEditor();
    EXPECT_DOUBLE_EQ (grid().currentTempo(), 400.0);
}

TEST_F (DrumGridSegments, MuteTwiceIsTwoNamedStepsAndUndoNamesItsStep)
{
    const auto steps = undoSteps();
    // Pad 32 is out of range and is ignored without a step.
    grid().toggleMute (32);
    EXPECT_EQ (undoSteps(), steps);
    grid().toggleMute (5);
    EXPECT_EQ (undoLabel(), "Mute Pad");
    EXPECT_TRUE (seq().isPadMuted (5));
    grid().toggleMute (5);
    EXPECT_EQ (undoLabel(), "Unmute Pad");
    EXPECT_EQ (undoSteps(), steps + 2);

    // release hands ownership of the command to the history. The step is given an empty name, and
    // undoing it shows the general word "Edit" in the toast.
    history().perform (MixerEditCommand::create (MixerEditCommand::solo, &seq(), 2, true).release(), 2, {});
    grid().undo();
    EXPECT_EQ (toastText(), "Undo: Edit");
}

TEST_F (DrumGridSegments, PasteAndUndoWaitForTheDragToEnd)
{
    activate (0);
    const auto hit = addHit (0, 960);
    grid().copySegment();
    // The mute gives undo a step to take back; if undo ran during the drag, pad 3 would no longer
    // be muted.
    grid().toggleMute (3);
    const auto steps = undoSteps();
    const auto from = at (0, 960);
    press (from);
    drag (from, from + juce::Point<float> (60.0f, 0.0f));
    grid().pasteSegment();
    grid().undo();
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (hits().size(), 1u);
    EXPECT_TRUE (seq().isPadMuted (3));
    // The move reaches the segment on release. The event keeps its id, so it can still be looked
    // up at its new tick.
    release (from, from + juce::Point<float> (60.0f, 0.0f));
    EXPECT_NE (segment().getEventById (hit.eventId)->tick, 960);
}

TEST_F (DrumGridSegments, HeaderArrowsStepTheSegmentAndItsLengthAndTheRowClearEmptiesOnePad)
{
    const auto centre = [this] (juce::Rectangle<int> area)
    { return area.toFloat().getCentre(); };
    const auto& areas = grid().getViewState().areas;
    const auto start = readActiveSegment (seq());
    click (centre (areas.segmentNext));
    EXPECT_EQ (readActiveSegment (seq()), start + 1);
    // One step forward and two back end one below the start, or at 0 when the start is 0: 0, 1, 0,
    // 0. Stepping back stops at the first segment.
    click (centre (areas.segmentPrev));
    click (centre (areas.segmentPrev));
    EXPECT_EQ (readActiveSegment (seq()), juce::jmax (start - 1, 0));
    writeActiveSegment (seq(), start);

    const auto bars = segment().getLengthBars();
    click (centre (areas.lengthNext));
    EXPECT_EQ (segment().getLengthBars(), bars + 1);
    EXPECT_EQ (undoLabel(), "Set Segment Length");
    // A bar is 4 × 960 = 3840 ticks, so going from 2 to 3 bars would give 11520.
    EXPECT_EQ (grid().segmentTicks(), (bars + 1) * 3840);
    history().undo();
    EXPECT_EQ (segment().getLengthBars(), bars);

    addHit (1, 0);
    addHit (1, 960, 3.0f);
    addHit (2, 0);
    // Both hits of pad 1 go in one step, whatever their tick, and a single undo brings both back.
    click (centre (grid().clearButtonBounds (1)));
    ASSERT_EQ (hits().size(), 1u);
    EXPECT_EQ (hits()[0].eventPad, 2);
    EXPECT_EQ (undoLabel(), "Clear Pad Row");
    history().undo();
    EXPECT_EQ (hits().size(), 3u);
}

TEST_F (DrumGridSegments, APadButtonPressSoundsTheRowsPad)
{
    render (0.1, false);
    const auto button = grid().padButtonBounds (0).toFloat().getCentre();
    press (button);
    EXPECT_EQ (grid().getAuditionPad(), 0);
    // Rendered while the button is still held, so the sound has to come from the press and not
    // from the release.
    const auto out = render (0.3, false);
    EXPECT_GT (rms (out, 0, 0, out.getNumSamples()), 0.01f);
    release (button, button);
    EXPECT_EQ (grid().getAuditionPad(), -1);
}

TEST_F (DrumGridSegments, RunStopStartsFromTheTop)
{
    auto& transport = engine().getInternalTransport();
    // Starting away from zero makes the jump back to the top visible when the transport starts.
    transport.positionQuarterNotes.store (7.0);
    grid().runStopPressed();
    EXPECT_TRUE (transport.playing.load());
    EXPECT_DOUBLE_EQ (transport.positionQuarterNotes.load(), 0.0);
    grid().runStopPressed();
    EXPECT_FALSE (transport.playing.load());
}
} // namespace
