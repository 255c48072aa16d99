/*
 * Drives one fader through direct mouse calls and setters, then checks its value, cap geometry,
 * pixels, gesture log and repaint requests. The base fixture logs the gesture callbacks in order,
 * and a derived one ties the fader to a MIDI assign target so that assign mode can take over the
 * mouse. Painting is checked by drawing into an image and sampling it. Repaint checks need a
 * visible component with a recorder installed, and they depend on what the fader last painted, so
 * the order of painting, clearing and changing matters.
 */
#include "ui/face/FaderComponent.h"

#include "edit/MidiAssignFixture.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Opaque grey the cap is filled with while no artwork is loaded. Its three channels are equal,
    // which lets a tint show up as a difference between red and green.
    constexpr juce::uint32 capFallback = 0xff666666;

    struct FaderFixture : ::testing::Test
    {
        FaderFixture()
        {
            fader.setSize (80, 240);
            fader.onGestureStart = [this]
            { gestures.add ("start"); };
            fader.onGestureEnd = [this]
            { gestures.add ("end"); };
        }

        // Calls the handler directly with no press or release around it, so the gesture log holds
        // just what the double-click itself reports.
        void doubleClick() { fader.mouseDoubleClick (pointerEvent (fader)); }

        FaderComponent fader;
        juce::StringArray gestures;
    };

    struct AssignedFader : FaderFixture
    {
        AssignedFader() { fader.setMidiAssignTarget (&assigned.assign, assigned.cutoff()); }

        void clickAt (float y, juce::ModifierKeys buttons)
        {
            // The same point serves as the current and the press position, so the pair of events
            // is a click without any drag.
            const juce::Point<float> at { 40.0f, y };
            fader.mouseDown (pointerEvent (fader, at, at, buttons));
            fader.mouseUp (pointerEvent (fader, at, at, buttons));
        }

        AssignFixture assigned;
    };
} // namespace

