/*
 * Shows a searchable panel from which the user picks the control a macro should drive. The search
 * text goes to modelProvider, and the groups and sections it returns are flattened into one list
 * of rows, which layoutRows then stacks. Painting, clicks and help lookups read the same row
 * bounds, so they agree on what is where. Row indices hold only until the next rebuild, while the
 * selection is kept as a key. A first click on a target selects it and a second one reports it
 * through onTargetChosen.
 */
#include "ui/rack/MacroTargetPickerComponent.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/lcd/ArrowTriangle.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    namespace palette
    {
        const juce::Colour panelBackground { 0xff1e1e1e };
        const juce::Colour panelBorder { 0xff3a3a3a };
        const juce::Colour text { 0xffcccccc };
        const juce::Colour dimText { 0xff888888 };
        const juce::Colour accent { 0xff2796dd };
        const juce::Colour groupBand { 0xff262626 };
        const juce::Colour subgroupBand = juce::Colour (0xff333333).withAlpha ((juce::uint8) 102);
        const juce::Colour backdrop = juce::Colour (0xff000000).withAlpha ((juce::uint8) 140);
        const juce::Colour searchOutline { 0xff2a2a2a };
        // Derived from panelBackground, so it must stay below it: constants in one source file are
        // initialised in the order they are written.
        const juce::Colour separator = panelBackground.brighter (0.05f);
    } // namespace palette

    constexpr int groupHeaderHeight = 40, rowHeight = 44, clickSlop = 6;

    juce::Font regular (float height) { return MachineAssets::europaFont (height); }
    juce::Font bold (float height) { return MachineAssets::europaBoldFont (height); }
    // The cast drops the fraction, so the result can be just under one pixel short of the real
    // width.
    int textWidth (const juce::Font& font, const juce::String& text) { return static_cast<int> (font.getStringWidthFloat (text)); }

    // Builds the key under which a subgroup's open state is stored. The group index keeps equal
    // titles in different groups apart, and the control character stops index and title from
    // running together: without it, group 1 with "2A" and group 12 with "A" would both give "12A".
    juce::String subgroupKey (int group, const juce::String& name)
    {
        return juce::String (group) + juce::String::charToString (static_cast<juce::juce_wchar> (0x1F)) + name;
    }
} // namespace

//==============================================================================
void MacroTargetPickerComponent::RowsInner::mouseDown (const juce::MouseEvent& event) { picker->pressedRow = picker->rowIndexAt (event.getPosition()); }
// The event position is relative to the scrolled content, as are the row bounds, so no scroll
// offset has to be added.
void MacroTargetPickerComponent::RowsInner::mouseUp (const juce::MouseEvent& event) { picker->handleRowClick (event); }
void MacroTargetPickerComponent::RowsInner::paint (juce::Graphics& g) { picker->paintRows (g); }
help::HelpTarget MacroTargetPickerComponent::RowsInner::helpTargetAt (juce::Point<int> position) { return picker->rowHelpTargetAt (position); }

//==============================================================================
MacroTargetPickerComponent::MacroTargetPickerComponent()
{
    search.setComponentID ("macros.picker-search");
    search.setTextToShowWhenEmpty ("Search controls", palette::dimText);
    search.setColour (juce::TextEditor::textColourId, palette::text);
    search.setColour (juce::TextEditor::backgroundColourId, palette::panelBackground);
    search.setColour (juce::TextEditor::outlineColourId, palette::searchOutline);
    search.setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    search.setFont (regular (15.0f));
    search.setJustification (juce::Justification::centredLeft);
    search.onTextChange = [this]
    { refresh(); };
    search.onEscapeKey = [this]
    {
        // Escape closes open help first; the picker is dismissed only when there was no help to
        // close.
        if (! help::dismissHelpOnEscape (this, juce::KeyPress (juce::KeyPress::escapeKey)) && onDismiss != nullptr)
            onDismiss();
    };
    addAndMakeVisible (search);

    viewport.setScrollBarsShown (true, false);
    // Passing false leaves ownership with this component, since rowsInner is a member and the
    // viewport must not delete it.
    viewport.setViewedComponent (&rowsInner, false);
    addAndMakeVisible (viewport);
}

// Detaches the rows while both members still exist, so teardown does not depend on the order in
// which they are destroyed.
MacroTargetPickerComponent::~MacroTargetPickerComponent() { viewport.setViewedComponent (nullptr, false); }

// Starts each showing from the same state: groups open, subgroups closed and no search text. The
// text is cleared without a notification because refresh is called directly afterwards, which
// would otherwise build the list twice. Focus is taken only when the component is really on
// screen, as JUCE requires.
void MacroTargetPickerComponent::showForSlot (const juce::String& label)
{
    slotLabel = label;
    subgroupExpanded.clear();
    groupExpanded.fill (true);
    setVisible (true);
    toFront (false);
    search.setText ({}, juce::dontSendNotification);
    refresh();
    if (isShowing())
        search.grabKeyboardFocus();
}

