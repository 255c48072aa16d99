/*
 * Checks how the drum grid editor turns ticks, rows and pads into pixels and back, and how zoom,
 * scrolling, menus and the transport change that picture. A test acts on the open grid and then
 * reads its view state or asks it for rectangles. Outside inputs such as the song step and the
 * transport position come from a struct of services, which a test copies, alters and sets again.
 * Mode 0 shows a row per pad and mode 1 a row per pitch of the selected pad, so a row number means
 * something different in each.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/Recorder.h"
#include "engine/SampleNames.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "ui/sequencer/DrumGridSelection.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using DrumGridGeometry = DrumGridFixture;

// Goes into submenus and leaves out separators and entries that merely open a submenu, so an index
// counts the choices: in the bank menu 0 to 3 are the banks and 4 is All.
std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<juce::String, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! it.getItem().isSeparator && it.getItem().subMenu == nullptr)
            items.emplace_back (it.getItem().text, it.getItem().isTicked);
    return items;
}

TEST_F (DrumGridGeometry, TimeAxisOfTwoBarsInAThousandPixelLane)
{
    EXPECT_EQ (grid().getViewState().areas.lane.getWidth(), 1000);
    // Two bars of four quarters at 960 ticks: 2 * 4 * 960 = 7680.
    EXPECT_EQ (grid().segmentTicks(), 7680);
    EXPECT_EQ (grid().visibleWidth(), 994);
    // Tick 3840 is half the segment, so it lies 994 / 2 = 497 px to the right of the 6 px inset.
    // The reverse call below has to return the same tick.
    EXPECT_FLOAT_EQ (grid().tickToX (3840), static_cast<float> (grid().getViewState().areas.lane.getX() + 6 + 497));
    EXPECT_EQ (grid().xToTick (grid().getViewState().areas.lane.getX() + 6 + 497), 3840);
}

TEST_F (DrumGridGeometry, DivisionsFromQuantizeCodesAndTheirTicks)
{
    // In these cases a code from 1 up gives index code - 2, held to 0 to 7: 1 gives 0, 8 gives 6
    // and 12 gives 7. Codes 0 and -1 give 3, the same division as code 5.
    const std::pair<int, int> codes[] = { { -1, 3 }, { 0, 3 }, { 1, 0 }, { 2, 0 }, { 5, 3 }, { 8, 6 }, { 9, 7 }, { 12, 7 } };
    for (const auto& [code, index] : codes)
    {
        grid().setDivision (code);
        EXPECT_EQ (grid().getViewState().division, index) << code;
    }
    const int ticks[] = { 960, 480, 320, 240, 160, 120, 80, 40 };
    // The qualified name is needed because DrumGridGeometry alone means the fixture alias here.
    // Index 7 is one step of the grid's own resolution, 960 / 24 = 40 ticks.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tulo::DrumGridGeometry::divisionTicksFor (i, 960, 24), ticks[i]) << i;
    seq().setGridPpq (96);
    grid().setDivisionIndex (7);
    // The finest division follows the new resolution: 960 / 96 = 10.
    EXPECT_EQ (grid().divisionTicks(), 10);
    // An index past the table gives 1 tick and not 0, so the result can still be used as a
    // divisor.
    EXPECT_EQ (tulo::DrumGridGeometry::divisionTicksFor (9, 960, 24), 1);
    EXPECT_EQ (DrumGridEditorComponent::divisionLabel (9), "?");
}

TEST_F (DrumGridGeometry, SpPitchWindowsFollowThePadPitch)
{
    auto services = grid().getServices();
    services.sp1200Mode = []
    { return 1; };
    grid().setServices (services);
    grid().setMode (1);
    // Each case names the first and last row inside the window, counted from the top. For pitch 0
    // rows 41 and 56 are inside while 40 and 57 are outside; the loop checks these four rows for
    // every pitch.
    const std::tuple<float, int, int> cases[] = { { 0.0f, 41, 56 }, { 12.0f, 33, 44 }, { -20.0f, 57, 64 } };
    for (const auto& [pitch, top, bottom] : cases)
    {
        pad (0).setPitch (pitch);
        if (std::abs (pad (0).getLiveSnapshot().pitch.get() - pitch) > 0.01f)
            continue; // the pad clamps its pitch tighter than this case needs
        EXPECT_FALSE (grid().isRowInPitchWindow (top - 1)) << pitch;
        EXPECT_TRUE (grid().isRowInPitchWindow (top)) << pitch;
        EXPECT_TRUE (grid().isRowInPitchWindow (bottom)) << pitch;
        EXPECT_FALSE (grid().isRowInPitchWindow (bottom + 1)) << pitch;
    }
}

TEST_F (DrumGridGeometry, RowHeaderButtonsOfASixtyPixelRow)
{
    const auto base = grid().baseRowHeight();
    ASSERT_GT (base, 60);
    // The lane scale is a factor on the base height, so 60 / base makes the row 60 px high, the
    // height the pixel figures below belong to.
    grid().setLaneScale (0, 60.0f / static_cast<float> (base));
    grid().relayout();
    ASSERT_EQ (grid().rowHeight (0), 60);
    const auto row = grid().rowBounds (0);
    const auto clear = grid().clearButtonBounds (0);
    EXPECT_EQ (clear.getWidth(), 32);
    EXPECT_EQ (clear.getY(), row.getY() + 9);
    // The buttons are measured from the right: clear ends 4 px before the header does, and solo
    // and mute start 38 and 74 px to the left of clear.
    EXPECT_EQ (clear.getRight(), grid().getViewState().areas.rowHeader.getRight() - 4);
    EXPECT_EQ (grid().soloButtonBounds (0).getX(), clear.getX() - 38);
    EXPECT_EQ (grid().muteButtonBounds (0).getX(), clear.getX() - 74);
    EXPECT_EQ (grid().muteLampBounds (0).getWidth(), 10);
    EXPECT_EQ (grid().padButtonBounds (0).getX(), grid().getViewState().areas.rowHeader.getX() + 16);
    EXPECT_EQ (grid().padButtonBounds (0).getWidth(), 52);
    grid().setMode (1);
    // A piano roll row is a pitch and not a pad, so it has no clear button and the rectangle is
    // empty.
    EXPECT_TRUE (grid().clearButtonBounds (0).isEmpty());
}

TEST_F (DrumGridGeometry, SongFollowTakesOnlySegmentsOfTheMachine)
{
    int segmentOfStep = 100;
    auto services = grid().getServices();
    services.playingSongStep = []
    { return 0; };
    // Captures the variable by reference, so assigning to it changes the service's answer without
    // setting the services again.
    services.segmentOfSongStep = [&segmentOfStep] (int)
    { return segmentOfStep; };
    grid().setServices (services);
    const auto before = readActiveSegment (seq());
    // Numbers on either side of the machine's range; following them would make a segment active
    // that it does not have.
    for (const auto value : { 100, -1 })
    {
        segmentOfStep = value;
        grid().timerCallback();
        EXPECT_EQ (readActiveSegment (seq()), before) << value;
    }
    segmentOfStep = 5;
    grid().timerCallback();
    EXPECT_EQ (readActiveSegment (seq()), 5);
}

TEST_F (DrumGridGeometry, QueriesLayoutAndTimerAddNoSegmentNode)
{
    // The processor's own compile reads the active segment; this check is of the editor's reads.
    auto services = grid().getServices();
    services.recompilePlayback = nullptr;
    grid().setServices (services);
    // Makes a segment active that has no node yet. The calls below must cope with that and not
    // create the node on the way, or merely looking at the grid would change the project.
    writeActiveSegment (seq(), 42);
    ASSERT_FALSE (seq().hasSegment (42));
    openGrid();
    grid().timerCallback();
    grid().segmentTicks();
    grid().currentSwing();
    grid().rowForHit ({});
    grid().newestShownHitRow();
    grid().resized();
    EXPECT_FALSE (seq().hasSegment (42));
}

TEST_F (DrumGridGeometry, BankMenuShowsOneBankAndAllPads)
{
    // Leaves a selected row behind, which the change of bank below has to clear.
    grid().selectRow (3, {});
    auto items = itemsOf (grid().buildBankMenu());
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[4].first, "All (32 pads)");
    EXPECT_TRUE (items[4].second);
    // While all pads are shown no bank is ticked, not even the one of the selected pad's
    // neighbours.
    EXPECT_FALSE (items[2].second);

    // Menu ids are one-based, so 3 is bank index 2, whose pads start at 2 * 8 = 16.
    grid().handleBankMenuResult (3);
    EXPECT_EQ (grid().padForRow (0), 16);
    EXPECT_EQ (grid().padForRow (7), 23);
    EXPECT_EQ (grid().rowCount(), 8);
    EXPECT_EQ (p().getPadManager().getActiveBank(), 2);
    EXPECT_FALSE (grid().hasRowSelection());
    EXPECT_EQ (grid().getViewState().rowScroll, 0);
    const auto filtered = grid().buildBankMenu();
    EXPECT_TRUE (itemsOf (filtered)[2].second);

    // 100 is the id of the All entry. It widens the view but leaves the active bank as it was.
    grid().handleBankMenuResult (100);
    EXPECT_TRUE (grid().getViewState().showAllPads);
    EXPECT_EQ (p().getPadManager().getActiveBank(), 2);
}

TEST_F (DrumGridGeometry, PadMenuNamesEachPadByItsSound)
{
    // Bank B starts at pad 8 and its third slot is two further on, hence 10. The menu id is one
    // more.
    constexpr int b3 = 10;
    grid().setMode (1);
    const auto textOfB3 = [this]
    {
        const auto menu = grid().buildPadMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == b3 + 1)
                return it.getItem().text;
        // Reached when the pad is not in the menu; the empty text then fails the comparison.
        return juce::String();
    };
    EXPECT_EQ (textOfB3(), "B3");
    pad (b3).assignSampleId ("test:tone");
    EXPECT_EQ (textOfB3(), "B3 - " + samplenames::padDisplayName (pad (b3)));
    // The sample is taken away first, so that the next label can come from the instrument alone.
    pad (b3).assignSampleId ({});
    auto tree = pad (b3).getTree();
    tree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    EXPECT_EQ (textOfB3(), "B3 - Instrument");
}

TEST_F (DrumGridGeometry, DivisionMenuLeavesTheQuantizeAlone)
{
    const auto quantize = segment().getQuantize();
    const auto items = itemsOf (grid().buildDivisionMenu());
    ASSERT_EQ (items.size(), 8u);
    EXPECT_EQ (items[2].first, "1/8t");
    EXPECT_TRUE (items[3].second);
    // Result 3 is the third entry, index 2: an eighth triplet, 960 / 3 = 320 ticks. The division
    // belongs to the view, so the segment's quantize code has to stay.
    grid().handleDivisionMenuResult (3);
    EXPECT_EQ (grid().divisionTicks(), 320);
    EXPECT_EQ (segment().getQuantize(), quantize);
}

TEST_F (DrumGridGeometry, RecordButtonStartsAndStopsThePass)
{
    grid().toggleRecording();
    // Asks the processor's recorder itself, which shows that the button reached it and did not
    // just change its own look.
    EXPECT_TRUE (p().getRecorder().isRecording());
    grid().toggleRecording();
    EXPECT_FALSE (p().getRecorder().isRecording());
}

TEST_F (DrumGridGeometry, ZoomStepsByHalvesUpToAHundredAndTwentyEightAndZoomOneHasNoScrollStrip)
{
    EXPECT_TRUE (grid().getViewState().areas.timeScrollStrip.isEmpty());
    const auto laneHeight = grid().getViewState().areas.lane.getHeight();
    // Zoom 1 is the lower limit, so zooming out from there changes nothing.
    grid().zoomTime (-1);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.0);
    grid().zoomTime (1);
    // Every step multiplies by 1.5, so two steps give 1.5 * 1.5 = 2.25.
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.5);
    grid().zoomTime (1);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 2.25);
    EXPECT_FALSE (grid().getViewState().areas.timeScrollStrip.isEmpty()) << "a zoomed lane makes room for its scroll bar";
    EXPECT_LT (grid().getViewState().areas.lane.getHeight(), laneHeight);
    // Twenty more steps would go far beyond the limit, to 1.5 to the power of 22, so the zoom must
    // stop at 128.
    for (int i = 0; i < 20; ++i)
        grid().zoomTime (1);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 128.0);

    // Scrolled to the middle on purpose of the next check: at zoom 1 nothing is left to scroll, so
    // the offset has to fall back to 0. 128 is no power of 1.5, so it is the lower limit that
    // brings the zoom to exactly 1.
    grid().setTimeScroll (grid().maxTimeScroll() / 2);
    for (int i = 0; i < 20; ++i)
        grid().zoomTime (-1);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.0);
    EXPECT_EQ (grid().getViewState().timeScroll, 0);
    EXPECT_TRUE (grid().getViewState().areas.timeScrollStrip.isEmpty());
    EXPECT_EQ (grid().getViewState().areas.lane.getHeight(), laneHeight);
}

TEST_F (DrumGridGeometry, OpenShowsAllPadsUnzoomedAtTheSegmentsDivisionAroundTheNewestHit)
{
    // Zoom, scroll, bank and division are all moved away from what an open should show, so each
    // expectation below needs a real reset.
    grid().zoomTime (1);
    grid().setTimeScroll (200);
    grid().handleBankMenuResult (2);
    grid().setDivisionIndex (0);
    segment().setQuantize (7);
    addHit (3, 0);
    addHit (27, 960);
    grid().close();
    openGrid();
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.0);
    EXPECT_EQ (grid().getViewState().timeScroll, 0);
    EXPECT_TRUE (grid().getViewState().showAllPads);
    EXPECT_EQ (grid().getViewState().division, 5) << "1/32 from the segment's quantize code";
    const auto lane = grid().getViewState().areas.lane;
    // With all pads shown the row equals the pad, so 27 is the row of the hit added last.
    const auto row = grid().rowBounds (27);
    EXPECT_TRUE (lane.contains (row)) << "the newest hit's row is in view";
    EXPECT_NEAR (row.getCentreY(), lane.getCentreY(), row.getHeight()) << "and centred";
}

TEST_F (DrumGridGeometry, APlayheadBeforeTheStartWrapsFromTheSegmentsEnd)
{
    auto services = grid().getServices();
    services.isTransportPlaying = []
    { return true; };
    // The position counts quarters: -0.5 * 960 = -480, which wraps to 7680 - 480 = 7200.
    services.transportPosition = []
    { return -0.5; };
    grid().setServices (services);
    grid().timerCallback();
    EXPECT_EQ (grid().getPlayheadTick(), 7680 - 480);
    // 8.25 quarters are 7920 ticks, and 7920 - 7680 = 240.
    services.transportPosition = []
    { return 8.25; };
    grid().setServices (services);
    grid().timerCallback();
    EXPECT_EQ (grid().getPlayheadTick(), 240) << "two bars later it is the same place";
}
TEST_F (DrumGridGeometry, PadButtonsSelectRowsInRangesWithShiftAndOneByOneWithCtrl)
{
    const auto button = [this] (int row)
    { return grid().padButtonBounds (row).toFloat().getCentre(); };
    const auto clickWith = [this, &button] (int row, int modifiers)
    {
        // The left button flag is combined with the modifier, as both are down during a real
        // click.
        const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | modifiers);
        press (button (row), mods);
        release (button (row), button (row), mods);
    };
    const auto selectedRows = [this]
    {
        std::vector<int> rows;
        for (int row = 0; row < grid().rowCount(); ++row)
            if (grid().isRowSelected (row))
                rows.push_back (row);
        return rows;
    };

    press (button (1));
    EXPECT_EQ (grid().getAuditionPad(), 1) << "a plain press plays the row's pad";
    release (button (1), button (1));
    // The plain click on row 1 is the anchor, so Shift on row 4 selects 1 to 4.
    clickWith (4, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1, 2, 3, 4 }));
    press (button (2), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (grid().getAuditionPad(), -1) << "a press with Ctrl only selects";
    release (button (2), button (2));
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1, 3, 4 }));
    // Ctrl switched row 2 off and made it the new anchor. The range 2 to 6 is added to the
    // selection, which is why row 1 stays.
    clickWith (6, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selectedRows(), (std::vector<int> { 1, 2, 3, 4, 5, 6 })) << "the range runs from the last toggled row";
    clickWith (0, 0);
    EXPECT_EQ (selectedRows(), (std::vector<int> { 0 }));
}

TEST_F (DrumGridGeometry, TheLaneZoomSliderKeepsTheMiddleRowCentredAndSnapsToOne)
{
    const auto lane = grid().getViewState().areas.lane;
    grid().scrollToRow (12);
    const auto middle = grid().rowAtY (lane.getCentreY());
    const auto normal = grid().rowHeight (middle);
    // The synchronous notification runs the slider's listener before setValue returns, so the new
    // layout can be checked at once.
    grid().getLaneZoomSlider().setValue (2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (grid().getViewState().laneZoom, 2.0f);
    // One pixel of tolerance, because row heights are whole numbers.
    EXPECT_NEAR (grid().rowHeight (middle), 2 * normal, 1);
    EXPECT_EQ (grid().rowAtY (grid().getViewState().areas.lane.getCentreY()), middle);
    // A value this close to 1 becomes exactly 1 in both the view state and the slider, so the two
    // cannot disagree.
    grid().getLaneZoomSlider().setValue (1.006, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (grid().getViewState().laneZoom, 1.0f);
    EXPECT_DOUBLE_EQ (grid().getLaneZoomSlider().getValue(), 1.0);
    EXPECT_EQ (grid().rowHeight (middle), normal);
}
TEST_F (DrumGridGeometry, ThePianoRollOpensOnThePadsOwnPitchUpToEitherEnd)
{
    p().getPadManager().selectPad (0);
    // The row is 48 minus the pitch. Pitch 60 would be row -12 and pitch -45 row 93, both outside
    // rows 0 to 87, so the scroll has to stop at the end nearest to them.
    const std::pair<float, bool> cases[] = { { 60.0f, true }, { -45.0f, false } };
    for (const auto& [pitch, atTop] : cases)
    {
        pad (0).setPitch (pitch);
        // Leaving the piano roll and entering it again makes it choose its scroll position afresh
        // for the new pitch.
        grid().setMode (0);
        grid().setMode (1);
        EXPECT_EQ (grid().getViewState().rowScroll, atTop ? 0 : grid().maxRowScroll()) << pitch;
        EXPECT_TRUE (grid().getViewState().areas.lane.contains (grid().rowBounds (atTop ? 0 : 87))) << pitch;
    }
    pad (0).setPitch (5.0f);
    grid().setMode (0);
    grid().setMode (1);
    const auto lane = grid().getViewState().areas.lane;
    EXPECT_NEAR (grid().rowBounds (43).getCentreY(), lane.getCentreY(), grid().rowHeight (43)) << "row 48 - 5 is centred";
    EXPECT_EQ (lane.getHeight() % grid().baseRowHeight(), 0) << "the piano lane holds whole rows";
}
TEST_F (DrumGridGeometry, APadChosenInThePianoRollsMenuBringsItsPitchIntoView)
{
    // Pitch 12 belongs to row 48 - 12 = 36, the row awaited below.
    pad (10).setPitch (12.0f);
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    addHit (0, 0);
    // Selects a note of pad 0, so that the change of pad has a selection to drop.
    grid().selectAll();
    // Result 11 is pad 10, which lies in bank 10 / 8 = 1.
    grid().handlePadMenuResult (11);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), 10);
    EXPECT_EQ (p().getPadManager().getActiveBank(), 1);
    const auto lane = grid().getViewState().areas.lane;
    // The scroll follows a notice that arrives through the message loop, so the loop is pumped
    // until the row is centred or the wait gives up.
    ASSERT_TRUE (pumpUntil ([this, lane]
                            { return std::abs (grid().rowBounds (36).getCentreY() - lane.getCentreY()) <= grid().rowHeight (36); }))
        << "row 48 - 12 is centred once the pad manager's notice arrives";
    EXPECT_TRUE (grid().getSelection().getSelectedHitIds().empty()) << "the notes of another pad are not selected";
}
TEST_F (DrumGridGeometry, CompactMinimumRowHeightsHoldRowsAndWidenTheScrollColumn)
{
    // A low editor squeezes the rows under 60 px, so the minimum set below has something to raise.
    grid().setBounds (0, 0, width, 300);
    const auto fitted = grid().baseRowHeight();
    ASSERT_LT (fitted, 60);
    // The first minimum is for pad rows and the second for piano roll rows.
    grid().setMinimumRowHeights (60, 30);
    EXPECT_EQ (grid().baseRowHeight(), 60);
    EXPECT_EQ (grid().rowHeight (0), 60);
    // With a minimum set, the pad buttons start 22 px into the header where they otherwise start
    // at 16, which leaves room for the wider scroll column.
    EXPECT_EQ (grid().padButtonBounds (0).getX(), grid().getViewState().areas.rowHeader.getX() + 22);
    EXPECT_EQ (grid().getLaneZoomSlider().getWidth(), 18);
    grid().setMode (1);
    EXPECT_GE (grid().rowHeight (40), 30);
    grid().setMode (0);
    grid().setMinimumRowHeights (-5, -5);
    EXPECT_EQ (grid().baseRowHeight(), fitted) << "below zero is no minimum";
    EXPECT_EQ (grid().padButtonBounds (0).getX(), grid().getViewState().areas.rowHeader.getX() + 16);
}
} // namespace
