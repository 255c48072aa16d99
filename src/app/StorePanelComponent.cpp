/*
 * Draws a centred panel over a dimmed area and fills its scrolling list from a StoreState.
 * setState compares the new state with the held one, rebuilds the headings and cards when the
 * sections differ, and runs resized to place them. Layout, painting and the outside-click test
 * share panelBounds, whose height follows contentHeight, so they agree on where the panel is.
 * Focus changes come from a desktop-wide listener that scrolls the list and repaints the focus
 * ring, which shows only once a navigation key has set keyboardNavigation. Closing and opening
 * links are left to the callbacks.
 */
#include "StorePanelComponent.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 mainText = 0xffcccccc;
    constexpr juce::uint32 secondaryText = 0xff9c9c9c;
    constexpr juce::uint32 panelFill = 0xff333333;
    constexpr juce::uint32 headerFill = 0xff262626;
    constexpr juce::uint32 accent = 0xff2796dd;

    constexpr int sectionHeadingHeight = 26;
    constexpr int cardGap = 8;
    constexpr int catalogueTop = 42; // 10 gap, 22 heading, 10 gap
    constexpr int scrollMargin = 4;
    constexpr int noticeTop = 10, noticeHeight = 60; // room for three lines of the notice

    void drawFocusRing (juce::Graphics& g, juce::Rectangle<int> bounds)
    {
        g.setColour (juce::Colour (accent).withAlpha (static_cast<juce::uint8> (230)));
        g.drawRoundedRectangle (bounds.toFloat(), 3.0f, 1.5f);
    }
} // namespace

//==============================================================================
void StorePanelComponent::Content::paint (juce::Graphics& g)
{
    // The line belongs to the heading: with the heading at y = 10 it falls on row 0 of the
    // content. Without sections neither is shown.
    if (! panel.catalogueHeading.isVisible())
        return;
    g.setColour (juce::Colour (accent).withAlpha (static_cast<juce::uint8> (140)));
    g.fillRect (0, panel.catalogueHeading.getY() - 10, getWidth(), 1);
}

void StorePanelComponent::Content::paintOverChildren (juce::Graphics& g)
{
    if (! panel.keyboardNavigation)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Only direct children are ringed here. Controls placed on the panel itself get their ring
    // from StorePanelComponent::paintOverChildren, so the two never draw the same one.
    if (focused == nullptr || focused->getParentComponent() != this || ! focused->isVisible())
        return;
    // Cards span the full content width, so a ring 3 wider on each side would be clipped. It is
    // held to the content's edges: -3 to width + 3 becomes 0 to width.
    drawFocusRing (g, focused->getBounds().expanded (3).constrainedWithin (getLocalBounds()));
}

//==============================================================================
StorePanelComponent::StorePanelComponent (StoreIconCache* icons) : iconCache (icons), content (std::make_unique<Content> (*this))
{
    setTitle ("Store");
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // The children inherit this look. It is a member that the component only points to, so the
    // destructor has to detach it.
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("Store", juce::dontSendNotification);
    titleLabel.setFont (vyr::ui::boldCondensedFont (18.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (mainText));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // False keeps ownership with the unique_ptr; the viewport only refers to the content.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (8);
    viewport.setWantsKeyboardFocus (false);
    viewport.getVerticalScrollBar().setWantsKeyboardFocus (false);
    viewport.getHorizontalScrollBar().setWantsKeyboardFocus (false);
    // The viewport comes before Close in the focus order, and so do the cards nested in it.
    // defaultFocusTarget relies on this to find the first card before Close.
    viewport.setExplicitFocusOrder (1);
    addAndMakeVisible (viewport);

    closeButton.setTitle ("Close");
    closeButton.setDescription ("Close the Store");
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setExplicitFocusOrder (2);
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (panelFill));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (mainText));
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    catalogueHeading.setText ("Other Quorin Systems products", juce::dontSendNotification);
    catalogueHeading.setFont (vyr::ui::regularCondensedFont (14.0f));
    catalogueHeading.setColour (juce::Label::textColourId, juce::Colour (secondaryText));
    catalogueHeading.setJustificationType (juce::Justification::centredLeft);
    catalogueHeading.setInterceptsMouseClicks (false, false);
    // Added hidden, like the notice below: setState decides which of the two is shown.
    content->addChildComponent (catalogueHeading);

    emptyNotice.setFont (vyr::ui::regularCondensedFont (16.0f));
    emptyNotice.setColour (juce::Label::textColourId, juce::Colour (mainText));
    emptyNotice.setJustificationType (juce::Justification::centred);
    // A scale of 1 stops the label from squeezing long text sideways; it wraps within the notice's
    // height instead.
    emptyNotice.setMinimumHorizontalScale (1.0f);
    emptyNotice.setInterceptsMouseClicks (false, false);
    content->addChildComponent (emptyNotice);

    juce::Desktop::getInstance().addFocusChangeListener (this);
    setVisible (false);
}

