/*
 * Sends made-up pointer events to a strip of eight cue pads and checks the stored cues, the seeks,
 * the press count, the timer and the painted pixels. The fixture joins the strip to a model over a
 * real processor: cues land in pad 0 as fractions of the sample's length, and jumps come back
 * through the `seekTo` hook as sample numbers in `seeks`. Holding is simulated by raising `now`
 * and then calling `timerCallback()`, in that order, since the strip reads the time from the
 * test's clock.
 */
#include "ui/turntable/CueStripComponent.h"

#include "midi/ControlRegistration.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/turntable/DeckControls.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The strip at half size over pad 0, on a deck whose motion, position and seeks the test
    holds, timed by a clock the test sets. */
struct CueStripTest : ::testing::Test, ProcessorFixture
{
    CueStripTest()
    {
        model.setPadManager (&p().getPadManager());
        model.setStateTree (tree);
        TurntableViewModel::EngineHooks hooks;
        hooks.isPlatterMoving = [this]
        { return moving; };
        hooks.playPosition = [this]
        { return position; };
        hooks.seekTo = [this] (juce::int64 sample)
        { seeks.push_back (sample); };
        // The length of 10000 samples sets the scale of the numbers below: position 2500 is stored
        // as cue 0.25, and cue 0.4 seeks to 4000. No audio buffer is given.
        hooks.boundPadSample = []
        { return TurntableViewModel::BoundPadSample { nullptr, 44100.0, 10000 }; };
        model.setEngineHooks (std::move (hooks));
        strip.setViewModel (&model);
        strip.setClock ([this]
                        { return now; });
        strip.setBounds (0, 0, 168, 715);
    }

    ~CueStripTest() override
    {
        // The learn-button test leaves its controller attached, so it is let go here while the
        // processor that supplies it still exists.
        strip.setMidiAssignController (nullptr);
        strip.setViewModel (nullptr);
    }

    juce::MouseEvent at (int cue, juce::ModifierKeys buttons = leftButton, const juce::MouseInputSource* source = nullptr)
    {
        const auto point = strip.cueArea (cue).getCentre().toFloat();
        auto event = pointerEvent (strip, point, point, buttons);
        if (source == nullptr)
            return event;
        // A `MouseEvent` can't change its source, so an event from another pointer is built anew
        // with the place, time and buttons of the first.
        return juce::MouseEvent (*source, point, buttons, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip, event.eventTime, point, event.eventTime, 1,
                                 false);
    }

    void tap (int cue, juce::uint32 heldMs)
    {
        strip.mouseDown (at (cue));
        now += heldMs;
        // The timer runs before the release, so a press held for 500 ms or more is handled as a
        // hold and not as a tap.
        strip.timerCallback();
        strip.mouseUp (at (cue, {}));
    }

    PadParameters& pad() { return *p().getPadManager().getPadParametersByIndex (0); }

    juce::ValueTree tree { ids::turntable };
    bool moving = true;
    juce::int64 position = 2500;
    std::vector<juce::int64> seeks;
    juce::uint32 now = 0xfffffe00u; // the counter wraps during the holds
    TurntableViewModel model;
    CueStripComponent strip;
};

// Gives the share of pixels near the colour, from 0 to 1, not an average or a blend: a pixel
// counts wholly or not at all. The area must not be empty, as the sum is divided by its size.
float meanAlphaBlend (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // How close the region's pixels are to the colour, 1 for all of them.
    float close = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto d = std::abs (c.getFloatRed() - colour.getFloatRed()) + std::abs (c.getFloatGreen() - colour.getFloatGreen())
                           + std::abs (c.getFloatBlue() - colour.getFloatBlue());
            close += d < 0.15f ? 1.0f : 0.0f;
        }
    return close / static_cast<float> (area.getWidth() * area.getHeight());
}
} // namespace

TEST_F (CueStripTest, TheLayoutFollowsThePanelPicture)
{
    EXPECT_FLOAT_EQ (strip.getDesignScale(), 0.5f);
    const auto first = strip.cueArea (0);
    // The left edge falls on half a pixel, so the expected value goes through `roundToInt` too and
    // leaves the tie to JUCE.
    EXPECT_EQ (first, juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (61.5f), 66, 116, 117));
    EXPECT_EQ (strip.cueAt (first.getCentre()), 0);
    EXPECT_EQ (strip.cueAt (strip.cueArea (7).getCentre()), 7);
    EXPECT_EQ (strip.cueAt ({ 5, 5 }), -1);
    EXPECT_TRUE (strip.cueArea (8).isEmpty());
    EXPECT_TRUE (strip.learnButtonArea().isEmpty()) << "no controller, no learn button";
    // Indexes count from 0 but help ids from 1, so cue 4 is "#5".
    EXPECT_EQ (strip.helpTargetAt (strip.cueArea (4).getCentre()).id, "turntable.cue#5");
}

