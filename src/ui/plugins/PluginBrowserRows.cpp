/*
 * Turns the model into a flat list of rows and answers the mouse on it. A change goes through
 * `rebuildRows`, `layoutRows` and a repaint, in that order, since new rows have no bounds until
 * they are laid out. What is open and which format is chosen is kept in `sectionOpen`, `groupOpen`
 * and `formatChoice`, because a rebuild throws the rows away. A press notes the row's index and
 * whether it hit the chip or the star; a drag or the release then decides what happens. References
 * into `rows` die with a rebuild.
 */
#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/plugins/PluginBrowserComponent.h"

namespace tulo
{
namespace
{
    // Rows share this one height, so row k starts at 40 * k.
    constexpr int rowHeight = 40;
    constexpr int dragThreshold = 5;
    // A control character keeps the parts of a row key apart, so maker "A B" with name "C" and
    // maker "A" with name "B C" get different keys, which a space between them would not ensure.
    const juce::String unitSeparator = juce::String::charToString ((juce::juce_wchar) 0x1f);
} // namespace

//==============================================================================
PluginBrowserComponent::Inner::Inner (PluginBrowserComponent& panel)
    : owner (panel)
{
}

// The events carry positions relative to this component, the same coordinates as the row bounds,
// so the panel can use them without converting.
void PluginBrowserComponent::Inner::mouseDown (const juce::MouseEvent& event) { owner.rowsMouseDown (event); }
void PluginBrowserComponent::Inner::mouseDrag (const juce::MouseEvent& event) { owner.rowsMouseDrag (event); }
void PluginBrowserComponent::Inner::mouseUp (const juce::MouseEvent& event) { owner.rowsMouseUp (event); }
// JUCE passes no position here, so the list asks for the mouse's place itself.
juce::MouseCursor PluginBrowserComponent::Inner::getMouseCursor() { return owner.rowsCursorAt (getMouseXYRelative()); }
void PluginBrowserComponent::Inner::paint (juce::Graphics& g) { owner.paintRows (g); }
help::HelpTarget PluginBrowserComponent::Inner::helpTargetAt (juce::Point<int> position) { return owner.rowsHelpTargetAt (position); }

//==============================================================================
juce::String PluginBrowserComponent::pluginFormatShortName (const juce::String& format)
{
    return format.equalsIgnoreCase ("AudioUnit") ? juce::String ("AU") : format;
}

// Takes the long and the short name of Audio Units alike, in either case; a format not named here
// gets grey.
juce::Colour PluginBrowserComponent::pluginFormatColour (const juce::String& format)
{
    if (format.equalsIgnoreCase ("VST3"))
        return juce::Colour (0xff27ae60);
    if (format.equalsIgnoreCase ("AudioUnit") || format.equalsIgnoreCase ("AU"))
        return juce::Colour (0xff8e44ad);
    return juce::Colour (0xff555555);
}

// Callers must run `layoutRows` afterwards. A closed section or group keeps its header and leaves
// out what lies under it.
void PluginBrowserComponent::rebuildRows()
{
    // The index points into the old rows, so after a rebuild a release could act on another row.
    // During a drag it is kept, since `dragging` already stops the release from counting as a
    // click.
    if (! dragging)
        pressedRow = -1;
    rows.clear();

    const auto filterActive = filterBox.getText().isNotEmpty();
    const auto emptyText = filterActive ? juce::String ("no matches") : emptyListText();

    DisplayRow favoritesHeader;
    favoritesHeader.text = "Favorites";
    // Favorites come first on screen but have index 2, so that 0 and 1 match the `sections` array
    // below.
    favoritesHeader.expanded = sectionOpen[2];
    favoritesHeader.section = 2;
    rows.push_back (favoritesHeader);
    if (sectionOpen[2])
    {
        if (model.favorites.empty())
        {
            DisplayRow messageRow;
            messageRow.kind = DisplayRow::message;
            messageRow.depth = 1;
            messageRow.section = 2;
            messageRow.text = filterActive ? "no matches" : "Tap a star to add a favorite";
            rows.push_back (messageRow);
        }
        // The flag is 1 for an instrument and 0 for an effect, the same value the loop below
        // passes as its section index. Both rows of one plug-in therefore build the same key and
        // share one format choice.
        for (const auto& item : model.favorites)
            rows.push_back (makePluginRow (item, 2, item.isInstrument ? 1 : 0, 1));
    }

    const PluginBrowserModel::Section* sections[] = { &model.effects, &model.instruments };
    for (int i = 0; i < 2; ++i)
    {
        const auto& section = *sections[i];
        DisplayRow header;
        header.text = section.title;
        header.expanded = sectionOpen[i];
        header.section = i;
        rows.push_back (header);
        if (! sectionOpen[i])
            continue;

        if (section.groups.empty())
        {
            DisplayRow messageRow;
            messageRow.kind = DisplayRow::message;
            messageRow.depth = 1;
            messageRow.section = i;
            messageRow.text = emptyText;
            rows.push_back (messageRow);
            continue;
        }
        for (const auto& group : section.groups)
        {
            // `emplace` leaves an existing entry alone, so a maker seen for the first time starts
            // closed and a known one keeps its state.
            const auto open = groupOpen.emplace (sectionGroupKey (i, group.maker), false).first->second;
            DisplayRow groupRow;
            groupRow.kind = DisplayRow::groupHeader;
            groupRow.depth = 1;
            groupRow.text = group.maker;
            groupRow.expanded = open;
            groupRow.itemCount = static_cast<int> (group.items.size());
            groupRow.section = i;
            groupRow.maker = group.maker;
            rows.push_back (groupRow);
            if (open)
                for (const auto& item : group.items)
                    rows.push_back (makePluginRow (item, i, i, 2));
        }
    }
}

// The three string lists run in parallel: index n in each belongs to variant n, and `chosen` is
// such an index.
PluginBrowserComponent::DisplayRow PluginBrowserComponent::makePluginRow (const PluginBrowserModel::Item& item, int section, int keyFlag, int depth) const
{
    DisplayRow row;
    row.kind = DisplayRow::plugin;
    row.depth = depth;
    row.text = item.name;
    row.isInstrument = item.isInstrument;
    row.isFavorite = item.isFavorite;
    row.section = section;
    row.keyFlag = keyFlag;
    row.maker = item.maker;
    for (const auto& variant : item.variants)
    {
        row.formats.add (variant.format);
        row.identifiers.add (variant.identifier);
        row.filesOrIdentifiers.add (variant.fileOrIdentifier);
    }
    row.key = juce::String (keyFlag) + unitSeparator + item.maker + unitSeparator + item.name;

    const auto count = static_cast<int> (item.variants.size());
    // The stored choice is an index that may be older than the present variants. A stored 2 with
    // two variants left gives 1, and with no variants at all it gives 0. The map itself is not
    // corrected.
    if (const auto found = formatChoice.find (row.key); found != formatChoice.end())
        row.chosen = found->second < 0 ? 0 : juce::jmin (found->second, juce::jmax (0, count - 1));
    // Without variants the identifier stays empty, which keeps `rowsMouseDrag` from dragging the
    // row.
    if (count > 0)
        row.identifier = row.identifiers[row.chosen];
    return row;
}

// Room for the scroll bar is left free whether or not it shows, so rows do not change width when
// it appears. The list is at least as high as the viewport, so its background fills the space
// under a short list: three rows need 120 pixels, but in a 500 pixel viewport the list is 500
// high.
void PluginBrowserComponent::layoutRows()
{
    const auto width = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k].bounds = { 0, rowHeight * static_cast<int> (k), width, rowHeight };
    rowList->setSize (width, juce::jmax (rowHeight * static_cast<int> (rows.size()), viewport.getHeight()));
}

