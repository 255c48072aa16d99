#include "ui/face/KnobComponent.h"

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
        float best = -1.0f, degrees = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                if (colour.getRed() < 240 || colour.getGreen() < 240 || colour.getBlue() < 240)
                    continue;
                const auto d = juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f) - centre;
                if (d.getDistanceFromOrigin() > best)
                {
                    best = d.getDistanceFromOrigin();
                    degrees = juce::radiansToDegrees (std::atan2 (d.x, -d.y));
                }
            }
        return degrees;
    }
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
    knob.setValue (0.0, juce::dontSendNotification);
    auto image = snapshotOf (knob);
    EXPECT_EQ (image.getPixelAt (40, 10).getARGB(), 0xff666666u);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    const ScopedMachineAssets assets;
    image = snapshotOf (knob);
    EXPECT_GT (image.getPixelAt (40, 10).getAlpha(), 0);
    EXPECT_NE (image.getPixelAt (40, 10).getARGB(), 0xff666666u);
}
} // namespace tulo::test
