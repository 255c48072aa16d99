/*
 * Drives the turntable deck through mouse events, key presses, registry controls and timer ticks
 * called by hand, and checks its layout, its pixels and what it tells the engine. The fixture puts
 * a real view model between the deck and hooks that answer from the fixture's own fields, so a
 * test changes the phase or the clock and then calls timerCallback to let the deck see it. Hand
 * movement runs the other way: the speed of a drag is read from the recorded scratches after the
 * next tick. Tests that need a record first give the selected pad a sample id.
 */
#include "ui/turntable/TurntableComponent.h"

#include "midi/ControlRegistry.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tulo;
using namespace tulo::test;

namespace
{
// One call of the setPlatterTouch hook. The calls are kept in order of arrival, so back() is the
// deck's latest word to the engine.
struct Scratch
{
    bool held;
    float speed;
};

/** A deck 1000 × 600 on a model over a fresh tree whose engine hooks record the hand and
    report a turning platter; the deck's clock is the test's. */
struct TurntableComponentTest : ::testing::Test, ProcessorFixture
{
    // The order matters: the hooks are in place before the deck meets the model, and the clock is
    // set before the deck can take a time from it. Clearing the list last drops whatever the
    // set-up itself reported, so a test counts from zero.
    TurntableComponentTest()
    {
        model.setPadManager (&p().getPadManager());
        model.setStateTree (tree);
        TurntableViewModel::EngineHooks hooks;
        hooks.setPlatterTouch = [this] (bool held, float speed)
        { scratches.push_back ({ held, speed }); };
        hooks.platterPhase = [this]
        { return phase; };
        hooks.isPlatterMoving = []
        { return true; };
        hooks.playPosition = []
        { return juce::int64 { 5000 }; };
        // Answers with the buffer whether or not the pad has a sample id, so the tests fill or
        // empty the platter through the id alone.
        hooks.boundPadSample = [this]
        { return TurntableViewModel::BoundPadSample { &sample, 44100.0, sample.getNumSamples() }; };
        model.setEngineHooks (std::move (hooks));
        model.followPadManagerSelection();
        deck.setClock ([this]
                       { return clock; });
        deck.setViewModel (&model);
        deck.setBounds (0, 0, 1000, 600);
        scratches.clear();
    }

    // Detaches the deck while the model is still alive; the members are destroyed only after this
    // body.
    ~TurntableComponentTest() override { deck.setViewModel (nullptr); }

    // Asks the model for the index on every call, so it follows a change of selection. The index
    // must name an existing pad, since the result is dereferenced at once.
    PadParameters& selectedPad() { return *p().getPadManager().getPadParametersByIndex (model.selectedPad()); }
    void giveSample() { selectedPad().assignSampleId ("test:deck"); }

    // Angle 0 points right and, as y grows downwards, a positive angle goes clockwise on screen:
    // half of pi is the bottom. The fraction is of the platter's radius, so the default 0.8 lies
    // well away from the centre.
    juce::Point<float> platterPoint (double angle, float fraction = 0.8f) const
    {
        const auto area = deck.getPlatterArea();
        const juce::Point<float> c (static_cast<float> (area.getX() + area.getWidth() / 2), static_cast<float> (area.getY() + area.getHeight() / 2));
        const auto r = fraction * static_cast<float> (area.getWidth()) / 2.0f;
        return c + juce::Point<float> (r * static_cast<float> (std::cos (angle)), r * static_cast<float> (std::sin (angle)));
    }

    // These three call the handlers directly, with positions in the deck's own coordinates, so
    // they need neither a window nor a message loop.
    void press (juce::Point<float> at) { deck.mouseDown (pointerEvent (deck, at, at)); }
    // The event takes the new position first and the start second, the reverse of this helper's
    // parameters.
    void drag (juce::Point<float> from, juce::Point<float> to) { deck.mouseDrag (pointerEvent (deck, to, from)); }
    void release (juce::Point<float> at) { deck.mouseUp (pointerEvent (deck, at, at, {})); }

    /** Mean red minus blue of a region: the lamps and the record's label are red. */
    static float redness (const juce::Image& image, juce::Rectangle<int> area)
    {
        float sum = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Red and blue cancel out in white, grey and black, so those pixels add nothing,
                // while pure red adds 1.
                sum += c.getFloatRed() - c.getFloatBlue();
            }
        // The area must not be empty, because its size is the divisor.
        return sum / static_cast<float> (area.getWidth() * area.getHeight());
    }

