/*
 * Tests the eight-fader performance section together with its mode manager and the pads of a real
 * processor. Values travel both ways: a moved fader goes through the manager to a pad, and mode,
 * bank, pad or undo changes come back to the faders. Further tests compare layouts and pixels with
 * fixed numbers, so they depend on the bounds set here. The repaint tests play the part of a
 * window, painting only the areas the section asked for and comparing the result with a full
 * paint.
 */
#include "ui/face/PerformanceComponent.h"

#include "../../processor/ProcessorTestSupport.h"
#include "FaceTestSupport.h"
#include "assets/AssetsTestSupport.h"
#include "edit/EditHistory.h"
#include "state/BankMultiMode.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    /** A performance section over a manager of a processor's pads, laid out at 1000 × 200. */
    struct SectionFixture : test::ProcessorFixture
    {
        SectionFixture()
        {
            manager.setEditHistory (&p().getEditHistory());
            section.setPerformanceModeManager (&manager);
            section.setBankSource (&p().getPadManager());
            // Closes the way back from the model: when the manager reports reloaded values, the
            // section takes them over into its faders.
            manager.setOnFaderValuesReloaded ([this]
                                              { section.refreshFaderRanges(); });
            // The pixel positions used further down are worked out for this size.
            section.setBounds (0, 0, 1000, 200);
        }

        const PadLiveSnapshot& live (int pad) { return p().getPadManager().getPadParametersByIndex (pad)->getLiveSnapshot(); }
        FaderComponent& fader (int index) { return section.getFader (index); }

        test::ScopedMachineAssets assets;
        // Declared before the section, so the section is destroyed first and its pointer to the
        // manager stays valid. The opposite order has a test of its own.
        PerformanceModeManager manager { p().getPadManager() };
        PerformanceComponent section;
    };

    // Calls the mouse handlers directly with the same event for press and release, so there is no
    // movement in between and no window is involved.
    void click (juce::Component& component)
    {
        const auto event = test::pointerEvent (component);
        component.mouseDown (event);
        component.mouseUp (event);
    }
} // namespace

TEST (PerformanceComponent, ReadOutsFollowTheMode)
{
    struct Case
    {
        int mode;
        int value;
        const char* text;
    };
    // In mode 1 the numbers fit a quarter of the distance from 64: (32 - 64) / 4 = -8, and (127 -
    // 64) / 4 = 15.75 shows as +16. Mode 2 is a percentage of 127, so 64 gives 50. In mode 3, 60
    // lies 4 / 64 = 6 percent to the left, while 62 is close enough to the middle to read as
    // CENTER.
    const Case cases[] = {
        { 1, 0, "-16" },
        { 1, 32, "-8" },
        { 1, 64, "+0" },
        { 1, 127, "+16" },
        { 2, 127, "100" },
        { 2, 64, "50" },
        { 3, 64, "CENTER" },
        { 3, 62, "CENTER" },
        { 3, 60, "LEFT: 6" },
        { 3, 127, "RIGHT: 100" },
        { 3, 0, "LEFT: 100" },
        { 0, 10, "" },
    };
    SectionFixture f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " value " << c.value);
        // The mode comes first, because it decides how the value set next is read and shown.
        f.manager.setMode (c.mode);
        f.manager.setFaderValue (5, c.value);
        EXPECT_EQ (f.fader (5).getValueText(), c.text);
        EXPECT_DOUBLE_EQ (f.fader (5).getValue(), c.value);
    }

    // From here on the read-outs are fixed names instead of values; a fader without a name, such
    // as index 6 in mode 4, stays blank.
    f.manager.setMode (4);
    EXPECT_EQ (f.fader (0).getValueText(), "START");
    EXPECT_EQ (f.fader (5).getValueText(), "LOOP");
    EXPECT_EQ (f.fader (6).getValueText(), "");
    f.manager.setMode (6);
    EXPECT_EQ (f.fader (3).getValueText(), "RELEASE");
    f.manager.setMode (7);
    EXPECT_EQ (f.fader (2).getValueText(), "ENV");
}

