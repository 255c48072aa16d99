/*
 * Draws a modal-style effect chooser: a dimmed backdrop, a centred panel with a search box, and a
 * scrolling list of favourites, built-in effects and plugins. A search text goes to modelProvider,
 * whose sections rebuildRows flattens into a list of DisplayRow; layoutRows then gives the rows
 * their rectangles. Painting, clicks and help lookups all read that same list through shared
 * bounds helpers, so what is drawn and what reacts stay aligned. Expansion state, format choices
 * and the selection are kept outside the rows under string keys, because the rows are thrown away
 * on each rebuild. Results leave through callbacks such as onPluginChosen, onBuiltInChosen and
 * onDismiss, which are tested for null before use.
 */
#include "ui/rack/EffectPickerComponent.h"

#include "effects/EffectCatalogue.h"
#include "hosting/PluginIconCache.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/lcd/ArrowTriangle.h"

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
        const juce::Colour noteColour { 0xffe67e22 };
        // The uint8 cast selects the withAlpha overload that takes 0 to 255, so 102 means 40
        // percent opacity. The float overload takes 0 to 1, as in the 0.25f used for the icon
        // placeholder.
        const juce::Colour groupBand = juce::Colour (0xff333333).withAlpha ((juce::uint8) 102);
        const juce::Colour sectionBand { 0xff262626 };
        const juce::Colour backdrop = juce::Colour (0xff000000).withAlpha ((juce::uint8) 140);
        const juce::Colour searchOutline { 0xff2a2a2a };
        const juce::Colour star { 0xfff2c14e };
        const juce::Colour separator { 0xff282828 };
        const juce::Colour vst3Chip { 0xff27ae60 };
        const juce::Colour audioUnitChip { 0xff8e44ad };
        const juce::Colour otherChip { 0xff555555 };
    } // namespace palette

    constexpr int sectionHeaderHeight = 36, groupHeaderHeight = 34, itemHeight = 44;
    // Largest pointer travel in pixels, after rounding, between press and release that still
    // counts as a click on a row: 6.4 rounds to 6 and passes, 6.6 rounds to 7 and does not.
    constexpr int clickSlop = 6;

    juce::Font regular (float height) { return MachineAssets::europaFont (height); }
    juce::Font bold (float height) { return MachineAssets::europaBoldFont (height); }

    // Truncates the width, so the result can be up to a pixel short. textWidthUp rounds up and is
    // the one to use when the text must fit its box without being cut.
    int textWidth (const juce::Font& font, const juce::String& text) { return static_cast<int> (font.getStringWidthFloat (text)); }
    int textWidthUp (const juce::Font& font, const juce::String& text) { return static_cast<int> (std::ceil (font.getStringWidthFloat (text))); }

    // A control character that does not normally occur in titles or names, so the joined parts of
    // a key cannot run into one another.
    juce::String unitSeparator() { return juce::String::charToString (static_cast<juce::juce_wchar> (0x1F)); }

    // Prefixes the section index, so groups with the same title in two sections keep separate
    // expanded states.
    juce::String groupKeyFor (int section, const juce::String& group) { return juce::String (section) + unitSeparator() + group; }

    juce::String formatChipLabel (const juce::String& format) { return format == "AudioUnit" ? juce::String ("AU") : format; }

    juce::Colour formatChipColour (const juce::String& format)
    {
        if (format == "VST3")
            return palette::vst3Chip;
        if (format == "AudioUnit" || format == "AU")
            return palette::audioUnitChip;
        return palette::otherChip;
    }

    // Leaves 4 pixels above and below the icon, held between 12 and 20. A 24 pixel row gives 16,
    // while the 44 pixel item rows reach the cap of 20.
    int iconSizeFor (int rowHeight) { return juce::jlimit (12, 20, rowHeight - 8); }

    /** Bold first letter, regular rest; the total width. */
    int drawTitleWord (juce::Graphics& g, int x, int centreY, const juce::String& text, float height, juce::Colour colour, bool underline)
    {
        if (text.isEmpty())
            return 0;
        const auto first = text.substring (0, 1), rest = text.substring (1);
        // The box is 4 pixels taller than the font and centred on centreY. At height 16 it is 20
        // tall, so the underline starts 9 pixels below centreY.
        const auto boxHeight = static_cast<int> (height) + 4;
        const auto top = centreY - boxHeight / 2;
        // Both parts are measured rounded up because they are drawn without ellipsis, and the
        // second part starts exactly where the first box ends.
        const auto firstWidth = textWidthUp (bold (height), first);
        const auto restWidth = textWidthUp (regular (height), rest);
        g.setColour (colour);
        g.setFont (bold (height));
        g.drawText (first, x, top, firstWidth, boxHeight, juce::Justification::centredLeft, false);
        g.setFont (regular (height));
        g.drawText (rest, x + firstWidth, top, restWidth, boxHeight, juce::Justification::centredLeft, false);
        const auto total = firstWidth + restWidth;
        if (underline)
        {
            g.setColour (palette::accent);
            g.fillRect (x, centreY + boxHeight / 2 - 1, total, 2);
        }
        return total;
    }

    // Measures what drawTitleWord would draw, without a Graphics. The two must use the same fonts
    // and rounding, or the help area of a section title no longer matches its text.
    int titleWordWidth (const juce::String& text, float height)
    {
        if (text.isEmpty())
            return 0;
        return textWidthUp (bold (height), text.substring (0, 1)) + textWidthUp (regular (height), text.substring (1));
    }

    juce::Path starPath (juce::Point<float> centre)
    {
        // The star is 16 pixels across, centred in the larger square from starBounds, so the
        // clickable area extends well past the drawn shape.
        juce::Path path;
        path.addStar (centre, 5, 3.52f, 8.0f);
        return path;
    }
} // namespace

