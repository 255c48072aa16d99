/*
 * Places the parts of the settings view and works out how tall its scrolled page has to be. The
 * fixed frame is set first, then the page is sized from contentHeight, and its area is handed to
 * the layout of the current tab. Row layouts cut strips off the top of one shared area, so the
 * order of calls is the order on screen. contentHeight repeats the arithmetic of layoutRows
 * without placing anything, so a height changed in one has to be changed in the other.
 */
#include "ui/settings/SettingsView.h"

#include "ui/settings/PluginsSettingsPanel.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int maximumHeaderHeight = 44;
    constexpr int sidebarWidth = 150;
    constexpr int plainRowHeight = 40;
    constexpr int entryRowHeight = 32;
    constexpr int indentWidth = 18;
    constexpr int toggleSize = 30;

    /** Takes up to `amount` from the top of the area, never more than is left. */
    juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int amount)
    {
        return area.removeFromTop (juce::jmin (amount, area.getHeight()));
    }
} // namespace

int SettingsView::closeCornerInset() const
{
    // Scaled layouts of the owner ask for a larger corner on the view or one of its parents.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (const auto* inset = c->getProperties().getVarPointer ("tuloCloseCornerInset"))
            return static_cast<int> (*inset);
    return 0;
}

// Asked by both contentHeight and layoutRows, which keeps the page's height in step with its
// visible rows. A group number other than 0, 1 or 2 is hidden.
bool SettingsView::isGroupShown (int group) const noexcept
{
    return group == 0 || (group == 1 && inputStageRowsVisible) || (group == 2 && outputStageRowsVisible);
}

void SettingsView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerHeight = juce::jmin (h, maximumHeaderHeight);

    confirmDialog.setBounds (0, 0, w, h);
    renameDialog.setBounds (0, 0, w, h);

    const auto inset = closeCornerInset();
    closeBounds = { w - inset - 40, 8, 28, 28 };
    helpButton.setBounds (w - inset - 80, 8, 28, 28);

    const auto sidebar = juce::jmin (w, sidebarWidth);
    tabBounds.clearQuick();
    // Height left for the tabs, with 8 pixels kept above and below. At h = 200 that is 200 - 44 -
    // 16 = 140: three tabs get 38, the fourth 26 and later ones 0.
    auto left = juce::jmax (h - headerHeight - 16, 0);
    auto y = headerHeight + 8;
    for (size_t i = 0; i < visibleTabs().size(); ++i)
    {
        const auto tabHeight = juce::jmin (38, left);
        // A tab without room still gets its empty rectangle, so positions in tabBounds match those
        // in visibleTabs().
        tabBounds.add ({ 8, y, juce::jmax (sidebar - 16, 0), tabHeight });
        y += tabHeight;
        left -= tabHeight;
    }

    viewport.setBounds (sidebar + 16, headerHeight + 12, juce::jmax (w - sidebar - 32, 0), juce::jmax (h - headerHeight - 24, 0));
    const auto vw = viewport.getWidth();
    const auto vh = viewport.getHeight();
    // The height is needed before the width, because a page taller than the viewport gives up the
    // scroll bar's thickness.
    const auto needed = contentHeight (vh);
    const auto contentWidth = needed > vh ? juce::jmax (vw - viewport.getScrollBarThickness(), 10) : juce::jmax (vw, 10);
    content.setSize (contentWidth, juce::jmax (vh, needed));

    auto area = content.getLocalBounds();
    if (currentTab == Tab::plugins && pluginsPanel != nullptr)
    {
        pluginsPanel->setBounds (area);
        return;
    }
    // From here on, components that exist tell which page is built. Each branch fills the page and
    // returns; the rows at the end are for pages that none of them claims.
    if (routingViewport != nullptr || hostNoticeLabel != nullptr)
    {
        layoutAudioTab (area);
        return;
    }
    if (storagePanel != nullptr || macrosPanel != nullptr)
    {
        for (juce::Component* panel : { static_cast<juce::Component*> (storagePanel.get()), static_cast<juce::Component*> (macrosPanel.get()) })
            if (panel != nullptr)
                panel->setBounds (area);
        return;
    }
    if (currentTab == Tab::appearance && lcdPreview != nullptr)
    {
        layoutAppearance (area);
        return;
    }
    if (filesInfoLabel != nullptr)
        filesInfoLabel->setBounds (takeTop (area, 40));
    // The rows must come first: they use up the top of the area, and the MIDI panel takes its
    // place from what is left.
    layoutRows (area);
    layoutMidiPanel (area);
}

int SettingsView::contentHeight (int available) const
{
    // These pages get exactly the viewport's height, so the outer viewport has nothing to scroll.
    if (currentTab == Tab::plugins || currentTab == Tab::storage || currentTab == Tab::macros || routingViewport != nullptr || hostNoticeLabel != nullptr)
        return available;
    if (currentTab == Tab::appearance && lcdPreview != nullptr)
        return appearanceContentHeight();
    // Plain pages have no entries. Three rows and the files note take 40 * 4 + 12 = 172, plus the
    // MIDI panel if there is one.
    if (layoutEntries.empty())
        return plainRowHeight * (rowLabels.size() + (filesInfoLabel != nullptr ? 1 : 0)) + 12 + midiPanelHeight();

    auto height = 12;
    auto headings = 0;
    for (const auto& entry : layoutEntries)
    {
        if (! isGroupShown (entry.visibilityGroup))
            continue;
        switch (entry.kind)
        {
            // The sums mirror layoutRows: 6 + 22 for the first header, 22 + 22 for later ones, and
            // 16 + 19 for a sub-heading.
            case SettingsLayoutEntry::Kind::sectionHeader: height += headings++ == 0 ? 28 : 44; break;
            case SettingsLayoutEntry::Kind::subHeading: height += 35; break;
            case SettingsLayoutEntry::Kind::row:
            case SettingsLayoutEntry::Kind::actionButton: height += entryRowHeight; break;
        }
    }
    return height + midiPanelHeight();
}

