/*
 * Checks two ways in which the drum grid editor makes its controls known: as registered targets
 * that MIDI controllers can be bound to, and as regions that answer a help query with an id and a
 * rectangle. Controller values go from the device manager through an audio block to the binding
 * engine's tick, and from there to the registered setter that changes the grid. The actions are
 * registered while the grid is open, so a test that needs a free address closes it first. The help
 * tests compare the answers with the rectangles of the current layout.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/MidiAssignController.h"
#include "midi/BindingEngine.h"
#include "midi/ControlRegistration.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiRouter.h"
#include "ui/face/help/HelpTopicEntry.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/sequencer/EditorActionKeys.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using Grid = editorActionKey::Grid;

bool catalogueHas (const juce::String& id)
{
    // The braced list holds both results until the outer loop ends, so the entries stay valid
    // while they are compared. Both functions have to return the same type for the list to be
    // deduced.
    for (const auto& table : { help::sequenceEditorTopics(), help::headerTopics() })
        for (const auto& entry : table)
            if (id == entry.id)
                return true;
    return false;
}

struct DrumGridAssign : DrumGridFixture
{
    ControlRegistry& registry() { return p().getControlRegistry(); }
    MidiAssignController& assign() { return p().getMidiAssign(); }

    // Asks the registry for every action address in turn, so it counts whatever is registered
    // there, whoever owns it. The grid's own list of addresses is checked separately through its
    // control registration.
    int registeredGridKeys()
    {
        int count = 0;
        for (int key = 0; key < editorActionKey::gridActionCount; ++key)
            count += registry().findControl (editorActionKey::targetOf (static_cast<Grid> (key))) != nullptr ? 1 : 0;
        return count;
    }

    // Use it only for a registered action, which for the grid's own actions means while the grid
    // is open. EXPECT records a failure but does not return, and ASSERT cannot be used in a
    // function that returns a value.
    const ControlDescriptor& descriptor (Grid key)
    {
        const auto* found = registry().findControl (editorActionKey::targetOf (key));
        EXPECT_NE (found, nullptr);
        return *found;
    }

    /** Binds a controller to the action and sends it values, as a surface does. */
    void bindController (Grid key, BindingMode mode, int number)
    {
        // A binding names its control by registry handle, and 0 means there is none at the
        // address. Hence the grid has to be open before a controller is bound. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        const auto handle = registry().idForAddress (editorActionKey::targetOf (key));
        ASSERT_NE (handle, 0u);
        // Port and channel have to match those used by sendController, or the message finds no
        // binding.
        ASSERT_TRUE (p().getMidiRouter().setBinding (MessageClass::controlChange, 1, number, { handle, static_cast<std::uint8_t> (mode), 0, 0, 1 }, port));
    }

    void sendController (int number, int value)
    {
        auto message = juce::MidiMessage::controllerEvent (1, number, value);
        // JUCE stamps incoming MIDI messages in seconds on the millisecond counter's clock, hence
        // the factor 0.001.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        p().getMidiDeviceManager().pushMessage (port, message);
        // The audio block hands surface messages to the binding queue; the engine's tick applies them.
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        p().processBlock (buffer, midi);
        // Called by hand after the block, so the value has taken effect when this helper returns
        // and the test needs no message loop.
        p().getBindingEngine().timerCallback();
    }

    static constexpr int port = 3;
};

TEST_F (DrumGridAssign, TheActionsAreRegisteredExactlyWhileTheGridIsOpen)
{
    // The fixture hands over a grid that is already open, so the actions are registered before the
    // test does anything.
    EXPECT_EQ (registeredGridKeys(), 15);
    EXPECT_EQ (grid().getControlRegistration().registeredAddresses().size(), 15u);
    grid().open();
    EXPECT_EQ (grid().getControlRegistration().registeredAddresses().size(), 15u) << "a reopen registers once";
    grid().close();
    EXPECT_EQ (registeredGridKeys(), 0);
    // Setting the registry on a closed grid must not register the actions, or controllers could
    // drive a grid that is hidden. The next open picks up the stored registry.
    grid().setControlRegistry (&registry());
    EXPECT_EQ (registeredGridKeys(), 0) << "hidden, it only stores the registry";
    grid().open();
    EXPECT_EQ (registeredGridKeys(), 15);
    EXPECT_EQ (grid().getAssignHotspots().getHotspots().size(), 15u);
    // Setting the assign controller must leave one hotspot per action and not add a second set.
    grid().setMidiAssignController (&assign());
    EXPECT_EQ (grid().getAssignHotspots().getHotspots().size(), 15u);

    const auto& keys = grid().buildAssignDescriptors();
    ASSERT_EQ (keys.size(), 15u);
    EXPECT_EQ (keys[0].address.paramKey, "gridPlayStop");
    EXPECT_EQ (keys[2].name, "Drum/Piano");
    EXPECT_EQ (keys[14].address.paramKey, "gridBpm");
    EXPECT_EQ (keys[14].address.instanceId, "app");
    EXPECT_EQ (keys[14].kind, ControlKind::continuous);
    // The tempo's range is given in BPM, the same ends that controller values 0 and 127 reach in
    // the tempo test below.
    EXPECT_FLOAT_EQ (keys[14].minValue, 30.0f);
    EXPECT_FLOAT_EQ (keys[14].maxValue, 400.0f);
}

