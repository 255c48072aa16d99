/*
 * Asks the look and feel for fonts, colours and sizes directly, and checks its drawing by painting
 * into small off-screen images and reading single pixels back. Typefaces are compared by pointer,
 * which shows that a cut is shared and not merely equal.
 */
#include "app/KelmLookAndFeel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using vyr::ui::KelmLookAndFeel;

struct PaintedButton
{
    // Paints only the background, without the button's text, and samples the middle, away from the
    // outline.
    juce::Colour centre (KelmLookAndFeel& lookAndFeel, juce::Colour background, bool highlighted, bool down)
    {
        juce::TextButton button ("b");
        button.setSize (40, 20);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, background, highlighted, down);
        return image.getPixelAt (20, 10);
    }
};

// For colours whose three channels are equal, so that one number describes the shade.
void expectGrey (juce::Colour colour, int level)
{
    EXPECT_EQ (colour.getRed(), level);
    EXPECT_EQ (colour.getGreen(), level);
    EXPECT_EQ (colour.getBlue(), level);
}
} // namespace

TEST (KelmLookAndFeelFonts, TextButtonFontFollowsHalfTheHeightWithinTwelveToEighteen)
{
    KelmLookAndFeel lookAndFeel;
    juce::TextButton button;
    // Half of 20 is 10 and is raised to 12; 30 gives 15 unchanged; half of 50 is 25 and is lowered
    // to 18; half of 8 is 4 and is raised to 12.
    const std::pair<int, float> cases[] = { { 20, 12.0f }, { 30, 15.0f }, { 50, 18.0f }, { 8, 12.0f } };
    for (const auto& [height, expected] : cases)
        EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, height).getHeight(), expected) << height;
}

TEST (KelmLookAndFeelFonts, CutsAreTheEmbeddedFacesMadeOnceAndAtLeastOneHigh)
{
    const auto regular = KelmLookAndFeel::regularFont (14.0f);
    const auto bold = KelmLookAndFeel::boldFont (14.0f);

    EXPECT_TRUE (regular.getTypefaceName().startsWith ("DejaVu Sans")) << regular.getTypefaceName();
    EXPECT_TRUE (bold.getTypefaceName().startsWith ("DejaVu Sans")) << bold.getTypefaceName();
    EXPECT_NE (regular.getTypefacePtr(), bold.getTypefacePtr());
    // Another height must reuse the same typeface, and the free function below must lead to the
    // same bold cut.
    EXPECT_EQ (KelmLookAndFeel::regularFont (30.0f).getTypefacePtr(), regular.getTypefacePtr());
    EXPECT_EQ (vyr::ui::boldCondensedFont (9.0f).getTypefacePtr(), bold.getTypefacePtr());

    // Zero and negative heights are raised to 1.
    EXPECT_FLOAT_EQ (KelmLookAndFeel::regularFont (0.0f).getHeight(), 1.0f);
    EXPECT_FLOAT_EQ (KelmLookAndFeel::boldFont (-5.0f).getHeight(), 1.0f);
}

TEST (KelmLookAndFeelFonts, FixedFontsOfAlertsMenusAndComboBoxes)
{
    KelmLookAndFeel lookAndFeel;
    juce::ComboBox box;
    // The height does not matter for these two, since only their typeface pointers are compared.
    const auto bold = KelmLookAndFeel::boldFont (18.0f).getTypefacePtr();
    const auto regular = KelmLookAndFeel::regularFont (18.0f).getTypefacePtr();

    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont().getTypefacePtr(), bold);
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowMessageFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), regular);
}

TEST (KelmLookAndFeelFonts, LabelsOnTheDefaultFaceGetTheRegularCutAndNamedFacesStay)
{
    KelmLookAndFeel lookAndFeel;
    juce::Label plain;
    // A font made from a height alone names no face of its own, so the label gets the regular cut
    // and keeps its height of 17.
    plain.setFont (juce::Font (17.0f));
    const auto replaced = lookAndFeel.getLabelFont (plain);
    EXPECT_EQ (replaced.getTypefacePtr(), KelmLookAndFeel::regularFont (17.0f).getTypefacePtr());
    EXPECT_FLOAT_EQ (replaced.getHeight(), 17.0f);

    juce::Label named;
    named.setFont (juce::Font ("DejaVu Serif", 13.0f, juce::Font::plain));
    EXPECT_EQ (lookAndFeel.getLabelFont (named).getTypefaceName(), "DejaVu Serif");
}