// Maps an effect type key to the name of its icon asset. The two often differ in case or wording,
// as with sampleRateReduce and samplerate, so a new effect needs an entry here. An unknown key
// gives an empty string, and paintRows draws a plain rounded square when no valid icon results.
juce::String effectIconKey (const juce::String& effectTypeKey)
{
    static const std::map<juce::String, juce::String> keys {
        { "gain", "gain" },
        { "stereoWidth", "stereowidth" },
        { "saturation", "saturation" },
        { "bitCrush", "bitcrush" },
        { "sampleRateReduce", "samplerate" },
        { "graphicEq", "graphiceq" },
        { "qvx160Compressor", "qvx160" },
        { "limiter", "limiter" },
        { "gate", "gate" },
        { "ducker", "ducker" },
        { "chorus", "chorus" },
        { "flanger", "flanger" },
        { "phaser", "phaser" },
        { "autoWah", "autowah" },
        { "tremolo", "tremolo" },
        { "delay", "delay" },
        { "stutter", "stutter" },
        { "reverb", "reverb" },
        { "vinyl", "vinyl" },
        { "tapeWobble", "tapewobble" },
        { "qv560Eq", "qv560" },
        { "filter", "filter" },
        { "overCompensator", "overcompensator" },
        { "trenShaper", "trenshaper" },
        { "blockbusta", "blockbusta" },
        { "thicc", "thicc" },
    };
    const auto found = keys.find (effectTypeKey);
    return found != keys.end() ? found->second : juce::String();
}

//==============================================================================
EffectPickerComponent::RowsInner::RowsInner (EffectPickerComponent& owner) : picker (&owner) {}

// The canvas only forwards events. Their positions are relative to the canvas, which is the same
// space as DisplayRow::bounds, so the picker can compare them directly without allowing for
// scrolling.
void EffectPickerComponent::RowsInner::mouseDown (const juce::MouseEvent& event) { picker->handleRowPress (event); }
void EffectPickerComponent::RowsInner::mouseUp (const juce::MouseEvent& event) { picker->handleRowClick (event); }
void EffectPickerComponent::RowsInner::paint (juce::Graphics& g) { picker->paintRows (g); }
help::HelpTarget EffectPickerComponent::RowsInner::helpTargetAt (juce::Point<int> position) { return picker->rowHelpTargetAt (position); }

