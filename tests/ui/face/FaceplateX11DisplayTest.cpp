#include "processor/ProcessorTestSupport.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "support/XSession.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A faceplate in a real window on the virtual display of the tulo_x11_display_tests entry:
// what the X server shows of it, and a click the X server delivers.
namespace
{
using tulo::test::runXTool;

/** The mean colour of an area of the image, per channel. */
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double r = 0.0, g = 0.0, b = 0.0;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    const auto n = juce::jmax (1, clipped.getWidth() * clipped.getHeight());
    return juce::Colour::fromRGB (static_cast<juce::uint8> (r / n), static_cast<juce::uint8> (g / n), static_cast<juce::uint8> (b / n));
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

TEST (FaceplateX11Display, ARealWindowShowsTextureAndPadsAndAnXClickOnPadA1LightsIt)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";

    tulo::test::ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 256);
    f.loadFlatSample (0, 0.5f, 0.5);
    tulo::FaceplateComponent face (tulo::FaceServices::of (f.p()));
    // The compact face fits the 1280 x 800 screen whole.
    face.setCompactLayout (true);
    face.setBounds (20, 20, 1100, 700);
    face.addToDesktop (0);
    face.setVisible (true);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return face.getPeer() != nullptr && face.isShowing(); },
                                        3000));
    tulo::test::pumpFor (500);

    const auto id = tulo::test::xWindowId (face);
    const auto folder = tulo::test::createUniqueTemporaryFolder ("faceplate-shot");
    const auto shot = folder.getChildFile ("faceplate.png");
    ASSERT_TRUE (runXTool ({ "import", "-window", id, shot.getFullPathName() })) << "ImageMagick's import is needed (scripts/packages.txt)";
    const auto image = juce::ImageFileFormat::loadFrom (shot);
    folder.deleteRecursively();
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), 1100);

    // The left margin shows the panel texture as it is tiled from the faceplate's corner.
    const auto& texture = MachineAssets::bgTexture();
    ASSERT_TRUE (texture.isValid());
    const juce::Rectangle<int> margin { 4, 200, 20, 200 };
    juce::Image expected (juce::Image::RGB, 1100, 700, true);
    {
        juce::Graphics g (expected);
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillAll();
    }
    EXPECT_LT (colourDistance (meanColour (image, margin), meanColour (expected, margin)), 12);

    // Pad A1 shows its cap, not the panel behind it.
    auto& pad = *face.getBottom().getPadGrid().getPad (0);
    const auto padArea = face.getLocalArea (&pad, pad.getLocalBounds()).reduced (pad.getWidth() / 4);
    ASSERT_FALSE (padArea.isEmpty());
    // The dark rubber cap sits on dark metal, so it is told from the panel by what the pad
    // paints itself rather than by a large difference in colour.
    const auto padOwn = pad.createComponentSnapshot (pad.getLocalBounds().reduced (pad.getWidth() / 4));
    const auto padShown = meanColour (image, padArea);
    EXPECT_LT (colourDistance (padShown, meanColour (padOwn, padOwn.getBounds())), 12);
    EXPECT_GT (colourDistance (padShown, meanColour (expected, padArea)), 12);

    // The LCD shows its glass, not the panel.
    auto& lcd = face.getTop().getMasterControl().getLcd();
    ASSERT_TRUE (lcd.isShowing());
    const auto lcdArea = face.getLocalArea (&lcd, lcd.getLocalBounds()).reduced (lcd.getWidth() / 8, lcd.getHeight() / 8);
    ASSERT_FALSE (lcdArea.isEmpty());
    EXPECT_GT (colourDistance (meanColour (image, lcdArea), meanColour (expected, lcdArea)), 30);

    // A real click on the pad lights it while the button is down and starts its sound once.
    const auto centre = face.localPointToGlobal (face.getLocalArea (&pad, pad.getLocalBounds()).getCentre());
    ASSERT_TRUE (runXTool ({ "xdotool", "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y) })) << "xdotool is needed (scripts/packages.txt)";
    ASSERT_FALSE (pad.isLit());
    ASSERT_TRUE (runXTool ({ "xdotool", "mousedown", "1" }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return pad.isPressed(); },
                                        2000));
    EXPECT_TRUE (pad.isLit());
    // The audio runs on while the button is down, as it would with a sound card.
    const auto held = tulo::test::renderStereo (f.p(), 48000.0, 256, 0.05, false);
    EXPECT_GT (held.getMagnitude (0, 0, held.getNumSamples()), 0.1f);
    ASSERT_TRUE (runXTool ({ "xdotool", "mouseup", "1" }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! pad.isPressed(); },
                                        2000));
    // The click gave the window the focus: another program takes it back before the window
    // goes, so the framework does not go on thinking this process is in front.
    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-faceplate-other"));
    EXPECT_TRUE (tulo::test::pumpUntil ([]
                                        { return ! juce::Process::isForegroundProcess(); },
                                        2000));
    other.process.kill();
    face.removeFromDesktop();
}
} // namespace
