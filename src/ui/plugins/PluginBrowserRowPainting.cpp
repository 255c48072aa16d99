/*
 * Paints the rows of the plug-in list and works out where each row's arrow, icon and text sit.
 * `paintRows` walks the rows in order and hands each to the painter for its kind. The painters
 * read positions from `geometryFor`, `formatChipBounds` and `starBounds`; the mouse code tests the
 * last two as well, so a shift there moves picture and click area together. Nothing here changes a
 * row, and `layoutRows` must have set the bounds before a paint, as a fresh row's rectangle is
 * empty.
 */
#include "hosting/PluginIconCache.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ArrowTriangle.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/plugins/PluginBrowserPalette.h"

namespace tulo
{
namespace
{
    namespace colours = pluginViews::colours;

    // Counts from the model and not from the rows, so a header shows its full number while its
    // section or groups are closed.
    int sectionCount (const PluginBrowserModel::Section& section)
    {
        int count = 0;
        for (const auto& group : section.groups)
            count += static_cast<int> (group.items.size());
        return count;
    }

    // The star has an outer radius of 8 around the centre of the box, so it looks 16 pixels wide
    // although `starBounds` gives it 32 by 32 to be clicked in.
    void drawStar (juce::Graphics& g, juce::Rectangle<int> box, bool filled)
    {
        juce::Path star;
        star.addStar (box.toFloat().getCentre(), 5, 3.52f, 8.0f, 0.0f);
        if (filled)
        {
            g.setColour (colours::gold);
            g.fillPath (star);
            return;
        }
        g.setColour (colours::muted);
        g.strokePath (star, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved));
    }
} // namespace

// Horizontal positions come from the depth alone and ignore the row's own x, which `layoutRows`
// sets to 0. A plug-in at depth 2 has an indent of 36, so its `textX` is 44, its icon starts at 48
// and, with a 20 pixel icon, its name at 74. Message rows get only `textX`; their arrow and icon
// stay empty.
PluginBrowserComponent::RowGeometry PluginBrowserComponent::geometryFor (const DisplayRow& row)
{
    const auto& r = row.bounds;
    const auto indent = row.depth * 14 + 8;
    RowGeometry geometry;
    geometry.textX = indent + (row.kind == DisplayRow::plugin ? 8 : 20);
    if (row.kind == DisplayRow::sectionHeader)
        geometry.arrow = { indent, r.getY() + r.getHeight() / 2 - 7, 14, 14 };
    else if (row.kind == DisplayRow::groupHeader)
        geometry.arrow = { indent, r.getY() + r.getHeight() / 2 - 6, 12, 12 };
    else if (row.kind == DisplayRow::plugin)
    {
        // A 40 pixel row would allow 32, which the limit cuts to 20.
        const auto s = juce::jlimit (12, 20, r.getHeight() - 8);
        geometry.icon = { geometry.textX + 4, r.getY() + r.getHeight() / 2 - s / 2, s, s };
        geometry.nameX = geometry.textX + s + 10;
    }
    return geometry;
}

//==============================================================================
void PluginBrowserComponent::paintRows (juce::Graphics& g)
{
    g.fillAll (colours::background);
    for (const auto& row : rows)
    {
        switch (row.kind)
        {
            case DisplayRow::sectionHeader: paintSectionHeader (g, row); break;
            case DisplayRow::groupHeader: paintGroupHeader (g, row); break;
            case DisplayRow::plugin: paintPluginRow (g, row); break;
            default: paintMessageRow (g, row); break;
        }
        // The dividing line comes after the row's painter because a section header fills its whole
        // rectangle and would cover it.
        const auto& r = row.bounds;
        g.setColour (colours::background.brighter (0.05f));
        g.fillRect (r.getX(), r.getY() + r.getHeight() - 1, r.getWidth(), 1);
    }
}

void PluginBrowserComponent::paintSectionHeader (juce::Graphics& g, const DisplayRow& row)
{
    const auto& r = row.bounds;
    const auto geometry = geometryFor (row);
    g.setColour (colours::header);
    g.fillRect (r);
    drawArrowTriangle (g, geometry.arrow.toFloat(), row.expanded ? ArrowDirection::down : ArrowDirection::right, colours::text, 0.18f);

    const auto textX = (float) geometry.textX;
    const auto tw = pluginViews::drawAccentTitle (g, textX, (float) (r.getY() + r.getHeight() / 2), row.text, 16.0f, colours::text);
    // Section 2 is the flat list of favorites without groups, so its size is the count; 0 and 1
    // are effects and instruments.
    const auto count = row.section == 2 ? static_cast<int> (model.favorites.size())
                                        : sectionCount (row.section == 0 ? model.effects : model.instruments);
    g.setColour (colours::muted);
    g.setFont (MachineAssets::europaFont (13.0f));
    g.drawText (" (" + juce::String (count) + ")",
                juce::Rectangle<float> (textX + tw + 4.0f, (float) r.getY(), (float) r.getWidth() - tw - textX - 4.0f, (float) r.getHeight()),
                juce::Justification::centredLeft, true);
}

