/*
 * Checks the sizes, fonts and colours that the look and feel hands to JUCE widgets, asking it
 * directly or painting into a small image, with no window involved. Where JUCE's own value should
 * survive, a plain LookAndFeel_V4 or JUCE's default font name is the reference instead of a fixed
 * number.
 */
#include "ui/face/MachineLookAndFeel.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

TEST (MachineLookAndFeel, TextButtonFontsFollowTheButtonHeight)
{
    tulo::MachineLookAndFeel look;
    juce::TextButton button;
    // The expected sizes fit half the button height held between 12 and 16: 28 gives 14, 20 would
    // give 10 and is raised to 12, and 40 would give 20 and is cut to 16.
    const std::pair<int, float> cases[] = { { 20, 12.0f }, { 40, 16.0f }, { 28, 14.0f }, { 10, 12.0f }, { 100, 16.0f } };
    for (const auto& [height, expected] : cases)
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, height).getHeight(), expected) << height;
}

TEST (MachineLookAndFeel, MenuItemsAreAtLeast34HighButSeparatorsKeepTheirHeight)
{
    tulo::MachineLookAndFeel look;
    juce::LookAndFeel_V4 base;

    int width = 0, height = 0, baseWidth = 0, baseHeight = 0;
    look.getIdealPopupMenuItemSize ("Item", false, 20, width, height);
    EXPECT_EQ (height, 34);

    look.getIdealPopupMenuItemSize ({}, true, 20, width, height);
    // The separator is compared with what the JUCE base class answers for the same arguments, so
    // the 34 pixel minimum must not reach it.
    base.getIdealPopupMenuItemSize ({}, true, 20, baseWidth, baseHeight);
    EXPECT_EQ (height, baseHeight);
}

TEST (MachineLookAndFeel, UsesTheMachineFontOnlyWhileTheAssetsAreLoaded)
{
    tulo::MachineLookAndFeel look;
    // This has to run before the assets are loaded below. The same object then answers with the
    // other typeface, so the font must be looked up at each call and not kept from construction.
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const tulo::test::ScopedMachineAssets assets;
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefaceName(), MachineAssets::europaFont (18.0f).getTypefaceName());
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 15.0f);
}

TEST (MachineLookAndFeel, SetsThePaletteOnTheFrameworkColours)
{
    const tulo::MachineLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff333333u);
    // The values are ARGB with alpha first: 0x80 makes this outline about half transparent, and
    // comparing the whole number checks the opacity too.
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x80888888u);
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x592796ddu);
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xff626262u);
    EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xff1e1e1eu);
}

TEST (MachineLookAndFeel, ButtonsAndComboBoxesDrawInThePalette)
{
    tulo::MachineLookAndFeel look;
    juce::TextButton button;
    button.setSize (40, 20);
    const auto paintButton = [&] (bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        // The red passed in must not show: the results below come from the palette. The pixel read
        // is the centre of the 40 by 20 image, away from the edges.
        look.drawButtonBackground (g, button, juce::Colours::red, highlighted, false);
        return image.getPixelAt (20, 10).getARGB();
    };

    EXPECT_EQ (paintButton (false), 0xff333333u);
    EXPECT_EQ (paintButton (true), 0xff4d4d4du);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintButton (false), 0xff2796ddu) << "toggled on is accent blue even when not highlighted";

    juce::ComboBox narrow;
    // The box is too narrow to leave room for text, so the label's width must stop at 0 and not go
    // negative, while its left inset stays at 8.
    narrow.setSize (20, 24);
    juce::Label label;
    look.positionComboBoxText (narrow, label);
    EXPECT_EQ (label.getWidth(), 0);
    EXPECT_EQ (label.getX(), 8);
}