    // Takes design units, which toComponent turns into pixels. The inset of 2 keeps blended edges
    // out of the mean: the 33 lamp, 45 by 28 units, is about 13 by 8 pixels at scale 0.286 and
    // leaves about 9 by 4.
    juce::Rectangle<int> lampArea (float left, float right, float top, float bottom) const
    {
        return juce::Rectangle<float> (deck.toComponent (left, top), deck.toComponent (right, bottom)).toNearestInt().reduced (2);
    }

    // The deck's targets are registered only between openDeck and closeDeck, so the deck must be
    // open before one of them is looked up.
    const ControlDescriptor* control (const char* id) { return registry.findControl (ControlAddress::makeNamed ("app", id)); }

    int deckTargets()
    {
        int count = 0;
        for (const auto& d : registry.allControls())
            count += d.address.paramKey.startsWith ("tt") ? 1 : 0;
        return count;
    }

    // Members are destroyed from the bottom up: the deck goes first, then the model and the
    // registry, and the fields that the hooks read outlast them.
    juce::ValueTree tree { ids::turntable };
    juce::AudioBuffer<float> sample { 1, 10000 };
    std::vector<Scratch> scratches;
    // Fraction of a turn, so 0.25 is a quarter. A negative value means that no deck voice plays,
    // and the deck then keeps its last angle.
    float phase = -1.0f;
    // In milliseconds. It moves only when a test adds to it, which makes the timeouts exact to the
    // millisecond.
    juce::uint32 clock = 1000;
    ControlRegistry registry;
    TurntableViewModel model;
    TurntableComponent deck;
};
} // namespace

// At this size the height sets the scale: 600 / 2098 is about 0.286, which makes the deck's 1760
// design units 503.3 pixels wide.
TEST_F (TurntableComponentTest, TheThreeColumnsAreCentredAroundTheDeck)
{
    EXPECT_FLOAT_EQ (deck.getDesignScale(), 600.0f / 2098.0f);
    const auto deckWidth = 1760.0f * deck.getDesignScale();
    EXPECT_NEAR (deckWidth, 503.3f, 0.05f);
    const auto& cue = deck.getCueStrip();
    const auto& mixer = deck.getMixer();
    // The width that the three columns leave over is split evenly to both sides. The tolerance of
    // one pixel covers rounding to whole pixels.
    EXPECT_NEAR (static_cast<float> (cue.getX()), 1000.0f - static_cast<float> (mixer.getRight()), 1.0f) << "equal margins";
    // A gap of 2 pixels separates the deck from its neighbour on either side.
    EXPECT_NEAR (deck.getDesignOffset().x, static_cast<float> (cue.getRight()) + 2.0f, 1.0f);
    EXPECT_NEAR (static_cast<float> (mixer.getX()), deck.getDesignOffset().x + deckWidth + 2.0f, 1.0f);
    EXPECT_EQ (mixer.getHeight(), 600);
    EXPECT_TRUE (deck.getMoveMixerLeftArrow().isVisible());
    EXPECT_FALSE (deck.getMoveMixerRightArrow().isVisible());

    // The swap mirrors the layout: the mixer's left edge is now as far from the left as the cue
    // strip's right edge is from the right.
    deck.setMixerOnLeft (true);
    EXPECT_NEAR (static_cast<float> (mixer.getX()), static_cast<float> (1000 - cue.getRight()), 1.0f);
    EXPECT_LT (mixer.getX(), cue.getX());
    EXPECT_TRUE (deck.getMoveMixerRightArrow().isVisible());
    EXPECT_FALSE (deck.getMoveMixerLeftArrow().isVisible());

    // The height alone would give 2 / 2098, which is still positive, so a scale of zero or less
    // shows that the width counts too. Layout must then end in empty bounds, and painting must
    // cope with them.
    deck.setBounds (0, 0, 2, 2);
    EXPECT_LE (deck.getDesignScale(), 0.0f);
    EXPECT_TRUE (mixer.getBounds().isEmpty());
    EXPECT_NO_THROW (snapshotOf (deck));
}

