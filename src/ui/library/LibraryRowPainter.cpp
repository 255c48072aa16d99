/*
 * Draws one list row from its data alone and keeps nothing between calls. The entry point draws
 * the bottom line, then hands over to the message, sample or tree layout. A sample row is built in
 * layers, waveform first, then the selection, the marks and the texts, so the order of the calls
 * decides what covers what. Columns are fixed distances from the row's edges, and only the name or
 * label takes up the slack.
 */
#include "ui/library/LibraryRowPainter.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/waveform/KeyColours.h"

namespace tulo::libraryRowPainter
{
namespace
{
    using namespace libraryPalette;
    using ViewModel = library::LibraryBrowserViewModel;

    // Auditioning wins over everything, even a sample that is not present; the preview glow needs
    // the sample to be present. Each mark is centred on x = 15, so a change of state does not
    // shift it sideways.
    void paintStateDot (juce::Graphics& g, float m, bool present, SampleState state, int height)
    {
        if (state.auditioning)
        {
            juce::Path diamond;
            diamond.startNewSubPath (15.0f, m - 5.0f);
            diamond.lineTo (20.0f, m);
            diamond.lineTo (15.0f, m + 5.0f);
            diamond.lineTo (10.0f, m);
            diamond.closeSubPath();
            g.setColour (juce::Colour (accent));
            g.fillPath (diamond);
        }
        else if (present)
        {
            if (state.previewPlaying)
            {
                // The glow is three discs, 12, 8 and 5.2 px wide, each smaller and more opaque
                // than the one beneath.
                g.setColour (juce::Colour (accent).withAlpha (0.2f));
                g.fillEllipse (9.0f, m - 6.0f, 12.0f, 12.0f);
                g.setColour (juce::Colour (accent).withAlpha (0.38f));
                g.fillEllipse (11.0f, m - 4.0f, 8.0f, 8.0f);
                g.setColour (juce::Colour (accent));
                g.fillEllipse (12.4f, m - 2.6f, 5.2f, 5.2f);
            }
            else
            {
                g.setColour (juce::Colour (secondary).withAlpha (0.55f));
                g.fillEllipse (12.8f, m - 2.2f, 4.4f, 4.4f);
            }
        }
        else
        {
            g.setFont (MachineAssets::europaBoldFont (10.0f));
            g.setColour (juce::Colour (secondary));
            g.drawText ("(!)", 8, 0, 14, height, juce::Justification::centred, false);
        }
    }

    void paintSampleRow (juce::Graphics& g, const ViewModel::Row& r, int width, int height, SampleState state, LibraryRowThumbnails* thumbnails)
    {
        const auto d = ViewModel::displayInfo (r.record);
        // Integer division puts the centre on a whole pixel: a height of 27 gives 13.
        const auto m = static_cast<float> (height / 2);
        // Drawn before anything else in the row's body, as the thumbnail ends with a translucent
        // veil that would dim what is already there. The limits keep its area at least 1 px each
        // way in a tiny row.
        if (thumbnails != nullptr)
            thumbnails->drawThumbnail (g, r.record.id, { 0, 2, std::max (width - 14, 1), std::max (height - 4, 1) });
        if (state.selected)
        {
            // The tint is translucent so that the waveform shows through; the 3 px bar at the left
            // is solid.
            g.setColour (withAlphaByte (accent, 0x4C));
            g.fillRect (0, 0, width, height);
            g.setColour (juce::Colour (accent));
            g.fillRect (0, 0, 3, height);
        }
        const auto present = r.record.present != 0;
        paintStateDot (g, m, present, state, height);

        const auto favourite = r.record.favorite != 0;
        drawStar (g, static_cast<float> (width - 22), m, 8.0f, favourite, juce::Colour (favourite ? accent : secondary));

        g.setFont (MachineAssets::europaFont (12.0f));
        g.setColour (juce::Colour (secondary));
        // The right-hand columns adjoin without overlapping. In a row 300 px wide the tempo spans
        // 154 to 186, the key 186 to 218 and the length 218 to 256, with the star centred at 278.
        g.drawText (d.lengthText, width - 82, 0, 38, height, juce::Justification::centred, false);

        auto keyText = d.keyText;
        auto keyColour = juce::Colour (secondary);
        // A dash means there is no key, and the class text takes its place if there is one;
        // otherwise the dash is drawn. A key text with no colour of its own comes back transparent
        // and keeps the grey.
        if (keyText != "-")
        {
            const auto c = KeyColours::colourForKey (keyText);
            if (! c.isTransparent())
                keyColour = c;
        }
        else if (d.classText.isNotEmpty())
            keyText = d.classText;
        if (d.lowConfidence)
        {
            keyText << "?";
            // The cast picks the overload that takes an alpha byte, so 0x8C is about 55 percent
            // opacity. The question mark and the fading apply to a class text or a dash as well.
            keyColour = keyColour.withAlpha (static_cast<juce::uint8> (0x8C));
        }
        g.setColour (keyColour);
        g.drawText (keyText, width - 114, 0, 32, height, juce::Justification::centred, false);

        g.setColour (juce::Colour (secondary));
        g.drawText (d.bpmText, width - 146, 0, 32, height, juce::Justification::centred, false);

        g.setFont (MachineAssets::europaFont (14.0f));
        // A sample that is not present is dimmed whether or not it is pending.
        g.setColour (! present ? withAlphaByte (secondary, 0xB2) : juce::Colour (d.pending ? secondary : text));
        // The name ends at width - 149, 3 px short of the tempo column, and is cut with an
        // ellipsis. Below 171 px its width is held at 0 instead of turning negative.
        g.drawText (d.name, 22, 0, std::max (width - 171, 0), height, juce::Justification::centredLeft, true);
    }

