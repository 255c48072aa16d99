/*
 * Shows the store model's rows in a scrolling list under a summary line and three buttons. Clicks
 * on rows and the "Select old" button change the selected flags in the model, and updateSummary
 * then recounts them and switches Delete on or off. Deleting goes from requestDelete through the
 * model, which words the question, to the owner's confirmation callback, and back into the model's
 * action once confirmed. After the rows have been replaced, refresh brings the summary, the list
 * height and the painting into step with them.
 */
#include "ui/settings/StoragePanel.h"

#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "ui/settings/SettingsLook.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 textColour = 0xffcccccc;
    constexpr juce::uint32 dimColour = 0xff888888;
    constexpr juce::uint32 accentColour = 0xff2796dd;
    // 30 days of 86400000 ms each, matching the button's text; the product is too large for a
    // signed 32-bit int.
    constexpr juce::int64 oldAgeMs = 2592000000;

    // Sets count to zero first, so the caller's earlier value does not matter.
    juce::int64 selectedBytes (const std::vector<StorageListModel::Row>& rows, int& count)
    {
        juce::int64 bytes = 0;
        count = 0;
        for (const auto& row : rows)
            if (row.selected)
            {
                ++count;
                bytes += row.sizeBytes;
            }
        return bytes;
    }
} // namespace

// Picks the largest unit that fits at least once and cuts off the rest: 90000 ms gives "1m" and
// 86399999 ms gives "23h". A negative time, as after the clock was set back, reads "now".
juce::String storageElapsedText (juce::int64 elapsedMs)
{
    const auto s = static_cast<double> (elapsedMs) / 1000.0;
    if (s / 86400.0 >= 1.0)
        return juce::String (static_cast<juce::int64> (s / 86400.0)) + "d";
    if (s / 3600.0 >= 1.0)
        return juce::String (static_cast<juce::int64> (s / 3600.0)) + "h";
    if (s / 60.0 >= 1.0)
        return juce::String (static_cast<juce::int64> (s / 60.0)) + "m";
    return "now";
}

// The provider keeps a reference to the processor, which must therefore outlive the panel. The
// document is looked up at each call; without one, no entry is marked in use.
StoragePanel::StoragePanel (PluginProcessor& processor, RequestConfirmation confirmation)
    : model (project::audioStoreFolder(), [&processor]
             {
                 auto* document = processor.getProjectDocument();
                 return document != nullptr ? document->storeReferenceSet() : std::set<juce::String>(); }),
      requestConfirmation (std::move (confirmation))
{
    summaryLabel.setFont (settingsRegularFont (14.0f));
    summaryLabel.setColour (juce::Label::textColourId, juce::Colour (textColour));
    addAndMakeVisible (summaryLabel);
    for (auto* button : { &selectOldButton, &deleteButton, &refreshButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (textColour));
        addAndMakeVisible (*button);
    }
    // The list is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    selectOldButton.onClick = [this]
    { selectOld(); };
    deleteButton.onClick = [this]
    { requestDelete(); };
    refreshButton.onClick = [this]
    { refresh(); };

    summaryLabel.setComponentID ("settings.storage.summary");
    selectOldButton.setComponentID ("settings.storage.select-old");
    deleteButton.setComponentID ("settings.storage.delete");
    refreshButton.setComponentID ("settings.storage.refresh");
    list.setComponentID ("settings.storage.list");

    refresh();
}

StoragePanel::~StoragePanel()
{
    // Members are destroyed in reverse order, the list before the viewport, so the viewport lets
    // go of it while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

void StoragePanel::refresh()
{
    model.refresh (juce::Time::currentTimeMillis());
    updateSummary();
    // The list's height depends on the number of rows, so the layout runs again even when the
    // panel's own size is unchanged.
    resized();
    list.repaint();
}

void StoragePanel::updateSummary()
{
    // Three rows of 1024 bytes with one ticked read "3 entries, 3.0 KB  |  1 selected (1.0 KB)".
    juce::int64 total = 0;
    for (const auto& row : model.rows)
        total += row.sizeBytes;
    auto text = juce::String (static_cast<int> (model.rows.size())) + " entries, " + formatByteSize (total);
    auto count = 0;
    const auto selected = selectedBytes (model.rows, count);
    if (count > 0)
        text << "  |  " << count << " selected (" << formatByteSize (selected) << ")";
    summaryLabel.setText (text, juce::dontSendNotification);
    deleteButton.setEnabled (count > 0);
}

void StoragePanel::selectOld()
{
    const auto now = juce::Time::currentTimeMillis();
    // Adds to the ticks already made and passes over rows in use or busy. Age is counted from when
    // the entry was last seen, not from its creation, and a row seen exactly 30 days ago is not
    // yet old.
    for (auto& row : model.rows)
        if (row.selectable && ! row.selected && row.lastSeenMs < now - oldAgeMs)
            row.selected = true;
    updateSummary();
    list.repaint();
}

void StoragePanel::requestDelete()
{
    // The model calls the outer lambda at once, and only when something is ticked; the inner one
    // waits for the answer.
    juce::Component::SafePointer<StoragePanel> safe (this);
    model.deleteSelected ([safe] (const juce::String& message, std::function<void()> action)
                          {
                              if (safe == nullptr || safe->requestConfirmation == nullptr)
                                  return;
                              // The question may be answered after the panel was rebuilt away.
                              safe->requestConfirmation (message, [safe, action = std::move (action)]
                                                         {
                                                             if (safe == nullptr)
                                                                 return;
                                                             // Needs the check above, because the action works on
                                                             // the model inside this panel.
                                                             action();
                                                             // The action has changed only the model, so the
                                                             // components have to follow.
                                                             safe->refresh(); }); });
}

void StoragePanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Heights are taken from what is left, so a panel that is too low ends with zero heights. At
    // 400 by 300 the summary takes 28, the buttons are 125 by 36 at y 34 and x 0, 133 and 266, and
    // the viewport gets the 220 below y 80.
    const auto s = juce::jmin (h, 28);
    summaryLabel.setBounds (0, 0, w, s);
    const auto g = juce::jmin (h - s, 6);
    const auto y = s + g;
    const auto b = juce::jmin (w / 3 - 8, 160);
    const auto bh = juce::jmin (h - s - g, 36);

    auto x = 0;
    auto first = true;
    for (auto* button : { &selectOldButton, &deleteButton, &refreshButton })
    {
        if (! first)
            x += juce::jmin (w - x, 8);
        first = false;
        const auto width = juce::jmin (w - x, b);
        button->setBounds (x, y, width, bh);
        x += width;
    }

    auto top = y + bh;
    top += juce::jmin (h - top, 10);
    viewport.setBounds (0, top, w, h - top);
    // Leaves room for the vertical scroll bar, and keeps one row of height for an empty store,
    // where paint writes its message.
    list.setBounds (0, 0, juce::jmax (viewport.getWidth() - viewport.getScrollBarThickness(), 10),
                    juce::jmax (static_cast<int> (model.rows.size()), 1) * rowHeight);
}