// The model's flag is the user default, flipped while the mixer is on the left: a default of true
// gives false on the left and true again on the right.
TEST_F (TurntableComponentTest, MovingTheMixerReversesTheCrossfaderAgainstTheUserDefault)
{
    for (const auto userDefault : { false, true })
    {
        SCOPED_TRACE (userDefault);
        deck.reverseCrossfaderDefault = [userDefault]
        { return userDefault; };
        // Assigning the callback tells the deck nothing, so the new default takes effect only once
        // the sync is asked for.
        deck.syncCrossfaderHamster();
        EXPECT_EQ (model.crossfaderHamster(), userDefault);
        deck.getMoveMixerLeftArrow().mouseDown (pointerEvent (deck.getMoveMixerLeftArrow()));
        EXPECT_TRUE (deck.isMixerOnLeft());
        EXPECT_EQ (model.crossfaderHamster(), ! userDefault);
        // Moving back also puts the mixer where the next pass of the loop expects it.
        deck.getMoveMixerRightArrow().mouseDown (pointerEvent (deck.getMoveMixerRightArrow()));
        EXPECT_FALSE (deck.isMixerOnLeft());
        EXPECT_EQ (model.crossfaderHamster(), userDefault);
    }
}

TEST_F (TurntableComponentTest, TheRecordShowsOnlyWithASampleAndTheLampsFollowTheSpeed)
{
    const auto area = deck.getPlatterArea();
    // The probe is a square of 6 pixels, a quarter of the platter's radius below the centre, where
    // the label lies once there is a record.
    const auto label = juce::Rectangle<int> (6, 6).withCentre ({ area.getCentreX(), area.getCentreY() + juce::roundToInt (0.25f * static_cast<float> (area.getWidth()) / 2.0f) });
    const auto lamp33 = lampArea (1673, 1718, 1800, 1828);
    const auto lamp45 = lampArea (1674, 1720, 1617, 1646);

    auto image = snapshotOf (deck);
    EXPECT_LT (redness (image, label), 0.1f) << "no record without a sample";
    EXPECT_GT (redness (image, lamp33), 0.5f) << "33 lit by default";
    EXPECT_LT (redness (image, lamp45), 0.1f);

    giveSample();
    // The press selects 45 rpm at once. The new snapshot must show one lamp lit and the other
    // dark, so lighting 45 without putting out 33 would fail.
    press (deck.getSpeedArea (45).getCentre().toFloat());
    image = snapshotOf (deck);
    EXPECT_GT (redness (image, label), 0.3f) << "the record's red label";
    EXPECT_GT (redness (image, lamp45), 0.5f);
    EXPECT_LT (redness (image, lamp33), 0.1f);
}

TEST_F (TurntableComponentTest, AHandOnThePlatterStreamsItsSpeedOncePerTick)
{
    giveSample();
    const auto start = platterPoint (0.0);
    press (start);
    // The press reports the hold itself, before any tick.
    ASSERT_EQ (scratches.size(), 1u);
    EXPECT_TRUE (scratches.back().held);
    // A quarter turn clockwise on screen within one tick.
    drag (start, platterPoint (0.5 * juce::MathConstants<double>::pi));
    // A tick counts as a sixtieth of a second, and 33 1/3 rpm is 0.5556 turns a second, so a
    // quarter turn in one tick is 0.25 * 60 / 0.5556 = 27 times the normal speed.
    deck.timerCallback();
    EXPECT_TRUE (scratches.back().held);
    EXPECT_NEAR (scratches.back().speed, 27.0f, 0.01f);
    // No drag has come since the last tick, which used up the movement it reported. The speed
    // falls to zero while the hold goes on.
    deck.timerCallback();
    EXPECT_EQ (scratches.back().speed, 0.0f) << "a still hand";

    // Across the angle wrap: from just below +pi to just above -pi is a small step forward.
    drag (platterPoint (0.5 * juce::MathConstants<double>::pi), platterPoint (juce::MathConstants<double>::pi - 0.05));
    // This tick uses up the way to pi - 0.05, so the next one sees only the step across the wrap.
    deck.timerCallback();
    drag (platterPoint (juce::MathConstants<double>::pi - 0.05), platterPoint (-juce::MathConstants<double>::pi + 0.05));
    // The step is 0.1 rad, about 0.016 of a turn, which reads as 1.7 times the normal speed. The
    // plain difference of the two angles would be -6.18 rad and read as a spin backwards at about
    // 106 times.
    deck.timerCallback();
    EXPECT_GT (scratches.back().speed, 0.0f);
    EXPECT_LT (scratches.back().speed, 2.0f);

    release (platterPoint (0.0));
    EXPECT_FALSE (scratches.back().held);
    EXPECT_EQ (scratches.back().speed, 0.0f);
    const auto count = scratches.size();
    deck.timerCallback();
    EXPECT_EQ (scratches.size(), count) << "nothing streams without a hand";
}

