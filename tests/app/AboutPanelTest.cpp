#include "app/AboutPanel.h"

#include "ui/face/FaceTestSupport.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

namespace
{
/** Pixels in rows [top, top + height) of the panel's content column that are not the
    background. */
int inkIn (const juce::Image& image, int top, int height)
{
    const juce::Colour background (0xff1e1e1e);
    int count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = 24; x < image.getWidth() - 24; ++x)
            if (image.getPixelAt (x, y).getARGB() != background.getARGB())
                ++count;
    return count;
}

juce::Image paintPanel (AboutPanel& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}
} // namespace

TEST (AboutPanel, EachRowHasInkInItsBandAndTheGapsStayBackground)
{
    AboutPanel panel ("3.0.0");
    ASSERT_EQ (panel.getWidth(), 460);
    ASSERT_EQ (panel.getHeight(), 520);
    const auto image = paintPanel (panel);

    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (image.getPixelAt (459, 519).getARGB(), 0xff1e1e1eu);

    struct Band
    {
        const char* what;
        int top;
        int height;
    };
    for (const auto& band : { Band { "wordmark", 24, 60 }, Band { "tagline", 92, 18 }, Band { "version", 114, 18 },
                              Band { "rule", 150, 1 }, Band { "description", 167, 150 }, Band { "maker", 323, 20 },
                              Band { "framework credit", 418, 16 }, Band { "trademark", 434, 16 } })
        EXPECT_GT (inkIn (image, band.top, band.height), 20) << band.what;

    // Between the rows nothing is drawn: above the wordmark, after the description block's
    // last line and around the footer.
    EXPECT_EQ (inkIn (image, 0, 24), 0);
    EXPECT_EQ (inkIn (image, 345, 70), 0);
    EXPECT_EQ (inkIn (image, 451, 14), 0);

    // The rule is one row of 0xff333333 across the column.
    EXPECT_EQ (image.getPixelAt (30, 150).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (430, 150).getARGB(), 0xff333333u);
    EXPECT_EQ (image.getPixelAt (30, 149).getARGB(), 0xff1e1e1eu);
}

TEST (AboutPanel, TheButtonSitsCentredAboveTheBottomMargin)
{
    AboutPanel panel ("3.0.0");
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (182, 466, 96, 30));
    EXPECT_EQ (panel.getOkButton().getButtonText(), "OK");

    panel.setSize (200, 40); // a band shorter than the button's margin
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (52, -7, 96, 30));

    panel.getOkButton().triggerClick(); // outside a dialog: nothing to close, nothing breaks
}

TEST (AboutPanel, TheFrameworkCreditTakesTheVersionAfterItsPrefix)
{
    EXPECT_EQ (AboutPanel::frameworkCreditLine ("JUCE v8.0.14"), "Built with JUCE 8.0.14");
    EXPECT_EQ (AboutPanel::frameworkCreditLine ("v7"), "Built with JUCE ");
    EXPECT_EQ (AboutPanel::frameworkCreditLine (juce::SystemStats::getJUCEVersion()), "Built with JUCE 7.0.5");
}

namespace
{
/** Where the two images hold the colour exactly: the fully inked pixels of a text drawn in it. */
int inkMismatches (const juce::Image& shown, const juce::Image& expected, juce::Rectangle<int> area, juce::uint32 ink, int& inked)
{
    int differing = 0;
    inked = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = shown.getPixelAt (x, y).getARGB() == ink;
            const auto b = expected.getPixelAt (x, y).getARGB() == ink;
            inked += b ? 1 : 0;
            differing += a != b ? 1 : 0;
        }
    return differing;
}
} // namespace

TEST (AboutPanel, CreditsTheOneMakerTheFooterShows)
{
    const tulo::test::ScopedMachineAssets assets;
    const juce::String maker (tulo::FooterComponent::makerName);
    EXPECT_TRUE (AboutPanel::makerLine().endsWith (maker));

    // The footer under the face: the maker's line as a user sees it, against the name set in
    // the footer's face at its place.
    tulo::FooterComponent footer;
    footer.setSize (1117, 42);
    const auto shownFooter = tulo::test::snapshotOf (footer);
    juce::Image expectedFooter (juce::Image::ARGB, 1117, 42, true);
    {
        juce::Graphics g (expectedFooter);
        g.setColour (juce::Colour (0xff444444));
        g.setFont (MachineAssets::europaFont (28.0f));
        g.drawText (maker, 32, 0, 1117 - 32, 42, juce::Justification::centredLeft, true);
    }
    int inked = 0;
    const auto footerMisses = inkMismatches (shownFooter, expectedFooter, expectedFooter.getBounds(), 0xff444444, inked);
    ASSERT_GT (inked, 100);
    EXPECT_LT (footerMisses, inked / 20) << "the footer shows " << maker;

    // The About panel's credit row shows the same name after "Made by ".
    AboutPanel panel ("3.0.0");
    const auto shownPanel = paintPanel (panel);
    juce::Image expectedPanel (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    const juce::Rectangle<int> makerRow (24, 323, panel.getWidth() - 48, 20);
    {
        juce::Graphics g (expectedPanel);
        g.setColour (juce::Colour (0xffcccccc));
        g.setFont (MachineAssets::europaBoldFont (14.0f));
        g.drawText ("Made by " + maker, makerRow, juce::Justification::centred, false);
    }
    const auto panelMisses = inkMismatches (shownPanel, expectedPanel, makerRow, 0xffcccccc, inked);
    ASSERT_GT (inked, 50);
    EXPECT_LT (panelMisses, inked / 20) << "the About panel credits " << maker;
}