//==============================================================================
EffectPickerComponent::EffectPickerComponent()
    : iconCache (PluginIconCache::shared()), rowsInner (*this), helpButton (std::make_unique<help::HelpToggleButton>())
{
    search.setComponentID ("picker.search");
    search.setTextToShowWhenEmpty ("Search effects", palette::dimText);
    search.setColour (juce::TextEditor::textColourId, palette::text);
    search.setColour (juce::TextEditor::backgroundColourId, palette::panelBackground);
    search.setColour (juce::TextEditor::outlineColourId, palette::searchOutline);
    search.setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    search.setFont (regular (15.0f));
    search.setJustification (juce::Justification::centredLeft);
    // Each edit runs a full refresh, which also drops the selection, clears the note and scrolls
    // back to the top.
    search.onTextChange = [this]
    { refresh(); };
    // The text editor handles Escape itself while it has focus, so dismissal is wired here as well
    // as in keyPressed.
    search.onEscapeKey = [this]
    {
        if (onDismiss != nullptr)
            onDismiss();
    };
    addAndMakeVisible (search);

    viewport.setScrollBarsShown (true, false);
    // Passing false leaves ownership with this class, since rowsInner is a member and must not be
    // deleted by the viewport.
    viewport.setViewedComponent (&rowsInner, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (*helpButton);
}

EffectPickerComponent::~EffectPickerComponent()
{
    // Detaches the canvas before the members are destroyed, so the viewport never holds a pointer
    // to a component that has already gone.
    viewport.setViewedComponent (nullptr, false);
}

// Opens the picker with an empty search and no note or selection. Expanded sections, expanded
// groups and format choices are not reset, so they carry over from the last time it was open.
void EffectPickerComponent::show()
{
    setVisible (true);
    toFront (false);
    note.clear();
    // The change is made silently because refresh is called right after; a notification would
    // build the list a second time.
    search.setText ({}, juce::dontSendNotification);
    refresh();
    // JUCE expects a component to be on screen before it takes keyboard focus, and setVisible
    // alone does not ensure that when a parent is hidden.
    if (isShowing())
        search.grabKeyboardFocus();
}

// Shows a message strip above the list, or removes it when the text is empty. Call it after show,
// because show and refresh both clear the note; typing in the search box removes it too.
void EffectPickerComponent::setNote (const juce::String& text)
{
    note = text;
    resized();
    repaint();
}

void EffectPickerComponent::refresh()
{
    note.clear();
    selectedKey.clear();
    refreshModel();
    rebuildRows();
    // The layout is redone because clearing a note gives its 30 pixels, a 24 pixel strip and a 6
    // pixel gap, back to the list. The scroll reset follows, once the canvas has its new size.
    resized();
    viewport.setViewPosition (0, 0);
    rowsInner.repaint();
}

// Fetches the model for the trimmed search text, so a search of only spaces counts as no search.
// Without a provider the sections come from a default model. The rows are untouched until
// rebuildRows runs.
void EffectPickerComponent::refreshModel()
{
    const auto text = search.getText().trim();
    searching = text.isNotEmpty();
    auto model = modelProvider != nullptr ? modelProvider (text) : EffectPickerModel();
    // This order fixes the section indices used throughout: 0 for built-in effects, 1 for plugins
    // and 2 for favourites.
    sections = { std::move (model.builtIn), std::move (model.plugins), std::move (model.favorites) };
}

// Does no range check, so callers must pass 0, 1 or 2.
const EffectPickerModel::Section& EffectPickerComponent::sectionAt (int index) const
{
    return sections[static_cast<size_t> (index)];
}

// Turns the sections into a flat list in display order. The kind values are 0 for a section
// header, 1 for a group header, 2 for an item and 3 for a note line. Nothing may hold a reference
// into rows across this call, because the vector is cleared and refilled.
void EffectPickerComponent::rebuildRows()
{
    // A rebuild between press and release cancels the pending click, since the index may now name
    // another row. A press on a format chip is kept, and handleRowClick checks it again against
    // the new row.
    if (! pressedOnFormatChip)
        pressedRow = -1;
    rows.clear();

    // Favourites come first on screen, then built-in effects, then plugins. With showBuiltIns off,
    // only the plugin section remains.
    for (const auto sectionIndex : { 2, 0, 1 })
    {
        if (sectionIndex != 1 && ! showBuiltIns)
            continue;
        const auto& section = sectionAt (sectionIndex);

        DisplayRow header;
        header.kind = 0;
        header.indent = 0;
        header.label = section.title;
        header.expanded = sectionExpanded[static_cast<size_t> (sectionIndex)];
        header.section = sectionIndex;
        for (const auto& group : section.groups)
            if (! group.searchHidden)
                header.count += static_cast<int> (group.items.size());
        rows.push_back (header);

        // Unlike groups, a collapsed section stays collapsed during a search; its header still
        // shows the count.
        if (! header.expanded)
            continue;

        if (section.groups.empty())
        {
            // An empty section explains itself where there is something to say. Built-in effects
            // without a search, or plugins when isPluginListEmpty is unset or returns false, get
            // no note line.
            juce::String text;
            if (searching)
                text = "No matches";
            else if (sectionIndex == 2)
                text = "Tap a star to add a favorite";
            else if (sectionIndex == 1 && isPluginListEmpty != nullptr && isPluginListEmpty())
                text = "No plugins - scan in Settings > Plugins";
            if (text.isNotEmpty())
            {
                DisplayRow noteRow;
                noteRow.kind = 3;
                noteRow.indent = 1;
                noteRow.label = text;
                noteRow.section = sectionIndex;
                rows.push_back (noteRow);
            }
            continue;
        }

        for (const auto& group : section.groups)
        {
            if (searching && group.searchHidden)
                continue;
            const auto groupKey = groupKeyFor (sectionIndex, group.title);
            // Flat groups have no header to open them with, and a search must reveal its matches,
            // so both are forced open. Otherwise the user's stored choice wins over the default
            // from the model.
            auto open = group.flat || searching;
            if (! open)
            {
                const auto stored = groupExpanded.find (groupKey);
                open = stored != groupExpanded.end() ? stored->second : group.expanded;
            }
            if (! group.flat)
            {
                DisplayRow groupRow;
                groupRow.kind = 1;
                groupRow.indent = 1;
                groupRow.label = group.title;
                groupRow.groupName = group.title;
                groupRow.count = static_cast<int> (group.items.size());
                groupRow.expanded = open;
                groupRow.section = sectionIndex;
                rows.push_back (groupRow);
            }
            if (! open)
                continue;

            for (const auto& item : group.items)
            {
                DisplayRow row;
                row.kind = 2;
                row.indent = group.flat ? 1 : 2;
                row.label = item.name;
                row.isPlugin = item.kind == EffectPickerModel::Item::plugin;
                row.effectType = item.effectType;
                row.kindLabel = row.isPlugin ? juce::String() : item.detail;
                row.formats = item.formats;
                row.pluginIds = item.identifiers;
                row.iconSources = item.filesOrIdentifiers;
                row.favourite = item.isFavorite;
                row.favouriteGroup = item.identityMaker;
                row.favouriteName = item.identityName;
                row.section = sectionIndex;
                row.groupName = group.title;
                // Identifies the row across rebuilds for the selection and the format choice. It
                // includes the section and group, so one plugin listed under both favourites and
                // its maker has two keys: selecting or switching format in one place leaves the
                // other alone.
                row.key = groupKey + unitSeparator() + item.maker + unitSeparator() + item.name;
                row.detail = (group.searchHidden || group.flat) && row.isPlugin ? item.maker : juce::String();
                if (row.isPlugin)
                {
                    const auto choice = formatChoice.find (row.key);
                    // The remembered choice is clamped because the plugin may have fewer
                    // identifiers now. A stored 2 with two identifiers left becomes 1; with none
                    // left, or a negative choice, the index is 0.
                    row.formatIndex = choice != formatChoice.end() && choice->second >= 0
                                          ? juce::jlimit (0, juce::jmax (0, row.pluginIds.size() - 1), choice->second)
                                          : 0;
                }
                rows.push_back (row);
            }
        }
    }
    layoutRows();
}

// Stacks the rows without gaps from the top of the canvas. It depends on the viewport's current
// size, so resized sets the viewport bounds before calling it.
void EffectPickerComponent::layoutRows()
{
    const auto width = juce::jmax (10, viewport.getMaximumVisibleWidth());
    int y = 0;
    for (auto& row : rows)
    {
        const auto height = row.kind == 0 ? sectionHeaderHeight : row.kind == 1 ? groupHeaderHeight
                                                                                : itemHeight;
        row.bounds = { 0, y, width, height };
        y += height;
    }
    // The canvas is never shorter than the viewport, so its background also fills the space below
    // a short list. The current position is passed back in to keep the scroll offset.
    rowsInner.setBounds (rowsInner.getX(), rowsInner.getY(), width, juce::jmax (y, viewport.getHeight()));
}

void EffectPickerComponent::resized()
{
    // The panel keeps 40 pixels free on each side while its limits allow: a width of 500 gives
    // 420, 800 is capped at 540, and 300 gives the minimum of 280. The height has a minimum of 240
    // but no maximum.
    const auto panelWidth = juce::jlimit (280, 540, getWidth() - 80);
    const auto panelHeight = juce::jmax (240, getHeight() - 80);
    panel = { getWidth() / 2 - panelWidth / 2, getHeight() / 2 - panelHeight / 2, panelWidth, panelHeight };
    closeBounds = { panel.getRight() - 42, panel.getY() + 8, 28, 28 };
    helpButton->setBounds (closeBounds.getX() - 36, closeBounds.getY(), 28, 28);

    auto content = panel.reduced (12);
    // Reserves the strip for the title, close cross and help button, which are positioned from the
    // panel itself and not from this content area.
    content.removeFromTop (32);
    search.setBounds (content.removeFromTop (34));
    content.removeFromTop (8);
    if (note.isNotEmpty())
    {
        noteBounds = content.removeFromTop (24);
        content.removeFromTop (6);
    }
    else
    {
        // An empty rectangle tells paint that no strip was laid out, even if a note text is set
        // before the next layout.
        noteBounds = {};
    }
    viewport.setBounds (content);
    layoutRows();
}

void EffectPickerComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette::backdrop);
    const auto area = panel.toFloat();
    g.setColour (palette::panelBackground);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (palette::panelBorder);
    g.drawRoundedRectangle (area, 8.0f, 1.5f);

    auto x = panel.getX() + 14;
    const auto centreY = panel.getY() + 22;
    const auto addWidth = drawTitleWord (g, x, centreY, "Add", 19.0f, palette::text, false);
    // x moves to the start of the second word, so the accent line below can run from the first
    // letter of "Add" to the end of "Effect".
    x += addWidth + textWidth (regular (19.0f), " ");
    const auto effectWidth = drawTitleWord (g, x, centreY, "Effect", 19.0f, palette::text, false);
    g.setColour (palette::accent);
    g.fillRect (juce::Rectangle<float> (static_cast<float> (panel.getX() + 14), static_cast<float> (panel.getY()) + 32.5f,
                                        static_cast<float> (x + effectWidth - (panel.getX() + 14)), 2.0f));

    // Trims 28 percent from each side, so the 28 pixel button shows a cross of about 12 pixels
    // while the whole square stays clickable.
    const auto cross = closeBounds.toFloat().reduced (0.28f * static_cast<float> (closeBounds.getWidth()));
    g.setColour (closeHover ? palette::text : palette::dimText);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 2.0f);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 2.0f);

    if (note.isNotEmpty() && ! noteBounds.isEmpty())
    {
        g.setColour (palette::noteColour.withAlpha ((juce::uint8) 41));
        g.fillRoundedRectangle (noteBounds.toFloat(), 4.0f);
        g.setColour (palette::noteColour);
        g.setFont (regular (13.5f));
        g.drawText (note, noteBounds.reduced (8, 0), juce::Justification::centredLeft, true);
    }
}