void SettingsView::layoutRows (juce::Rectangle<int>& area)
{
    const auto font = settingsRegularFont (15.0f);
    auto widest = 0.0f;
    const auto measure = [&] (int index)
    {
        if (auto* caption = rowLabels[index])
            widest = juce::jmax (widest, font.getStringWidthFloat (caption->getText()));
    };
    // Rows of folded groups are measured too, so the caption column keeps its width when Advanced
    // is opened or closed.
    if (layoutEntries.empty())
        for (int i = 0; i < rowLabels.size(); ++i)
            measure (i);
    else
        for (const auto& entry : layoutEntries)
            if (entry.kind == SettingsLayoutEntry::Kind::row)
                measure (entry.index);

    // Halves round to even, as the caption column was measured when it was designed.
    captionWidth = juce::jmin (static_cast<int> (std::nearbyint (widest)) + 8, area.getWidth() * 55 / 100);
    // In an area 600 wide with a widest caption of 180.5, the caption gets 180 + 8 = 188 and the
    // control 260. In one 300 wide, the caption is cut to 165 and the control to 300 - 165 - 6 =
    // 129.
    controlLimit = juce::jmin (area.getWidth() - captionWidth - 6, 260);

    if (layoutEntries.empty())
    {
        for (int i = 0; i < rowLabels.size(); ++i)
            layoutRow (area, i, 0, plainRowHeight);
        return;
    }

    auto headings = 0;
    for (const auto& entry : layoutEntries)
    {
        const auto shown = isGroupShown (entry.visibilityGroup);
        auto* heading = entry.kind == SettingsLayoutEntry::Kind::sectionHeader || entry.kind == SettingsLayoutEntry::Kind::subHeading ? sectionHeaders[entry.index] : nullptr;
        // A folded entry takes no space but would stay visible at its old place, so it is hidden
        // by hand. Section headers and action buttons need no such step, as they are recorded with
        // group 0.
        if (! shown)
        {
            if (entry.kind == SettingsLayoutEntry::Kind::subHeading && heading != nullptr)
                heading->setVisible (false);
            if (entry.kind == SettingsLayoutEntry::Kind::row)
            {
                if (auto* caption = rowLabels[entry.index])
                    caption->setVisible (false);
                if (auto* control = rowControls[entry.index])
                    control->setVisible (false);
            }
            continue;
        }
        switch (entry.kind)
        {
            case SettingsLayoutEntry::Kind::sectionHeader:
                takeTop (area, headings++ == 0 ? 6 : 22);
                if (heading != nullptr)
                    heading->setBounds (takeTop (area, 22));
                break;
            case SettingsLayoutEntry::Kind::subHeading:
            {
                takeTop (area, 16);
                const auto line = takeTop (area, 19);
                if (heading != nullptr)
                {
                    // Undoes the hiding of an earlier pass, when the group was folded.
                    heading->setVisible (true);
                    heading->setBounds (line.getX() + 12, line.getY(), line.getWidth() - 12, line.getHeight());
                }
                break;
            }
            case SettingsLayoutEntry::Kind::actionButton:
            {
                const auto line = takeTop (area, entryRowHeight);
                if (auto* button = actionButtons[entry.index])
                    button->setBounds (line.getX() + indentWidth, line.getY() + 4, juce::jmax (juce::jmin (line.getWidth() - indentWidth, 150), 0), 24);
                break;
            }
            case SettingsLayoutEntry::Kind::row:
                if (auto* caption = rowLabels[entry.index])
                    caption->setVisible (true);
                if (auto* control = rowControls[entry.index])
                    control->setVisible (true);
                layoutRow (area, entry.index, entry.indented ? indentWidth : 0, entryRowHeight);
                break;
        }
    }
}

// Cuts one line from left to right: indent, caption, a gap of 6, control. Each cut is limited to
// the width left, so a narrow page gives empty bounds and not negative ones. captionWidth and
// controlLimit must already be set by layoutRows for the current width.
void SettingsView::layoutRow (juce::Rectangle<int>& area, int index, int indent, int height)
{
    auto line = takeTop (area, height);
    line.removeFromLeft (juce::jmin (indent, line.getWidth()));
    const auto caption = line.removeFromLeft (juce::jmin (line.getWidth(), captionWidth));
    if (auto* label = rowLabels[index])
        label->setBounds (caption);
    line.removeFromLeft (juce::jmin (line.getWidth(), 6));
    const auto controlBounds = line.withWidth (juce::jmax (0, juce::jmin (line.getWidth(), controlLimit)));
    if (auto* control = rowControls[index])
        placeControl (*control, controlBounds);
}

void SettingsView::placeControl (juce::Component& control, juce::Rectangle<int> bounds) const
{
    if (dynamic_cast<juce::ToggleButton*> (&control) != nullptr)
    {
        // A toggle keeps its square size, centred in the first 40 pixels of the control column: in
        // a row 32 high it sits 5 from the left and 1 from the top.
        const auto x = bounds.getX() + (juce::jmin (bounds.getWidth(), 40) - toggleSize) / 2;
        const auto y = bounds.getY() + (bounds.getHeight() - toggleSize) / 2;
        control.setBounds (x, y, toggleSize, toggleSize);
        return;
    }
    control.setBounds (bounds.reduced (4));
}
} // namespace tulo
