/*
 * Drives the news panel with scripted fetch results and checks its rows, status text, painting,
 * links, closing and focus. A delivery changes only the service; the panel takes it over in a
 * rebuild or on a timer tick, and a tick acts only while the panel is visible. The tests therefore
 * either deliver before showing the news, or deliver afterwards and pump messages until a tick has
 * run. Most of them need no window, since they read component state or a snapshot; the focus test
 * puts the panel on a display.
 */
#include "app/NewsOverlay.h"

#include "services/news/NewsTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using vyr::news::NewsItem;
using vyr::news::NewsService;
using vyr::ui::NewsOverlay;

// The id completes the day of the date, so it has to be a single digit. Without a link the item
// gets a short row with no button.
NewsItem item (const juce::String& id, const juce::String& link = {})
{
    return { id, "2026-12-0" + id, "Title " + id, "Summary of " + id, "Body never shown", link };
}

struct NewsOverlayFixture : ::testing::Test
{
    tulo::test::NewsRig news;
    NewsService& client = news.service;
    juce::StringArray opened;
    int closes = 0;
    // Declared after the service and the counter it uses, so it is built after them and destroyed
    // before them.
    NewsOverlay overlay { client, [this]
                          { ++closes; } };

    NewsOverlayFixture()
    {
        // Links are recorded here, so a click in a test leaves a trace that can be compared.
        overlay.openLink = [this] (const juce::String& link)
        { opened.add (link); };
        overlay.setBounds (0, 0, 600, 520);
    }

    // What the editor does to open the news.
    void showNews()
    {
        client.markAllRead();
        overlay.rebuild();
        overlay.setVisible (true);
        // A tick every 250 ms lets the tests that wait up to 2000 ms see about eight of them.
        overlay.startTimer (250);
        // A component counts as showing only when it is visible inside a window on the desktop.
        // JUCE asserts when focus is grabbed without that, so the tests that open no window skip
        // this.
        if (overlay.getCloseButton().isShowing())
            overlay.getCloseButton().grabKeyboardFocus();
    }

    int rowCount() const { return static_cast<int> (overlay.getRows().size()); }
};

bool hasDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}
} // namespace

TEST_F (NewsOverlayFixture, StatusSaysOfflineBeforeTheFetchAndNoNewsYetOnTheTickAfterIt)
{
    showNews();
    EXPECT_EQ (overlay.getStatusLabel().getText(), "No news offline.");
    EXPECT_TRUE (overlay.getStatusLabel().isVisible());
    EXPECT_FALSE (overlay.getContent().isVisible());

    // A fetch that succeeds with no items. Nothing calls rebuild after it, so the new text can
    // only come from the timer.
    news.deliver ({}, true);
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return overlay.getStatusLabel().getText() == "No news yet."; },
                                        2000));
    EXPECT_TRUE (overlay.getStatusLabel().isVisible());
}

TEST_F (NewsOverlayFixture, AFailedFetchStaysOffline)
{
    // The item comes with a failed fetch, so it must not turn into a row.
    news.deliver ({ item ("1") }, false);
    showNews();
    EXPECT_EQ (rowCount(), 0);
    EXPECT_EQ (overlay.getStatusLabel().getText(), "No news offline.");
}