// Rectangle of the format label at the right edge of a plugin row, in canvas coordinates. It is
// empty for other rows or when the format index is out of range, and callers use that emptiness as
// the test for whether a chip exists. The width is the text plus 16, at least 34.
juce::Rectangle<int> EffectPickerComponent::formatChipBounds (const DisplayRow& row) const
{
    if (row.kind != 2 || ! row.isPlugin || row.formatIndex < 0 || row.formatIndex >= row.formats.size())
        return {};
    const auto& r = row.bounds;
    const auto width = juce::jmax (34, textWidth (regular (11.0f), formatChipLabel (row.formats[row.formatIndex])) + 16);
    return { r.getRight() - 12 - width, r.getY() + r.getHeight() / 2 - 10, width, 20 };
}

// The star sits left of the chip, or at the right edge without one. It is empty when nobody
// listens for favourites or the item has no favourite name, which hides the star and disables its
// click together.
juce::Rectangle<int> EffectPickerComponent::starBounds (const DisplayRow& row) const
{
    if (row.kind != 2 || onFavouriteToggled == nullptr || row.favouriteName.isEmpty())
        return {};
    const auto& r = row.bounds;
    const auto side = juce::jmin (r.getHeight(), 32);
    const auto chip = formatChipBounds (row);
    const auto right = chip.isEmpty() ? r.getRight() - 12 : chip.getX() - 2;
    return { right - side, r.getY() + (r.getHeight() - side) / 2, side, side };
}