TEST_F (FaderFixture, StartsAsAVerticalFaderOver0To127At64)
{
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (fader.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (fader.getMaximum(), 127.0);
    EXPECT_DOUBLE_EQ (fader.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0);
    EXPECT_TRUE (fader.isPaintingUnclipped());
}

// The cap's top edge is (1 - value / 127) * (height - 44.51). At height 240 the travel is 195.49,
// so value 64 puts the top near 96.98. At height 30 the travel is -14.51: value 0 puts the top at
// -14.51, above the component, while 127 still gives 0.
TEST_F (FaderFixture, CapTravelsFromTheBottomAt0ToTheTopAt127)
{
    struct Case
    {
        int height;
        double value;
        float top;
    };
    const Case cases[] = {
        { 240, 0.0, 240.0f - 44.51f },
        { 240, 127.0, 0.0f },
        { 240, 64.0, (1.0f - 64.0f / 127.0f) * (240.0f - 44.51f) },
        { 30, 0.0, 30.0f - 44.51f }, // shorter than the cap: the travel turns negative
        { 30, 127.0, 0.0f },
    };
    for (const auto& c : cases)
    {
        fader.setSize (80, c.height);
        fader.setValue (c.value, juce::dontSendNotification);
        const auto cap = fader.capBounds();
        EXPECT_NEAR (cap.getY(), c.top, 1.0e-3f) << c.height << " " << c.value;
        EXPECT_NEAR (cap.getX(), 40.0f - 31.725f, 1.0e-3f);
        EXPECT_FLOAT_EQ (cap.getWidth(), 63.45f);
        EXPECT_FLOAT_EQ (cap.getHeight(), 44.51f);
    }
}

// Two pairs are nested here: the disabled case in the next test yields a single pair, so the inner
// one belongs to the reset itself. Listeners therefore have to cope with a second start before the
// first end.
TEST_F (FaderFixture, DoubleClickReturnsToTheDefaultReportingStartStartEndEnd)
{
    fader.setValue (100.0, juce::dontSendNotification);
    doubleClick();
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0);
    EXPECT_EQ (gestures.joinIntoString (","), "start,start,end,end");

    fader.setDefaultValue (20.0);
    gestures.clear();
    doubleClick();
    EXPECT_DOUBLE_EQ (fader.getValue(), 20.0);
    EXPECT_EQ (gestures.joinIntoString (","), "start,start,end,end");

    fader.setValue (100.0, juce::dontSendNotification);
    // No release follows, so the reset has to happen on the press.
    fader.mouseDown (pointerEvent (fader, leftButton.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_DOUBLE_EQ (fader.getValue(), 20.0) << "an Alt-click resets as well";
}

TEST_F (FaderFixture, ADisabledFaderStillBracketsADoubleClickButKeepsItsValue)
{
    juce::Component parent;
    parent.addAndMakeVisible (fader);
    // JUCE counts a component as disabled when an ancestor is, so the fader's own flag stays on
    // and only the parent is switched off.
    parent.setEnabled (false);
    fader.setValue (100.0, juce::dontSendNotification);
    doubleClick();
    EXPECT_DOUBLE_EQ (fader.getValue(), 100.0);
    EXPECT_EQ (gestures.joinIntoString (","), "start,end");
}

TEST_F (FaderFixture, PaintsTheCapWhereItsValuePutsItWithTheValueTextBelowTheGrip)
{
    fader.setValue (127.0, juce::dontSendNotification);
    auto image = snapshotOf (fader);
    EXPECT_EQ (image.getPixelAt (40, 20).getARGB(), capFallback);
    EXPECT_EQ (image.getPixelAt (40, 60).getAlpha(), 0);

    fader.setValue (0.0, juce::dontSendNotification);
    image = snapshotOf (fader);
    EXPECT_EQ (image.getPixelAt (40, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 220).getARGB(), capFallback);

    // With the value at 0 the rounded cap covers rows 195 to 239. The grip is its first 22 rows
    // and the lower part starts at row 218. Text must leave the grip's count unchanged and take
    // more than 20 fallback pixels from the lower part.
    const auto cap = fader.capBounds().toNearestInt();
    const auto grip = cap.withHeight (22);
    const auto lower = cap.withTrimmedTop (23);
    const auto plain = snapshotOf (fader);
    fader.setValueText ("-12 dB");
    const auto written = snapshotOf (fader);
    EXPECT_EQ (countColour (written, grip, capFallback), countColour (plain, grip, capFallback));
    EXPECT_LT (countColour (written, lower, capFallback), countColour (plain, lower, capFallback) - 20);
}

TEST_F (FaderFixture, PaintsThePhotographedCapWhenTheArtworkIsLoaded)
{
    const ScopedMachineAssets assets;
    fader.setValue (127.0, juce::dontSendNotification);
    const auto image = snapshotOf (fader);
    EXPECT_GT (image.getPixelAt (40, 22).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 60).getAlpha(), 0);
    // The cap is 63.45 wide and centred in 80, so it begins at x = 8.275. Pixel 9 in the top row
    // is inside its rectangle and is clear only because of the corner's shape.
    EXPECT_EQ (image.getPixelAt (9, 0).getAlpha(), 0) << "the cap's corners are rounded off";
}

TEST_F (FaderFixture, AMovingCapIsBlittedFromOneCopyAtItsDrawnSize)
{
    const ScopedMachineAssets assets;
    fader.setValue (127.0, juce::dontSendNotification);
    const auto top = snapshotOf (fader);
    // The list ends at 127, the value `top` was taken at, so the later snapshot can be compared
    // with it pixel by pixel. Five paints have happened when the counter is read, and it must
    // still be 1.
    for (const auto value : { 0.0, 40.0, 90.0, 127.0 })
    {
        fader.setValue (value, juce::dontSendNotification);
        const auto image = snapshotOf (fader);
        const auto cap = fader.capBounds().getCentre().roundToInt();
        EXPECT_GT (image.getPixelAt (cap.x, cap.y).getAlpha(), 0) << value;
    }
    EXPECT_EQ (fader.getCapRescales(), 1) << "moving the cap resamples nothing";
    const auto again = snapshotOf (fader);
    for (int y = 0; y < top.getHeight(); y += 3)
        for (int x = 0; x < top.getWidth(); x += 3)
            ASSERT_EQ (again.getPixelAt (x, y).getARGB(), top.getPixelAt (x, y).getARGB()) << x << ", " << y;

    // A cap drawn at another size (here at twice the pixels) gets one copy of its own.
    juce::Image doubled (juce::Image::ARGB, fader.getWidth() * 2, fader.getHeight() * 2, true);
    juce::Graphics g (doubled);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    fader.paintEntireComponent (g, true);
    EXPECT_EQ (fader.getCapRescales(), 2);
}

TEST_F (FaderFixture, KnobModeDragsRotaryAndShowsItsNumberUntilAValueTextArrives)
{
    const ScopedMachineAssets assets;
    fader.setSize (60, 90);
    // JUCE drops repaint requests of a hidden component, which would leave the recorder empty
    // whatever the fader did.
    fader.setVisible (true);
    auto& recorder = RepaintRecorder::installIn (fader);
    fader.setKnobMode (true, 3);
    EXPECT_FALSE (recorder.areas.empty());
    recorder.areas.clear();
    fader.setKnobMode (true, 3);
    fader.setKnobMode (true, 5);
    EXPECT_TRUE (recorder.areas.empty()) << "keeping the mode stores the number without repainting";
    // The component owns its cached image, and the recorder sits in that slot. Emptying it ends
    // the recording, so `recorder` must not be used below this line.
    fader.setCachedComponentImage (nullptr);
    EXPECT_EQ (fader.getNumber(), 5);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    const auto rotary = fader.getRotaryParameters();
    // The two angles are 40 and 320 degrees in radians, a sweep of 280 degrees.
    EXPECT_NEAR (rotary.startAngleRadians, 0.6981317f, 1.0e-6f);
    EXPECT_NEAR (rotary.endAngleRadians, 5.5850537f, 1.0e-6f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (fader.getMouseDragSensitivity(), 150);
    EXPECT_EQ (fader.knobBounds(), juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 60.0f));

    // The knob takes a 60 by 60 square at the top of the 60 by 90 component, and the caption is
    // looked for below it, from row 62. The number and the value text have different greys, so
    // counting each colour tells which one was drawn.
    const juce::Rectangle<int> caption (0, 62, 60, 28);
    auto image = snapshotOf (fader);
    EXPECT_GT (countColour (image, caption, 0xffcccccc), 0);
    EXPECT_EQ (countColour (image, caption, 0xffe8e8e8), 0);

    fader.setValueText ("99");
    image = snapshotOf (fader);
    EXPECT_EQ (countColour (image, caption, 0xffcccccc), 0);
    EXPECT_GT (countColour (image, caption, 0xffe8e8e8), 0);

    fader.setKnobMode (false, 5);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);
}
TEST_F (AssignedFader, InAssignModeALeftClickLearnsWithoutMovingTheFaderAndARightClickClears)
{
    clickAt (10.0f, leftButton);
    EXPECT_GT (fader.getValue(), 120.0) << "outside assign mode a click moves the cap";
    fader.setValue (64.0, juce::dontSendNotification);
    gestures.clear();

    assigned.assign.setAssignMode (true);
    clickAt (10.0f, leftButton);
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0);
    EXPECT_TRUE (assigned.assign.isLearningTarget (assigned.cutoff()));
    // Learning is completed by an incoming message, not by the click: the click only marks the
    // target as waiting, and controller 7 then becomes its binding.
    assigned.session.learnMessage (1, MessageClass::controlChange, 7);
    EXPECT_EQ (fader.getAssignLabel(), "CC 7");

    clickAt (10.0f, rightButton);
    EXPECT_EQ (assigned.assign.describeBindings (assigned.cutoff()), "unbound");
    EXPECT_EQ (fader.getAssignLabel(), "unbound");
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0);
    EXPECT_TRUE (gestures.isEmpty());
}

