/*
 * Feeds made-up pointer events straight to a knob and paints it into images, then checks its
 * value, its pixels and its MIDI assign state. A gesture runs press, drag, release on one knob,
 * and the same gesture either turns the knob or arms learning depending on the controller's assign
 * mode. The assign tests read the outcome from both sides: the knob's value, label and state, and
 * the controller's learning target. The painting tests judge single pixels, so their coordinates
 * hold only for the sizes set beside them.
 */
#include "ui/face/KnobComponent.h"

#include "edit/MidiAssignFixture.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulo::test
{
namespace
{
    // The direction of the painted white pointer, in degrees clockwise from up: the white pixel
    // farthest from the centre is its tip.
    float paintedPointerDegrees (const juce::Image& image, juce::Point<float> centre)
    {
        // Starting below zero lets a white pixel at distance 0 count too. With no white pixel the
        // result stays 0, the same as a pointer straight up.
        float best = -1.0f, degrees = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                if (colour.getRed() < 240 || colour.getGreen() < 240 || colour.getBlue() < 240)
                    continue;
                // Half a pixel is added to measure from the pixel's middle, so left and right of
                // the centre come out alike.
                const auto d = juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f) - centre;
                if (d.getDistanceFromOrigin() > best)
                {
                    best = d.getDistanceFromOrigin();
                    // Image y grows downwards, hence the minus: d = (0, -10) gives 0 degrees, (10,
                    // 0) gives 90 and (-10, 0) gives -90.
                    degrees = juce::radiansToDegrees (std::atan2 (d.x, -d.y));
                }
            }
        return degrees;
    }

    /** A knob on the assign fixture's registered cutoff control. */
    struct AssignedKnob : AssignFixture
    {
        AssignedKnob()
        {
            knob.setSize (60, 60);
            knob.setMidiAssignTarget (&assign, cutoff());
        }

        void press (juce::ModifierKeys buttons) { knob.mouseDown (pointerEvent (knob, centre, centre, buttons)); }
        void dragUp (juce::ModifierKeys buttons, float pixels)
        {
            knob.mouseDrag (pointerEvent (knob, centre - juce::Point<float> (0.0f, pixels), centre, buttons));
        }
        void release (juce::ModifierKeys buttons)
        {
            // The release point is fixed at 75 pixels above the centre, so it matches a preceding
            // dragUp only when that one also went 75.
            knob.mouseUp (pointerEvent (knob, centre - juce::Point<float> (0.0f, 75.0f), centre, buttons));
        }

        // The controller sits in the base class, so it is built before the knob that points to it
        // and destroyed after it.
        KnobComponent knob;
        // Half the size set in the constructor; the two have to change together.
        juce::Point<float> centre { 30.0f, 30.0f };
    };
} // namespace

TEST (KnobComponent, StartsAsARotaryOver0To127At64)
{
    KnobComponent knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 127.0);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 64.0);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 150);
    EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
    EXPECT_TRUE (knob.isPaintingUnclipped());
}

TEST (KnobComponent, PointerSweepsFrom140DegreesLeftOfUpTo140Right)
{
    const struct
    {
        double value;
        // 280 degrees spread over 127 steps: 64 gives -140 + 280 * 64 / 127 = 1.1, and 32 gives
        // -69.4. One step is about 2.2 degrees, a little under the tolerance.
        float degrees;
    } cases[] = { { 0.0, -140.0f }, { 127.0, 140.0f }, { 64.0, 1.1f }, { 32.0, -69.4f } };

    KnobComponent knob;
    knob.setSize (100, 100);
    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_NEAR (paintedPointerDegrees (snapshotOf (knob), { 50.0f, 50.0f }), c.degrees, 3.0f) << c.value;
    }
}

