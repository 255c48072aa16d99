/*
 * Checks the notice bar's texts, layout, callbacks and painting, first off screen and last in a
 * real window. Each test gets a fresh bar, built by the fixture at 600 by 24 with two counting
 * callbacks. The layout numbers below follow from that size, so changing it breaks them. Clicks
 * and keyboard focus arrive through the message queue, so the tests that need them pump messages
 * until a condition holds.
 */
#include "app/UpdateNoticeBar.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using vyr::ui::UpdateNoticeBar;

// The counters are declared before the bar because its callbacks write to them: they exist before
// the bar is built and outlive it.
struct BarFixture : ::testing::Test
{
    int actions = 0, dismissals = 0;
    UpdateNoticeBar bar { [this]
                          { ++actions; },
                          [this]
                          { ++dismissals; } };

    BarFixture() { bar.setSize (600, 24); }
};
} // namespace

TEST_F (BarFixture, StartsWithADisabledDownloadAndACloseTitledClose)
{
    EXPECT_EQ (bar.getTitle(), "Update notice");
    EXPECT_EQ (bar.getActionButton().getButtonText(), "Download");
    EXPECT_FALSE (bar.getActionButton().isEnabled());
    EXPECT_EQ (bar.getActionButton().getExplicitFocusOrder(), 1);
    EXPECT_EQ (bar.getCloseButton().getButtonText(), "x");
    EXPECT_EQ (bar.getCloseButton().getTitle(), "Close");
    EXPECT_EQ (bar.getCloseButton().getTooltip(), "Hide this notice");
    EXPECT_EQ (bar.getCloseButton().getExplicitFocusOrder(), 2);
    EXPECT_TRUE (bar.getMessageLabel().isVisible());
}

TEST_F (BarFixture, CloseTextFallsBackToXAndTitlesItself)
{
    bar.setCloseButtonText ("Dismiss");
    EXPECT_EQ (bar.getCloseButton().getButtonText(), "Dismiss");
    EXPECT_EQ (bar.getCloseButton().getTitle(), "Dismiss");

    bar.setCloseButtonText ({});
    EXPECT_EQ (bar.getCloseButton().getButtonText(), "x");
    EXPECT_EQ (bar.getCloseButton().getTitle(), "Close");
}

TEST_F (BarFixture, LayoutRunsFromTheRightCloseThenActionThenMessage)
{
    bar.setNotice ("Tulo 2.4.0 is available.", "Download");
    bar.setCloseButtonText ("Dismiss");

    const auto close = bar.getCloseButton().getBounds();
    const auto action = bar.getActionButton().getBounds();
    const auto message = bar.getMessageLabel().getBounds();

    // The bar is 600 wide with a margin of 8, so the close button ends at 592. Two pixels above
    // and below leave 20 of the 24 for its height.
    EXPECT_EQ (close.getRight(), 592);
    EXPECT_EQ (close.getY(), 2);
    EXPECT_EQ (close.getHeight(), 20);
    EXPECT_EQ (close.getWidth(), UpdateNoticeBar::buttonWidthForText (bar.getCloseButton(), 20));
    EXPECT_EQ (action.getRight(), close.getX() - 4);
    EXPECT_EQ (action.getWidth(), 84); // "Download" is narrower than the minimum
    EXPECT_EQ (message.getX(), 8);
    EXPECT_EQ (message.getRight(), action.getX() - 8);

    bar.getActionButton().setVisible (false);
    // Hiding a child does not lay out its parent again, so the layout is run by hand. The message
    // then takes over the action's space. The copied close bounds still hold, as that button is
    // placed first, from the right.
    bar.resized();
    EXPECT_EQ (bar.getMessageLabel().getRight(), close.getX() - 4);
}

TEST_F (BarFixture, SetNoticeRetitlesTheActionAndShowsItAgain)
{
    bar.getActionButton().setVisible (false);
    bar.setNotice ("Tulo 2.4.0 is available.", "Open store page");
    EXPECT_TRUE (bar.getActionButton().isVisible());
    EXPECT_EQ (bar.getActionButton().getTitle(), "Open store page");
    EXPECT_EQ (bar.getMessageLabel().getText(), "Tulo 2.4.0 is available.");
}

TEST_F (BarFixture, ButtonsCallTheirCallbacks)
{
    // The download button starts disabled, and a triggered click on a disabled button calls
    // nothing.
    bar.getActionButton().setEnabled (true);
    bar.getActionButton().triggerClick();
    bar.getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return actions == 1 && dismissals == 1; }));
}

TEST_F (BarFixture, PaintsTheBarColourUnderATopLine)
{
    bar.setNotice ("Tulo 2.4.0 is available.", "Download");
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), false);
    const juce::Colour background (0xff262626);
    EXPECT_EQ (image.getPixelAt (4, 12), background);
    // A 1-wide line on the top edge covers half of the top pixel row.
    EXPECT_GT (image.getPixelAt (4, 0).getRed(), background.getRed() + 5);
    // Red is 38 in the background and about 79 under a fully covering line, so a half-covered row
    // must land above 43 and no higher than 79.
    EXPECT_LE (image.getPixelAt (4, 0).getRed(), background.overlaidWith (juce::Colour (0x599c9c9c)).getRed());

    // Counts pixels that differ from the background where the message starts. The low threshold
    // proves that text was drawn without tying the test to one font.
    int inkedMessage = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 8; x < 200; ++x)
            inkedMessage += image.getPixelAt (x, y) != background ? 1 : 0;
    EXPECT_GT (inkedMessage, 40);
}

TEST_F (BarFixture, OnScreenFocusRingSurroundsTheFocusedButton)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";

    bar.setNotice ("Tulo 2.4.0 is available.", "Download");
    bar.enableFocusRing();
    bar.addToDesktop (0);
    bar.setVisible (true);
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        {
                                            // Focus is asked for again on each pass, since a
                                            // window that has just opened may not be able to take
                                            // it yet.
                                            bar.getCloseButton().grabKeyboardFocus();
                                            return bar.getCloseButton().hasKeyboardFocus (false); }));

    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), false);
    const auto ring = bar.getCloseButton().getBounds().expanded (1);
    EXPECT_EQ (image.getPixelAt (ring.getX(), ring.getCentreY()), juce::Colour (0xff2796dd));
    // The ring must follow the focus: the column just left of the unfocused action button may not
    // have its colour.
    EXPECT_NE (image.getPixelAt (bar.getActionButton().getX() - 1, ring.getCentreY()), juce::Colour (0xff2796dd));
    bar.removeFromDesktop();
}