TEST_F (AssignedFader, TheDragOfAPressTakenByAssignModeDoesNotMoveTheFader)
{
    // A plain press first, as any use of the fader before assign mode makes one.
    const juce::Point<float> bottom { 40.0f, 230.0f }, top { 40.0f, 10.0f };
    fader.mouseDown (pointerEvent (fader, bottom, bottom, leftButton));
    fader.mouseUp (pointerEvent (fader, bottom, bottom, leftButton));
    fader.setValue (64.0, juce::dontSendNotification);
    gestures.clear();

    assigned.assign.setAssignMode (true);
    // Taking the press alone would not be enough. JUCE's slider handles drag and release
    // separately and still holds state from the earlier plain press, so a drag let through could
    // move the value from 64. All three events must be kept from it, gestures included.
    fader.mouseDown (pointerEvent (fader, bottom, bottom, leftButton));
    fader.mouseDrag (pointerEvent (fader, top, bottom, leftButton));
    fader.mouseUp (pointerEvent (fader, top, bottom, leftButton));
    EXPECT_DOUBLE_EQ (fader.getValue(), 64.0);
    EXPECT_TRUE (gestures.isEmpty());

    assigned.assign.setAssignMode (false);
    fader.mouseDown (pointerEvent (fader, bottom, bottom, leftButton));
    fader.mouseDrag (pointerEvent (fader, top, bottom, leftButton));
    fader.mouseUp (pointerEvent (fader, top, bottom, leftButton));
    EXPECT_GT (fader.getValue(), 120.0) << "out of assign mode the drag moves it again";
    EXPECT_EQ (gestures.joinIntoString (","), "start,end");
}

