#include "ui/midi/MidiMonitorList.h"

namespace tulo
{
void MonitorList::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setFont (juce::Font (13.0f));

    const int widths[] = { juce::roundToInt (w * 0.30), juce::roundToInt (w * 0.10), juce::roundToInt (w * 0.26), juce::roundToInt (w * 0.17) };
    int columnX[5] {};
    for (int i = 1; i < 5; ++i)
        columnX[i] = columnX[i - 1] + widths[i - 1];

    auto drawLine = [&] (int y, const juce::String* cells)
    {
        for (int i = 0; i < 5; ++i)
        {
            const int x = columnX[i] + 4;
            const int width = i < 4 ? widths[i] - 8 : juce::jmax (w - x - 4, 10);
            g.drawText (cells[i], x, y, width, rowHeight, juce::Justification::centredLeft, true);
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
