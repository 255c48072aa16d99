/*
 * Tests the store panel and its cards without a desktop window, by painting them into images and
 * by calling their handlers directly. Card tests build a single button and look for bright or
 * accent-coloured pixels where text, outline or icon belong. Panel tests share a fixture that
 * records opened links and close requests, feed it a state made of sections and cards, and then
 * check layout, painting, keys, clicks and focus order. Button clicks and icon arrivals come
 * through the message loop, so those tests pump messages before they look at the result.
 */
#include "app/StorePanelComponent.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using tulo::StorePanelComponent;
using CardButton = tulo::StorePanelComponent::CardButton;

// The fields are filled by position. The empty one before the link is the icon address, so these
// cards have no icon to fetch.
StoreCard card (const juce::String& id, const juce::String& link = "https://maker.example/p")
{
    return { id, "Name " + id, "Drums for " + id, "PLUGIN", "USD 12.05", "Linux", {}, link };
}

// Takes one size per section. Card numbers run on across sections, so { 2, 1 } gives c0 and c1 in
// "Plugins" and c2 in "Apps".
StoreState stateOf (std::vector<int> sectionSizes, const juce::String& prefix = "c")
{
    StoreState state;
    const char* titles[] = { "Plugins", "Apps", "Sample packs" };
    int n = 0;
    for (size_t s = 0; s < sectionSizes.size(); ++s)
    {
        StoreSection section { titles[s % 3], {} };
        for (int i = 0; i < sectionSizes[s]; ++i)
            section.cards.push_back (card (prefix + juce::String (n++)));
        state.sections.push_back (section);
    }
    return state;
}

/** The rows and columns holding text-bright pixels (any channel above 0x70) in the area. */
juce::Rectangle<int> brightBox (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts with the edges swapped, so the first bright pixel sets all four. If none is found,
    // right stays at or below left and the result is an empty rectangle.
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 0x70 || c.getGreen() > 0x70 || c.getBlue() > 0x70)
            {
                // The right and bottom edges are exclusive, hence the + 1: a single bright pixel
                // at (85, 90) gives a box of 1 by 1.
                left = std::min (left, x), right = std::max (right, x + 1);
                top = std::min (top, y), bottom = std::max (bottom, y + 1);
            }
        }
    return right > left ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

// Sets the size before painting, because a button that was never laid out has no area to draw. The
// default width of 400 is what the fixed pixel positions in the tests below assume.
juce::Image paintCard (CardButton& button, int width = 400)
{
    button.setSize (width, CardButton::height);
    return button.createComponentSnapshot (button.getLocalBounds(), false);
}

// Tells the blue accent from the greys: for 0xff2796dd blue is 221 and red 39, well over the
// margin of 40, while in 0xff9c9c9c both are 156. The lower limit on blue rejects dark pixels.
bool isAccentish (juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getBlue() > 0x60; }

struct PanelFixture : ::testing::Test
{
    // Declared before the panel, which keeps a pointer to it, so the cache is built first and
    // destroyed last. Both of its functions are empty.
    tulo::StoreIconCache icons { {}, {} };
    StorePanelComponent panel { &icons };
    juce::StringArray links;
    int closes = 0;

    PanelFixture()
    {
        panel.onOpenLink = [this] (const juce::String& link)
        { links.add (link); };
        panel.onClose = [this]
        { ++closes; };
        // The default size for the tests that don't set their own; the expected panel position of
        // 167 across and 75 down follows from it.
        panel.setBounds (0, 0, 894, 671);
    }
};
} // namespace

TEST (StoreCardButton, RowsSitWhereAUserReadsThem)
{
    // Title row 12 to 34, description from 36 (42 high), bottom row at 80 (20 high); the text
    // column starts after the 56 px icon and a 12 px gap.
    const auto column = [] (int top, int bottom)
    { return juce::Rectangle<int>::leftTopRightBottom (80, top, 388, bottom); };

    // Each card here fills in only the texts under test, so that the bright box found can belong
    // to nothing else. The rows from 1 to 111 leave out the outline at the card's edges.
    CardButton nameOnly ({ "a", "Name", {}, "PLUGIN", {}, {}, {}, {} }, nullptr);
    const auto title = brightBox (paintCard (nameOnly), column (1, 111));
    EXPECT_GE (title.getY(), 12);
    EXPECT_LE (title.getBottom(), 34);

    CardButton described ({ "a", {}, "Two lines of words about the product, long enough to wrap onto the second line of the card for sure", "PLUGIN", {}, {}, {}, {} }, nullptr);
    // The search begins one row above the description's place, at 35, so that text sitting too
    // high is caught and not cut off.
    const auto description = brightBox (paintCard (described), column (35, 111));
    EXPECT_GE (description.getY(), 36);
    EXPECT_LE (description.getBottom(), 78);
    EXPECT_GT (description.getHeight(), 20); // two lines

    CardButton priced ({ "a", {}, {}, "PLUGIN", "USD 12.05", "Linux", {}, {} }, nullptr);
    const auto image = paintCard (priced);
    const auto bottomRow = brightBox (image, column (35, 111));
    EXPECT_GE (bottomRow.getY(), 80);
    EXPECT_LE (bottomRow.getBottom(), 100);
    // The price on the left, the platform label on the right of the same row.
    EXPECT_LT (brightBox (image, column (80, 100).withWidth (100)).getX(), 84);
    // Narrowing the column to 300 and beyond leaves the price out, so the right edge found is that
    // of the platform label.
    EXPECT_GT (brightBox (image, column (80, 100).withLeft (300)).getRight(), 380);
}

