/*
 * Shows the news client's items as a scrolling column of rows, or a status line in the same place
 * when there are none. A rebuild replaces all rows and stores the client's generation number; the
 * timer compares that number and rebuilds only when it has changed. New rows have no bounds, so a
 * rebuild lays them out itself, as resizing does. The close button and Escape share one path,
 * which stops the timer and hides the overlay before the owner is told.
 */
#include "NewsOverlay.h"

#include "services/store/StoreLinks.h"

#include <algorithm>

namespace vyr::ui
{
namespace
{
    const juce::Colour overlayBackground (0xff1e1e1e);
    const juce::Colour separator (0x599c9c9c);
    const juce::Colour dateColour (0xff9c9c9c);
    const juce::Colour textColour (0xffcccccc);
    const juce::Colour focusColour (0xff2796dd);

    constexpr int rowGap = 14;
    // These heights are the sums of the slices Row::resized takes: 16 + 22 + 2 + 36 = 76, and 4 +
    // 26 more for the button makes 106. Change them together.
    constexpr int plainRowHeight = 76;
    constexpr int linkedRowHeight = 106;

    void styleRowLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setBorderSize ({});
        // A scale of 1 stops the label from squeezing long text sideways to make it fit.
        label.setMinimumHorizontalScale (1.0f);
        label.setJustificationType (juce::Justification::topLeft);
    }
} // namespace

NewsOverlay::Row::Row (const news::NewsItem& item, int readMoreFocusOrder, std::function<void()> onReadMore)
{
    styleRowLabel (dateLabel, item.publishedAt, regularCondensedFont (14.0f), dateColour);
    styleRowLabel (titleLabel, item.title, boldCondensedFont (19.0f), textColour);
    styleRowLabel (summaryLabel, item.summary, regularCondensedFont (15.0f), textColour);
    for (auto* label : { &dateLabel, &titleLabel, &summaryLabel })
        addAndMakeVisible (label);

    // Gives assistive technology the whole item on the row itself, as title and description.
    setTitle (item.title);
    setDescription (item.publishedAt + ". " + item.summary);

    if (item.link.isNotEmpty())
    {
        readMoreButton = std::make_unique<juce::TextButton> ("Read more");
        readMoreButton->setTitle ("Read more: " + item.title);
        readMoreButton->setExplicitFocusOrder (readMoreFocusOrder);
        readMoreButton->onClick = std::move (onReadMore);
        addAndMakeVisible (*readMoreButton);
    }
}

void NewsOverlay::Row::resized()
{
    auto area = getLocalBounds();
    const auto take = [&area] (int wanted)
    { return area.removeFromTop (std::min (wanted, area.getHeight())); };

    dateLabel.setBounds (take (16));
    titleLabel.setBounds (take (22));
    take (2);
    summaryLabel.setBounds (take (36));

    if (readMoreButton != nullptr)
    {
        take (4);
        const auto button = take (26);
        readMoreButton->setBounds (0, button.getY(), std::min (getWidth(), 96), button.getHeight());
    }
}