TEST (KelmLookAndFeelFontsConcurrency, FirstUseOnManyThreadsMakesOneTypefacePerCut)
{
    std::vector<juce::Typeface*> seen (8, nullptr);
    std::vector<std::thread> threads;
    // Even threads ask for the regular cut and odd ones for the bold. Each writes only its own
    // element of a vector that never grows, so no lock is needed; i is captured by value because
    // the loop goes on changing it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i]
                              { seen[i] = (i % 2 == 0 ? KelmLookAndFeel::regularFont (12.0f) : KelmLookAndFeel::boldFont (12.0f)).getTypefacePtr().get(); });
    for (auto& thread : threads)
        thread.join();

    // Elements 0 and 1 hold the two cuts, so i % 2 picks the one that thread i should have got.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], seen[i % 2]);
    EXPECT_EQ (seen[0], KelmLookAndFeel::regularFont (12.0f).getTypefacePtr().get());
}

TEST (KelmLookAndFeelColours, ButtonShadesBrightenByTruncatedDivisors)
{
    KelmLookAndFeel lookAndFeel;
    PaintedButton painted;
    const juce::Colour grey (80, 80, 80);

    // The levels are compared exactly, so even a change in rounding by one step fails. A pressed
    // button comes out brighter than a highlighted one.
    expectGrey (painted.centre (lookAndFeel, grey, false, false), 80);
    expectGrey (painted.centre (lookAndFeel, grey, true, false), 102);
    expectGrey (painted.centre (lookAndFeel, grey, false, true), 109);
}

TEST (KelmLookAndFeelColours, TransparentButtonIsPanelAndTurnsAccentWhilePressed)
{
    KelmLookAndFeel lookAndFeel;
    PaintedButton painted;

    // A fully transparent background gives the panel colour instead of an invisible button, and
    // pressing it shows the accent.
    EXPECT_EQ (painted.centre (lookAndFeel, juce::Colours::transparentBlack, false, false), juce::Colour (KelmLookAndFeel::panel));
    EXPECT_EQ (painted.centre (lookAndFeel, juce::Colours::transparentBlack, false, true), juce::Colour (KelmLookAndFeel::accent));
}

TEST (KelmLookAndFeelColours, TableHoldsPaletteAlphasAndTheBrightenedThumb)
{
    KelmLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId), juce::Colour (98, 98, 98));
    // Alphas are out of 255: 89 is about 0.35, 102 is 0.4, 128 is a half rounded up and 153 is
    // 0.6.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId).getAlpha(), 89);
    EXPECT_EQ (lookAndFeel.findColour (juce::GroupComponent::outlineColourId).getAlpha(), 102);
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId).getAlpha(), 128);
    EXPECT_EQ (lookAndFeel.findColour (juce::AlertWindow::outlineColourId).getAlpha(), 153);
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (KelmLookAndFeel::window));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
}

TEST (KelmLookAndFeelMenus, ItemsAreAtLeastThirtyFourHighAndSeparatorsKeepTheirHeight)
{
    KelmLookAndFeel lookAndFeel;
    // The stock look and feel provides the separator height to compare with, so the test holds no
    // number for it.
    juce::LookAndFeel_V4 framework;

    int width = 0, height = 0, frameworkWidth = 0, frameworkHeight = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Open", false, -1, width, height);
    EXPECT_GE (height, 34);

    lookAndFeel.getIdealPopupMenuItemSize ({}, true, -1, width, height);
    framework.getIdealPopupMenuItemSize ({}, true, -1, frameworkWidth, frameworkHeight);
    EXPECT_EQ (height, frameworkHeight);
    // Shows that the minimum of 34 for items is not applied to separators.
    EXPECT_LT (height, 34);
}