TEST_F (NewsOverlayFixture, RowsAreSeventySixOrWithALinkOneHundredSixHighFourteenApart)
{
    news.deliver ({ item ("1"), item ("2", "https://example.test/2"), item ("3") }, true);
    showNews();

    ASSERT_EQ (rowCount(), 3);
    const auto& rows = overlay.getRows();
    // Each top is the previous top plus that row's height plus the gap of 14: 0 + 76 + 14 = 90,
    // then 90 + 106 + 14 = 210. The content ends with the last row, 210 + 76 = 286, with no gap
    // after it.
    const int expectedTops[] = { 0, 90, 210 };
    const int expectedHeights[] = { 76, 106, 76 };
    // The scroll bar's width is left free even though these three rows fit without scrolling.
    const auto rowWidth = overlay.getListViewport().getWidth() - overlay.getListViewport().getScrollBarThickness();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rows[(size_t) i]->getBounds(), juce::Rectangle<int> (0, expectedTops[i], rowWidth, expectedHeights[i])) << i;
        EXPECT_EQ (rows[(size_t) i]->hasLink(), i == 1);
    }
    EXPECT_EQ (overlay.getContent().getHeight(), 286);
    EXPECT_FALSE (overlay.getStatusLabel().isVisible());
    EXPECT_TRUE (overlay.getContent().isVisible());

    auto* button = rows[1]->getReadMoreButton();
    // The button sits 4 below the 76 of a plain row and ends at 80 + 26 = 106, the full height of
    // a row with a link.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 80, 96, 26));
    EXPECT_EQ (button->getTitle(), "Read more: Title 2");
    EXPECT_EQ (button->getExplicitFocusOrder(), 2);
    EXPECT_EQ (rows[1]->getTitle(), "Title 2");
    EXPECT_EQ (rows[1]->getDescription(), "2026-12-02. Summary of 2");
}

TEST_F (NewsOverlayFixture, PaintShowsTheHeaderLineAndTheItemTextInTheRowsOnly)
{
    // Newest first: the short row without a link, then the one with "Read more".
    news.deliver ({ item ("2"), item ("1", "https://example.test/1") }, true);
    showNews();

    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false);
    const auto background = juce::Colour (0xff1e1e1e);
    EXPECT_EQ (image.getPixelAt (300, 40), background);
    const auto line = image.getPixelAt (300, 52);
    // The line is translucent, so the expected value is blended over the background: 30 + (156 -
    // 30) * 0x59 / 255 gives a red of about 74. One step either way allows for rounding.
    EXPECT_NEAR (line.getRed(), background.overlaidWith (juce::Colour (0x599c9c9c)).getRed(), 1);

    // Counts the pixels that differ from the background, which shows whether anything was drawn
    // without depending on the exact shapes of a font.
    const auto inkedIn = [&image, background] (juce::Rectangle<int> area)
    {
        int inked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                inked += image.getPixelAt (x, y) != background ? 1 : 0;
        return inked;
    };

    const auto listTop = overlay.getListViewport().getY();
    EXPECT_GT (inkedIn ({ 16, listTop, 300, 76 }), 50);
    // The first row ends at 76 and the second starts at 90; rows 77 to 88 are sampled, one pixel
    // clear of both.
    EXPECT_EQ (inkedIn ({ 16, listTop + 77, 300, 12 }), 0); // the gap between the rows
    EXPECT_GT (inkedIn ({ 16, listTop + 90, 300, 106 }), 50);
    // The second row ends at 90 + 106 = 196.
    EXPECT_EQ (inkedIn ({ 16, listTop + 200, 300, 100 }), 0); // below the last row
}

TEST_F (NewsOverlayFixture, ReadMoreOpensTheItemsLinkThroughTheOpener)
{
    news.deliver ({ item ("2"), item ("1", "https://example.test/news/1") }, true);
    showNews();

    // triggerClick posts a message instead of clicking at once, so the result is there only after
    // pumping.
    overlay.getRows()[1]->getReadMoreButton()->triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return ! opened.isEmpty(); }));
    EXPECT_EQ (opened, juce::StringArray ("https://example.test/news/1"));
    EXPECT_EQ (overlay.getRows()[0]->getReadMoreButton(), nullptr);
}