// Clearing the map first also forgets makers that are not in the present model; they start closed
// when they come back, even after everything was opened.
void PluginBrowserComponent::setAllExpanded (bool open)
{
    for (auto& flag : sectionOpen)
        flag = open;
    groupOpen.clear();
    for (const auto& group : model.effects.groups)
        groupOpen[sectionGroupKey (0, group.maker)] = open;
    for (const auto& group : model.instruments.groups)
        groupOpen[sectionGroupKey (1, group.maker)] = open;
    rebuildRows();
    layoutRows();
    rowList->repaint();
}

// Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
juce::PopupMenu PluginBrowserComponent::makeFormatMenu (const DisplayRow& row)
{
    juce::PopupMenu menu;
    for (int i = 0; i < row.formats.size(); ++i)
        menu.addItem (i + 1, row.formats[i], true, i == row.chosen);
    return menu;
}

// Two formats switch at once, three or more open a menu, and fewer than two do nothing. `row` must
// not be an element of `rows` if it is to be read after the rebuild; `rowsMouseUp` passes a copy.
void PluginBrowserComponent::cycleFormat (const DisplayRow& row)
{
    const auto count = row.formats.size();
    if (count < 2)
        return;

    if (count == 2)
    {
        formatChoice[row.key] = (row.chosen + 1) % 2;
        rebuildRows();
        layoutRows();
        rowList->repaint();
        return;
    }

    // The menu is placed in screen coordinates, the chip is in the list's.
    const auto area = rowList->localAreaToGlobal (formatChipBounds (row));
    // The menu answers later, when the panel may be gone and the row replaced. The callback
    // therefore holds a pointer that turns null on deletion, and its own copy of the key.
    juce::Component::SafePointer<PluginBrowserComponent> safeThis (this);
    makeFormatMenu (row).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area),
                                        [safeThis, key = row.key] (int result)
                                        {
                                            if (result <= 0 || safeThis == nullptr)
                                                return;
                                            // Back from menu id to variant index: item 3 is
                                            // variant 2.
                                            safeThis->formatChoice[key] = result - 1;
                                            safeThis->rebuildRows();
                                            safeThis->layoutRows();
                                            safeThis->rowList->repaint();
                                        });
}