TEST_F (TurntableComponentTest, ThePitchFaderSpansTheRangeAndQuartzResets)
{
    const auto s = deck.getDesignScale();
    // The fader's track runs from 935 to 1477 design units, about 155 pixels here. Its middle is
    // pitch 0 in both ranges, and its ends are 16 or 32 either way.
    const auto left = deck.getDesignOffset().x + 935.0f * s;
    const auto right = deck.getDesignOffset().x + 1477.0f * s;
    struct Case
    {
        bool wide;
        float x, pitch;
    };
    for (const auto c : { Case { false, left, -16.0f }, Case { false, (left + right) / 2.0f, 0.0f }, Case { false, right, 16.0f },
                          Case { true, left, -32.0f }, Case { true, (left + right) / 2.0f, 0.0f }, Case { true, right, 32.0f } })
    {
        model.setPitchWide (c.wide);
        deck.setPitchFromX (c.x);
        EXPECT_NEAR (model.pitch(), c.pitch, 0.01f) << c.wide << " " << c.x;
    }
    const auto fader = deck.getPitchFaderArea();
    // The last case left the range wide. With 64 units over about 155 pixels, one pixel is worth
    // about 0.4, so the bound of 31 allows for a press one pixel inside the edge.
    press ({ static_cast<float> (fader.getRight() - 1), static_cast<float> (fader.getCentreY()) });
    EXPECT_GT (model.pitch(), 31.0f);
    // The start is given as the origin and has no effect: the pitch follows where the pointer is
    // now.
    drag ({}, { static_cast<float> (fader.getX()), static_cast<float> (fader.getCentreY()) });
    EXPECT_LT (model.pitch(), -31.0f);
    press (deck.getQuartzCentre().toFloat());
    EXPECT_EQ (model.pitch(), 0.0f);
    EXPECT_TRUE (scratches.empty()) << "the fader never touches the platter";
}

TEST_F (TurntableComponentTest, AJogStepTurnsAHundredTwentyEighthAndLetsGoAfterEightyMilliseconds)
{
    deck.jogPlatter (0.0f);
    EXPECT_TRUE (scratches.empty()) << "no step, no hold";
    giveSample();
    // The value 2 / 127 is a single step forward, and a step turns the platter by 1/128 whatever
    // the speed.
    deck.jogPlatter (2.0f / 127.0f);
    ASSERT_TRUE (deck.isPlatterHeld());
    EXPECT_NEAR (deck.getPlatterTurns(), 1.0 / 128.0, 1.0e-6);
    deck.timerCallback();
    // One step within a tick reads as 1/128 * 60 / 0.5556, about 0.84 of the normal speed.
    EXPECT_NEAR (scratches.back().speed, static_cast<float> (60.0 / 128.0 / 0.5555555555555556), 1.0e-4f);
    // The limit is inclusive: at 1080, 80 ms after the step at 1000, the hold still stands, and
    // the tick at 1081 ends it.
    clock += 80;
    deck.timerCallback();
    EXPECT_TRUE (deck.isPlatterHeld());
    clock += 1;
    deck.timerCallback();
    EXPECT_FALSE (deck.isPlatterHeld());
    EXPECT_FALSE (scratches.back().held);
    EXPECT_EQ (scratches.back().speed, 0.0f);

    // Held by the touch control, the hold outlasts the jog.
    deck.setPlatterTouch (true);
    deck.jogPlatter (2.0f / 127.0f);
    // This is far past the jog's 80 ms, so only the touch can still be holding the platter.
    clock += 500;
    deck.timerCallback();
    EXPECT_TRUE (deck.isPlatterHeld());
    deck.setPlatterTouch (false);
    EXPECT_FALSE (deck.isPlatterHeld());
    EXPECT_FALSE (scratches.back().held);
}

