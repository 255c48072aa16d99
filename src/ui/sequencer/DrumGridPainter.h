#pragma once

#include "state/SegmentModel.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>
#include <tuple>

namespace tulo
{
class DrumGridGeometry;
class DrumGridGestures;
class DrumGridHitWaveforms;
class DrumGridSelection;
struct DrumGridEditorServices;
struct DrumGridViewState;

/** The grid's painting, all of it on every repaint: the background, the header and toolbar,
    the row headers (piano keys or pad rows), the grid lines, the hits with their waveforms,
    the lane's overlays and the playhead. It reads the view state and the parts and changes
    nothing but its shadow cache. Message thread only. */
class DrumGridPainter
{
public:
    /** What one paint shows beyond the parts. */
    struct Frame
    {
        juce::Rectangle<int> bounds;
        std::optional<juce::Point<int>> hover;
        int auditionRow = -1;
        bool auditionIsNote = false;
        double tempo = 0.0;
        double swing = 0.0;
    };

    DrumGridPainter (const DrumGridEditorServices& services, const DrumGridViewState& state, const DrumGridGeometry& geometry,
                     const DrumGridSelection& selection, const DrumGridGestures& gestures, DrumGridHitWaveforms& hitWaveforms);

    /** Everything below the assign hotspots' overlay. */
    void paint (juce::Graphics& g, const Frame& frame);
    /** The playhead bar, over everything. */
    void paintPlayhead (juce::Graphics& g, int playheadTick) const;
    void drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Colour colour, float opacity,
                          double ticksPerSecond);
    /** Forgets the cached shadows. */
    void reset();

private:
    const DrumGridEditorServices& services;
    const DrumGridViewState& state;
    const DrumGridGeometry& geometry;
    const DrumGridSelection& selection;
    const DrumGridGestures& gestures;
    DrumGridHitWaveforms& hitWaveforms;
    // Hits of one size and opacity share one shadow: six rounded fills drawn once.
    std::map<std::tuple<int, int, int>, juce::Image> shadowSprites;
    // And one body per size, quarter-pixel offset, colour and opacity: the rounded gradient
    // fill's edge table is built once, not for every hit on every frame.
    std::map<std::tuple<int, int, int, int, juce::uint32>, juce::Image> bodySprites;

    void paintHeader (juce::Graphics&, const Frame&);
    void paintToolbar (juce::Graphics&, const Frame&);
    void paintCaptions (juce::Graphics&);
    void paintPianoKeys (juce::Graphics&, const Frame&);
    void paintPadRowHeaders (juce::Graphics&, const Frame&);
    void paintRowSeparators (juce::Graphics&);
    void paintGridLines (juce::Graphics&);
    void paintHits (juce::Graphics&);
    void paintLaneOverlays (juce::Graphics&);
    void paintHitShadow (juce::Graphics&, juce::Rectangle<float> hit, float opacity);
    void paintHitBody (juce::Graphics&, juce::Rectangle<float> hit, juce::Colour colour, float opacity);
};
} // namespace tulo
