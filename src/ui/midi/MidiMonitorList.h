#pragma once

#include "ui/midi/MidiActivityViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <unordered_map>
#include <vector>

namespace tulo
{
/** The table of the MIDI monitor: a header and one 20 px line per entry, newest on top. */
class MonitorList final : public juce::Component
{
public:
    static constexpr int rowHeight = 20;
    static constexpr int numColumns = 5;

    void setEntries (const std::vector<MidiMonitorEntry>& newEntries) { entries = newEntries; }
    const std::vector<MidiMonitorEntry>& getEntries() const noexcept { return entries; }

    void paint (juce::Graphics& g) override;

private:
    struct TextHash
    {
        size_t operator() (const juce::String& text) const noexcept { return static_cast<size_t> (text.hashCode64()); }
    };

    /** One column's laid-out texts at its width: a monitor shows the same few texts over and
        over, and laying each out once spares every repaint the framework's text cache. */
    struct ColumnTexts
    {
        int width = -1;
        std::unordered_map<juce::String, juce::GlyphArrangement, TextHash> laidOut;
    };

    const juce::GlyphArrangement& layOut (int column, int width, const juce::String& text);
    /** One line's picture over the list's ground at the physical scale: a monitor under a
        stream shows the same lines moving down, and copying them spares every repaint the
        glyphs of all but the new ones. */
    const juce::Image& linePicture (const juce::String* cells, juce::Colour colour, float scale);
    void drawCells (juce::Graphics& g, int y, const juce::String* cells);

    std::vector<MidiMonitorEntry> entries;
    std::array<ColumnTexts, numColumns> columns;
    std::unordered_map<juce::String, juce::Image, TextHash> lines;
    int linesWidth = -1;
    float linesScale = 0.0f;
    juce::Font font { 13.0f };
};
} // namespace tulo
