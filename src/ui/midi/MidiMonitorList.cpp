#include "ui/midi/MidiMonitorList.h"

namespace tulo
{
namespace
{
    // Texts kept per column before the column starts afresh: values and device names can
    // vary without end, the labels never do.
    constexpr size_t maxLaidOutTexts = 512;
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

void MonitorList::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setFont (font);

    const int widths[] = { juce::roundToInt (w * 0.30), juce::roundToInt (w * 0.10), juce::roundToInt (w * 0.26), juce::roundToInt (w * 0.17) };
    int columnX[numColumns] {};
    for (int i = 1; i < numColumns; ++i)
        columnX[i] = columnX[i - 1] + widths[i - 1];

    auto drawLine = [&] (int y, const juce::String* cells)
    {
        for (int i = 0; i < numColumns; ++i)
        {
            const int x = columnX[i] + 4;
            const int width = i < 4 ? widths[i] - 8 : juce::jmax (w - x - 4, 10);
            if (cells[i].isEmpty() || ! g.clipRegionIntersects ({ x, y, width, rowHeight }))
                continue;
            layOut (i, width, cells[i]).draw (g, juce::AffineTransform::translation (static_cast<float> (x), static_cast<float> (y)));
        }
    };

    g.setColour (juce::Colour (0xff888888));
    const juce::String header[] = { "Device", "Ch", "Message", "Number", "Value" };
    drawLine (2, header);

    g.setColour (juce::Colour (0xffcccccc));
    int y = 22;
    for (const auto& entry : entries)
    {
        if (y + rowHeight > h)
            break;
        const juce::String cells[] = { entry.device, entry.channel, entry.message, entry.number, entry.value };
        drawLine (y, cells);
        y += rowHeight;
    }
}
} // namespace tulo