// The Add button takes the next free place from the right. In a row 400 wide with a 34 pixel chip,
// the chip starts at 354, the star at 320, and a 40 pixel button at 276. Bounds are returned for
// unselected items too, so callers must check the selection themselves.
juce::Rectangle<int> EffectPickerComponent::addButtonBounds (const DisplayRow& row) const
{
    if (row.kind != 2)
        return {};
    const auto& r = row.bounds;
    const auto width = juce::jmax (40, textWidth (bold (12.0f), "Add") + 18);
    const auto star = starBounds (row);
    const auto chip = formatChipBounds (row);
    const auto right = ! star.isEmpty() ? star.getX() - 4 : ! chip.isEmpty() ? chip.getX() - 6
                                                                             : r.getRight() - 12;
    return { right - width, r.getY() + r.getHeight() / 2 - 11, width, 22 };
}

// Returns -1 for a point outside all rows, such as the padding below a short list.
int EffectPickerComponent::rowIndexAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].bounds.contains (position))
            return static_cast<int> (i);
    return -1;
}

void EffectPickerComponent::paintRows (juce::Graphics& g)
{
    g.fillAll (palette::panelBackground);
    // The list can hold hundreds of rows; only those in the viewport's clip are drawn.
    const auto visible = g.getClipBounds();
    for (const auto& row : rows)
    {
        const auto& r = row.bounds;
        if (! r.intersects (visible))
            continue;
        const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const auto indentX = row.indent * 14 + 12;
        // Item rows get a further 4 pixels below. These offsets are repeated as plain numbers in
        // rowHelpTargetAt, so change both together.
        auto textX = indentX + (row.kind == 2 ? 8 : 20);
        const auto direction = row.expanded ? ArrowDirection::down : ArrowDirection::right;

        if (row.kind == 0)
        {
            g.setColour (palette::sectionBand);
            g.fillRect (r);
            drawArrowTriangle (g, juce::Rectangle<int> (indentX, y + h / 2 - 7, 14, 14).toFloat(), direction, palette::text, 0.18f);
            const auto titleWidth = drawTitleWord (g, textX, y + h / 2, row.label, 16.0f, palette::text, true);
            g.setColour (palette::dimText);
            g.setFont (regular (13.0f));
            g.drawText (" (" + juce::String (row.count) + ")", textX + titleWidth + 4, y, w - titleWidth - textX - 4, h,
                        juce::Justification::centredLeft, true);
        }
        else if (row.kind == 1)
        {
            g.setColour (palette::groupBand);
            g.fillRect (x, y + 1, w, h - 2);
            drawArrowTriangle (g, juce::Rectangle<int> (indentX, y + h / 2 - 6, 12, 12).toFloat(), direction, palette::text, 0.18f);
            const auto nameWidth = textWidth (bold (14.0f), row.label);
            g.setColour (palette::text);
            g.setFont (bold (14.0f));
            g.drawText (row.label, textX, y, w - textX - 12, h, juce::Justification::centredLeft, true);
            g.setColour (palette::dimText);
            g.setFont (regular (14.0f));
            g.drawText (" (" + juce::String (row.count) + ")", textX + nameWidth + 4, y, w - nameWidth - textX - 16, h,
                        juce::Justification::centredLeft, true);
        }
        else if (row.kind == 3)
        {
            g.setColour (palette::dimText);
            g.setFont (regular (13.5f));
            g.drawText (row.label, textX, y, w - textX - 12, h, juce::Justification::centredLeft, true);
        }
        else
        {
            // The empty check keeps a row without a key from matching when nothing is selected.
            const auto selected = row.key.isNotEmpty() && row.key == selectedKey;
            if (selected)
            {
                g.setColour (palette::accent.withAlpha ((juce::uint8) 41));
                g.fillRect (x, y, w, h - 1);
            }
            textX += 4;
            const auto s = iconSizeFor (h);
            const juce::Rectangle<int> iconBox (textX, y + h / 2 - s / 2, s, s);
            if (! row.isPlugin)
            {
                const auto icon = MachineAssets::effectIconFor (effectIconKey (effectCatalogue::keyFor (static_cast<EffectType> (row.effectType))));
                if (icon.isValid())
                {
                    // The rounded clip must end with the icon; without the saved state it would
                    // also cut off the text and buttons drawn next.
                    juce::Graphics::ScopedSaveState state (g);
                    juce::Path clip;
                    clip.addRoundedRectangle (iconBox.toFloat(), 3.0f);
                    g.reduceClipRegion (clip);
                    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                    g.drawImage (icon, iconBox.toFloat(), juce::RectanglePlacement::stretchToFit);
                }
                else
                {
                    g.setColour (palette::dimText.withAlpha (0.25f));
                    g.fillRoundedRectangle (iconBox.toFloat(), 3.0f);
                }
                textX += s + 6;
                if (row.kindLabel.isNotEmpty())
                {
                    const auto chipWidth = textWidthUp (regular (11.0f), row.kindLabel) + 12;
                    const juce::Rectangle<int> chip (textX, y + h / 2 - 9, chipWidth, 18);
                    g.setColour (palette::dimText.withAlpha ((juce::uint8) 56));
                    g.fillRoundedRectangle (chip.toFloat(), 9.0f);
                    g.setColour (palette::text.withAlpha ((juce::uint8) 217));
                    g.setFont (regular (11.0f));
                    g.drawText (row.kindLabel, chip, juce::Justification::centred, false);
                    textX += chipWidth + 6;
                }
            }
            else
            {
                iconCache->drawBestIcon (g, iconBox.toFloat(), row.formats, row.iconSources, row.formatIndex, row.label,
                                         palette::dimText.withAlpha ((juce::uint8) 0x40), palette::text.withAlpha ((juce::uint8) 0xcc));
                textX += s + 6;
            }

            const auto pill = addButtonBounds (row);
            const auto star = starBounds (row);
            const auto chip = formatChipBounds (row);
            // The name stops before the leftmost element actually drawn. The Add button counts
            // only when the row is selected, so a long name is shortened further on selection.
            const auto limit = selected ? pill.getX() - 8 : ! star.isEmpty() ? star.getX() - 4
                                                        : ! chip.isEmpty()   ? chip.getX() - 6
                                                                             : x + w - 12;

            g.setColour (palette::text);
            g.setFont (regular (14.0f));
            g.drawText (row.label, textX, y, juce::jmax (0, limit - textX), h, juce::Justification::centredLeft, true);
            if (row.detail.isNotEmpty())
            {
                const auto left = textX + textWidth (regular (14.0f), row.label) + 8;
                // The maker is drawn only if more than 20 pixels remain. A name that was cut
                // leaves a negative remainder, so the maker disappears first.
                if (limit - left > 20)
                {
                    g.setColour (palette::dimText);
                    g.setFont (regular (12.0f));
                    g.drawText (row.detail, left, y, limit - left, h, juce::Justification::centredLeft, true);
                }
            }

            if (! star.isEmpty())
            {
                const auto path = starPath (star.toFloat().getCentre());
                if (row.favourite)
                {
                    g.setColour (palette::star);
                    g.fillPath (path);
                }
                else
                {
                    g.setColour (palette::dimText);
                    g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved));
                }
            }

            if (selected)
            {
                g.setColour (palette::accent);
                g.fillRoundedRectangle (pill.toFloat(), 4.0f);
                g.setColour (juce::Colours::white);
                g.setFont (bold (12.0f));
                g.drawText ("Add", pill, juce::Justification::centred, false);
            }

            if (! chip.isEmpty())
            {
                const auto label = formatChipLabel (row.formats[row.formatIndex]);
                g.setColour (formatChipColour (row.formats[row.formatIndex]));
                g.fillRoundedRectangle (chip.toFloat(), static_cast<float> (chip.getHeight()) / 2.0f);
                g.setColour (juce::Colours::white);
                g.setFont (regular (11.0f));
                g.drawText (label, chip, juce::Justification::centred, false);
            }
        }

        g.setColour (palette::separator);
        // Drawn last, over the bottom pixel of the row, so the line stays visible across the
        // section background.
        g.fillRect (x, y + h - 1, w, 1);
    }
}