void PluginBrowserComponent::paintGroupHeader (juce::Graphics& g, const DisplayRow& row)
{
    const auto& r = row.bounds;
    const auto geometry = geometryFor (row);
    g.setColour (colours::line.withAlpha ((juce::uint8) 0x66));
    g.fillRect (r.getX(), r.getY() + 1, juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight() - 2));
    drawArrowTriangle (g, geometry.arrow.toFloat(), row.expanded ? ArrowDirection::down : ArrowDirection::right, colours::text, 0.18f);

    const auto bold = MachineAssets::europaBoldFont (14.0f);
    // Measured in the bold font the maker is drawn with, because the count starts right after it.
    const auto mw = bold.getStringWidthFloat (row.maker);
    const auto textX = (float) geometry.textX;
    g.setColour (colours::text);
    g.setFont (bold);
    g.drawText (row.maker, juce::Rectangle<float> (textX, (float) r.getY(), (float) r.getWidth() - textX - 8.0f, (float) r.getHeight()), juce::Justification::centredLeft, true);
    g.setColour (colours::muted);
    g.setFont (MachineAssets::europaFont (14.0f));
    g.drawText (" (" + juce::String (row.itemCount) + ")",
                juce::Rectangle<float> (textX + mw + 4.0f, (float) r.getY(), (float) r.getWidth() - mw - textX - 12.0f, (float) r.getHeight()),
                juce::Justification::centredLeft, true);
}

void PluginBrowserComponent::paintPluginRow (juce::Graphics& g, const DisplayRow& row)
{
    const auto& r = row.bounds;
    const auto geometry = geometryFor (row);
    const auto chip = formatChipBounds (row);
    const auto star = starBounds (row);
    // A plug-in without variants has no formats, so the label stays empty and no chip is drawn
    // below.
    const auto label = row.chosen < row.formats.size() ? pluginFormatShortName (row.formats[row.chosen]) : juce::String();

    iconCache->drawBestIcon (g, geometry.icon.toFloat(), row.formats, row.filesOrIdentifiers, row.chosen, row.text,
                             colours::muted.withAlpha ((juce::uint8) 0x40), colours::text.withAlpha ((juce::uint8) 0xcc));

    const auto nameFont = MachineAssets::europaFont (14.0f);
    // The name stops 4 pixels before the star, and the star moves left as the chip grows. In a 300
    // pixel row with a 34 pixel chip the star starts at 224; a favorite's name starts at 60, which
    // leaves it 160.
    const auto nw = juce::jmax (0, star.getX() - geometry.nameX - 4);
    g.setColour (colours::text);
    g.setFont (nameFont);
    g.drawText (row.text, geometry.nameX, r.getY(), nw, r.getHeight(), juce::Justification::centredLeft, true);

    // Favorites have no group header above them, so the maker stands behind the name. With 160
    // pixels of room, a name 100 wide uses 108 and leaves 52 for the maker; a name 135 wide leaves
    // 17, too little, and the maker is dropped.
    if (row.section == 2)
    {
        const auto used = juce::jmin (static_cast<int> (nameFont.getStringWidthFloat (row.text)) + 8, nw);
        if (nw - used > 20)
        {
            g.setColour (colours::muted);
            g.setFont (MachineAssets::europaFont (12.0f));
            g.drawText (row.maker, geometry.nameX + used, r.getY(), nw - used, r.getHeight(), juce::Justification::centredLeft, true);
        }
    }

    drawStar (g, star, row.isFavorite);

    if (chip.getWidth() > 0 && chip.getHeight() > 0 && label.isNotEmpty())
    {
        // The colour is looked up by the full format name, while the label shows the short one.
        g.setColour (pluginFormatColour (row.formats[row.chosen]));
        g.fillRoundedRectangle (chip.toFloat(), (float) chip.getHeight() / 2.0f);
        g.setColour (juce::Colours::white);
        g.setFont (MachineAssets::europaFont (11.0f));
        g.drawText (label, chip, juce::Justification::centred, false);
    }
}

void PluginBrowserComponent::paintMessageRow (juce::Graphics& g, const DisplayRow& row)
{
    const auto& r = row.bounds;
    const auto textX = geometryFor (row).textX;
    g.setColour (colours::muted);
    g.setFont (MachineAssets::europaFont (13.0f));
    g.drawText (row.text, textX, r.getY(), r.getWidth() - textX - 8, r.getHeight(), juce::Justification::centredLeft, true);
}

// The image starts out cleared, so the corners outside the rounded rectangle stay transparent. A
// name longer than the 164 pixels between the margins is cut with an ellipsis.
juce::Image PluginBrowserComponent::makeDragImage (const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 180, 30, true);
    juce::Graphics g (image);
    g.setColour (colours::accent.withAlpha ((juce::uint8) 0xeb));
    g.fillRoundedRectangle (0.0f, 0.0f, 180.0f, 30.0f, 5.0f);
    g.setColour (juce::Colours::white);
    g.setFont (MachineAssets::europaFont (14.0f));
    g.drawText (name, 8, 0, 164, 30, juce::Justification::centredLeft, true);
    return image;
}
} // namespace tulo