StorePanelComponent::~StorePanelComponent()
{
    // Teardown runs from the outside in: no more focus reports first, then the viewport lets go of
    // the content, and only then are the cards, headings and content destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
    cards.clear();
    sectionHeadings.clear();
    content.reset();
    // The base Component outlives the lookAndFeel member, so its pointer is cleared while the
    // member still exists.
    setLookAndFeel (nullptr);
}

//==============================================================================
int StorePanelComponent::contentHeight() const
{
    // Must step exactly as layoutContent does, or the list is cut short or scrolls too far. A
    // notice alone takes 10 + 60 + 10 = 80, and nothing to show takes 0. One section of two cards
    // takes 42 + 26 + 2 * (112 + 8) = 308, which includes a gap after the last card.
    if (state.sections.empty())
        return state.emptyNotice.isEmpty() ? 0 : noticeTop + noticeHeight + noticeTop;
    auto total = catalogueTop;
    for (const auto& section : state.sections)
        total += sectionHeadingHeight + static_cast<int> (section.cards.size()) * (CardButton::height + cardGap);
    return total;
}

juce::Rectangle<int> StorePanelComponent::panelBounds() const
{
    const auto w = getWidth(), h = getHeight();
    const auto pw = w <= 32 ? 0 : std::min (w - 32, maxPanelWidth);
    // At least 16 stays free on each side, and 92 is what the panel needs around the list: 72
    // above and 20 below. In an 800 by 600 component with 308 of content the panel is 560 by 400
    // at (120, 100). Taller content stops at h - 32 and scrolls; very small components give 0
    // rather than a negative size.
    const auto ph = std::max (std::min (h - 32, contentHeight() + 92), 0);
    return { w / 2 - pw / 2, h / 2 - ph / 2, pw, ph };
}

void StorePanelComponent::resized()
{
    const auto p = panelBounds();
    headerArea = { p.getX(), p.getY(), p.getWidth(), headerHeight };
    // The inner width, with 20 kept free on each side: 520 in a 560 panel.
    const auto a = p.getWidth() <= 40 ? 0 : p.getWidth() - 40;

    // Close sits at the right end of the inner width, at offset 432 of 520. When less than its 88
    // is left it is centred and overhangs evenly: an inner width of 40 gives an offset of -24.
    const auto closeX = a >= 88 ? p.getX() + 20 + a - 88 : p.getX() + 20 + (a - 88) / 2;
    closeButton.setBounds (closeX, p.getY() + 10, 88, 32);
    // The title takes what Close leaves over; the min keeps its width from going negative.
    titleLabel.setBounds (p.getX() + 20, p.getY(), a - std::min (a, 88), headerHeight);
    viewport.setBounds (p.getX() + 20, p.getY() + 72, a, std::max (p.getHeight() - 92, 0));
    // The 8 of the scroll bar and 2 of space are always set aside, so the cards keep their width
    // whether or not the bar shows.
    layoutContent (std::max (viewport.getWidth() - 10, 0));
}