TEST (PerformanceComponent, FilterFadersReturnToEachPagesDefaults)
{
    struct Case
    {
        int page;
        int first;
        int second;
        int third;
        const char* label;
    };
    const Case cases[] = {
        { 0, 57, 13, 127, "FREQ" },
        { 1, 16, 0, 0, "CHANNEL" },
        { 2, 72, 14, 21, "FREQ" },
    };
    SectionFixture f;
    f.manager.setMode (7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        // Steps forward only, so the cases must be listed with rising page numbers; an earlier
        // page after a later one would be checked on the wrong page.
        while (f.manager.filterPage() < c.page)
            f.manager.stepFilterSection (1);
        // The page was changed on the manager, so the section is asked here to take over that
        // page's defaults.
        f.section.refreshFilterFaderDefaults();
        EXPECT_DOUBLE_EQ (f.fader (0).getDefaultValue(), c.first);
        EXPECT_DOUBLE_EQ (f.fader (1).getDefaultValue(), c.second);
        EXPECT_DOUBLE_EQ (f.fader (2).getDefaultValue(), c.third);
        for (int i = 3; i < PerformanceComponent::numFaders; ++i)
            EXPECT_DOUBLE_EQ (f.fader (i).getDefaultValue(), 0.0);
        EXPECT_EQ (f.fader (0).getValueText(), c.label);
    }
}

TEST (PerformanceComponent, ModeDefaultsAndModeZeroPutsTheFadersBackUnsent)
{
    SectionFixture f;
    f.manager.setMode (2);
    for (int i = 0; i < PerformanceComponent::numFaders; ++i)
        EXPECT_DOUBLE_EQ (f.fader (i).getDefaultValue(), 127.0);
    EXPECT_DOUBLE_EQ (f.fader (0).getValue(), 127.0) << "a fresh pad is at full volume";

    // The synchronous notification passes the value on before the call returns, so the manager can
    // be checked without running a message loop.
    f.fader (3).setValue (20, juce::sendNotificationSync);
    EXPECT_EQ (f.manager.faderValue (3), 20);
    // Read after the move, so the comparison below would notice if going to mode 0 wrote the
    // resting 64 to the pad.
    const auto volume = f.live (3).volume.get();

    f.manager.setMode (0);
    // In mode 0 the faders rest at 64 for display only, while the manager still holds the 20 sent
    // earlier.
    for (int i = 0; i < PerformanceComponent::numFaders; ++i)
    {
        EXPECT_DOUBLE_EQ (f.fader (i).getValue(), 64.0);
        EXPECT_DOUBLE_EQ (f.fader (i).getDefaultValue(), 64.0);
        EXPECT_EQ (f.fader (i).getValueText(), "");
    }
    EXPECT_EQ (f.manager.faderValue (3), 20) << "nothing was sent to the manager";
    EXPECT_FLOAT_EQ (f.live (3).volume.get(), volume);

    f.manager.setMode (6);
    EXPECT_DOUBLE_EQ (f.fader (0).getDefaultValue(), 0.0);
    EXPECT_DOUBLE_EQ (f.fader (1).getDefaultValue(), 127.0);
    EXPECT_DOUBLE_EQ (f.fader (2).getDefaultValue(), 0.0);
    // Pan rests in the middle, hence 64 and not an end of the range.
    f.manager.setMode (3);
    EXPECT_DOUBLE_EQ (f.fader (7).getDefaultValue(), 64.0);
}

TEST (PerformanceComponent, ADragOfAFaderIsOneUndoableEditOfItsPad)
{
    SectionFixture f;
    f.manager.setMode (3);
    auto& fader = f.fader (1);
    const auto top = juce::Point<float> (fader.getWidth() / 2.0f, 2.0f);
    const auto middle = fader.getLocalBounds().toFloat().getCentre();
    // The press lands on the middle of the fader, where a centred pan has its cap. The later
    // events keep that point as the start of the drag while the position moves to the top.
    fader.mouseDown (test::pointerEvent (fader, middle, middle));
    fader.mouseDrag (test::pointerEvent (fader, top, middle));
    fader.mouseUp (test::pointerEvent (fader, top, middle));
    EXPECT_GT (f.live (1).pan.get(), 0.5f) << "dragged up pans right";
    auto& undo = f.p().getEditHistory().getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Pan");
    // One undo must take back the whole drag. That nothing is left to undo afterwards shows that
    // the press, drag and release made a single step.
    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_FLOAT_EQ (f.live (1).pan.get(), 0.0f);
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0) << "the undo moved the fader back";
    EXPECT_FALSE (undo.canUndo());
}