// The favorite is stored by maker and name, so it covers the plug-in in all its formats. The list
// may grow or shrink by a row under Favorites, and the view position is put back after the
// refresh.
void PluginBrowserComponent::toggleFavorite (const DisplayRow& row)
{
    processor.getPluginListStore().setPluginFavorite (row.maker, row.text, ! row.isFavorite);
    const auto position = viewport.getViewPosition();
    refresh();
    viewport.setViewPosition (position);
}

// The chip is at least 34 wide, otherwise its label plus 16, and ends 8 pixels before the right
// edge: a label of 30 gives 46. A single format gets a chip too, so callers that treat it as a
// button must check for two or more formats themselves.
juce::Rectangle<int> PluginBrowserComponent::formatChipBounds (const DisplayRow& row) const
{
    if (row.kind != DisplayRow::plugin || row.formats.isEmpty() || row.chosen >= row.formats.size())
        return {};
    const auto label = pluginFormatShortName (row.formats[row.chosen]);
    const auto w = juce::jmax (34, static_cast<int> (MachineAssets::europaFont (11.0f).getStringWidthFloat (label)) + 16);
    const auto& r = row.bounds;
    return { r.getX() + r.getWidth() - 8 - w, r.getY() + r.getHeight() / 2 - 10, w, 20 };
}

// The star sits 2 pixels left of the chip, or takes the chip's place at the right margin when
// there is none.
juce::Rectangle<int> PluginBrowserComponent::starBounds (const DisplayRow& row) const
{
    if (row.kind != DisplayRow::plugin)
        return {};
    const auto chip = formatChipBounds (row);
    const auto& r = row.bounds;
    const auto right = (chip.getWidth() > 0 && chip.getHeight() > 0) ? chip.getX() - 2 : r.getX() + r.getWidth() - 8;
    return { right - 32, r.getY() + r.getHeight() / 2 - 16, 32, 32 };
}

// Gives -1 for a point outside the rows, such as the blank space below the last one; callers test
// it with `isRow`.
int PluginBrowserComponent::rowIndexAt (juce::Point<int> position) const
{
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].bounds.contains (position))
            return static_cast<int> (k);
    return -1;
}

//==============================================================================
void PluginBrowserComponent::rowsMouseDown (const juce::MouseEvent& event)
{
    // A press only takes notes. Headers, chip and star act on release, so sliding off before
    // letting go cancels the click.
    pressedRow = rowIndexAt (event.getPosition());
    dragging = pressedOnChip = pressedOnStar = false;
    if (! isRow (pressedRow) || rows[(size_t) pressedRow].kind != DisplayRow::plugin)
        return;

    const auto& row = rows[(size_t) pressedRow];
    // With one format there is nothing to switch, so a press on that chip counts as a press on the
    // row and can begin a drag.
    if (row.formats.size() >= 2 && formatChipBounds (row).contains (event.getPosition()))
        pressedOnChip = true;
    else if (starBounds (row).contains (event.getPosition()))
        pressedOnStar = true;
}