TEST_F (DrumGridAssign, AnAddressAnotherOwnerHoldsIsLeftToIt)
{
    // Frees the undo address, which the other owner could not register while the grid holds it.
    grid().close();
    int otherRan = 0;
    ControlDescriptor other;
    other.address = editorActionKey::targetOf (Grid::undo);
    other.name = "Other";
    other.setValue = [&otherRan] (float)
    { ++otherRan; };
    other.getValue = []
    { return 0.0f; };
    ASSERT_TRUE (registry().registerControl (other));
    grid().open();
    // Fifteen actions less the one address that was already taken.
    EXPECT_EQ (grid().getControlRegistration().registeredAddresses().size(), 14u);
    // Closing has to remove just the addresses the grid registered itself. Removing all its action
    // addresses would take the other owner's control away too.
    grid().close();
    const auto* kept = registry().findControl (editorActionKey::targetOf (Grid::undo));
    ASSERT_NE (kept, nullptr);
    // Finding a control at the address is not enough; running its setter shows that it is still
    // the other owner's.
    kept->setValue (1.0f);
    EXPECT_EQ (otherRan, 1);
    // The setter refers to a local counter, so the control is taken out of the registry before the
    // test returns.
    registry().unregisterControl (other.address);
}

TEST_F (DrumGridAssign, ATriggerRunsOnceForEveryValueAboveZero)
{
    const auto zoom = grid().getViewState().timeZoom;
    // Zero is what a button sends when it is released, so it must not zoom.
    descriptor (Grid::zoomIn).setValue (0.0f);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, zoom);
    // There is no halfway threshold: the smallest value above zero is already a press.
    descriptor (Grid::zoomIn).setValue (0.01f);
    const auto once = grid().getViewState().timeZoom;
    EXPECT_GT (once, zoom);
    // One step out and one step in, made with the button's own call, return to the same zoom, so
    // the trigger's result lies on the button's steps.
    grid().zoomTime (-1);
    grid().zoomTime (1);
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, once) << "one step of the button";
    // A trigger has no state to report, so it reads 0 even after it has run.
    EXPECT_FLOAT_EQ (descriptor (Grid::zoomIn).getValue(), 0.0f);
}

TEST_F (DrumGridAssign, AToggleBindingSwitchesTheModeOnEveryPress)
{
    bindController (Grid::mode, BindingMode::toggle, 20);
    for (int press = 1; press <= 3; ++press)
    {
        // One press is a 127 followed by a 0. If the release toggled as well, the mode would flip
        // twice and end where it began.
        sendController (20, 127);
        sendController (20, 0);
        // The mode starts at 0, so presses 1, 2 and 3 lead to 1, 0 and 1.
        EXPECT_EQ (grid().getMode(), press % 2) << press;
    }
}

TEST_F (DrumGridAssign, TheTempoSpansThirtyToFourHundredBpm)
{
    bindController (Grid::bpm, BindingMode::absolute7Bit, 21);
    sendController (21, 0);
    EXPECT_NEAR (grid().currentTempo(), 30.0, 0.01);
    // The top controller value has to reach the full 400 BPM. A linear scale that divided by 128
    // would stop at about 397.1.
    sendController (21, 127);
    EXPECT_NEAR (grid().currentTempo(), 400.0, 0.01);
    EXPECT_NEAR (descriptor (Grid::bpm).getValue(), 400.0f, 0.01f);
}

TEST_F (DrumGridAssign, InAssignModeAPressLearnsAndARightPressRemovesTheBindings)
{
    grid().setMidiAssignController (&assign());
    bindController (Grid::clear, BindingMode::trigger, 22);
    ASSERT_TRUE (assign().hasBindings (editorActionKey::targetOf (Grid::clear)));
    // Gives the clear button something to clear, so a press that got through to it would show as a
    // lost hit.
    addHit (1, 0);
    assign().setAssignMode (true);

    const auto clear = grid().getViewState().areas.clear.getCentre().toFloat();
    press (clear, rightButton);
    EXPECT_FALSE (assign().hasBindings (editorActionKey::targetOf (Grid::clear)));
    EXPECT_EQ (hits().size(), 1u) << "the press was the hotspot's, not the button's";

    // A left press on a hotspot arms its action for learning, where the right press above removed
    // the bindings. Undo must not run either.
    press (grid().getViewState().areas.undo.getCentre().toFloat());
    EXPECT_TRUE (assign().isLearningTarget (editorActionKey::targetOf (Grid::undo)));
    EXPECT_EQ (hits().size(), 1u);
    assign().cancel();
    assign().setAssignMode (false);
}