// Records which row and which part of it was pressed; nothing is triggered until handleRowClick
// sees the release.
void EffectPickerComponent::handleRowPress (const juce::MouseEvent& event)
{
    pressedRow = rowIndexAt (event.getPosition());
    pressedOnFormatChip = pressedOnStar = false;
    if (pressedRow < 0)
        return;
    const auto& row = rows[static_cast<size_t> (pressedRow)];
    // A chip with a single format has nothing to switch to, so a press on it counts as a press on
    // the row itself.
    if (row.kind == 2 && row.isPlugin && row.formats.size() >= 2 && formatChipBounds (row).contains (event.getPosition()))
        pressedOnFormatChip = true;
    else if (starBounds (row).contains (event.getPosition()))
        pressedOnStar = true;
}

void EffectPickerComponent::handleRowClick (const juce::MouseEvent& event)
{
    // The press state is copied and reset first, so no early return can leave it behind for the
    // next click.
    const auto index = pressedRow;
    const auto onChip = pressedOnFormatChip, onStar = pressedOnStar;
    pressedRow = -1;
    pressedOnFormatChip = pressedOnStar = false;

    const auto release = event.getPosition();
    // The release must be close to the press and on the same row. The size check covers a list
    // that became shorter in between.
    if (juce::roundToInt (event.getMouseDownPosition().getDistanceFrom (release)) > clickSlop || index < 0
        || index >= static_cast<int> (rows.size()) || rowIndexAt (release) != index)
        return;

    // A copy, not a reference: the handlers below rebuild the rows while its strings are still in
    // use.
    const auto row = rows[static_cast<size_t> (index)];
    if (onChip)
    {
        // The release must land on the chip as well, so sliding off it cancels the action without
        // selecting the row.
        if (row.kind == 2 && row.isPlugin && row.formats.size() >= 2 && formatChipBounds (row).contains (release))
            cycleFormat (row);
        return;
    }
    if (onStar)
    {
        if (starBounds (row).contains (release))
            toggleFavourite (row.favouriteGroup, row.favouriteName, ! row.favourite);
        return;
    }

    if (row.kind == 0 || row.kind == 1)
    {
        toggleGroup (index);
    }
    else if (row.kind == 2)
    {
        // The first click selects an item and the second confirms it. The second may land anywhere
        // on the row outside the star and a switchable chip, so the Add button needs no hit test
        // of its own.
        if (row.key != selectedKey)
        {
            selectedKey = row.key;
            rowsInner.repaint();
        }
        else if (row.isPlugin)
        {
            // Guards against a plugin without identifiers, whose format index is still 0.
            if (row.formatIndex >= 0 && row.formatIndex < row.pluginIds.size() && onPluginChosen != nullptr)
                onPluginChosen (row.pluginIds[row.formatIndex]);
        }
        else if (onBuiltInChosen != nullptr)
        {
            onBuiltInChosen (static_cast<EffectType> (row.effectType));
        }
    }
}