TEST_F (AssignedFader, InAssignModeTheCapIsTintedAndADoubleClickDoesNotReset)
{
    fader.setValue (127.0, juce::dontSendNotification);
    assigned.assign.setAssignMode (true);
    const auto image = snapshotOf (fader);
    const auto capPixel = image.getPixelAt (40, 20);
    EXPECT_NE (capPixel.getARGB(), capFallback);
    EXPECT_GT (capPixel.getRed(), capPixel.getGreen() + 20) << "unbound tints red";
    EXPECT_EQ (image.getPixelAt (40, 60).getAlpha(), 0);

    doubleClick();
    EXPECT_DOUBLE_EQ (fader.getValue(), 127.0);
    EXPECT_TRUE (gestures.isEmpty());
}
namespace
{
    /** The fader inside a shown parent that records what the fader asks its parent to repaint. */
    struct ShownFader
    {
        explicit ShownFader (FaderComponent& f) : fader (f)
        {
            parent.setBounds (0, 0, 200, 300);
            parent.addAndMakeVisible (fader);
            fader.setTopLeftPosition (10, 20);
            parent.setVisible (true);
            recorder = &RepaintRecorder::installIn (parent);
        }
        // The fader belongs to the fixture and outlives this parent, so it is detached here. The
        // recorder goes first, which keeps the removal from reaching it.
        ~ShownFader()
        {
            parent.setCachedComponentImage (nullptr);
            parent.removeChildComponent (&fader);
        }

        // The recorder sits in the parent, so recorded areas are in the parent's coordinates. The
        // cap's area is shifted by the fader's position, (10, 20), to match.
        juce::Rectangle<int> capInParent() const { return fader.capArea() + fader.getPosition(); }
        // Gives the fader a last painted state, which decides how much its next change repaints,
        // and then empties the log so that only requests made after this paint are seen.
        void paint()
        {
            juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
            juce::Graphics g (image);
            parent.paintEntireComponent (g, false);
            recorder->areas.clear();
        }

        FaderComponent& fader;
        juce::Component parent;
        RepaintRecorder* recorder = nullptr;
    };
} // namespace

TEST_F (AssignedFader, AValueChangeRepaintsTheCapsOldAndNewPlaceUnlessTheFaderDrawsMoreThanItsCap)
{
    const ScopedMachineAssets assets;
    ShownFader shown (fader);
    const auto whole = fader.getBounds();

    fader.setValue (10.0, juce::dontSendNotification);
    ASSERT_FALSE (shown.recorder->areas.empty());
    EXPECT_EQ (shown.recorder->areas.back(), whole) << "a fader never painted repaints whole";

    shown.paint();
    const auto bottom = shown.capInParent();
    fader.setValue (120.0, juce::dontSendNotification);
    const auto top = shown.capInParent();
    // Going from 10 to 120 moves the cap's top from about 180 to about 11, far more than its
    // height, so the two places stay separate. The comparison is exact, so the old place must come
    // first. Both are cut to the fader's bounds, since JUCE clips a repaint to the component.
    std::vector<juce::Rectangle<int>> expected { bottom.getIntersection (whole), top.getIntersection (whole) };
    EXPECT_EQ (shown.recorder->areas, expected) << "a long move: the two places apart";

    shown.paint();
    fader.setValue (118.0, juce::dontSendNotification);
    // From 120 to 118 the top moves only about 3 pixels, from 10.8 to 13.9, so the two places
    // overlap and are joined into one request.
    expected = { top.getUnion (shown.capInParent()).getIntersection (whole) };
    EXPECT_EQ (shown.recorder->areas, expected) << "a short move: one rectangle over both";

    shown.paint();
    fader.setValueText ("42");
    expected = { shown.capInParent().getIntersection (whole) };
    EXPECT_EQ (shown.recorder->areas, expected) << "the read-out lies on the cap";

    // The overlay of assign mode and the knob draw beyond the cap: those repaint whole.
    shown.paint();
    assigned.assign.setAssignMode (true);
    shown.paint();
    fader.setValue (20.0, juce::dontSendNotification);
    // Searches for the whole area instead of comparing the full list, because other requests may
    // be recorded beside it.
    EXPECT_NE (std::find (shown.recorder->areas.begin(), shown.recorder->areas.end(), whole), shown.recorder->areas.end());
    assigned.assign.setAssignMode (false);
    // Clears the log without painting, so the last picture still contains the overlay although
    // assign mode is off. Calling `shown.paint()` here would replace that state and the case would
    // no longer be tested.
    shown.recorder->areas.clear();
    fader.setValue (30.0, juce::dontSendNotification);
    EXPECT_NE (std::find (shown.recorder->areas.begin(), shown.recorder->areas.end(), whole), shown.recorder->areas.end())
        << "the overlay painted last time is cleared whole";

    fader.setKnobMode (true, 1);
    shown.paint();
    fader.setValue (90.0, juce::dontSendNotification);
    EXPECT_NE (std::find (shown.recorder->areas.begin(), shown.recorder->areas.end(), whole), shown.recorder->areas.end());
}
} // namespace tulo::test