TEST_F (NewsOverlayFixture, NewItemsAppearWithinATickAndAreMarkedRead)
{
    news.deliver ({ item ("1") }, true);
    showNews();
    EXPECT_FALSE (client.hasUnread());

    // One item is already read and one is new, which is enough to make the service report unread
    // news again.
    news.deliver ({ item ("3", "https://example.test/3"), item ("1") }, true);
    EXPECT_TRUE (client.hasUnread());
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return rowCount() == 2; },
                                        2000));
    EXPECT_EQ (overlay.getRows()[0]->getTitleLabel().getText(), "Title 3");
    // The tick that shows the items also marks them read, as the panel is open in front of the
    // user.
    EXPECT_FALSE (client.hasUnread());
}

TEST_F (NewsOverlayFixture, ATickWhileHiddenChangesNothing)
{
    news.deliver ({ item ("1") }, true);
    // Fills the row without making the panel visible, so the second delivery below meets a hidden
    // panel.
    overlay.rebuild();
    news.deliver ({ item ("1"), item ("2") }, true);

    // Called directly, as the timer was not started here. The items stay unread because nobody has
    // seen them.
    overlay.timerCallback();
    EXPECT_EQ (rowCount(), 1);
    EXPECT_TRUE (client.hasUnread());
}

TEST_F (NewsOverlayFixture, EscapeClosesOnceAndShiftEscapePassesOn)
{
    news.deliver ({ item ("1") }, true);
    showNews();

    // Returning false leaves the key to the components further up.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (closes, 0);

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (closes, 1);

    // Once hidden, the panel still consumes Escape but does not run the close callback a second
    // time.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST_F (NewsOverlayFixture, CloseButtonDoesWhatEscapeDoes)
{
    showNews();
    overlay.getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return closes == 1; }));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getCloseButton().getTitle(), "Close news");
    EXPECT_EQ (overlay.getTitle(), "News");
}

TEST_F (NewsOverlayFixture, HeaderPlacesCloseSixteenFromTheRightAndCentred)
{
    // The header ends at the line drawn at 52, so a button 30 high is centred at (52 - 30) / 2 =
    // 11.
    EXPECT_EQ (overlay.getCloseButton().getBounds(), juce::Rectangle<int> (600 - 16 - 84, 11, 84, 30));
    // Margins of 16 on both sides leave 600 - 32 = 568, and the list ends at 60 + 452 = 512, 8
    // above the bottom edge.
    EXPECT_EQ (overlay.getListViewport().getBounds(), juce::Rectangle<int> (16, 60, 568, 452));
}

TEST_F (NewsOverlayFixture, OnScreenFocusMovesToCloseWhenNewItemsReplaceAFocusedRow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";

    news.deliver ({ item ("1", "https://example.test/1") }, true);
    showNews();
    overlay.addToDesktop (0);
    // The grab is repeated on each poll, because the display grants focus asynchronously and may
    // not do so the first time.
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        {
                                            overlay.getPeer()->grabFocus();
                                            return overlay.getPeer()->isFocused(); }));
    tulo::test::pumpFor (200); // the window's own focus events settle first
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        {
                                            overlay.getCloseButton().grabKeyboardFocus();
                                            return overlay.getCloseButton().hasKeyboardFocus (false); }));

    // The tick is called here directly, right after the row's button is seen holding focus:
    // without a window manager the display may move focus between messages. That the timer
    // makes the tick is covered above.
    overlay.stopTimer();
    // This pointer belongs to a row that the tick below replaces, so it must not be used after
    // that.
    auto* readMore = overlay.getRows()[0]->getReadMoreButton();
    ASSERT_TRUE (tulo::test::pumpUntil ([readMore]
                                        {
                                            readMore->grabKeyboardFocus();
                                            return readMore->hasKeyboardFocus (false); }));

    news.deliver ({ item ("2", "https://example.test/2"), item ("1", "https://example.test/1") }, true);
    overlay.timerCallback();
    EXPECT_EQ (rowCount(), 2);
    // The focused button went with its row; focus has to land on a component that survives the
    // rebuild, or the keyboard would lose the panel.
    EXPECT_TRUE (overlay.getCloseButton().hasKeyboardFocus (false));
    overlay.removeFromDesktop();
}