TEST (StoreCardButton, OutlineLightsOnlyOnALinkedCardUnderThePointer)
{
    CardButton linked (card ("a"), nullptr);
    // The arguments are pointer over and button down. The alpha values are fractions of 255: 0.6
    // gives 153 for hover, 0.9 gives 230 for pressed, and 0.35 gives 89 for the grey at rest.
    EXPECT_EQ (linked.outlineColour (true, false), juce::Colour (0xff2796dd).withAlpha (static_cast<juce::uint8> (153)));
    EXPECT_EQ (linked.outlineColour (true, true), juce::Colour (0xff2796dd).withAlpha (static_cast<juce::uint8> (230)));
    EXPECT_EQ (linked.outlineColour (false, false), juce::Colour (0xff9c9c9c).withAlpha (static_cast<juce::uint8> (89)));

    linked.setState (juce::Button::buttonOver);
    // Row 56 is halfway down the card's 112 px, so this pixel lies on the left outline, away from
    // the corners.
    const auto hovered = paintCard (linked).getPixelAt (0, 56);
    linked.setState (juce::Button::buttonDown);
    const auto pressed = paintCard (linked).getPixelAt (0, 56);
    EXPECT_TRUE (isAccentish (hovered));
    EXPECT_GT (pressed.getBlue(), hovered.getBlue()); // more of the accent when pressed
    EXPECT_EQ (linked.getTooltip(), "Opens in your browser or store");
    EXPECT_EQ (linked.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Without a link a click would lead nowhere, so the card must not look clickable: no accent,
    // no tooltip and the normal cursor, even when pressed.
    CardButton unlinked (card ("b", {}), nullptr);
    EXPECT_EQ (unlinked.outlineColour (true, true), juce::Colour (0xff9c9c9c).withAlpha (static_cast<juce::uint8> (89)));
    unlinked.setState (juce::Button::buttonDown);
    EXPECT_FALSE (isAccentish (paintCard (unlinked).getPixelAt (0, 56)));
    EXPECT_TRUE (unlinked.getTooltip().isEmpty());
    EXPECT_EQ (unlinked.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (StoreCardButton, ReadsOutItsKindPriceAndPlatform)
{
    CardButton button (card ("a"), nullptr);
    EXPECT_EQ (button.getTitle(), "Name a");
    EXPECT_EQ (button.getDescription(), "PLUGIN. USD 12.05. Linux. Drums for a");
    EXPECT_TRUE (button.getWantsKeyboardFocus());

    // Empty fields are left out together with their separators, so a card with just a kind reads
    // "APP" and not "APP. . .".
    CardButton bare ({ "b", "Bare", {}, "APP", {}, {}, {}, {} }, nullptr);
    EXPECT_EQ (bare.getDescription(), "APP");
}

TEST (StoreCardButton, ShowsTheFetchedIconElseItsKindDrawnOnTheTile)
{
    juce::Image orange (juce::Image::ARGB, 16, 16, true);
    orange.clear (orange.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (orange, png);
    const auto body = png.getMemoryBlock();

    // The fetch function holds its own copy of the PNG bytes and returns them for any address, so
    // no network is involved.
    tulo::StoreIconCache cache ([body] (const juce::String&) -> std::optional<juce::MemoryBlock>
                                { return body; },
                                {});
    int changes = 0;
    cache.onIconsChanged = [&changes]
    { ++changes; };
    auto withIcon = card ("a");
    withIcon.iconUrl = "https://cdn.example/a.png";
    CardButton button (withIcon, &cache);

    // Before the icon arrives: the dark tile with the plug-in's knob drawn on it.
    auto image = paintCard (button);
    // The tile covers 12 to 68 both ways. This point is near its lower left corner, where the knob
    // doesn't reach, so the plain tile colour shows.
    EXPECT_EQ (image.getPixelAt (20, 64), juce::Colour (0xff333333));
    EXPECT_FALSE (brightBox (image, { 12, 12, 56, 56 }).isEmpty());

    // The icon is delivered through the message loop; painting again without this wait could still
    // show the drawn knob.
    ASSERT_TRUE (tulo::test::pumpUntil ([&changes]
                                        { return changes > 0; }));
    image = paintCard (button);
    // The centre of the tile, 12 plus half of 56, which the knob or the icon covers.
    EXPECT_EQ (image.getPixelAt (40, 40), juce::Colours::orange);
}

TEST_F (PanelFixture, WidthAndHeightFollowTheEditorAndTheCatalogue)
{
    panel.setState (stateOf ({ 3 }));
    // Made up of 42 for the catalogue heading, 26 for the section heading and three card steps of
    // 120, each a card of 112 and a gap of 8.
    EXPECT_EQ (panel.contentHeight(), 428);
    // The height is the content's 428 plus 92 for the header and margins. Across, (894 - 560) / 2
    // gives 167; down, half of 671 rounds to 335, less 260 gives 75.
    EXPECT_EQ (panel.panelBounds(), juce::Rectangle<int> (167, 0, 560, 0).withHeight (520).withY (671 / 2 - 260));

    // The panel keeps 16 px to each side of the editor: a width of 400 leaves 368, and a height of
    // 400 leaves 368 where 520 is wanted. At 30 by 30 nothing is left, so the size stops at 0 and
    // does not go negative.
    const std::tuple<int, int, juce::Rectangle<int>> sizes[] = {
        { 400, 600, { 16, 40, 368, 520 } },
        { 1000, 700, { 220, 90, 560, 520 } },
        { 1000, 400, { 220, 16, 560, 368 } },
        { 30, 30, { 15, 15, 0, 0 } },
    };
    for (const auto& [w, h, expected] : sizes)
    {
        panel.setSize (w, h);
        EXPECT_EQ (panel.panelBounds(), expected) << w << " x " << h;
    }

    // The viewport lies 72 below the panel's top, 20 in from its sides, the cards 10 narrower.
    panel.setSize (1000, 700);
    // The height of 428 equals the content's, so three cards fit exactly with no scrolling, and 20
    // px remain below the viewport.
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (240, 162, 520, 428));
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (672, 100, 88, 32));
    // Positions of cards and headings are relative to the scrolled content, not the panel: 42 + 26
    // for the headings, then two steps of 120.
    EXPECT_EQ (panel.getCard (2).getBounds(), juce::Rectangle<int> (0, 42 + 26 + 240, 510, 112));
    EXPECT_EQ (panel.getSectionHeading (0).getBounds(), juce::Rectangle<int> (0, 42, 510, 26));

    panel.setState ({});
    // What remains without content is the 72 px above the viewport and the 20 px below it.
    EXPECT_EQ (panel.panelBounds().getHeight(), 92);
    EXPECT_FALSE (panel.getCatalogueHeading().isVisible());
    EXPECT_EQ (panel.getCardCount(), 0);
}

TEST_F (PanelFixture, PaintDimsTheEditorAndDrawsHeaderBodyAndSeparator)
{
    panel.setState (stateOf ({ 1 }));
    panel.setVisible (true);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
    const auto p = panel.panelBounds();
    // The snapshot starts out transparent, so the alpha read outside the panel is that of the
    // dimming layer alone.
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 140);
    EXPECT_EQ (image.getPixelAt (p.getX() + 10, p.getY() + 30), juce::Colour (0xff262626)); // header strip
    EXPECT_EQ (image.getPixelAt (p.getX() + 10, p.getY() + 60), juce::Colour (0xff333333)); // body
    // The accent line over the catalogue heading, across the content.
    const auto content = panel.getLocalArea (&panel.getContent(), panel.getContent().getLocalBounds());
    EXPECT_TRUE (isAccentish (image.getPixelAt (content.getX() + 100, content.getY())));
    EXPECT_EQ (panel.getCatalogueHeading().getText(), "Other Quorin Systems products");
    EXPECT_EQ (panel.getSectionHeading (0).getText(), "Plugins");
}

TEST_F (PanelFixture, EscapeClosesButNotWithCtrlAndClicksCloseOnlyOutside)
{
    // The return value says whether the key was used up. Escape with Ctrl or Shift, and keys the
    // panel has no use for, return false and stay available to others.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('s')));
    EXPECT_EQ (closes, 1);

    // Tab and the arrows only switch the focus ring on, and pass on.
    EXPECT_FALSE (panel.isKeyboardNavigation());
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (panel.isKeyboardNavigation());

    // Builds a left click at a point in the panel's own coordinates and calls the handler
    // directly, with no real pointer needed.
    const auto press = [this] (juce::Point<int> at)
    {
        const auto now = juce::Time::getCurrentTime();
        panel.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), juce::ModifierKeys::leftButtonModifier,
                                           1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel, &panel, now, at.toFloat(), now, 1, false));
    };
    const auto p = panel.panelBounds();
    // The list begins 20 px in from the panel's side, so 5 px in hits the panel itself and not the
    // viewport, which would take the click.
    press (p.getPosition() + juce::Point<int> (5, 60)); // inside, beside the list
    EXPECT_EQ (closes, 1);
    press ({ 4, 4 }); // the dimmed editor
    EXPECT_EQ (closes, 2);

    // triggerClick() posts the click as a message, so the count changes only once messages are
    // pumped.
    panel.getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([this]
                                        { return closes == 3; }));
    EXPECT_EQ (panel.getCloseButton().getDescription(), "Close the Store");
}

