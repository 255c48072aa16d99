#include "ui/midi/MidiMonitorList.h"

#include "ui/face/assets/ScaledImageCache.h"

namespace tulo
{
namespace
{
    // Texts kept per column before the column starts afresh: values and device names can
    // vary without end, the labels never do.
    constexpr size_t maxLaidOutTexts = 512;
    // Line pictures kept before they start afresh: a few screens of distinct lines.
    constexpr size_t maxMonitorLinePictures = 256;
    constexpr juce::uint32 monitorGround = 0xff1e1e1e;
    constexpr juce::uint32 monitorHeaderColour = 0xff888888;
    constexpr juce::uint32 monitorEntryColour = 0xffcccccc;
    constexpr int monitorHeaderY = 2, monitorFirstLineY = 22;
} // namespace

const juce::GlyphArrangement& MonitorList::layOut (int column, int width, const juce::String& text)
{
    auto& texts = columns[static_cast<size_t> (column)];
    if (texts.width != width || texts.laidOut.size() >= maxLaidOutTexts)
    {
        texts.laidOut.clear();
        texts.width = width;
    }
    auto [entry, added] = texts.laidOut.try_emplace (text);
    if (added)
    {
        // As `Graphics::drawText` lays a line out, at the cell's origin.
        auto& arrangement = entry->second;
        arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, static_cast<float> (width), true);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), 0.0f, 0.0f, static_cast<float> (width), static_cast<float> (rowHeight),
                                   juce::Justification::centredLeft);
    }
    return entry->second;
}

void MonitorList::drawCells (juce::Graphics& g, int y, const juce::String* cells)
{
    const int w = getWidth();
    const int widths[] = { juce::roundToInt (w * 0.30), juce::roundToInt (w * 0.10), juce::roundToInt (w * 0.26), juce::roundToInt (w * 0.17) };
    int columnX[numColumns] {};
    for (int i = 1; i < numColumns; ++i)
        columnX[i] = columnX[i - 1] + widths[i - 1];
    for (int i = 0; i < numColumns; ++i)
    {
        const int x = columnX[i] + 4;
        const int width = i < 4 ? widths[i] - 8 : juce::jmax (w - x - 4, 10);
        if (cells[i].isEmpty() || ! g.clipRegionIntersects ({ x, y, width, rowHeight }))
            continue;
        layOut (i, width, cells[i]).draw (g, juce::AffineTransform::translation (static_cast<float> (x), static_cast<float> (y)));
    }
}

const juce::Image& MonitorList::linePicture (const juce::String* cells, juce::Colour colour, float scale)
{
    const auto w = getWidth();
    if (linesWidth != w || linesScale != scale || lines.size() >= maxMonitorLinePictures)
    {
        lines.clear();
        linesWidth = w;
        linesScale = scale;
    }
    juce::String key;
    key << juce::String::toHexString (static_cast<int> (colour.getARGB()));
    for (int i = 0; i < numColumns; ++i)
        key << '\x1f' << cells[i];
    auto [entry, added] = lines.try_emplace (key);
    if (added)
    {
        // Drawn as the list would draw it, then kept without alpha: a line is opaque, and
        // the renderer copies such pixels instead of blending them.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (static_cast<float> (w) * scale)),
                           juce::jmax (1, juce::roundToInt (static_cast<float> (rowHeight) * scale)), false);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (monitorGround));
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setFont (font);
            g.setColour (colour);
            drawCells (g, 0, cells);
        }
        entry->second = image.convertedToFormat (juce::Image::RGB);
    }
    return entry->second;
}

void MonitorList::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        scale = 1.0f;

    // Each line's picture covers its whole width: only what no line covers is filled.
    auto drawLine = [&] (int y, const juce::String* cells, juce::uint32 colour)
    {
        const auto area = juce::Rectangle<int> (0, y, w, rowHeight);
        if (g.clipRegionIntersects (area))
            ui::drawPreparedImage (g, linePicture (cells, juce::Colour (colour), scale), area.toFloat());
    };
    g.setColour (juce::Colour (monitorGround));
    g.fillRect (0, 0, w, monitorHeaderY);
    const juce::String header[] = { "Device", "Ch", "Message", "Number", "Value" };
    drawLine (monitorHeaderY, header, monitorHeaderColour);
    int y = monitorFirstLineY;
    for (const auto& entry : entries)
    {
        if (y + rowHeight > h)
            break;
        const juce::String cells[] = { entry.device, entry.channel, entry.message, entry.number, entry.value };
        drawLine (y, cells, monitorEntryColour);
        y += rowHeight;
    }
    g.setColour (juce::Colour (monitorGround));
    g.fillRect (0, y, w, h - y);
}
} // namespace tulo
