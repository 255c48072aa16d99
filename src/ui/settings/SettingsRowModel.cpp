/*
 * Holds a tab's captions, controls, headings and buttons and works out where each one goes.
 * Captions and controls pair up by index, and a layout entry names one item by its kind and its
 * index in the matching array. With no entries the captions are stacked as plain rows; once there
 * is one, only the entries are stacked. `layoutRows` first fixes the caption column and control
 * limit that `layoutRow` relies on, then walks downward. `contentHeight` adds up the same steps
 * without placing anything, so the two must change together.
 */
#include "ui/settings/SettingsRowModel.h"

#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"

#include <cmath>

namespace tulo
{
namespace
{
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

SettingsRowModel::SettingsRowModel (juce::Component& parent) : content (parent) {}

SettingsRowModel::~SettingsRowModel() { clear(); }

void SettingsRowModel::addToContent (juce::Component& component)
{
    content.addAndMakeVisible (component, -1);
}

// The caption's index is the row's identity. `addControl` appends to a parallel array, so a
// caption needs its control before the next caption is added, or later controls land beside the
// wrong text.
juce::Label& SettingsRowModel::addCaption (const juce::String& text, const juce::String& componentId)
{
    auto* caption = rowLabels.add (new juce::Label ({}, text));
    caption->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
    caption->setFont (settingsRegularFont (15.0f));
    caption->setComponentID (componentId);
    addToContent (*caption);
    return *caption;
}

void SettingsRowModel::addRefresher (std::function<void()> refresher)
{
    rowRefreshers.push_back (std::move (refresher));
}

void SettingsRowModel::refresh() const
{
    for (const auto& refresh : rowRefreshers)
        if (refresh)
            refresh();
}

void SettingsRowModel::addSectionHeader (const juce::String& title)
{
    // `release()` hands ownership to the array. Sub-headings share it, so the index counts both
    // kinds together: a section header, a sub-heading and another section header get 0, 1 and 2.
    auto* header = sectionHeaders.add (ui::makeSectionHeader (title).release());
    addToContent (*header);
    layoutEntries.push_back ({ SettingsLayoutEntry::Kind::sectionHeader, sectionHeaders.size() - 1, false, 0 });
}

void SettingsRowModel::addSubHeading (const juce::String& title, int group)
{
    auto* header = sectionHeaders.add (new AppSubSectionHeader (title));
    addToContent (*header);
    layoutEntries.push_back ({ SettingsLayoutEntry::Kind::subHeading, sectionHeaders.size() - 1, false, group });
}

juce::TextButton& SettingsRowModel::addActionButton (const juce::String& text)
{
    auto* button = new juce::TextButton (text);
    actionButtons.add (button);
    addToContent (*button);
    layoutEntries.push_back ({ SettingsLayoutEntry::Kind::actionButton, actionButtons.size() - 1, false, 0 });
    return *button;
}

void SettingsRowModel::addRowEntry (int index, bool indented, int group)
{
    layoutEntries.push_back ({ SettingsLayoutEntry::Kind::row, index, indented, group });
}

bool SettingsRowModel::toggleGroup (int group)
{
    // Any number but 1 flips the output stage's flag, 0 included. Only the flag changes here; the
    // rows appear or vanish at the next `layoutRows`.
    auto& shown = group == 1 ? inputStageRowsVisible : outputStageRowsVisible;
    shown = ! shown;
    return shown;
}

void SettingsRowModel::clear()
{
    // Refreshers first: they point at the controls.
    rowRefreshers.clear();
    rowControls.clear();
    rowLabels.clear();
    layoutEntries.clear();
    sectionHeaders.clear();
    actionButtons.clear();
    inputStageRowsVisible = false;
    outputStageRowsVisible = false;
}

bool SettingsRowModel::isGroupShown (int group) const noexcept
{
    return group == 0 || (group == 1 && inputStageRowsVisible) || (group == 2 && outputStageRowsVisible);
}

int SettingsRowModel::contentHeight() const
{
    if (layoutEntries.empty())
        return plainRowHeight * rowLabels.size() + 12;

    auto height = 12;
    auto headings = 0;
    for (const auto& entry : layoutEntries)
    {
        if (! isGroupShown (entry.visibilityGroup))
            continue;
        switch (entry.kind)
        {
            // Equals what `layoutRows` takes: 6 + 22 for the first section header, 22 + 22 for
            // later ones, 16 + 19 for a sub-heading. One header and two shown rows come to 12 + 28
            // + 64 = 104.
            case SettingsLayoutEntry::Kind::sectionHeader: height += headings++ == 0 ? 28 : 44; break;
            case SettingsLayoutEntry::Kind::subHeading: height += 35; break;
            case SettingsLayoutEntry::Kind::row:
            case SettingsLayoutEntry::Kind::actionButton: height += entryRowHeight; break;
        }
    }
    return height;
}

void SettingsRowModel::layoutRows (juce::Rectangle<int>& area)
{
    const auto font = settingsRegularFont (15.0f);
    auto widest = 0.0f;
    const auto measure = [&] (int index)
    {
        if (auto* caption = rowLabels[index])
            widest = juce::jmax (widest, font.getStringWidthFloat (caption->getText()));
    };
    // Rows of hidden groups are measured too, so showing or hiding a group doesn't shift the
    // caption column.
    if (layoutEntries.empty())
        for (int i = 0; i < rowLabels.size(); ++i)
            measure (i);
    else
        for (const auto& entry : layoutEntries)
            if (entry.kind == SettingsLayoutEntry::Kind::row)
                measure (entry.index);

    // Halves round to even, as the caption column was measured when it was designed.
    captionWidth = juce::jmin (static_cast<int> (std::nearbyint (widest)) + 8, area.getWidth() * 55 / 100);
    // With a widest caption of 120.5 in a 400 wide area, the column is 120 + 8 = 128, under the
    // cap of 220, and controls get the smaller of 266 and 260.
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
        // A hidden entry takes no height, so those below move up. Its components must be hidden
        // explicitly, or they would stay on screen at their last bounds.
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
                    // Undoes the hiding done by an earlier pass while the group was closed.
                    heading->setVisible (true);
                    heading->setBounds (line.getX() + 12, line.getY(), line.getWidth() - 12, line.getHeight());
                }
                break;
            }
            case SettingsLayoutEntry::Kind::actionButton:
            {
                const auto line = takeTop (area, entryRowHeight);
                // 4 above, 24 for the button and 4 below fill the 32 high line. The outer clamp
                // keeps the width at 0 when the line is narrower than the indent.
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

// Cuts the line from the left: indent, caption column, a gap of 6, then the control. The indent
// shifts the whole row, so given the room an indented control also starts 18 further right.
void SettingsRowModel::layoutRow (juce::Rectangle<int>& area, int index, int indent, int height)
{
    auto line = takeTop (area, height);
    line.removeFromLeft (juce::jmin (indent, line.getWidth()));
    const auto caption = line.removeFromLeft (juce::jmin (line.getWidth(), captionWidth));
    if (auto* label = rowLabels[index])
        label->setBounds (caption);
    line.removeFromLeft (juce::jmin (line.getWidth(), 6));
    // The lower clamp matters in a tiny area: at width 10 the column is at most 5, and
    // `controlLimit` becomes 10 - 5 - 6 = -1.
    const auto controlBounds = line.withWidth (juce::jmax (0, juce::jmin (line.getWidth(), controlLimit)));
    if (auto* control = rowControls[index])
        placeControl (*control, controlBounds);
}

void SettingsRowModel::placeControl (juce::Component& control, juce::Rectangle<int> bounds) const
{
    // Toggles keep a fixed 30 square, centred in the first 40 of the control column: 5 from the
    // left given enough width, and 1 from the top of a 32 high line or 5 from that of a 40 high
    // one.
    if (dynamic_cast<juce::ToggleButton*> (&control) != nullptr)
    {
        const auto x = bounds.getX() + (juce::jmin (bounds.getWidth(), 40) - toggleSize) / 2;
        const auto y = bounds.getY() + (bounds.getHeight() - toggleSize) / 2;
        control.setBounds (x, y, toggleSize, toggleSize);
        return;
    }
    control.setBounds (bounds.reduced (4));
}

// `area` is a copy, so the shrinking done by `layoutRows` doesn't reach the caller.
void SettingsRowsPage::layout (juce::Rectangle<int> area) { host.rows().layoutRows (area); }

int SettingsRowsPage::contentHeight (int) const { return host.rows().contentHeight(); }
} // namespace tulo