TEST (KnobComponent, DrawsThePhotographedKnobOrAFlatDiscInsideTheArea)
{
    KnobComponent knob;
    knob.setSize (80, 80);
    // At 0 the pointer aims down and to the left, clear of the pixel sampled straight above the
    // centre.
    knob.setValue (0.0, juce::dontSendNotification);
    auto image = snapshotOf (knob);
    EXPECT_EQ (image.getPixelAt (40, 10).getARGB(), 0xff666666u);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    const ScopedMachineAssets assets;
    image = snapshotOf (knob);
    EXPECT_GT (image.getPixelAt (40, 10).getAlpha(), 0);
    EXPECT_NE (image.getPixelAt (40, 10).getARGB(), 0xff666666u);
}
TEST (KnobComponent, ADragUpTurnsItAndAnAssignRightClickSwallowsTheDragAndReleaseThatFollow)
{
    AssignedKnob f;
    f.press (leftButton);
    f.dragUp (leftButton, 75.0f);
    f.release (leftButton);
    // Half of the 150 pixels adds 63.5 to the starting 64, which passes the end and stops at 127.
    EXPECT_NEAR (f.knob.getValue(), 127.0, 1.0) << "150 pixels cover the range";

    // Back to the middle, where a drag that got through would show.
    f.knob.setValue (64.0, juce::dontSendNotification);
    f.assign.setAssignMode (true);
    f.press (rightButton);
    f.dragUp (rightButton, 75.0f);
    f.release (rightButton);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 64.0);

    f.press (leftButton);
    f.dragUp (leftButton, 75.0f);
    f.release (leftButton);
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 64.0) << "a left press in assign mode arms learning instead";
    EXPECT_TRUE (f.assign.isLearningTarget (f.cutoff()));
}

TEST (KnobComponent, ADoubleClickInAssignModeArmsLearningInsteadOfResetting)
{
    AssignedKnob f;
    // Away from 64, the value a double click resets to, so that a reset could not go unnoticed.
    f.knob.setValue (100.0, juce::dontSendNotification);
    f.assign.setAssignMode (true);
    f.knob.mouseDoubleClick (pointerEvent (f.knob));
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 100.0);
    EXPECT_TRUE (f.assign.isLearningTarget (f.cutoff()));
    EXPECT_EQ (f.knob.getAssignState(), MidiAssignHotspot::learning);

    f.assign.setAssignMode (false);
    f.knob.mouseDoubleClick (pointerEvent (f.knob));
    EXPECT_DOUBLE_EQ (f.knob.getValue(), 64.0);
}

TEST (KnobComponent, TheAssignLabelFollowsTheControllerAndItsRegistry)
{
    AssignedKnob f;
    EXPECT_EQ (f.knob.getAssignLabel(), "unbound");
    ASSERT_TRUE (f.assign.beginLearnFor (f.cutoff()));
    EXPECT_EQ (f.knob.getAssignState(), MidiAssignHotspot::learning);
    f.session.learnMessage (1, MessageClass::controlChange, 21);
    EXPECT_EQ (f.knob.getAssignLabel(), "CC 21") << "the controller's notice refreshed it";
    EXPECT_EQ (f.knob.getAssignState(), MidiAssignHotspot::bound);

    // An address that is not registered reads differently from a registered control without a
    // binding, which is "unbound".
    f.knob.setMidiAssignTarget (&f.assign, ControlAddress::makeNamed ("test", "nothing"));
    EXPECT_EQ (f.knob.getAssignLabel(), "no target yet");
    f.knob.setMidiAssignTarget (nullptr, f.cutoff());
    EXPECT_EQ (f.knob.getAssignLabel(), "");
}

TEST (KnobComponent, InAssignModeAnEllipseTintCoversTheKnobAndTheShadowFallsOutside)
{
    AssignedKnob f;
    juce::Component face;
    face.setSize (400, 300);
    face.addAndMakeVisible (f.knob);
    // The knob covers x from 200 to 260, so the samples at 264 and 196 each lie 4 pixels outside
    // it.
    f.knob.setBounds (200, 100, 60, 60);

    juce::Image plain (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (plain);
        // The whole face is painted, since a picture of the knob's own bounds could not show a
        // shadow beyond them.
        face.paintEntireComponent (g, false);
    }
    // The light sits left of the face, so the knob's shadow falls to its right.
    EXPECT_GT (plain.getPixelAt (264, 135).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (196, 130).getAlpha(), 0);

    EXPECT_EQ (snapshotOf (f.knob).getPixelAt (20, 20).getARGB(), 0xff666666u);
    f.assign.setAssignMode (true);
    const auto tinted = snapshotOf (f.knob);
    // The untinted pixel is grey, red equal to green, so a lead of more than 20 in red can only
    // come from the tint.
    const auto centre = tinted.getPixelAt (20, 20);
    EXPECT_GT (centre.getRed(), centre.getGreen() + 20) << "unbound tints red";
    EXPECT_EQ (tinted.getPixelAt (1, 1).getAlpha(), 0) << "the tint is an ellipse";
}
} // namespace tulo::test