TEST (KelmLookAndFeelComboBox, ArrowOfSevenStartsThirteenFromTheRightEdge)
{
    KelmLookAndFeel lookAndFeel;
    juce::ComboBox box;
    // With a black background and no outline, the arrow is the only thing that can leave red
    // pixels.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);
    box.setSize (100, 20);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 100, 20, false, 0, 0, 100, 20, box);
    }

    // Both start outside the range they are checked against, so an arrow that was not drawn fails
    // the test. The red threshold below leaves out faint edge pixels.
    int left = 100, right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.getPixelAt (x, y).getRed() > 100)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }

    // A 2-wide stroke from x = 87 to x = 94 inks about one pixel beyond each end.
    EXPECT_GE (left, 85);
    EXPECT_LE (left, 87);
    EXPECT_GE (right, 93);
    EXPECT_LE (right, 95);
}

TEST (KelmLookAndFeelComboBox, TextSitsEightInAndLeavesRoomForTheArrow)
{
    KelmLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setSize (120, 26);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    // The text starts at 8 and ends at 8 + 96 = 104, which leaves 16 of the 120 for the arrow
    // side.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, 96, 26));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);

    // Taking the same 24 from a width of 10 would give -14; the label's width must stop at 0.
    box.setSize (10, 26);
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getWidth(), 0);
}

TEST (KelmLookAndFeelColours, DisabledButtonsFadeTowardsPanelWithAFainterOutline)
{
    KelmLookAndFeel lookAndFeel;
    juce::TextButton button ("b");
    button.setSize (40, 20);
    // The disabled state is read from the button itself, as drawButtonBackground has no argument
    // for it.
    button.setEnabled (false);

    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colour (KelmLookAndFeel::accent), false, false);
    }

    // The expected fill is the accent moved 60 percent of the way to the panel colour. Its
    // saturation is then cut to 0.4 while its brightness stays, which is why the two are checked
    // separately.
    const auto faded = juce::Colour (KelmLookAndFeel::accent).interpolatedWith (juce::Colour (KelmLookAndFeel::panel), 0.6f);
    const auto centre = image.getPixelAt (20, 10);
    EXPECT_NEAR (centre.getBrightness(), faded.getBrightness(), 0.02f);
    EXPECT_NEAR (centre.getSaturation(), faded.getSaturation() * 0.4f, 0.02f);
    // The outline is the muted colour at a quarter opacity over the fill. It is sampled at the
    // left edge halfway down, clear of the corners, with a tolerance of 2 per channel for
    // blending.
    const auto outline = centre.overlaidWith (juce::Colour (KelmLookAndFeel::muted).withAlpha (0.25f));
    const auto edge = image.getPixelAt (0, 10);
    EXPECT_NEAR (edge.getRed(), outline.getRed(), 2);
    EXPECT_NEAR (edge.getGreen(), outline.getGreen(), 2);
    EXPECT_NEAR (edge.getBlue(), outline.getBlue(), 2);
}

TEST (KelmLookAndFeelTextEditor, OutlineInTheEditorsColourAndNoneWhenDisabled)
{
    KelmLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    editor.setSize (60, 20);

    // Paints into a fresh clear image on each call, so a later call shows the editor's state at
    // that moment.
    const auto paint = [&lookAndFeel, &editor]
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawTextEditorOutline (g, 60, 20, editor);
        return image;
    };

    EXPECT_EQ (paint().getPixelAt (0, 10), juce::Colours::red);
    // The middle must stay clear: only an outline is drawn and no fill.
    EXPECT_EQ (paint().getPixelAt (30, 10).getAlpha(), 0);

    editor.setEnabled (false);
    EXPECT_EQ (paint().getPixelAt (0, 10).getAlpha(), 0);
}

TEST (KelmLookAndFeelMenus, BackgroundIsARoundedPanel)
{
    KelmLookAndFeel lookAndFeel;
    // The image starts fully transparent, so a low alpha at the corner shows that the panel did
    // not cover it.
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 100, 60, juce::PopupMenu::Options());
    }
    EXPECT_EQ (image.getPixelAt (50, 30), juce::Colour (KelmLookAndFeel::panel));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128); // the rounded corner leaves it clear
}