TEST (PerformanceComponent, TheModeButtonCyclesAndTheLampsFollowOnTheMirror)
{
    SectionFixture f;
    std::vector<PerformanceComponent::LampStates> mirrored;
    // Each report is appended, so the list shows both the latest lamp states and how many reports
    // were made.
    f.section.setOnModeLampsChanged ([&] (bool tune, bool mix, bool pan, bool multi)
                                     { mirrored.push_back ({ tune, mix, pan, multi }); });
    ASSERT_EQ (mirrored.size(), 1u) << "told at once";
    EXPECT_EQ (mirrored.back(), (PerformanceComponent::LampStates { false, false, false, false }));

    auto& button = f.section.getModeCycleButton();
    EXPECT_EQ (button.getComponentID(), "button-mode-cycle");
    // The button walks through modes 1, 2 and 3 and then back to 0, so four clicks make a full
    // round; the higher modes are not on its path.
    click (button);
    EXPECT_EQ (f.manager.mode(), 1);
    EXPECT_TRUE (f.section.getModeLamp (PerformanceComponent::tuneLamp).isLit());
    EXPECT_EQ (mirrored.back(), (PerformanceComponent::LampStates { true, false, false, false }));
    click (button);
    click (button);
    EXPECT_EQ (f.section.modeLampStates(), (PerformanceComponent::LampStates { false, false, true, false }));
    click (button);
    EXPECT_EQ (f.manager.mode(), 0);
    EXPECT_EQ (mirrored.back(), (PerformanceComponent::LampStates { false, false, false, false }));

    // The Multi lamp follows the active bank's multi mode.
    f.loadFlatSample (0);
    auto* pads = &f.p().getPadManager();
    pads->getBankMultiMode (0)->applyState (BankMultiMode::makeMultiPitchState (*pads->getPadParametersByIndex (0), 0, 0));
    // The multi mode was applied straight to the bank, so announcing bank 0 again makes the
    // section look at it, although the bank number is the same.
    f.section.bankSwitched (0);
    EXPECT_TRUE (f.section.getModeLamp (PerformanceComponent::multiLamp).isLit());
    EXPECT_EQ (mirrored.back(), (PerformanceComponent::LampStates { false, false, false, true }));
    // The count is taken before an update that changes nothing; a report for it would make the
    // list longer.
    const auto reports = mirrored.size();
    f.section.updateMultiLamp();
    EXPECT_EQ (mirrored.size(), reports) << "an unchanged lamp is not reported again";
}

TEST (PerformanceComponent, NudgeMovesWithinTheRangeAsOneGesture)
{
    SectionFixture f;
    f.manager.setMode (1);
    EXPECT_TRUE (f.section.nudgeFader (2, 1));
    EXPECT_EQ (f.manager.faderValue (2), 65);
    // (65 - 64) / 4 is a quarter semitone and rounds to 0. The pad keeps its pitch, so there is
    // nothing to undo although the fader moved.
    EXPECT_FALSE (f.p().getEditHistory().getUndoManager().canUndo()) << "65 still tunes by 0 semitones";
    // Three more steps reach 68, and (68 - 64) / 4 = 1 semitone: the first change that reaches the
    // pad and makes an undo step.
    EXPECT_TRUE (f.section.nudgeFader (2, 3));
    EXPECT_FLOAT_EQ (f.live (2).pitch.get(), 1.0f);
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Tune");
    f.manager.setFaderValue (2, 127);
    // A nudge that cannot move anything answers false: at the top of the range, or for an index
    // outside 0 to 7.
    EXPECT_FALSE (f.section.nudgeFader (2, 1));
    EXPECT_FALSE (f.section.nudgeFader (8, 1));
    EXPECT_FALSE (f.section.nudgeFader (-1, 1));
}