TEST_F (CueStripTest, ATapStoresThenJumpsAndAStoppedDeckDoesNothing)
{
    tap (2, 100);
    ASSERT_TRUE (model.cuePosition (2).has_value());
    EXPECT_FLOAT_EQ (*model.cuePosition (2), 0.25f);
    EXPECT_TRUE (seeks.empty());

    // The deck has moved on, so a seek to 2500 shows that the second tap used the stored cue and
    // not the current position.
    position = 7000;
    tap (2, 100);
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_EQ (seeks[0], 2500);

    // Pad 2 is set and pad 5 empty: on a stopped deck the first must not seek and the second must
    // not store, and neither may leave a press or a running timer behind.
    moving = false;
    tap (2, 100);
    tap (5, 100);
    EXPECT_EQ (seeks.size(), 1u);
    EXPECT_FALSE (model.cuePosition (5).has_value());
    EXPECT_EQ (strip.getPressCount(), 0);
    EXPECT_FALSE (strip.isTimerRunning());
}

TEST_F (CueStripTest, AHalfSecondHoldClearsAndTheReleaseStoresNothing)
{
    pad().setCuePosition (3, 0.4f);
    strip.mouseDown (at (3));
    EXPECT_TRUE (strip.isTimerRunning());
    now += 480;
    strip.timerCallback();
    EXPECT_TRUE (model.cuePosition (3).has_value());
    now += 20;
    strip.timerCallback();
    EXPECT_FALSE (model.cuePosition (3).has_value()) << "cleared at 500 ms across the counter's wrap";
    // The pad is empty by now, and a tap on an empty pad stores the position. The release must
    // therefore know that the hold has already used up its press.
    strip.mouseUp (at (3, {}));
    EXPECT_FALSE (model.cuePosition (3).has_value());
    EXPECT_TRUE (seeks.empty());

    // 480 ms and a release is a tap: it jumps.
    pad().setCuePosition (3, 0.4f);
    // The press falls at 0xfffffff4 and the release at 0x1d4, past the wrap. Unsigned subtraction
    // still gives 480, below the limit of 500.
    tap (3, 480);
    EXPECT_TRUE (model.cuePosition (3).has_value());
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_EQ (seeks[0], 4000);
}

TEST_F (CueStripTest, SlidingOffAPadCancelsItsPress)
{
    strip.mouseDown (at (2));
    strip.mouseUp (at (3, {}));
    strip.mouseDown (at (2));
    // Leaving the pad ends the press for good: coming back before the release doesn't revive it.
    strip.mouseDrag (at (3));
    strip.mouseDrag (at (2));
    strip.mouseUp (at (2, {}));
    EXPECT_FALSE (model.cuePosition (2).has_value());
    EXPECT_FALSE (model.cuePosition (3).has_value());
    EXPECT_FALSE (strip.isTimerRunning());
}