TEST_F (TurntableComponentTest, ACueKeyTapsItsCueAndAHalfSecondHoldDeletesIt)
{
    giveSample();
    // Key 3 stands for index 2, as the cues count from zero. The second call, with no release in
    // between, is what a keyboard's auto-repeat looks like.
    EXPECT_TRUE (deck.keyPressed (juce::KeyPress ('3', {}, '3')));
    EXPECT_FALSE (deck.keyPressed (juce::KeyPress ('3', {}, '3'))) << "a repeat is not a new press";
    clock += 200;
    deck.timerCallback();
    // This reports the release. 200 ms is too short for a hold, so the cue is stored at the hook's
    // play position: 5000 of 10000 samples is 0.5.
    deck.keyStateChanged (false);
    ASSERT_TRUE (model.cuePosition (2).has_value()) << "a tap stores the cue";
    EXPECT_NEAR (*model.cuePosition (2), 0.5f, 1.0e-4f);

    EXPECT_TRUE (deck.keyPressed (juce::KeyPress ('3', {}, '3')));
    // After 600 ms the tick deletes the cue while the key is still down. The release that follows
    // must not pass for a tap, which would store the cue again.
    clock += 600;
    deck.timerCallback();
    EXPECT_FALSE (model.cuePosition (2).has_value()) << "the hold deletes it";
    deck.timerCallback();
    deck.keyStateChanged (false);
    EXPECT_FALSE (model.cuePosition (2).has_value()) << "its release stores nothing";
    // No cue answers to 9, so the key is passed on unhandled.
    EXPECT_FALSE (deck.keyPressed (juce::KeyPress ('9', {}, '9')));
}

TEST_F (TurntableComponentTest, TheRecordTurnsWithTheEngineAndAStillPlatterRepaintsNothing)
{
    giveSample();
    phase = 0.25f;
    deck.timerCallback();
    EXPECT_NEAR (deck.getPlatterAngle(), 0.25f * 6.2831855f, 1.0e-5f);
    phase = -1.0f;
    deck.timerCallback();
    EXPECT_NEAR (deck.getPlatterAngle(), 0.25f * 6.2831855f, 1.0e-5f) << "kept without a deck voice";

    // The isPlatterMoving hook says true throughout, so the arm's return shows that it follows the
    // model's start and stop and not the platter's movement. The way back gets 80 ticks instead of
    // 60 because its tolerance is ten times tighter.
    model.start();
    for (int i = 0; i < 60; ++i)
        deck.timerCallback();
    EXPECT_NEAR (deck.getTonearmAngle(), 20.0f, 0.1f) << "the arm swings onto the record";
    model.stop();
    for (int i = 0; i < 80; ++i)
        deck.timerCallback();
    EXPECT_NEAR (deck.getTonearmAngle(), 0.0f, 0.01f) << "and back to its rest";
}

TEST_F (TurntableComponentTest, TheTurningRecordIsDrawnToItsRimAndNoFurtherAtEveryAngle)
{
    // Taken while the pad has no sample, as the reference for both counts below.
    const auto bare = snapshotOf (deck);
    giveSample();
    const auto centre = deck.toComponent (871.0f, 1223.0f);
    const auto radius = 730.0f * deck.getDesignScale();
    const auto at = [&centre] (float distance, float angle)
    { return (centre + juce::Point<float> (distance * std::cos (angle), distance * std::sin (angle))).toInt(); };
    // Adds up the differences of the three channels and asks for more than 24 out of 765, so a
    // faint blend does not count as the record.
    const auto differs = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 24; };
    for (const auto turn : { 0.0f, 0.07f, 0.125f, 0.3f, 0.61f, 0.875f })
    {
        // The new phase reaches the drawing only through the tick.
        phase = turn;
        deck.timerCallback();
        const auto image = snapshotOf (deck);
        int rim = 0, beyond = 0;
        constexpr int points = 180;
        // The 180 points are 2 degrees apart. The inner ring, 2.5 pixels inside the edge, must
        // differ clearly at more than 162 of them; the outer ring, 4 pixels outside and so clear
        // of the blended edge, must match the reference exactly.
        for (int i = 0; i < points; ++i)
        {
            const auto angle = static_cast<float> (i) * juce::MathConstants<float>::twoPi / static_cast<float> (points);
            const auto inside = at (radius - 2.5f, angle), outside = at (radius + 4.0f, angle);
            rim += differs (image.getPixelAt (inside.x, inside.y), bare.getPixelAt (inside.x, inside.y)) ? 1 : 0;
            beyond += image.getPixelAt (outside.x, outside.y) != bare.getPixelAt (outside.x, outside.y) ? 1 : 0;
        }
        EXPECT_GT (rim, points * 9 / 10) << "the record's edge shows all round at turn " << turn;
        EXPECT_EQ (beyond, 0) << "and nothing past it at turn " << turn;
    }
}