    void paintTreeRow (juce::Graphics& g, const ViewModel::Row& r, int indent, int width, int height)
    {
        auto x = indent;
        if (r.expandable)
        {
            const auto x0 = static_cast<float> (indent + 4);
            const auto c = static_cast<float> (height / 2);
            juce::Path triangle;
            // Expanded points down, collapsed points right.
            if (r.expanded)
                triangle.addTriangle (x0, c - 3.0f, x0 + 8.0f, c - 3.0f, x0 + 4.0f, c + 4.0f);
            else
                triangle.addTriangle (x0, c - 4.0f, x0, c + 4.0f, x0 + 6.0f, c);
            g.setColour (juce::Colour (secondary));
            g.fillPath (triangle);
            // Only rows with a triangle move their label over, so the others start at the plain
            // indent.
            x = indent + 22;
        }
        // Pixels kept free at the right edge for a plus sign or a count, so that the label is cut
        // before it reaches them. With a reserve of 46, a width of 300 and x = 16, the label gets
        // 238 px and ends at 254, where the count's box begins.
        auto reserve = 8;
        g.setColour (juce::Colour (secondary));
        if (r.kind == ViewModel::collectionsHeader)
        {
            g.setFont (MachineAssets::europaBoldFont (18.0f));
            g.drawText ("+", width - 44, 0, 44, height, juce::Justification::centred, false);
            reserve = 44;
        }
        else if (r.kind == ViewModel::collection || r.kind == ViewModel::matchGroup)
        {
            // A saved search shows a word instead of its count, which needs the wider reserve.
            const auto savedSearch = r.kind == ViewModel::collection && r.isSavedSearch;
            reserve = savedSearch ? 68 : 46;
            g.setFont (MachineAssets::europaFont (12.0f));
            g.drawText (savedSearch ? juce::String ("(search)") : "(" + juce::String (r.count) + ")", width - reserve, 0, reserve - 8, height,
                        juce::Justification::centredRight, false);
        }
        const auto header = r.kind == ViewModel::collectionsHeader;
        g.setFont (MachineAssets::europaBoldFont (header ? 12.0f : 14.0f));
        g.setColour (juce::Colour (header ? secondary : text));
        g.drawText (r.label, x, 0, std::max (width - reserve - x, 0), height, juce::Justification::centredLeft, true);
    }
} // namespace

void paintRow (juce::Graphics& g, const ViewModel::Row& r, int width, int height, SampleState state, LibraryRowThumbnails* thumbnails)
{
    // Depth 0 starts at 8 and depth 2 at 24. Sample rows ignore the indent, so their columns line
    // up at every depth.
    const auto indent = r.depth * 8 + 8;
    g.setColour (juce::Colour (fieldFill));
    g.fillRect (0, height - 1, width, 1);

    // Tested before the kind, so a message row shows its label alone whatever kind it carries.
    if (r.isMessage)
    {
        g.setFont (MachineAssets::europaFont (13.0f));
        g.setColour (juce::Colour (secondary));
        g.drawText (r.label, indent, 0, std::max (width - indent - 8, 0), height, juce::Justification::centredLeft, true);
        return;
    }
    if (r.kind == ViewModel::sample)
        paintSampleRow (g, r, width, height, state, thumbnails);
    else
        paintTreeRow (g, r, indent, width, height);
}

void drawStar (juce::Graphics& g, float cx, float cy, float radius, bool filled, juce::Colour colour)
{
    juce::Path star;
    // Ten corners, 36 degrees apart, alternate between the outer radius and 0.42 of it: radius 8
    // gives inner corners at 3.36. Starting at minus 90 degrees puts the first tip straight up, at
    // cy - 8.
    for (int i = 0; i < 10; ++i)
    {
        const auto angle = static_cast<float> (i) * juce::MathConstants<float>::pi / 5.0f - juce::MathConstants<float>::halfPi;
        const auto r = i % 2 == 0 ? radius : 0.42f * radius;
        const auto px = cx + r * std::cos (angle);
        const auto py = cy + r * std::sin (angle);
        if (i == 0)
            star.startNewSubPath (px, py);
        else
            star.lineTo (px, py);
    }
    star.closeSubPath();
    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.2f));
}
} // namespace tulo::libraryRowPainter