// Flips a section or group and, when it opens, scrolls down to reveal its contents. The new state
// is the opposite of what the row showed, stored where rebuildRows will read it.
void EffectPickerComponent::toggleGroup (int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= static_cast<int> (rows.size()))
        return;
    const auto row = rows[static_cast<size_t> (rowIndex)];
    if (row.kind == 0)
        sectionExpanded[static_cast<size_t> (row.section)] = ! row.expanded;
    else
        groupExpanded[groupKeyFor (row.section, row.groupName)] = ! row.expanded;
    rebuildRows();

    // The header keeps its index after the rebuild, because toggling only adds or removes rows
    // below it.
    if (rowIndex < static_cast<int> (rows.size()) && rows[static_cast<size_t> (rowIndex)].expanded)
    {
        const auto& header = rows[static_cast<size_t> (rowIndex)];
        const auto top = header.bounds.getY();
        auto bottom = header.bounds.getBottom();
        for (auto i = static_cast<size_t> (rowIndex) + 1; i < rows.size(); ++i)
        {
            const auto& next = rows[i];
            // A section's block runs to the next section header; a group's block ends at the next
            // group header as well.
            if (next.kind == 0 || (header.kind == 1 && next.kind == 1))
                break;
            bottom = next.bounds.getBottom();
        }
        const auto view = viewport.getViewPosition();
        const auto viewHeight = viewport.getViewHeight();
        if (view.y + viewHeight < bottom)
        {
            // Scrolls just far enough to show the block's end, but never moves the header above
            // the top edge. With a 300 pixel view, a block from 200 to 400 gives 100, and one from
            // 200 to 600 gives 200. The check below prevents scrolling upwards.
            const auto newY = juce::jmin (bottom - viewHeight, top);
            if (newY > view.y)
                viewport.setViewPosition (view.x, newY);
        }
    }
    rowsInner.repaint();
}

// Switches the format of a plugin row. Two formats swap at once; three or more open a menu. The
// choice is stored under the row key and takes effect when rebuildRows reads it back.
void EffectPickerComponent::cycleFormat (const DisplayRow& row)
{
    if (row.formats.size() < 2)
        return;
    if (row.formats.size() == 2)
    {
        formatChoice[row.key] = (row.formatIndex + 1) % 2;
        rebuildRows();
        rowsInner.repaint();
        return;
    }

    juce::PopupMenu menu;
    // Menu ids start at 1 because JUCE reports 0 when a menu is closed without a choice; the
    // callback subtracts 1 again.
    for (int i = 0; i < row.formats.size(); ++i)
        menu.addItem (i + 1, row.formats[i], true, i == row.formatIndex);
    const auto chip = formatChipBounds (row);
    const auto area = rowsInner.localAreaToGlobal (chip);
    // The menu answers after this method has returned, so the callback holds its own copy of the
    // key, and a SafePointer that turns null if the picker is deleted meanwhile.
    const auto key = row.key;
    juce::Component::SafePointer<EffectPickerComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area), [safe, key] (int result)
                        {
        if (result <= 0 || safe == nullptr)
            return;
        safe->formatChoice[key] = result - 1;
        safe->rebuildRows();
        safe->rowsInner.repaint(); });
}