TEST_F (PanelFixture, CardsGoInSectionOrderWithFocusOrderFromFiveAndOpenOnlyTheirLink)
{
    EXPECT_EQ (panel.defaultFocusTarget(), &panel.getCloseButton());

    auto state = stateOf ({ 2, 1 });
    // The third card loses its link before the state is set, so one of the two cards clicked below
    // has nowhere to go.
    state.sections[1].cards[0].link = {};
    panel.setState (state);
    ASSERT_EQ (panel.getCardCount(), 3);
    EXPECT_EQ (panel.defaultFocusTarget(), &panel.getCard (0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel.getCard (i).getExplicitFocusOrder(), 5 + i);

    panel.getCard (1).triggerClick();
    panel.getCard (2).triggerClick();
    tulo::test::pumpFor (30);
    // Exactly one entry: the linked card reported its address, and the card without a link did not
    // call back at all, not even with an empty string.
    EXPECT_EQ (links, juce::StringArray ("https://maker.example/p"));

    // The same state again rebuilds nothing.
    auto* first = &panel.getCard (0);
    // Comparing addresses shows that the button is the same object. Rebuilding on an equal state
    // would needlessly destroy a card that may hold the focus.
    panel.setState (state);
    EXPECT_EQ (&panel.getCard (0), first);
}

TEST_F (PanelFixture, AnEmptyStorePaintsWhyItIsEmpty)
{
    using Fetch = vyr::store_list::ProductListFetch;
    panel.setVisible (true);
    for (const auto fetch : { Fetch::unreachable, Fetch::empty })
    {
        StoreViewModel model;
        // The fetch result goes in before setProducts(), because the state that call returns must
        // already carry the reason for the empty list.
        model.setCatalogueFetch (fetch);
        panel.setState (model.setProducts ({}));

        auto& notice = panel.getEmptyNotice();
        ASSERT_TRUE (notice.isVisible()) << static_cast<int> (fetch);
        EXPECT_EQ (notice.getText(), storeEmptyNotice (fetch));
        EXPECT_FALSE (panel.getCatalogueHeading().isVisible());
        EXPECT_EQ (panel.getCardCount(), 0);

        // The panel grows past its header to hold the notice, and the notice is what a user
        // reads there: the body's only text, a sentence wide, inside the notice's place.
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false);
        const auto p = panel.panelBounds();
        // Leaves out the header with its title and Close button, and 2 px along the edges for the
        // outline, so that bright pixels in the rest can only be body text.
        const auto body = p.withTrimmedTop (StorePanelComponent::headerHeight + 2).reduced (2);
        const auto place = panel.getLocalArea (&notice, notice.getLocalBounds());
        // 92 is the panel's height with no content at all, so this demands over 40 px of room for
        // the notice.
        EXPECT_GT (p.getHeight(), 92 + 40);
        const auto text = brightBox (image, body);
        ASSERT_FALSE (text.isEmpty()) << "no text in the empty store's body";
        // The box spans all bright pixels of the body, so stray text anywhere else would widen it
        // beyond the notice's place and fail here.
        EXPECT_TRUE (place.contains (text)) << text.toString() << " outside " << place.toString();
        EXPECT_GT (text.getWidth(), place.getWidth() / 2);
    }

    // Once cards come, the notice goes.
    panel.setState (stateOf ({ 1 }));
    EXPECT_FALSE (panel.getEmptyNotice().isVisible());
}
