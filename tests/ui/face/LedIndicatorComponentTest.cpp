/*
 * Checks a small lamp whose glow reaches past its own bounds. Because of the glow, switching it
 * must repaint more of the parent than the lamp covers, and painting must not be clipped to the
 * lamp. It is drawn by code or from images, depending on whether the machine assets are loaded,
 * and both ways are sampled by pixel. The last test covers the help lookup, which searches a
 * panel's children for a lamp near a point.
 */
#include "ui/face/LedIndicatorComponent.h"

#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (LedIndicatorComponent, SwitchingRepaintsTheLampAndItsGlowMarginOnlyOnChange)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    parent.setVisible (true);
    LedIndicatorComponent led;
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 12, 12));
    EXPECT_FALSE (led.isLit());
    led.setTopLeftPosition (20, 30);
    parent.addAndMakeVisible (led);

    // Installed after the lamp is placed and added, so repaints from the setup are not recorded.
    auto* recorder = &RepaintRecorder::installIn (parent);
    led.setLit (true);
    led.setLit (true);
    ASSERT_EQ (recorder->areas.size(), 1u);
    // The 12 by 12 lamp at (20, 30) grown by 5 on each side.
    EXPECT_EQ (recorder->areas[0], juce::Rectangle<int> (15, 25, 22, 22));

    led.setLit (false);
    led.setLit (false);
    EXPECT_EQ (recorder->areas.size(), 2u);
    // The parent owns the recorder and deletes it here, so its areas have to be read before this.
    parent.setCachedComponentImage (nullptr);
}

TEST (LedIndicatorComponent, ClicksFallThroughAndTheGlowIsNotClipped)
{
    LedIndicatorComponent led;
    bool self = true, children = true;
    led.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_TRUE (led.isPaintingUnclipped());
}

TEST (LedIndicatorComponent, DrawnLampGlowsRedWhenLitAndIsGreyWhenUnlit)
{
    // Without the LED images the lamp draws itself: painted into a larger image at an offset so
    // the glow past its bounds shows.
    LedIndicatorComponent led;
    const auto paintAt = [&led]
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        // The lamp covers pixels 6 to 17 of the image. That puts (12, 12) in the body, (4, 12) two
        // pixels outside it in the glow, and (0, 0) beyond the 5 pixel margin.
        g.setOrigin ({ 6, 6 });
        led.paint (g);
        return image;
    };
    auto unlit = paintAt();
    EXPECT_EQ (unlit.getPixelAt (12, 12), juce::Colour (0xff777777));
    EXPECT_EQ (unlit.getPixelAt (4, 12).getAlpha(), 0);

    led.setLit (true);
    auto lit = paintAt();
    const auto body = lit.getPixelAt (8, 12);
    EXPECT_GT (body.getRed(), 0xb0);
    EXPECT_LT (body.getGreen(), 0x40);
    EXPECT_GT (lit.getPixelAt (11, 11).getGreen(), body.getGreen()); // the highlight
    const auto glow = lit.getPixelAt (4, 12);
    EXPECT_GT (glow.getAlpha(), 0);
    EXPECT_LT (glow.getAlpha(), 0x4c);
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (LedIndicatorComponent, WithTheImagesLoadedTheLampDrawsTheLedImage)
{
    ScopedMachineAssets assets;
    LedIndicatorComponent led;
    const auto snapshot = [&led]
    { return led.createComponentSnapshot (led.getLocalBounds(), true, 1.0f); };
    const auto unlit = snapshot();
    led.setLit (true);
    const auto lit = snapshot();
    EXPECT_GT (lit.getPixelAt (6, 6).getRed(), unlit.getPixelAt (6, 6).getRed());
    EXPECT_NE (lit.getPixelAt (6, 6), juce::Colour (0xffc42424));
}

TEST (LedIndicatorComponent, TheChildHelpTargetIsTheFirstNamedVisibleLampWithinFivePixels)
{
    juce::Component panel;
    panel.setSize (200, 100);
    LedIndicatorComponent run, song, hidden, unnamed;
    juce::Component plain;
    run.setComponentID ("led-run-stop");
    song.setComponentID ("led-song");
    hidden.setComponentID ("led-hidden");
    plain.setComponentID ("not-a-lamp");
    run.setTopLeftPosition (50, 40);
    song.setTopLeftPosition (56, 40); // overlaps run's right side
    hidden.setTopLeftPosition (120, 40);
    unnamed.setTopLeftPosition (150, 40);
    plain.setBounds (0, 0, 30, 30);
    // Child order decides where the margins overlap. With its margin, run covers x 45 to 66 and
    // song 51 to 72, so x 58 goes to run, which was added first, and x 70 to song.
    for (auto* c : std::initializer_list<juce::Component*> { &plain, &run, &song, &unnamed })
        panel.addAndMakeVisible (c);
    // Added without being made visible, so its ID must not be found.
    panel.addChildComponent (hidden);

    struct Case
    {
        juce::Point<int> point;
        const char* id;
    };
    for (const auto& c : { Case { { 45, 45 }, "led-run-stop" }, Case { { 44, 45 }, "" }, Case { { 58, 45 }, "led-run-stop" },
                           Case { { 70, 45 }, "led-song" }, Case { { 72, 45 }, "led-song" }, Case { { 73, 45 }, "" }, Case { { 56, 35 }, "led-run-stop" },
                           Case { { 56, 34 }, "" }, Case { { 125, 45 }, "" }, Case { { 155, 45 }, "" }, Case { { 10, 10 }, "" } })
    {
        const auto target = help::findChildHelpTarget (panel, c.point);
        EXPECT_EQ (target.id, juce::String (c.id)) << c.point.toString();
        if (target.id == "led-run-stop")
        {
            // The target carries the lamp's own bounds, without the 5 pixel margin used for
            // finding it.
            EXPECT_EQ (target.bounds, run.getBounds());
        }
        if (target.isEmpty())
        {
            EXPECT_TRUE (target.bounds.isEmpty());
        }
    }
}
} // namespace tulo::test