// Reports the change before fetching the model again, so the provider can already include it. It
// avoids refresh, which would lose the selection, note and scroll position.
void EffectPickerComponent::toggleFavourite (const juce::String& group, const juce::String& name, bool favourite)
{
    if (onFavouriteToggled == nullptr)
        return;
    onFavouriteToggled (group, name, favourite);
    // Read before the rebuild, since a change in canvas height can make the viewport move.
    const auto y = viewport.getViewPositionY();
    refreshModel();
    rebuildRows();
    viewport.setViewPosition (0, y);
    rowsInner.repaint();
}

// Finds the help entry for a point on the canvas and the area to mark for it. Chip, star and Add
// button are tried first; anywhere else on an item row gives the item's own entry, with an area
// that covers just its name.
help::HelpTarget EffectPickerComponent::rowHelpTargetAt (juce::Point<int> position) const
{
    const auto index = rowIndexAt (position);
    if (index < 0)
        return {};
    const auto& row = rows[static_cast<size_t> (index)];
    const auto& r = row.bounds;
    const auto limitRight = r.getRight() - 12;

    // Builds a full-height area from a start x and a width, ending at least 12 pixels before the
    // row's right edge and never negative in width.
    const auto span = [&] (int from, int width)
    {
        return juce::Rectangle<int> (from, r.getY(), juce::jmax (0, juce::jmin (from + width, limitRight) - from), r.getHeight());
    };

    // 32 is where paintRows starts a section title: 12 margin plus 20 for the arrow. Each indent
    // level adds 14, so a group title starts at 46.
    if (row.kind == 0)
        return { "picker.category", span (32 + row.indent * 14, titleWordWidth (row.label, 16.0f)) };
    if (row.kind == 1)
        return { "picker.group", span (32 + row.indent * 14, textWidthUp (bold (14.0f), row.label)) };
    if (row.kind == 3)
        return { "picker.note", r };

    const auto chip = formatChipBounds (row);
    if (chip.contains (position))
        return { "picker.format", chip };
    const auto star = starBounds (row);
    if (star.contains (position))
        return { "picker.favorite", star };
    const auto selected = row.key.isNotEmpty() && row.key == selectedKey;
    const auto pill = addButtonBounds (row);
    if (selected && pill.contains (position))
        return { "picker.add", pill };

    // Repeats the text start from paintRows. At indent 2 that is 20 + 28 + 20 + 10 = 78, the same
    // as 40 + 8 + 4 for the icon's left edge plus 20 for the icon and 6 for the gap.
    auto from = 20 + row.indent * 14 + iconSizeFor (r.getHeight()) + 10;
    // The 18 is the label chip's 12 pixels of padding and the 6 pixel gap after it.
    if (! row.isPlugin && row.kindLabel.isNotEmpty())
        from += textWidthUp (regular (11.0f), row.kindLabel) + 18;
    const auto limit = selected ? pill.getX() - 8 : ! star.isEmpty() ? star.getX() - 4
                                                : ! chip.isEmpty()   ? chip.getX() - 6
                                                                     : limitRight;
    const auto right = juce::jmin (from + textWidthUp (regular (14.0f), row.label), limitRight, limit);
    const juce::Rectangle<int> nameArea (from, r.getY(), juce::jmax (0, right - from), r.getHeight());
    if (row.isPlugin)
        return { showBuiltIns ? "picker.plugin" : "picker.instrument", nameArea };
    return { "effect." + effectCatalogue::keyFor (static_cast<EffectType> (row.effectType)), nameArea };
}

// Covers only the close button, in the picker's own coordinates. Points over the list are answered
// by the row canvas.
help::HelpTarget EffectPickerComponent::helpTargetAt (juce::Point<int> position)
{
    if (closeBounds.contains (position))
        return { "view.close", closeBounds };
    return {};
}

void EffectPickerComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto hover = closeBounds.contains (event.getPosition());
    // Repaints only when the state changes, not on each mouse move, and just the area around the
    // cross.
    if (hover != closeHover)
    {
        closeHover = hover;
        repaint (closeBounds.expanded (2));
    }
}

// Leaving the component sends no further mouseMove, so the highlight has to be cleared here.
void EffectPickerComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHover)
    {
        closeHover = false;
        repaint (closeBounds.expanded (2));
    }
}

void EffectPickerComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // Clicks on the backdrop dismiss the picker just like the close button; clicks on bare panel
    // area do nothing.
    if ((! panel.contains (position) || closeBounds.contains (position)) && onDismiss != nullptr)
        onDismiss();
}

bool EffectPickerComponent::keyPressed (const juce::KeyPress& key)
{
    // Help mode sees the key first, so an Escape that it uses does not also close the picker.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        if (onDismiss != nullptr)
            onDismiss();
        // A plain Escape is consumed even when no dismiss callback is set, so it does not travel
        // on to parent components.
        return true;
    }
    return false;
}
} // namespace tulo
