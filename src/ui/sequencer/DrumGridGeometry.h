#pragma once

#include "state/SegmentModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tulo
{
class PadParameters;
struct DrumGridEditorServices;

/** The grid's layout rectangles, computed by its layout for one size. */
struct DrumGridAreas
{
    juce::Rectangle<int> background, closeButton, helpButton, modeSwitch, playButton, recordButton, playLed, recordLed, divisionButton,
        bankButton, segmentPrev, segmentDisplay, segmentNext, lengthPrev, lengthDisplay, lengthNext, zoomIn, zoomOut, follow, clear, copy,
        paste, select, swing, tempo, undo, redo, rowHeader, lane, velocityLane, timeScrollStrip, laneZoomSlider, rowScrollBar,
        timeScrollBar;
};

/** What the grid shows and how: the mode, the division, the rows shown, the zooms, the
    scrolls and the row heights. The editor owns it and changes it; its parts read it. */
struct DrumGridViewState
{
    int mode = 0;
    int division = 3;
    int bankFilter = 0;
    bool showAllPads = true;
    bool followPlayhead = true;
    int minGridRowHeight = 0;
    int minPianoRowHeight = 0;
    std::array<float, 32> padLaneScale {};
    std::array<float, 128> noteLaneScale {};
    float laneZoom = 1.0f;
    int rowScroll = 0;
    double timeZoom = 1.0;
    int timeScroll = 0;
    DrumGridAreas areas;

    bool isPiano() const noexcept { return mode == 1; }
    /** The row headers' left column (scroll bar and slider) is wider in a compact layout. */
    bool hasMinimumRowHeights() const noexcept { return minGridRowHeight > 0 || minPianoRowHeight > 0; }
};

/** The grid's time and row geometry, read from the view state and the wired models: ticks and
    pixels, rows and pads or pitches, row heights, hit rectangles and handles, the row header
    buttons and the layout. It changes nothing. Message thread only. */
class DrumGridGeometry
{
public:
    static constexpr int pianoRows = 88;
    static constexpr int laneMargin = 6;

    DrumGridGeometry (const DrumGridViewState& state, const DrumGridEditorServices& services);

    static int divisionTicksFor (int index, int ppq, int gridPpq);
    static juce::String divisionLabel (int index);

    bool isPiano() const noexcept;

    // Time: ticks and pixels at the current zoom and scroll.
    int segmentTicks() const;
    int divisionTicks() const;
    int snapDown (int tick) const;
    int snapNearest (int tick) const;
    float tickToX (int tick) const;
    int xToTick (int x) const;
    int visibleWidth() const;
    int contentWidth() const;
    int maxTimeScroll() const;
    /** The pixels of one division at the current zoom. */
    double laneDivisionWidth() const;
    double ticksPerSecond() const;

    // Rows: what a row shows, how high it is and where it lies.
    int rowCount() const;
    int padForRow (int row) const;
    /** A row's selection index: its pad in the grid, the row itself in the piano roll. */
    int selectionIndexOfRow (int row) const;
    int rowForHit (const SequencerEvent& hit) const;
    int baseRowHeight() const;
    float laneScale (int row) const;
    bool hasCustomRowHeights() const;
    int rowHeight (int row) const;
    int rowTop (int row) const;
    juce::Rectangle<int> rowBounds (int row) const;
    int rowAtOffset (int offset) const;
    int rowAtY (int y) const;
    int rowAtYClamped (int y) const;
    int maxRowScroll() const;

    // Pads and pitches.
    int currentPad() const;
    float currentPadPitch() const;
    bool currentPadHasInstrument() const;
    bool padUsesGate (int pad) const;
    float basePitch (const SequencerEvent& hit) const;
    /** The piano row a hit's pitch falls on. */
    int pianoRowOf (const SequencerEvent& hit) const;
    double pitchRatio (float base, const SequencerEvent& hit) const;
    int pitchClassOfRow (int row) const;
    bool isPitchWindowActive() const;
    bool isRowInPitchWindow (int row) const;
    int clampPianoRow (int row, int keepRow) const;

    // Hits and handles.
    juce::Rectangle<float> hitRect (const SequencerEvent& hit, int row) const;
    bool isTrimHandleAt (const SequencerEvent& hit, int x) const;
    /** The hit that takes a click at this step of the row: in the piano roll of a pad without
        an instrument any hit of the pad at that step (it plays one note a step), else the row's
        own; -1 when a click there adds one. */
    int hitInPlace (int row, int stepTick) const;
    /** The pixel columns [start, end) whose clicks land on that step, within the lane. */
    juce::Range<int> stepColumns (int stepTick) const;
    int newestShownHitRow() const;
    int laneDividerAt (int x, int y) const;
    /** The columns the playhead bar covers at that tick, empty when it is not in view. */
    juce::Rectangle<int> playheadColumn (int tick) const;

    // Row headers, laid out from the right: clear, solo, mute, then the pad button.
    juce::Rectangle<int> clearButtonBounds (int row) const;
    juce::Rectangle<int> soloButtonBounds (int row) const;
    juce::Rectangle<int> muteButtonBounds (int row) const;
    juce::Rectangle<int> padButtonBounds (int row) const;
    juce::Rectangle<int> soloLampBounds (int row) const;
    juce::Rectangle<int> muteLampBounds (int row) const;

    /** The rectangles for a component of that size; `closeInset` moves the close and help
        buttons in from the right. */
    DrumGridAreas layOut (int width, int height, int closeInset) const;

private:
    /** `tickToX` over a segment length and content width already read. */
    float tickToX (int tick, int ticks, int width) const;
    const DrumGridViewState& state;
    const DrumGridEditorServices& services;

    const DrumGridAreas& areas() const noexcept { return state.areas; }
    int baseRowHeightFor (int laneHeight) const;
    void buttonMetrics (int row, int& size, int& lamp, int& top) const;
};
} // namespace tulo