NewsOverlay::NewsOverlay (news::NewsService& newsClient, std::function<void()> closeCallback) : client (newsClient), onClose (std::move (closeCallback))
{
    // Child components inherit this look, as long as they have none of their own.
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("News", juce::dontSendNotification);
    titleLabel.setFont (boldCondensedFont (24.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setTitle ("News");
    addAndMakeVisible (titleLabel);

    closeButton.setTitle ("Close news");
    closeButton.setExplicitFocusOrder (1);
    closeButton.onClick = [this]
    { close(); };
    addAndMakeVisible (closeButton);

    statusLabel.setFont (regularCondensedFont (18.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (statusLabel);

    listViewport.setViewedComponent (&content, false);
    listViewport.setScrollBarsShown (true, false);
    listViewport.setTitle ("News items");
    listViewport.setExplicitFocusOrder (2);
    // The focus ring is painted by the overlay and not by the focused button, so scrolling has to
    // repaint the overlay for the ring to follow.
    listViewport.onVisibleAreaChanged = [this]
    {
        if (showFocusRing)
            repaint();
    };
    addAndMakeVisible (listViewport);

    setOpaque (true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("News");
    setVisible (false);
}

NewsOverlay::~NewsOverlay()
{
    stopTimer();
    // The viewport does not own the content, and the look is a member too, so both are detached
    // before the members are destroyed.
    listViewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void NewsOverlay::rebuild()
{
    // The number is read before the items. If the client changes in between, the stored number is
    // already old and the next tick rebuilds; the other way round, that change could be missed.
    lastRevision = client.generation();
    const auto items = client.items();

    rows.clear();
    int focusOrder = 2;
    for (const auto& item : items)
    {
        const auto link = item.link;
        // Only rows with a link use up a focus number, after the close button's 1. Items with
        // link, no link, link get 2, 0 and 3, where 0 means no explicit order. The link is
        // captured by value because the item list ends with this method.
        auto row = std::make_unique<Row> (item, item.link.isNotEmpty() ? focusOrder++ : 0, [this, link]
                                          {
                                              // A feed's link is outside text: only a plain https
                                              // address reaches the browser, never "file:" or a script.
                                              if (openLink && tulo::isSafeStoreLink (link))
                                                  openLink (link); });
        content.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // "No news yet." needs both answers from the client; in any other state the list reads as
    // offline.
    statusLabel.setText (client.finished() && client.fetchedFromNetwork() ? "No news yet." : "No news offline.",
                         juce::dontSendNotification);
    statusLabel.setVisible (rows.empty());
    content.setVisible (! rows.empty());

    layoutRows();
    repaint();
}

void NewsOverlay::enableFocusRing()
{
    showFocusRing = true;
    repaint();
}

void NewsOverlay::layoutRows()
{
    // Room for the scroll bar is kept even when it is hidden, so the text does not shift when it
    // appears.
    const auto width = std::max (listViewport.getWidth() - listViewport.getScrollBarThickness(), 0);

    int y = 0;
    for (auto& row : rows)
    {
        const auto height = row->hasLink() ? linkedRowHeight : plainRowHeight;
        row->setBounds (0, y, width, height);
        y += height + rowGap;
    }

    // Takes off the gap added after the last row. A plain and a linked row give 76 + 14 + 106 + 14
    // = 210, so the content is 196 high.
    content.setSize (width, rows.empty() ? 0 : y - rowGap);
}

void NewsOverlay::paint (juce::Graphics& g)
{
    g.fillAll (overlayBackground);
    if (getWidth() - 16 > 16)
    {
        g.setColour (separator);
        g.fillRect (16, 52, getWidth() - 32, 1);
    }
}

void NewsOverlay::paintOverChildren (juce::Graphics& g)
{
    if (! showFocusRing)
        return;

    // The ring is drawn only for a showing control inside the overlay, not for the overlay itself.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused == this || ! isParentOf (focused) || ! focused->isShowing())
        return;

    // The control's bounds are converted to overlay coordinates and widened by 2. Clipping to the
    // viewport keeps the ring of a half-scrolled button from running over the header.
    auto ring = getLocalArea (focused, focused->getLocalBounds()).expanded (2);
    if (listViewport.isParentOf (focused))
        ring = ring.getIntersection (listViewport.getBounds());
    ring = ring.getIntersection (getLocalBounds());

    if (! ring.isEmpty())
    {
        g.setColour (focusColour);
        g.drawRect (ring, 2);
    }
}

bool NewsOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with Shift, Ctrl or Alt is left unhandled, so it can pass on to the parent.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    close();
    return true;
}

void NewsOverlay::close()
{
    // A second call while hidden does nothing, so the owner hears of each closing once.
    if (! isVisible())
        return;

    stopTimer();
    setVisible (false);
    if (onClose)
        onClose();
}

void NewsOverlay::focusOfChildComponentChanged (FocusChangeType)
{
    if (showFocusRing)
        repaint();
}

void NewsOverlay::resized()
{
    const auto w = std::max (getWidth() - 32, 0);
    const auto h = std::max (getHeight(), 0);
    const auto header = std::min (h, 52);
    const auto closeRoom = std::min (w, 84);

    // In a width of 400, w is 368 and the button starts at 284 + 16 = 300, ending 16 short of the
    // right edge. When w is below 84 the first term turns negative and centres the button instead:
    // a width of 72 gives x = -6.
    closeButton.setBounds ((closeRoom - 84) / 2 + (w - closeRoom) + 16, (header - 30) / 2, 84, 30);
    titleLabel.setBounds (16, 0, w - closeRoom, header);

    // The gap above the list and the margin below shrink to what is left, so the list height does
    // not go negative. A height of 300 gives a list from 60 to 292.
    const auto gap = std::min (h - header, 8);
    auto listHeight = h - header - gap;
    listHeight -= std::min (listHeight, 8);

    statusLabel.setBounds (16, header + gap, w, listHeight);
    listViewport.setBounds (16, header + gap, w, listHeight);
    layoutRows();
}

void NewsOverlay::timerCallback()
{
    if (! isVisible() || client.generation() == lastRevision)
        return;

    client.markAllRead();
    // This has to be asked before the rebuild, which deletes the row holding the focused button.
    // Focus then moves to the close button, so keyboard users stay inside the overlay.
    const auto focusInContent = content.isParentOf (juce::Component::getCurrentlyFocusedComponent());
    rebuild();
    if (focusInContent && closeButton.isShowing())
        closeButton.grabKeyboardFocus();
}
} // namespace vyr::ui