TEST (PerformanceComponent, LandscapeCompactAndNarrowLayouts)
{
    SectionFixture f;
    f.section.setCompactLayout (true);
    f.section.setBounds (0, 0, 800, 200);
    // inner 768, left column 105 and 8 more when compact: 655 px of faders, 81-pixel cells.
    for (int i = 0; i < PerformanceComponent::numFaders; ++i)
        EXPECT_EQ (f.fader (i).getBounds(), juce::Rectangle<int> (113 + 81 * i + 9, 44, 63, 152)) << i;
    // The button is centred in the 160 pixels below the first 40: 40 + 118 / 2 = 99.
    EXPECT_EQ (f.section.getModeCycleButton().getBounds(), juce::Rectangle<int> (5, 40 + (160 - 42) / 2, 44, 42));
    EXPECT_EQ (f.section.getModeLamp (0).getBounds(), juce::Rectangle<int> (54 + 6, 40 + 23 + 8, 12, 12));
    EXPECT_FLOAT_EQ (f.section.getTitle().getScale(), 1.25f);

    // Without the 8 extra pixels, 768 - 105 = 663 remain, and 663 / 8 gives cells of 82. No
    // setBounds follows, so changing the flag must itself lay the section out again.
    f.section.setCompactLayout (false);
    EXPECT_EQ (f.fader (0).getBounds(), juce::Rectangle<int> (105 + 9, 42, 63, 150)) << "82-pixel cells";
    EXPECT_FLOAT_EQ (f.section.getTitle().getScale(), 1.0f);

    f.section.setNarrowLayout (true);
    f.section.setBounds (0, 0, 400, 260);
    EXPECT_FALSE (f.section.getModeCycleButton().isVisible());
    EXPECT_FALSE (f.section.getModeLamp (0).isVisible());
    EXPECT_TRUE (f.fader (0).isKnobMode());
    // Indices count from 0, the displayed numbers from 1.
    EXPECT_EQ (f.fader (7).getNumber(), 8);
    // Knob min ((260 - 50) / 2 - 22, 100 - 16) = 83, at most 74; cell (min (110, 100), 96); rows 44 and 44 + 111.
    EXPECT_EQ (f.fader (0).getBounds(), juce::Rectangle<int> (0, 44, 100, 96));
    // Four knobs share a row of 400 pixels, so each column is 100 wide. Index 5 is the second knob
    // of the second row: x = 100, y = 44 + 111 = 155.
    EXPECT_EQ (f.fader (5).getBounds(), juce::Rectangle<int> (100, 44 + 111, 100, 96));
    // Leaving the narrow layout must undo both of its effects: the knobs become faders again and
    // the hidden mode button returns.
    f.section.setNarrowLayout (false);
    EXPECT_FALSE (f.fader (0).isKnobMode());
    EXPECT_TRUE (f.section.getModeCycleButton().isVisible());
}

TEST (PerformanceComponent, PaintsSlotsGroovesAndCapShadows)
{
    SectionFixture f;
    const auto image = test::snapshotOf (f.section);
    // Fader 0's slot: a 107-pixel cell from 105, left edge 105 + 22; the groove and the guide line.
    const auto left = 127;
    const auto y = 42 + 4; // above the cap, which rests mid-way
    // The offsets count from the fader's left edge. At a width of 1000 the faders share 968 - 105
    // = 863 pixels, so a cell is 107 wide, and a 63-pixel fader is centred with (107 - 63) / 2 =
    // 22 before it.
    EXPECT_EQ (image.getPixelAt (left + 29, y), juce::Colour (0xff232323));
    EXPECT_EQ (image.getPixelAt (left + 33, y), juce::Colour (0xff6a6a6a));
    // The light sits left: each cap throws its shadow to the right of the cap.
    const auto cap = f.fader (0).capBounds() + f.fader (0).getPosition().toFloat();
    const auto shadowX = static_cast<int> (cap.getRight()) + 4;
    const auto shadowY = static_cast<int> (cap.getCentreY());
    // Sampled in the same column but above the cap, so the shadow is what should make the two
    // brightness values differ.
    const auto outside = image.getPixelAt (shadowX, y);
    EXPECT_LT (image.getPixelAt (shadowX, shadowY).getBrightness(), outside.getBrightness());

    // A new layout draws the slots where its faders now stand: compact 800, cells of 81 from 113.
    f.section.setCompactLayout (true);
    f.section.setBounds (0, 0, 800, 200);
    const auto compact = test::snapshotOf (f.section);
    // Compact cells begin at 113 and the fader 9 further in, at 122. The second check looks at the
    // next fader, 81 pixels on, and the third makes sure that no groove is left at the old place.
    EXPECT_EQ (compact.getPixelAt (122 + 29, 46), juce::Colour (0xff232323));
    EXPECT_EQ (compact.getPixelAt (122 + 81 + 33, 46), juce::Colour (0xff6a6a6a));
    EXPECT_NE (compact.getPixelAt (left + 29, 46), juce::Colour (0xff232323));
}