void StorePanelComponent::layoutContent (int width)
{
    content->setSize (width, contentHeight());
    emptyNotice.setBounds (0, noticeTop, width, noticeHeight);
    if (state.sections.empty())
        return;

    catalogueHeading.setBounds (0, 10, width, 22);
    auto y = catalogueTop;
    // The cards lie in one flat list across all sections, so this index runs on while c restarts
    // in each section. The loop conditions also check the component lists, which keeps the indexes
    // in range if those are shorter than the state.
    size_t cardIndex = 0;
    for (size_t s = 0; s < state.sections.size() && s < sectionHeadings.size(); ++s)
    {
        sectionHeadings[s]->setBounds (0, y, width, sectionHeadingHeight);
        y += sectionHeadingHeight;
        for (size_t c = 0; c < state.sections[s].cards.size() && cardIndex < cards.size(); ++c, ++cardIndex)
        {
            cards[cardIndex]->setBounds (0, y, width, CardButton::height);
            y += CardButton::height + cardGap;
        }
    }
}

//==============================================================================
void StorePanelComponent::setState (const StoreState& newState)
{
    // hasState lets the first call through even when the new state equals the default one.
    if (hasState && newState == state)
        return;

    // When only the notice changed, the card components stay, and with them their focus.
    const auto rebuild = ! (hasState && newState.sections == state.sections);
    state = newState;
    hasState = true;
    catalogueHeading.setVisible (! state.sections.empty());
    emptyNotice.setText (state.emptyNotice, juce::dontSendNotification);
    emptyNotice.setVisible (state.sections.empty() && state.emptyNotice.isNotEmpty());

    auto focusedIndex = -1;
    if (rebuild)
    {
        // Read before the rebuild, because destroying the focused card loses the focus and the
        // index with it.
        focusedIndex = focusedCardIndex();
        rebuildCards();
    }

    // Called directly: the panel's height depends on the content, but the component's own size has
    // not changed, so no resize would be reported.
    resized();
    repaint();

    if (focusedIndex < 0)
        return;
    if (! cards.empty())
    {
        // Focus returns only after the layout, so that scrolling to the card uses its new bounds.
        // With index 4 focused and three cards left, min (4, 2) picks the last one.
        auto& card = *cards[static_cast<size_t> (std::min (focusedIndex, getCardCount() - 1))];
        if (card.isShowing())
            card.grabKeyboardFocus();
    }
    else if (isShowing())
    {
        // The list lost its last card while one had focus, so focus goes to the default target.
        grabInitialFocus();
    }
}

int StorePanelComponent::focusedCardIndex() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return -1;
    // A component inside a card counts as that card. The result is -1 when focus is elsewhere or
    // nowhere.
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].get() == focused || cards[i]->isParentOf (focused))
            return static_cast<int> (i);
    return -1;
}

void StorePanelComponent::rebuildCards()
{
    cards.clear();
    sectionHeadings.clear();

    // The number runs on across the sections, so Tab follows the cards from top to bottom.
    auto focusOrder = 5;
    for (const auto& section : state.sections)
    {
        auto heading = std::make_unique<juce::Label>();
        heading->setText (section.title, juce::dontSendNotification);
        heading->setTitle (section.title);
        heading->setFont (vyr::ui::boldCondensedFont (15.0f));
        heading->setColour (juce::Label::textColourId, juce::Colour (mainText));
        heading->setInterceptsMouseClicks (false, false);
        content->addAndMakeVisible (*heading);
        sectionHeadings.push_back (std::move (heading));

        for (const auto& storeCard : section.cards)
        {
            auto card = std::make_unique<CardButton> (storeCard, iconCache);
            card->setExplicitFocusOrder (focusOrder++);
            // The link is copied into the callback, so a click does not depend on the state the
            // card was built from. A card with an empty link does nothing when clicked.
            card->onClick = [this, link = storeCard.link]
            {
                if (link.isNotEmpty() && onOpenLink)
                    onOpenLink (link);
            };
            content->addAndMakeVisible (*card);
            cards.push_back (std::move (card));
        }
    }
}

void StorePanelComponent::setLayout (const StoreLayout& newLayout)
{
    if (newLayout == layout)
        return;
    layout = newLayout;
    resized();
    repaint();
}

// Returns the first control in focus order that is enabled, visible and wants the keyboard, or
// null, in which case grabInitialFocus focuses the panel itself.
juce::Component* StorePanelComponent::defaultFocusTarget()
{
    juce::KeyboardFocusTraverser traverser;
    for (auto* candidate : traverser.getAllComponents (this))
    {
        auto* parent = candidate->getParentComponent();
        if (candidate->isEnabled() && (parent == nullptr || parent->isEnabled()) && candidate->isVisible() && candidate->getWantsKeyboardFocus())
            return candidate;
    }
    return nullptr;
}

