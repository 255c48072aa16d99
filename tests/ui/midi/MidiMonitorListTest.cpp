/*
 * The monitor list is painted into a snapshot and compared pixel by pixel with a reference image
 * drawn by plain JUCE text calls. The reference repeats the list's colours, font, column widths
 * and line positions, so a change to any of these in the list has to be made in the helper too.
 * Both tests keep one list alive while its width, entries or scale change, so text left over from
 * an earlier state would show up as a difference.
 */
#include "ui/midi/MidiMonitorList.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The monitor's lines as the framework's own text drawing puts them: a header, then one
        line per entry, each cell cut to its column with an ellipsis. */
    juce::Image framedByTheFramework (const std::vector<MidiMonitorEntry>& entries, int w, int h, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true);
        juce::Graphics g (image);
        // The scale is a transform on the graphics context, so columns and text positions stay in
        // unscaled units and only the result gets larger, as in a scaled snapshot.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colour (0xff1e1e1e));
        g.setFont (juce::Font (13.0f));
        // Four columns take a share of the width and the fifth gets the rest. At 400 they are 120,
        // 40, 104 and 68 wide, so the value starts at 332.
        const int widths[] = { juce::roundToInt (w * 0.30), juce::roundToInt (w * 0.10), juce::roundToInt (w * 0.26), juce::roundToInt (w * 0.17) };
        const auto line = [&] (int y, const juce::StringArray& cells)
        {
            int x = 0;
            for (int i = 0; i < 5; ++i)
            {
                // Each cell loses 8 pixels, 4 of them on the left. The last one is 400 - 332 - 8 =
                // 60 wide in that example and never less than 10, however narrow the list.
                const int cellWidth = i < 4 ? widths[i] - 8 : juce::jmax (w - x - 8, 10);
                g.drawText (cells[i], x + 4, y, cellWidth, MonitorList::rowHeight, juce::Justification::centredLeft, true);
                x += i < 4 ? widths[i] : 0;
            }
        };
        g.setColour (juce::Colour (0xff888888));
        line (2, { "Device", "Ch", "Message", "Number", "Value" });
        g.setColour (juce::Colour (0xffcccccc));
        int y = 22;
        for (const auto& e : entries)
        {
            // A line that would not fit in full is left out and not drawn cut off.
            if (y + MonitorList::rowHeight > h)
                break;
            line (y, { e.device, e.channel, e.message, e.number, e.value });
            y += MonitorList::rowHeight;
        }
        return image;
    }

    // The loops run over the first image, so both must have the same size for the count to mean
    // anything.
    int differingMonitorPixels (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return differing;
    }
} // namespace

TEST (MidiMonitorList, LinesReadAsTheFrameworkDrawsThemAtEveryWidth)
{
    // The rows cover a name that has to be shortened, cells with a dash and an empty value.
    const std::vector<MidiMonitorEntry> entries {
        { "Host", "1", "CC", "7", "127" },
        { "A controller with a name far too long for its column", "16", "Pitch Bend", "-", "16383" },
        { "Host", "-", "Clock", "-", "-" },
        { "Host", "10", "Note On", "36", "" },
    };
    MonitorList list;
    list.setEntries (entries);
    // Narrower and wider again: the texts laid out at one width never show at another.
    for (const auto listWidth : { 800, 300, 800 })
    {
        SCOPED_TRACE (listWidth);
        list.setSize (listWidth, 100);
        const auto painted = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
        const auto expected = framedByTheFramework (entries, listWidth, 100);
        int differing = 0, lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < listWidth; ++x)
            {
                const auto pixel = painted.getPixelAt (x, y);
                differing += pixel != expected.getPixelAt (x, y) ? 1 : 0;
                // Two blank images would match as well. Counting bright pixels against the dark
                // background shows that text was really drawn.
                lit += pixel.getBrightness() > 0.5f ? 1 : 0;
            }
        EXPECT_EQ (differing, 0);
        EXPECT_GT (lit, 200) << "the lines show text";
    }
}
TEST (MidiMonitorList, ALineShowsItsNewTextAsTheStreamMovesOnAtEachScale)
{
    // Each step is what the list holds after a poll: lines pushed on top move the older ones
    // down, a line keeps its place with a new value, the device of every line is renamed.
    const std::vector<std::vector<MidiMonitorEntry>> steps {
        { { "Host", "1", "CC", "7", "127" }, { "Host", "1", "CC", "7", "126" } },
        { { "Host", "10", "Note On", "36", "100" }, { "Host", "1", "CC", "7", "127" }, { "Host", "1", "CC", "7", "126" } },
        { { "Host", "10", "Note On", "36", "101" }, { "Host", "1", "CC", "7", "127" }, { "Host", "1", "CC", "7", "126" } },
        { { "Pads", "10", "Note On", "36", "101" }, { "Pads", "1", "CC", "7", "127" }, { "Pads", "1", "CC", "7", "126" } },
        {},
    };
    // The same list goes through all steps and scales. Every round ends with no entries, which
    // must leave just the header, and the next scale starts from there.
    MonitorList list;
    list.setSize (400, 100);
    for (const auto scale : { 1.0f, 2.0f, 1.5f })
        for (size_t step = 0; step < steps.size(); ++step)
        {
            // The trace names the scale and step in a failure message, since all 15 combinations
            // run through the same checks.
            SCOPED_TRACE (juce::String (scale) + " step " + juce::String (step));
            list.setEntries (steps[step]);
            const auto painted = list.createComponentSnapshot (list.getLocalBounds(), true, scale);
            const auto expected = framedByTheFramework (steps[step], 400, 100, scale);
            // Stops the test on a different width, because the comparison after it reads both
            // images at the same coordinates.
            ASSERT_EQ (painted.getWidth(), expected.getWidth());
            EXPECT_EQ (differingMonitorPixels (painted, expected), 0);
        }
}
} // namespace tulo::test