// Fetches the model for the current search text and rebuilds the list from it, scrolled to the
// top. The selection is dropped, so a click made before the change cannot count as the first of
// two on the new list. Text of spaces alone counts as no search, and without a provider the list
// is built from an empty model.
void MacroTargetPickerComponent::refresh()
{
    selectedKey.clear();
    const auto query = search.getText().trim();
    searching = query.isNotEmpty();
    model = modelProvider != nullptr ? modelProvider (query) : MacroTargetPickerModel();
    rebuildRows();
    viewport.setViewPosition (0, 0);
    rowsInner.repaint();
}

juce::String MacroTargetPickerComponent::getTitleText() const
{
    return "Choose target" + (slotLabel.isNotEmpty() ? " for " + slotLabel : juce::String());
}

//==============================================================================
void MacroTargetPickerComponent::rebuildRows()
{
    // The stored index refers to the old list; after a rebuild it could name a different row, so a
    // press in progress is forgotten.
    pressedRow = -1;
    rows.clear();
    for (int i = 0; i < MacroTargetPickerModel::numGroups; ++i)
    {
        const auto& group = model.group (i);
        if (searching && group.sections.empty())
            continue;
        PickerRow header;
        header.kind = PickerRow::groupHeader;
        header.label = group.title;
        header.group = i;
        // Counts the targets in every section, whether or not their rows are currently shown.
        for (const auto& section : group.sections)
            header.count += static_cast<int> (section.rows.size());
        // A search opens the groups that have matches without touching the stored open state,
        // which applies again once the text is cleared.
        header.expanded = searching || groupExpanded[static_cast<size_t> (i)];
        rows.push_back (header);
        if (! header.expanded)
            continue;

        if (group.sections.empty())
        {
            PickerRow note;
            note.kind = PickerRow::note;
            note.indent = 1;
            note.group = i;
            // Reached only without a search, because searching skips empty groups further up.
            note.label = i == 2 ? "No effects in the rack" : "Nothing to map";
            rows.push_back (note);
            continue;
        }

        for (const auto& section : group.sections)
        {
            const auto stored = subgroupExpanded.find (subgroupKey (i, section.title));
            // A flat section has no header to click, so it must be open. For the others a missing
            // entry means closed, which is why clearing the map closes every subgroup.
            const auto open = section.flat || searching || (stored != subgroupExpanded.end() && stored->second);
            if (! section.flat)
            {
                PickerRow sub;
                sub.kind = PickerRow::subgroupHeader;
                sub.indent = 1;
                sub.label = sub.groupName = section.title;
                sub.group = i;
                sub.count = static_cast<int> (section.rows.size());
                sub.expanded = open;
                rows.push_back (sub);
            }
            if (! open)
                continue;
            for (const auto& candidate : section.rows)
            {
                PickerRow row;
                row.kind = PickerRow::target;
                row.indent = section.flat ? 1 : 2;
                row.label = candidate.text;
                row.group = i;
                row.groupName = section.title;
                row.address = candidate.target;
                // Identifies the target by its address instead of its row index. Rows with the
                // same address share a key and are highlighted together.
                row.key = candidate.target.instanceId + "/" + candidate.target.paramKey;
                rows.push_back (row);
            }
        }
    }

    // Without a search each group adds at least its header, so an empty list can only come from a
    // search.
    if (searching && rows.empty())
    {
        PickerRow note;
        note.kind = PickerRow::note;
        note.label = "No matches";
        rows.push_back (note);
    }
    layoutRows();
}

// Stacks the rows without gaps. A group header followed by two other rows gives y values of 0, 40
// and 84 and a total of 128. The content keeps its current position, so opening or closing a group
// does not jump to the top, and it is at least as tall as the viewport, so the background reaches
// the bottom.
void MacroTargetPickerComponent::layoutRows()
{
    const auto width = std::max (10, viewport.getMaximumVisibleWidth());
    int y = 0;
    for (auto& row : rows)
    {
        const auto h = row.kind == PickerRow::groupHeader ? groupHeaderHeight : rowHeight;
        row.bounds = { 0, y, width, h };
        y += h;
    }
    rowsInner.setBounds (rowsInner.getX(), rowsInner.getY(), width, std::max (y, viewport.getHeight()));
}

void MacroTargetPickerComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Leaves 20 pixels on each side within limits of 280 and 540, but never exceeds the component:
    // widths of 1000, 400 and 250 give 540, 360 and 250.
    const auto panelWidth = std::min (w, juce::jlimit (280, 540, w - 40));
    const auto panelHeight = std::min (h, std::max (200, h - 40));
    panel = { w / 2 - panelWidth / 2, h / 2 - panelHeight / 2, panelWidth, panelHeight };
    closeBounds = { panel.getRight() - 42, panel.getY() + 8, 28, 28 };

    auto content = panel.reduced (12);
    // With the 12 pixel margin this reserves 44 pixels, the height in which paint centres the
    // title.
    content.removeFromTop (32);
    search.setBounds (content.removeFromTop (34));
    content.removeFromTop (8);
    viewport.setBounds (content);
    // Row widths come from the viewport, so they are laid out again after its bounds are set. The
    // rows themselves stay, and with them the selection.
    layoutRows();
}

//==============================================================================
void MacroTargetPickerComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette::backdrop);
    const auto panelArea = panel.toFloat();
    g.setColour (palette::panelBackground);
    g.fillRoundedRectangle (panelArea, 8.0f);
    g.setColour (palette::panelBorder);
    g.drawRoundedRectangle (panelArea, 8.0f, 1.5f);

    const auto titleFont = bold (18.0f);
    const auto title = getTitleText();
    // Takes off 14 pixels of padding on each side, the close button and a gap of 8, so a 540 wide
    // panel leaves 476. The underline is capped to the same room when the title is shortened.
    const auto titleRoom = std::max (0, panel.getWidth() - 28 - closeBounds.getWidth() - 8);
    g.setFont (titleFont);
    g.setColour (palette::text);
    g.drawText (title, panel.getX() + 14, panel.getY(), titleRoom, 44, juce::Justification::centredLeft, true);
    g.setColour (palette::accent);
    g.fillRect (panel.getX() + 14, panel.getY() + 33, std::min (textWidth (titleFont, title), titleRoom), 2);

    const auto mark = closeBounds.toFloat().reduced (0.28f * static_cast<float> (closeBounds.getWidth()));
    g.setColour (palette::dimText);
    g.drawLine (mark.getX(), mark.getY(), mark.getRight(), mark.getBottom(), 2.0f);
    g.drawLine (mark.getX(), mark.getBottom(), mark.getRight(), mark.getY(), 2.0f);
}

// Shared by painting and the help lookup, so both see the same button. The width is measured with
// the font the label is drawn in; in a row at y 40 with height 44, the button starts at y 49.
juce::Rectangle<int> MacroTargetPickerComponent::mapButtonBounds (const PickerRow& row) const
{
    const auto width = std::max (48, textWidth (bold (12.0f), "Map") + 22);
    const auto& b = row.bounds;
    return { b.getX() + b.getWidth() - 12 - width, b.getY() + b.getHeight() / 2 - 13, width, 26 };
}