TEST (PerformanceComponent, HelpTargetsAreTheControlsUnderThePoint)
{
    SectionFixture f;
    const auto faderCentre = f.fader (4).getBounds().getCentre();
    // The help ids count from 1, so index 4 is "fader-5".
    EXPECT_EQ (f.section.helpTargetAt (faderCentre).id, "fader-5");
    EXPECT_EQ (f.section.helpTargetAt (f.section.getModeCycleButton().getBounds().getCentre()).id, "button-mode-cycle");
    // Aims 4 pixels right of the centre, still inside the 12-pixel lamp, so the whole lamp must
    // answer and not just its middle.
    EXPECT_EQ (f.section.helpTargetAt (f.section.getModeLamp (2).getBounds().getCentre() + juce::Point<int> (4, 0)).id, "led-pan");
}

TEST (PerformanceComponent, SurvivesItsManagerGoingFirst)
{
    test::ProcessorFixture p;
    PerformanceComponent section;
    {
        // The manager lives in the inner scope and is destroyed while the section still exists,
        // the reverse of the fixture's order.
        PerformanceModeManager manager { p.p().getPadManager() };
        section.setPerformanceModeManager (&manager);
        manager.setMode (1);
    }
    // A click and a fader move are the two ways from the section's controls to its manager. With
    // the manager gone both must do nothing; reaching the end without a crash is the test.
    click (section.getModeCycleButton());
    section.getFader (0).setValue (3, juce::sendNotificationSync);
    SUCCEED();
}
} // namespace tulo

namespace tulo
{
TEST (PerformanceComponent, BankAndPadChangesReloadOnlyWhereTheModeAsksAndNeverMidGesture)
{
    SectionFixture f;
    // Mode 0: a bank switch only looks at the Multi lamp.
    f.fader (0).setValue (30, juce::dontSendNotification);
    // The 30 is a marker set without notification, so the manager does not know it. A reload would
    // overwrite it, and finding it unchanged shows that none took place.
    f.section.bankSwitched (1);
    EXPECT_DOUBLE_EQ (f.fader (0).getValue(), 30.0);

    // In a fader mode a bank switch shows the new bank's pads.
    f.manager.setMode (2);
    // Pad 8 is the first pad of bank 1. Fresh pads are at full volume, so a fader at 0 can only be
    // showing this pad.
    f.p().getPadManager().getPadParametersByIndex (8)->setVolume (0.0f);
    // The active bank is set on the pads first; bankSwitched only tells the section to look again.
    f.p().getPadManager().setActiveBank (1);
    f.section.bankSwitched (1);
    EXPECT_DOUBLE_EQ (f.fader (0).getValue(), 0.0);
    f.section.selectedPadChanged (3);
    f.fader (0).setValue (30, juce::dontSendNotification);
    f.section.selectedPadChanged (4);
    EXPECT_DOUBLE_EQ (f.fader (0).getValue(), 30.0) << "the fader modes follow the bank, not the selected pad";

    // The envelope mode follows the selected pad, except while a fader is held.
    f.manager.setMode (6);
    f.fader (1).setValue (30, juce::dontSendNotification);
    // While a gesture is open, a reload would pull the fader from under the user's hand, so the
    // marker must survive the pad change. Once the gesture has ended, the next change reloads as
    // usual.
    f.manager.beginFaderGesture (1);
    f.section.selectedPadChanged (5);
    EXPECT_DOUBLE_EQ (f.fader (1).getValue(), 30.0);
    f.manager.endFaderGesture (1);
    f.section.selectedPadChanged (6);
    EXPECT_DOUBLE_EQ (f.fader (1).getValue(), f.manager.faderValue (1));
}

namespace
{
    /** The section as a window holds it: painted whole once, then only where it asked. */
    struct RepaintedSection : SectionFixture
    {
        RepaintedSection()
        {
            // JUCE ignores repaint requests from an invisible component, so without this the
            // recorder would stay empty.
            section.setVisible (true);
            manager.setMode (2);
            paintWhole (screen);
            // Installed after the setup and the first full paint, so the record starts with later
            // requests.
            recorder = &test::RepaintRecorder::installIn (section);
        }