void PluginBrowserComponent::rowsMouseDrag (const juce::MouseEvent& event)
{
    if (dragging || pressedOnChip || pressedOnStar || ! isRow (pressedRow))
        return;
    const auto& row = rows[(size_t) pressedRow];
    if (row.kind != DisplayRow::plugin || row.identifier.isEmpty())
        return;
    // The distance must round to more than 5: a move of 3 across and 4 down is exactly 5 and still
    // a click, while 4 and 4 is about 5.7 and starts the drag.
    if (juce::roundToInt (event.getMouseDownPosition().getDistanceFrom (event.getPosition())) <= dragThreshold)
        return;

    // A drag needs a container among the list's parents. Without one `dragging` stays false and
    // nothing starts.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (rowList.get());
    if (container == nullptr)
        return;
    // Set before the drag begins, so further mouse moves do not start a second one and a rebuild
    // meanwhile keeps the pressed row.
    dragging = true;
    const auto description = row.isInstrument ? dragdrop::makeHostedInstrument (row.identifier) : dragdrop::makeHostedEffectPlugin (row.identifier);
    container->startDragging (description, rowList.get(), juce::ScaledImage (makeDragImage (row.text), 1.0), false, nullptr);
}

void PluginBrowserComponent::rowsMouseUp (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    if (pressedOnStar && isRow (pressedRow))
    {
        // A copy, because `toggleFavorite` refreshes the list and replaces the rows while it still
        // uses its argument. The press is cleared first for the same reason: its index would be
        // stale afterwards.
        const auto row = rows[(size_t) pressedRow];
        pressedRow = -1;
        dragging = pressedOnStar = false;
        if (row.kind == DisplayRow::plugin && starBounds (row).contains (position))
            toggleFavorite (row);
        return;
    }

    if (pressedOnChip && isRow (pressedRow) && formatChipBounds (rows[(size_t) pressedRow]).contains (position))
    {
        // Copied because `cycleFormat` may rebuild the rows.
        const auto row = rows[(size_t) pressedRow];
        cycleFormat (row);
    }
    else if (! dragging && isRow (pressedRow) && rowIndexAt (position) == pressedRow)
    {
        // A reference will do here, as the row is not read again after `rebuildRows`.
        const auto& row = rows[(size_t) pressedRow];
        auto toggled = true;
        if (row.kind == DisplayRow::sectionHeader)
            sectionOpen[row.section] = ! sectionOpen[row.section];
        else if (row.kind == DisplayRow::groupHeader)
            groupOpen[sectionGroupKey (row.section, row.maker)] = ! row.expanded;
        else
            toggled = false;

        if (toggled)
        {
            rebuildRows();
            layoutRows();
            rowList->repaint();
        }
    }
    dragging = pressedOnChip = false;
    pressedRow = -1;
}

juce::MouseCursor PluginBrowserComponent::rowsCursorAt (juce::Point<int> position) const
{
    const auto index = rowIndexAt (position);
    if (! isRow (index))
        return juce::MouseCursor::NormalCursor;
    const auto& row = rows[(size_t) index];
    switch (row.kind)
    {
        case DisplayRow::sectionHeader:
        case DisplayRow::groupHeader:
            return juce::MouseCursor::PointingHandCursor;
        case DisplayRow::plugin:
            // The same test as in `rowsMouseDown`, so the pointing hand appears where a press
            // would be taken by the chip or the star.
            if ((row.formats.size() >= 2 && formatChipBounds (row).contains (position)) || starBounds (row).contains (position))
                return juce::MouseCursor::PointingHandCursor;
            return juce::MouseCursor::DraggingHandCursor;
        default:
            return juce::MouseCursor::NormalCursor;
    }
}

help::HelpTarget PluginBrowserComponent::rowsHelpTargetAt (juce::Point<int> position) const
{
    const auto index = rowIndexAt (position);
    if (! isRow (index))
        return {};
    const auto& row = rows[(size_t) index];
    switch (row.kind)
    {
        case DisplayRow::sectionHeader: return { "plugins.category", row.bounds };
        case DisplayRow::groupHeader: return { "plugins.manufacturer", row.bounds };
        case DisplayRow::message: return { "plugins.empty", row.bounds };
        default: break;
    }
    // Chip and star lie inside the row, so they are asked before the row's own help. The chip
    // answers here even with a single format.
    if (const auto chip = formatChipBounds (row); chip.contains (position))
        return { "plugins.format", chip };
    if (const auto star = starBounds (row); star.contains (position))
        return { "plugins.favorite", star };
    return { row.isInstrument ? "plugins.instrument" : "plugins.effect", row.bounds };
}
} // namespace tulo