void StoragePanel::List::paint (juce::Graphics& g)
{
    const auto& rows = panel->model.rows;
    const auto width = getWidth();
    if (rows.empty())
    {
        g.setColour (juce::Colour (dimColour));
        g.setFont (settingsRegularFont (14.0f));
        g.drawText ("The shared sample store is empty.", 8, 0, juce::jmax (width - 16, 0), juce::jmax (juce::jmin (getHeight(), rowHeight), 0),
                    juce::Justification::centredLeft, false);
        return;
    }

    const auto now = juce::Time::currentTimeMillis();
    g.setFont (settingsRegularFont (13.0f));
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        const auto r = static_cast<int> (index);
        const auto y = rowHeight * r;
        // A ticked row gets the accent colour whatever its index; otherwise odd rows get a grey
        // stripe.
        if (row.selected)
            g.setColour (juce::Colour (accentColour).withAlpha (static_cast<juce::uint8> (0x59)));
        if (row.selected || r % 2 == 1)
        {
            if (! row.selected)
                g.setColour (juce::Colour (0xff333333).withAlpha (static_cast<juce::uint8> (0x59)));
            g.fillRect (0, y, width, rowHeight);
        }

        const auto rowColour = juce::Colour (row.selectable ? textColour : dimColour);
        const auto available = juce::jmax (width - 16, 0);
        // Each width is divided from what the earlier columns left, so rounding loses no pixel:
        // 302 gives 100, 50, 50, 51 and 51.
        const auto c1 = available / 3;
        const auto c2 = (available - c1) / 4;
        const auto c3 = (available - c1 - c2) / 3;
        const auto c4 = (available - c1 - c2 - c3) / 2;
        const auto c5 = available - c1 - c2 - c3 - c4;
        auto x = 8;
        // Moves x on at every call, so the columns have to be requested from left to right.
        const auto column = [&] (int columnWidth)
        {
            const auto box = juce::Rectangle<int> (x, y, columnWidth, rowHeight);
            x += columnWidth;
            return box;
        };

        g.setColour (rowColour);
        const auto name = row.isTemp ? "temp " + row.file.getFileName().substring (0, 8) : row.hash.substring (0, 12);
        g.drawText ((row.selected ? "[x] " : "[ ] ") + name, column (c1), juce::Justification::centredLeft, true);
        g.drawText (formatByteSize (row.sizeBytes), column (c2), juce::Justification::centredLeft, false);
        g.drawText ("age " + storageElapsedText (now - row.createdMs), column (c3), juce::Justification::centredLeft, false);
        g.drawText ("seen " + storageElapsedText (now - row.lastSeenMs), column (c4), juce::Justification::centredLeft, false);
        const auto status = column (c5);
        // Rows in use are not selectable either, so this is tested first; what remains is a temp
        // file inside the busy window.
        if (row.inUse)
        {
            g.setColour (juce::Colour (accentColour));
            g.drawText ("IN USE", status, juce::Justification::centredRight, false);
        }
        else if (! row.selectable)
        {
            g.setColour (juce::Colour (dimColour));
            g.drawText ("BUSY", status, juce::Justification::centredRight, false);
        }
    }
}

void StoragePanel::List::mouseDown (const juce::MouseEvent& event)
{
    // Integer division would turn -10 / 34 into 0 and hit the first row.
    if (event.y < 0)
        return;
    // A click at y 70 gives 70 / 34 = 2, the third row.
    const auto index = static_cast<size_t> (event.y / rowHeight);
    auto& rows = panel->model.rows;
    if (index >= rows.size())
        return;
    auto& row = rows[index];
    // Only ticking needs a selectable row; a tick can be taken off regardless.
    if (! row.selected && ! row.selectable)
        return;
    row.selected = ! row.selected;
    panel->updateSummary();
    repaint();
}
} // namespace tulo