//==============================================================================
using DrumGridHelp = DrumGridFixture;

TEST_F (DrumGridHelp, EveryRegionAnswersItsIdWithTheRectangleItCovers)
{
    auto& g = grid();
    const auto& a = g.getViewState().areas;
    const auto hit = addHit (2, 960);
    g.resized();
    struct Case
    {
        juce::Point<int> point;
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // A row button answers only over its visible part, so its rectangle is cut to the height of
    // the lane. The width runs from the left edge of the row header to the right edge of the lane.
    const auto padRow = [&] (juce::Rectangle<int> r)
    { return r.getIntersection (juce::Rectangle<int>::leftTopRightBottom (a.rowHeader.getX(), a.lane.getY(), a.lane.getRight(), a.lane.getBottom())); };
    // hitRect works in fractions of a pixel. The expected area is rounded outwards to whole pixels
    // first and then clipped to the lane.
    const auto hitArea = g.hitRect (hit, 2).getSmallestIntegerContainer().getIntersection (a.lane);
    // The mode switch also answers over the captions beside it: 58 px are added on each side, so x
    // moves by 58 and the width grows by 116. Segment and length are asked at their displays but
    // answer with the whole span from the previous to the next button.
    const Case cases[] = {
        { a.closeButton.getCentre(), "view.close", a.closeButton },
        { a.modeSwitch.getCentre(), "grid.mode-switch", a.modeSwitch.withX (a.modeSwitch.getX() - 58).withWidth (a.modeSwitch.getWidth() + 116) },
        { a.playButton.getCentre(), "grid.play", a.playButton },
        { a.recordButton.getCentre(), "grid.record", a.recordButton },
        { a.undo.getCentre(), "grid.undo", a.undo },
        { a.redo.getCentre(), "grid.redo", a.redo },
        { a.segmentDisplay.getCentre(), "grid.segment", a.segmentPrev.getUnion (a.segmentNext) },
        { a.lengthDisplay.getCentre(), "grid.length", a.lengthPrev.getUnion (a.lengthNext) },
        { a.zoomIn.getCentre(), "grid.zoom-in", a.zoomIn },
        { a.zoomOut.getCentre(), "grid.zoom-out", a.zoomOut },
        { a.clear.getCentre(), "grid.clear", a.clear },
        { a.copy.getCentre(), "grid.copy", a.copy },
        { a.paste.getCentre(), "grid.paste", a.paste },
        { a.select.getCentre(), "grid.select", a.select },
        { a.follow.getCentre(), "grid.scroll", a.follow },
        { a.bankButton.getCentre(), "grid.bank", a.bankButton },
        { a.divisionButton.getCentre(), "grid.division", a.divisionButton },
        { a.swing.getCentre(), "grid.swing", a.swing },
        { a.tempo.getCentre(), "grid.tempo", a.tempo },
        { g.getLaneZoomSlider().getBounds().getCentre(), "grid.lane-zoom", g.getLaneZoomSlider().getBounds() },
        { hitArea.getCentre(), "grid.note", hitArea },
        { g.rowBounds (5).getIntersection (a.lane).getCentre(), "grid.cells", g.rowBounds (5).getIntersection (a.lane) },
        { g.padButtonBounds (3).getCentre(), "grid.row.pad", padRow (g.padButtonBounds (3)) },
        { g.muteButtonBounds (3).getCentre(), "grid.row.mute", padRow (g.muteButtonBounds (3)) },
        { g.soloButtonBounds (3).getCentre(), "grid.row.solo", padRow (g.soloButtonBounds (3)) },
        { g.clearButtonBounds (3).getCentre(), "grid.row.clear", padRow (g.clearButtonBounds (3)) },
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every region that is off.
    for (const auto& c : cases)
    {
        const auto target = g.helpTargetAt (c.point);
        EXPECT_EQ (target.id, c.id) << c.id;
        EXPECT_EQ (target.bounds, c.bounds) << c.id;
        EXPECT_TRUE (catalogueHas (target.id)) << c.id;
    }

    // The delete badge of the selected hit comes before the hit.
    click (at (2, 960));
    // The badge belongs to the selected hit, so its bounds are read after the click that selects
    // it. The hit lies under the same point and must lose to it.
    const auto badge = g.deleteBadgeBounds();
    ASSERT_FALSE (badge.isEmpty());
    EXPECT_EQ (g.helpTargetAt (badge.getCentre()).id, "grid.note-delete");

    // 50 px left of the mode switch lies over its caption; 60 px is past it.
    const auto sw = a.modeSwitch;
    EXPECT_EQ (g.helpTargetAt ({ sw.getX() - 50, sw.getCentreY() }).id, "grid.mode-switch");
    EXPECT_NE (g.helpTargetAt ({ sw.getX() - 60, sw.getCentreY() }).id, "grid.mode-switch");
}

TEST_F (DrumGridHelp, HiddenBarsNeverAnswerAndThePianoRollHasItsOwnIds)
{
    auto& g = grid();
    // With no vertical overflow the row scroll bar hides; where it would lie, something else answers.
    for (auto* bar : { static_cast<juce::Component*> (&g.getLaneZoomSlider()) })
    {
        // A hidden component keeps its bounds, so a query that looked at bounds alone would still
        // name the slider here.
        const auto where = bar->getBounds().getCentre();
        bar->setVisible (false);
        EXPECT_NE (g.helpTargetAt (where).id, "grid.lane-zoom");
        bar->setVisible (true);
    }

    // The hit added below belongs to pad 0, which must be the selected pad for the hit to have a
    // row in the piano roll.
    p().getPadManager().selectPad (0);
    g.setMode (1);
    // In the piano roll the row is 48 minus the pitch, so this brings pitch 0 into view for the
    // queries on the hit's row.
    g.scrollToRow (48);
    const auto& a = g.getViewState().areas;
    const auto hit = addHit (0, 0);
    const auto row = g.rowForHit (hit);
    ASSERT_GE (row, 0);
    EXPECT_EQ (g.helpTargetAt (a.bankButton.getCentre()).id, "piano.pad");
    const auto hitArea = g.hitRect (hit, row).getSmallestIntegerContainer().getIntersection (a.lane);
    EXPECT_EQ (g.helpTargetAt (hitArea.getCentre()).id, "piano.note");
    // Same row as the hit but in the middle of the lane, far from tick 0, so the empty lane
    // answers and not the note.
    EXPECT_EQ (g.helpTargetAt ({ a.lane.getCentreX(), g.rowBounds (row).getCentreY() }).id, "piano.lane");
    EXPECT_EQ (g.helpTargetAt ({ a.rowHeader.getCentreX(), g.rowBounds (row).getCentreY() }).id, "piano.key");
    ASSERT_FALSE (a.velocityLane.isEmpty());
    EXPECT_EQ (g.helpTargetAt (a.velocityLane.getCentre()).id, "piano.velocity");
    // Walks down the right end of the row header, where the drum grid has its row buttons. Steps
    // of 7 px touch every row taller than that.
    for (int y = a.lane.getY(); y < a.lane.getBottom(); y += 7)
        for (const auto* id : { "grid.row.mute", "grid.row.solo", "grid.row.clear" })
            EXPECT_NE (g.helpTargetAt ({ a.rowHeader.getRight() - 10, y }).id, id);
}

TEST_F (DrumGridHelp, AHitHalfScrolledOutAnswersOnlyOverItsVisiblePart)
{
    auto& g = grid();
    // Two zoom steps make the time axis wider than the lane, without which there would be nothing
    // to scroll.
    g.zoomTime (1);
    g.zoomTime (1);
    const auto hit = addHit (1, 1900, 0.0f, 0);
    const auto rect = g.hitRect (hit, 1);
    // Adds the distance from the lane's left edge to the middle of the hit to the current scroll.
    // With the lane at x = 200 and a hit from 500 to 520, that is 510 - 200 = 310 more, which puts
    // the edge halfway through the hit.
    g.setTimeScroll (juce::roundToInt (rect.getX() + rect.getWidth() / 2.0f - static_cast<float> (g.getViewState().areas.lane.getX())) + g.getViewState().timeScroll);
    const auto now = g.hitRect (hit, 1);
    // These two checks make sure that the hit really straddles the edge and that the scroll was
    // not held back by its limit.
    ASSERT_LT (now.getX(), static_cast<float> (g.getViewState().areas.lane.getX()));
    ASSERT_GT (now.getRight(), static_cast<float> (g.getViewState().areas.lane.getX()));
    const auto target = g.helpTargetAt ({ g.getViewState().areas.lane.getX() + 1, g.rowBounds (1).getCentreY() });
    EXPECT_EQ (target.id, "grid.note");
    // The answer is cut at the lane's left edge, while its right end is the hit's own, rounded
    // outwards.
    EXPECT_EQ (target.bounds.getX(), g.getViewState().areas.lane.getX());
    EXPECT_EQ (target.bounds.getRight(), now.getSmallestIntegerContainer().getRight());
}
} // namespace