TEST_F (CueStripTest, TheLearnButtonTogglesAssignModeOnlyWithThePrimaryButton)
{
    ControlRegistration registration;
    ControlDescriptor cue;
    cue.address = deckControls::address ("ttCue2");
    cue.name = "Cue 2";
    cue.setValue = [] (float) {};
    registration.attach (&p().getControlRegistry(), { cue });
    auto& assign = p().getMidiAssign();
    strip.setMidiAssignController (&assign);
    const auto learn = strip.learnButtonArea();
    ASSERT_FALSE (learn.isEmpty());
    EXPECT_EQ (strip.helpTargetAt (learn.getCentre()).id, "turntable.midi-learn");
    const auto centre = learn.getCentre().toFloat();

    strip.mouseDown (pointerEvent (strip, centre, centre, rightButton));
    EXPECT_FALSE (assign.isAssignMode());
    const auto unlit = snapshotOf (strip);
    strip.mouseDown (pointerEvent (strip, centre, centre, leftButton));
    EXPECT_TRUE (assign.isAssignMode());
    const auto lit = snapshotOf (strip);

    // Lit: dark text on orange. The body is sampled beside the text.
    const auto body = juce::Rectangle<int> (learn.getX() + 4, learn.getY() + 3, 8, learn.getHeight() - 6);
    EXPECT_GT (meanAlphaBlend (lit, body, juce::Colour (0xfff0a030)), 0.8f);
    EXPECT_LT (meanAlphaBlend (unlit, body, juce::Colour (0xfff0a030)), 0.1f);
    // The middle half of the width and the middle third of the height. Letters fill little of it,
    // hence the low bound of 0.05.
    const auto text = learn.reduced (learn.getWidth() / 4, learn.getHeight() / 3);
    EXPECT_GT (meanAlphaBlend (lit, text, juce::Colour (0xff1a1a1a)), 0.05f);
    EXPECT_GT (meanAlphaBlend (unlit, text, juce::Colours::white), 0.05f);

    // In assign mode a cue pad learns: no press is kept.
    strip.mouseDown (at (1));
    strip.mouseUp (at (1, {}));
    // This press gets no release, so a count of 0 shows that it was not kept in the first place.
    strip.mouseDown (at (1, rightButton));
    EXPECT_EQ (strip.getPressCount(), 0);
    EXPECT_FALSE (model.cuePosition (1).has_value());
    assign.setAssignMode (false);
}

TEST_F (CueStripTest, SetCuesGlowInTheirColour)
{
    const auto ring = [this] (int cue)
    {
        const auto area = strip.cueArea (cue);
        // Two pixel rows across the pad's top edge, one just above it and one just inside.
        return juce::Rectangle<int> (area.getCentreX() - 4, area.getY() - 1, 8, 2);
    };
    const auto before = snapshotOf (strip);
    pad().setCuePosition (4, 0.5f);
    const auto after = snapshotOf (strip);
    const auto colour = CueStripComponent::cueColour (4);
    EXPECT_GT (meanAlphaBlend (after, ring (4), colour), 0.7f);
    EXPECT_LT (meanAlphaBlend (before, ring (4), colour), 0.3f);
    EXPECT_LT (meanAlphaBlend (after, ring (3), CueStripComponent::cueColour (3)), 0.3f);
}

/** Needs a window: the framework makes a pen its own pointer only once a pen event reaches one. */
struct CueStripDisplay : CueStripTest
{
};

TEST_F (CueStripDisplay, TwoPointersAreTrackedApart)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    window.addToDesktop (0);
    ASSERT_TRUE (pumpUntil ([&window]
                            { return window.getPeer() != nullptr; }));
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::pen, { 5.0f, 5.0f }, {}, 1.0f, 0.0f,
                                        juce::Time::currentTimeMillis());
    const juce::MouseInputSource* pen = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumMouseSources(); ++i)
        if (desktop.getMouseSource (i)->isPen())
            pen = desktop.getMouseSource (i);
    ASSERT_NE (pen, nullptr);
    // With equal indexes, the strip can't tell the two pointers apart by index alone.
    ASSERT_EQ (pen->getIndex(), desktop.getMainMouseSource().getIndex()) << "the framework numbers both 0";

    // The mouse holds cue 2 (set) while the pen taps cue 7 (empty).
    pad().setCuePosition (1, 0.3f);
    strip.mouseDown (at (1));
    // The mouse is 300 ms ahead of the pen. At the timer call below it has held for 500 ms and
    // clears its cue, while the pen, at 200 ms, can still become a tap.
    now += 300;
    strip.mouseDown (at (6, leftButton, pen));
    EXPECT_EQ (strip.getPressCount(), 2);
    now += 200;
    strip.timerCallback();
    EXPECT_FALSE (model.cuePosition (1).has_value()) << "the mouse's hold cleared its cue";
    strip.mouseUp (at (6, {}, pen));
    ASSERT_TRUE (model.cuePosition (6).has_value()) << "the pen's tap stored its cue";
    EXPECT_FLOAT_EQ (*model.cuePosition (6), 0.25f);
    strip.mouseUp (at (1, {}));
    EXPECT_FALSE (model.cuePosition (1).has_value()) << "a handled hold stores nothing on release";
    EXPECT_EQ (strip.getPressCount(), 0);
    window.removeFromDesktop();
}