// Opening registers the targets and starts the timer, and closing undoes both. Opening three times
// in a row must still leave a single set.
TEST_F (TurntableComponentTest, TheDeckTargetsExistOnlyWhileItIsOpen)
{
    deck.setControlRegistry (&registry);
    EXPECT_EQ (deckTargets(), 0);
    for (int i = 0; i < 3; ++i)
        deck.openDeck();
    EXPECT_EQ (deckTargets(), TurntableComponent::numAssignControls);
    deck.closeDeck();
    EXPECT_EQ (deckTargets(), 0);
    EXPECT_FALSE (deck.isTimerRunning());
    deck.openDeck();
    EXPECT_EQ (deckTargets(), TurntableComponent::numAssignControls);
    EXPECT_TRUE (deck.isTimerRunning());
    deck.closeDeck();
}

TEST_F (TurntableComponentTest, TheDeckTargetsDriveTheModel)
{
    deck.setControlRegistry (&registry);
    deck.openDeck();
    giveSample();

    const auto* range = control ("ttRange");
    ASSERT_NE (range, nullptr);
    const auto before = model.pitchWide();
    // These two calls are a press and its release. Had the 0 toggled the range as well, it would
    // be back where it was and the next check would fail.
    range->setValue (1.0f);
    range->setValue (0.0f);
    EXPECT_NE (model.pitchWide(), before);
    range->setValue (1.0f);
    EXPECT_EQ (model.pitchWide(), before) << "twice restores";

    model.setPitch (12.0f);
    control ("ttQuartz")->setValue (1.0f);
    EXPECT_EQ (model.pitch(), 0.0f);
    // Unlike the buttons, this control takes the pitch itself as its value, in the same units as
    // setPitch.
    control ("ttPitch")->setValue (-7.5f);
    EXPECT_NEAR (control ("ttPitch")->getValue(), -7.5f, 0.01f);

    const auto* platter = control ("ttPlatter");
    ASSERT_NE (platter, nullptr);
    EXPECT_TRUE (platter->acceptsRelative);
    // The companion is where a learned note goes: the platter takes the relative movement, and
    // this target takes the hold.
    EXPECT_EQ (platter->companionTarget, ControlAddress::makeNamed ("app", "ttPlatterTouch"));
    platter->setValue (2.0f / 127.0f);
    EXPECT_TRUE (deck.isPlatterHeld());
    EXPECT_NEAR (deck.getPlatterTurns(), 1.0 / 128.0, 1.0e-6);
    // A relative control has no position to report, so it reads zero even right after a step.
    EXPECT_EQ (platter->getValue(), 0.0f);

    const auto* touch = control ("ttPlatterTouch");
    ASSERT_NE (touch, nullptr);
    EXPECT_TRUE (touch->resetOnRelease);
    touch->setValue (1.0f);
    EXPECT_EQ (touch->getValue(), 1.0f);
    // The clock has not moved since the jog, so its 80 ms are still running; letting go of the
    // touch ends the hold at once all the same.
    touch->setValue (0.0f);
    EXPECT_FALSE (deck.isPlatterHeld());

    control ("ttSpeed78")->setValue (1.0f);
    EXPECT_EQ (model.baseRpm(), 78);
    control ("ttXfader")->setValue (0.2f);
    EXPECT_FLOAT_EQ (model.crossfaderPosition(), 0.2f);
    // This one lands on channel 1, band 2, and the value passes through unscaled.
    control ("ttEqLowSp")->setValue (0.9f);
    EXPECT_FLOAT_EQ (model.eqBand (1, 2), 0.9f);
    control ("ttStartStop")->setValue (1.0f);
    EXPECT_TRUE (model.isRunning());
    control ("ttStartStop")->setValue (0.0f);
    EXPECT_TRUE (model.isRunning()) << "a release does nothing";
    deck.closeDeck();
}