void StorePanelComponent::grabInitialFocus()
{
    if (! isShowing())
        return;
    if (auto* target = defaultFocusTarget())
        target->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

//==============================================================================
void StorePanelComponent::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the panel's bare background arrive here too and must not close it. Both positions
    // are in this component's coordinates.
    if (! panelBounds().contains (event.getPosition()) && onClose)
        onClose();
}

void StorePanelComponent::visibilityChanged()
{
    // Each showing starts without a ring, until a navigation key is pressed.
    if (isVisible())
        keyboardNavigation = false;
}

void StorePanelComponent::paint (juce::Graphics& g)
{
    {
        // The opaque panel covers its inside whole: the veil goes only where it shows.
        const juce::Graphics::ScopedSaveState saved (g);
        // The hole is inset by 6, just over the corner radius of 5, so the veil still reaches the
        // area outside the rounded corners.
        g.excludeClipRegion (panelBounds().reduced (6));
        g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (140)));
    }

    const auto p = panelBounds().toFloat();
    g.setColour (juce::Colour (panelFill));
    g.fillRoundedRectangle (p, 5.0f);

    // The radius shrinks on a panel narrower than 10, so the two top corners cannot overlap. The
    // path rounds only those; the header's lower edge is straight against the list.
    const auto r = std::min (p.getWidth() / 2.0f, 5.0f);
    const auto c = r * 0.45f;
    const auto x = p.getX(), y = p.getY(), right = p.getRight(), bottom = y + static_cast<float> (headerHeight);
    juce::Path header;
    header.startNewSubPath (x, y + r);
    header.cubicTo (x, y + r - c, x + r - c, y, x + r, y);
    header.lineTo (right - r, y);
    header.cubicTo (right - r + c, y, right, y + r - c, right, y + r);
    header.lineTo (right, bottom);
    header.lineTo (x, bottom);
    header.closeSubPath();
    g.setColour (juce::Colour (headerFill));
    g.fillPath (header);

    g.setColour (juce::Colour (secondaryText).withAlpha (static_cast<juce::uint8> (140)));
    // The half-pixel inset centres the 1-wide stroke on whole pixels and keeps it inside the
    // panel.
    g.drawRoundedRectangle (p.getX() + 0.5f, p.getY() + 0.5f, std::max (p.getWidth() - 1.0f, 0.0f), std::max (p.getHeight() - 1.0f, 0.0f), 5.0f, 1.0f);
}

void StorePanelComponent::paintOverChildren (juce::Graphics& g)
{
    if (! keyboardNavigation)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused->getParentComponent() == this && focused->isVisible())
        drawFocusRing (g, focused->getBounds().expanded (3));
}

bool StorePanelComponent::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
        || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        keyboardNavigation = true;
        content->repaint();
        repaint();
        // The key is only noted, not used, so that Tab can still move the focus.
        return false;
    }

    const auto mods = key.getModifiers();
    // Escape with Shift, Ctrl or Alt passes on. Plain Escape is consumed even when no onClose is
    // set.
    if (code == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void StorePanelComponent::globalFocusChanged (juce::Component* focused)
{
    if (! isVisible())
        return;

    if (focused != nullptr && content->isParentOf (focused))
    {
        // The bounds are converted from the parent's coordinates, so this also works for a
        // component nested inside a card.
        const auto bounds = content->getLocalArea (focused->getParentComponent(), focused->getBounds());
        const auto view = viewport.getViewArea();
        // Scrolls only as far as needed and leaves a fully visible card where it is. In a view 200
        // high at 0, a card from 188 to 300 moves the view to 300 + 4 - 200 = 104; going back to
        // the card at 68 moves it to 64.
        if (bounds.getY() < view.getY())
            viewport.setViewPosition (0, std::max (bounds.getY() - scrollMargin, 0));
        else if (bounds.getBottom() > view.getBottom())
            viewport.setViewPosition (0, bounds.getBottom() + scrollMargin - view.getHeight());
    }
    // The ring may have left one component for the other, and each paints its own, so both are
    // redrawn.
    content->repaint();
    repaint();
}
} // namespace tulo