void MacroTargetPickerComponent::paintRows (juce::Graphics& g)
{
    g.fillAll (palette::panelBackground);
    for (const auto& row : rows)
    {
        const auto [x, y, w, h] = std::tuple (row.bounds.getX(), row.bounds.getY(), row.bounds.getWidth(), row.bounds.getHeight());
        const auto indentX = row.indent * 14 + 12;
        // Headers leave 20 pixels for the arrow. A target at indent 2 gets an indentX of 40 and a
        // textX of 48, and its label starts at 52.
        const auto textX = indentX + (row.kind == PickerRow::target ? 8 : 20);
        const auto header = row.kind == PickerRow::groupHeader || row.kind == PickerRow::subgroupHeader;

        if (header)
        {
            const auto group = row.kind == PickerRow::groupHeader;
            g.setColour (group ? palette::groupBand : palette::subgroupBand);
            if (group)
                g.fillRect (row.bounds);
            else
                g.fillRect (x, y + 1, w, h - 2);
            const auto box = group ? 14 : 12;
            drawArrowTriangle (g, juce::Rectangle<int> (indentX, y + h / 2 - box / 2, box, box).toFloat(),
                               row.expanded ? ArrowDirection::down : ArrowDirection::right, palette::text, 0.18f);
            const auto titleFont = bold (group ? 16.0f : 14.0f);
            const auto titleWidth = textWidth (titleFont, row.label);
            g.setFont (titleFont);
            g.setColour (palette::text);
            g.drawText (row.label, textX, y, w - textX - 12, h, juce::Justification::centredLeft, true);
            if (group)
            {
                g.setColour (palette::accent);
                g.fillRect (textX, y + h / 2 + 10, titleWidth, 2);
            }
            g.setFont (regular (13.0f));
            g.setColour (palette::dimText);
            g.drawText (" (" + juce::String (row.count) + ")", textX + titleWidth + 4, y, std::max (0, w - titleWidth - textX - 16), h,
                        juce::Justification::centredLeft, true);
        }
        else if (row.kind == PickerRow::target)
        {
            const auto selected = row.key == selectedKey && selectedKey.isNotEmpty();
            auto right = x + w - 12;
            if (selected)
            {
                g.setColour (palette::accent.withAlpha ((juce::uint8) 41));
                g.fillRect (x, y, w, h - 1);
                const auto pill = mapButtonBounds (row);
                // Ends the label 8 pixels before the button, so a long name is shortened instead
                // of running underneath it.
                right = pill.getX() - 8;
                g.setColour (palette::accent);
                g.fillRoundedRectangle (pill.toFloat(), 4.0f);
                g.setColour (juce::Colours::white);
                g.setFont (bold (12.0f));
                g.drawText ("Map", pill, juce::Justification::centred, false);
            }
            g.setColour (palette::text);
            g.setFont (regular (14.0f));
            g.drawText (row.label, textX + 4, y, std::max (0, right - textX - 4), h, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (palette::dimText);
            g.setFont (regular (13.5f));
            g.drawText (row.label, textX, y, w - textX - 12, h, juce::Justification::centredLeft, true);
        }
        g.setColour (palette::separator);
        g.fillRect (x, y + h - 1, w, 1);
    }
}

//==============================================================================
int MacroTargetPickerComponent::rowIndexAt (juce::Point<int> position) const
{
    // A rectangle excludes its bottom edge, so a point on the border of two rows belongs to the
    // lower one. Below the last row the result is -1.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].bounds.contains (position))
            return static_cast<int> (i);
    return -1;
}

void MacroTargetPickerComponent::handleRowClick (const juce::MouseEvent& event)
{
    // Clears the press whatever happens next, so each press leads to at most one click.
    const auto pressed = std::exchange (pressedRow, -1);
    // Counts as a click only if the pointer moved no more than 6 pixels and was released on the
    // row where it was pressed.
    if (juce::roundToInt (event.getDistanceFromDragStart()) > clickSlop || pressed < 0 || rowIndexAt (event.getPosition()) != pressed)
        return;
    const auto kind = rows[static_cast<size_t> (pressed)].kind;
    if (kind == PickerRow::groupHeader || kind == PickerRow::subgroupHeader)
        toggleGroup (pressed);
    else if (kind == PickerRow::target)
        selectOrChoose (pressed);
}

void MacroTargetPickerComponent::toggleGroup (int rowIndex)
{
    // This reference points into rows, which rebuildRows clears, so it must not be read after that
    // call.
    const auto& row = rows[static_cast<size_t> (rowIndex)];
    if (row.kind == PickerRow::groupHeader)
        groupExpanded[static_cast<size_t> (juce::jlimit (0, MacroTargetPickerModel::numGroups - 1, row.group))] = ! row.expanded;
    else
        subgroupExpanded[subgroupKey (row.group, row.groupName)] = ! row.expanded;
    // The selected row may be about to disappear, and a hidden selection must not turn a later
    // first click into a choice.
    selectedKey.clear();
    rebuildRows();
    rowsInner.repaint();
}

// The whole row takes the second click, not just the painted button. Clicking another target moves
// the selection there and reports nothing.
void MacroTargetPickerComponent::selectOrChoose (int rowIndex)
{
    const auto& row = rows[static_cast<size_t> (rowIndex)];
    if (row.key != selectedKey)
    {
        selectedKey = row.key;
        rowsInner.repaint();
        return;
    }
    if (onTargetChosen != nullptr)
        onTargetChosen (row.address);
}

//==============================================================================
void MacroTargetPickerComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if ((! panel.contains (at) || closeBounds.contains (at)) && onDismiss != nullptr)
        onDismiss();
}

bool MacroTargetPickerComponent::keyPressed (const juce::KeyPress& key)
{
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onDismiss != nullptr)
            onDismiss();
        // Plain Escape is consumed even without a dismiss handler. With Shift, Ctrl or Alt held,
        // it is left for others to handle.
        return true;
    }
    return false;
}

help::HelpTarget MacroTargetPickerComponent::helpTargetAt (juce::Point<int> position)
{
    if (closeBounds.contains (position))
        return { "view.close", closeBounds };
    return {};
}

help::HelpTarget MacroTargetPickerComponent::rowHelpTargetAt (juce::Point<int> position) const
{
    const auto index = rowIndexAt (position);
    if (index < 0)
        return {};
    const auto& row = rows[static_cast<size_t> (index)];
    switch (row.kind)
    {
        case PickerRow::groupHeader:
        case PickerRow::subgroupHeader:
            return { "macros.picker-group", row.bounds };
        case PickerRow::note:
            return { "macros.picker-note", row.bounds };
        default:
            break;
    }
    // The button is painted only on the selected row, so elsewhere the same spot belongs to the
    // row itself.
    if (row.key == selectedKey && mapButtonBounds (row).contains (position))
        return { "macros.picker-map", mapButtonBounds (row) };
    return { "macros.picker-target", row.bounds };
}
} // namespace tulo