TEST_F (TurntableComponentTest, TheHelpIdsNameThePartUnderThePoint)
{
    const auto area = deck.getPlatterArea();
    const auto centre = juce::Point<int> (area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2);
    // The centre belongs to the label only while a record lies there; without a sample the same
    // point is the platter's.
    EXPECT_EQ (deck.helpTargetAt (centre).id, "turntable.platter") << "an empty platter";
    giveSample();
    EXPECT_EQ (deck.helpTargetAt (centre).id, "turntable.label");
    EXPECT_EQ (deck.helpTargetAt (platterPoint (0.0, 0.9f).toInt()).id, "turntable.platter");

    EXPECT_EQ (deck.helpTargetAt (deck.getQuartzCentre()).id, "turntable.quartz");
    // The platter's upper rim lies inside the tonearm's box, which is asked last.
    const auto rim = platterPoint (-0.5 * juce::MathConstants<double>::pi, 0.99f).toInt();
    const auto s = deck.getDesignScale();
    const auto offset = deck.getDesignOffset();
    // The box ends at 248 - 86 + 347 = 509 design units, about 146 pixels below the deck's offset.
    // Were the point outside it, the next check would pass in whatever order the parts were asked.
    ASSERT_LT (static_cast<float> (rim.y), (248.0f - 86.0f + 347.0f) * s + offset.y) << "inside the box";
    EXPECT_EQ (deck.helpTargetAt (rim).id, "turntable.platter");
    EXPECT_EQ (deck.helpTargetAt (deck.toComponent (200.0f, 248.0f).toInt()).id, "turntable.tonearm");
    EXPECT_EQ (deck.helpTargetAt (deck.getStartStopArea().getCentre()).id, "turntable.start-stop");
    EXPECT_EQ (deck.helpTargetAt (deck.getPitchFaderArea().getCentre()).id, "turntable.pitch");
    EXPECT_TRUE (deck.helpTargetAt ({ 1, 599 }).isEmpty());
}

TEST_F (TurntableComponentTest, OnlyAnEmptySelectedPadTakesADragOfSoundFiles)
{
    const juce::StringArray files { "notes.txt", "clip.mp4" };
    // One sound file among the names is enough: clip.mp4 carries the drag, although notes.txt
    // alone is refused.
    EXPECT_TRUE (deck.isInterestedInFileDrag (files));
    EXPECT_FALSE (deck.isInterestedInFileDrag ({ "notes.txt" }));
    giveSample();
    EXPECT_FALSE (deck.isInterestedInFileDrag (files)) << "a sampled pad refuses";

    juce::StringArray dropped;
    deck.onFilesDropped = [&dropped] (const juce::StringArray& names)
    { dropped = names; };
    // The drop hands on the list as it came, so the receiver also gets names that are not sounds.
    deck.filesDropped (files, 0, 0);
    EXPECT_EQ (dropped, files);
}

namespace
{
/** The deck fixture for presses that show the load menu, which needs a display. */
struct TurntableMenusDisplay : TurntableComponentTest
{
};
} // namespace

TEST_F (TurntableMenusDisplay, APressOnAnEmptyPadsPlatterOffersToLoadASoundAndHoldsNothing)
{
    // GTEST_SKIP returns from the test, so nothing below runs without a display.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "shows its menu: needs a display (runs under Xvfb)";
    juce::Component window;
    window.setSize (1000, 600);
    window.addAndMakeVisible (deck);
    window.addToDesktop (0);
    window.setVisible (true);
    press (platterPoint (0.0));
    EXPECT_TRUE (scratches.empty()) << "no scratch on an empty platter";
    EXPECT_EQ (deck.getPlatterPointer(), -1);
    // The call returns whether a menu was open, so it checks for the menu and closes it in one
    // step.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the load menu shows";
    // Gives the dismissed menu time to go, so that the next check cannot take it for a new one.
    pumpFor (100);

    giveSample();
    press (platterPoint (0.0));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a record is scratched, not loaded";
    EXPECT_EQ (scratches.size(), 1u);
    release (platterPoint (0.0));
    // The window ends with this test, before the fixture's deck does, so the deck is taken out of
    // it first.
    window.removeChildComponent (&deck);
}