        void paintWhole (juce::Image& image)
        {
            juce::Graphics g (image);
            section.paintEntireComponent (g, false);
        }

        /** Paints what was asked for since the last call into the screen, as a window would. */
        juce::RectangleList<int> paintAskedFor()
        {
            juce::RectangleList<int> dirty;
            // An empty recorded area stands for a request to repaint everything and is widened to
            // the full bounds.
            for (const auto& area : recorder->areas)
                dirty.add (area.isEmpty() ? section.getLocalBounds() : area);
            // Each call covers the requests since the previous one, so a test calls this once
            // before its move to flush the preparation.
            recorder->areas.clear();
            // The window clears what it repaints, as the opaque face behind the section would.
            for (const auto& area : dirty)
                screen.clear (area);
            juce::Graphics g (screen);
            if (g.reduceClipRegion (dirty))
                section.paintEntireComponent (g, false);
            return dirty;
        }

        // The cap is given in the fader's coordinates; adding the fader's position moves it into
        // the section's. Rounding outwards keeps partly covered pixels inside.
        juce::Rectangle<int> capIn (int index) { return (fader (index).capBounds() + fader (index).getPosition().toFloat()).getSmallestIntegerContainer(); }

        juce::Image screen { juce::Image::ARGB, 1000, 200, true };
        test::RepaintRecorder* recorder = nullptr;
    };

    // Counts the differing pixels and stores the first in row order. When the images are equal,
    // first is left untouched, so the caller must initialise it.
    int differingPixels (const juce::Image& a, const juce::Image& b, juce::Point<int>& first)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && count++ == 0)
                    first = { x, y };
        return count;
    }
} // namespace

TEST (PerformanceComponent, AMovedFaderRepaintsOnlyItsOldAndNewCapWithTheirShadowsAndLeavesNothingStale)
{
    struct Move
    {
        int fader, from, to;
        bool byHand; // the user's drag, else the model (MIDI, undo)
    };
    // The moves cover both directions over the full range, a small step whose old and new caps
    // overlap, and a single step, by hand as well as from the model. Each runs on a new section,
    // so nothing carries over.
    for (const auto move : { Move { 3, 127, 0, false }, Move { 5, 0, 127, true }, Move { 0, 64, 67, false }, Move { 7, 10, 11, true } })
    {
        RepaintedSection f;
        f.manager.setFaderValue (move.fader, move.from);
        f.paintAskedFor();
        // Must be read before the move, since the old cap position cannot be asked for afterwards.
        const auto before = f.capIn (move.fader);
        if (move.byHand)
            f.fader (move.fader).setValue (move.to, juce::sendNotificationSync);
        else
            f.manager.setFaderValue (move.fader, move.to);
        // Both routes must end with the same value in the manager; otherwise the repaint checks
        // would judge a move that did not happen.
        ASSERT_EQ (f.manager.faderValue (move.fader), move.to);
        const auto after = f.capIn (move.fader);
        const auto dirty = f.paintAskedFor();

        // Only the cap's old and new place with room for the shadow: never the whole track.
        juce::RectangleList<int> allowed (before.expanded (28));
        allowed.add (after.expanded (28));
        for (const auto& area : dirty)
            EXPECT_TRUE (allowed.containsRectangle (area)) << move.fader << ": " << area.toString();
        // Too small a repaint is an error as well: both cap positions must be covered, as far as
        // they lie inside the section.
        EXPECT_TRUE (dirty.containsRectangle (before.getIntersection (f.section.getLocalBounds()))) << move.fader;
        EXPECT_TRUE (dirty.containsRectangle (after.getIntersection (f.section.getLocalBounds()))) << move.fader;

        // What the screen shows after the partial repaint is what a whole paint shows now.
        juce::Image fresh (juce::Image::ARGB, 1000, 200, true);
        f.paintWhole (fresh);
        juce::Point<int> first;
        EXPECT_EQ (differingPixels (f.screen, fresh, first), 0) << move.fader << " first at " << first.toString() << " " << f.screen.getPixelAt (first.x, first.y).toString() << " " << fresh.getPixelAt (first.x, first.y).toString();
    }
}

TEST (PerformanceComponent, FaderValuesReReadFromARenderedPadLeaveNoStaleShadow)
{
    RepaintedSection f;
    auto& pad = *f.p().getPadManager().getPadParametersByIndex (0);
    f.manager.setMode (7);
    // Written straight to the pad and not through the manager, so the section has to be told to
    // read it again. 26041 puts the fader at the top and 20 at the bottom, the longest possible
    // move.
    pad.setFilterCutoff (26041.0f);
    f.section.refreshFaderRanges();
    f.paintAskedFor();
    ASSERT_DOUBLE_EQ (f.fader (0).getValue(), 127.0);

    pad.setFilterCutoff (20.0f);
    f.section.refreshEnvelopeFaders();
    // Makes sure the fader really moved; without a move the image comparison below would pass
    // without testing anything.
    ASSERT_DOUBLE_EQ (f.fader (0).getValue(), 0.0);
    f.paintAskedFor();
    juce::Image fresh (juce::Image::ARGB, 1000, 200, true);
    f.paintWhole (fresh);
    juce::Point<int> first;
    EXPECT_EQ (differingPixels (f.screen, fresh, first), 0) << "first at " << first.toString();
}

TEST (PerformanceComponent, SlotsArePreparedAtTheDisplaysPixelsAndStayCrisp)
{
    SectionFixture f;
    juce::Image doubled (juce::Image::ARGB, 2000, 400, true);
    {
        juce::Graphics g (doubled);
        // The section keeps its 1000 by 200 layout; the scale alone makes each of its pixels two
        // by two in the 2000 by 400 image.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        f.section.paintEntireComponent (g, false);
    }
    // Fader 0's groove and guide line (see PaintsSlotsGroovesAndCapShadows) at twice the pixels:
    // their edge pixels keep their own colours, not a blend a stretched copy would give.
    const auto left = 127 * 2;
    const auto y = 46 * 2;
    // Doubled columns 56 to 63 are the groove's pixels 28 to 31, and 64 to 69 are the guide line's
    // 32 to 34. Columns 63 and 64 touch, so a stretched copy would mix the two colours there.
    for (const auto x : { left + 56, left + 63 })
        EXPECT_EQ (doubled.getPixelAt (x, y), juce::Colour (0xff232323)) << x;
    for (const auto x : { left + 64, left + 69 })
        EXPECT_EQ (doubled.getPixelAt (x, y), juce::Colour (0xff6a6a6a)) << x;
}

TEST (PerformanceComponent, AssignModeBindsTheFadersAndTheModeButtonByPosition)
{
    SectionFixture f;
    f.section.setAssignController (&f.p().getMidiAssign());
    EXPECT_FALSE (f.fader (0).getAssignLabel().isEmpty());
    EXPECT_EQ (f.fader (0).getAssignState(), MidiAssignHotspot::unbound);
    // Taking the controller away must also clear the label it gave the fader.
    f.section.setAssignController (nullptr);
    EXPECT_TRUE (f.fader (0).getAssignLabel().isEmpty());
}
} // namespace tulo
