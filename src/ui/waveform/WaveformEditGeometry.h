#pragma once

#include "ui/waveform/WaveformViewRange.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/* The sample arithmetic of the waveform editor's regions (chops) and selection: hit tests
   under the pointer, building and dragging ranges, and snapping their edges to zero
   crossings. Positions are sample indices, pixels are doubles. Nothing here allocates. */
namespace tulo::waveformEdit
{
/** A region or a selection: first and last sample. */
struct SampleRange
{
    juce::int64 start = 0;
    juce::int64 end = 0;

    bool operator== (const SampleRange&) const = default;
};

/** What lies under the pointer: kind 0 nothing (index −1), 1 a start edge, 2 an end edge,
    3 inside a region. The kinds double as drag and snap modes. */
struct RegionHit
{
    enum Kind : int
    {
        none = 0,
        startEdge = 1,
        endEdge = 2,
        inside = 3
    };

    int index = -1;
    int kind = none;

    bool operator== (const RegionHit&) const = default;
};

/** Handle hit results and drag kinds of the selection. */
enum SelectionHandle : int
{
    startHandle = 1,
    endHandle = 2,
    noHandle = 3
};

enum SelectionDrag : int
{
    dragStart = 1,
    dragEnd = 2,
    dragNewSelection = 3,
    dragMoveSelection = 4
};

/** Edges grab within this many pixels of the pointer. */
inline constexpr double grabPixels = 12.0;

juce::int64 clampBetween (juce::int64 v, juce::int64 lo, juce::int64 hi) noexcept;

/** The nearest visible edge within 12 px (earlier regions, and a start over its own end,
    win ties); else the last region whose pixel span holds x. */
RegionHit hitTestRegions (double x, const WaveformViewRange& view, int widthPx, const std::vector<SampleRange>& regions) noexcept;

/** The region between two pointer samples, at least one sample long where the sample allows. */
SampleRange regionFromPoints (juce::int64 a, juce::int64 b, juce::int64 length) noexcept;
SampleRange moveRegion (juce::int64 start, juce::int64 end, juce::int64 delta, juce::int64 length) noexcept;
/** Edge 1 moves the start, 2 the end; any other edge leaves the region as it is. */
SampleRange dragRegionEdge (int edge, juce::int64 pos, SampleRange region, juce::int64 length) noexcept;

/** The search radius of every zero-crossing snap: 5.8 ms of the rate, 256 samples without one. */
int zeroCrossingRadius (double sampleRate) noexcept;

/** Mode 0 snaps both edges, 1 the start, 2 the end, 3 a moved region (its length kept). */
SampleRange snapRegionToZeroCrossings (const juce::AudioBuffer<float>& buffer, double sampleRate, int mode, SampleRange region, juce::int64 length);

/** 1 when the start handle is within 12 px and visible, 2 when the end handle is and is
    strictly nearer, else 3. */
int hitTestSelectionHandles (double x, const WaveformViewRange& view, int width, juce::int64 startSample, juce::int64 endSample) noexcept;

/** The selection after a drag of the kind (1 start, 2 end, 3 new from the anchor, 4 move). */
SampleRange resolveHandleDrag (int kind, juce::int64 position, juce::int64 anchor, juce::int64 start, juce::int64 end, juce::int64 length) noexcept;

/** Mode 1 snaps the start, 2 the end, 3 both. */
SampleRange snapSelectionToZeroCrossings (const juce::AudioBuffer<float>& sample, double sampleRate, int mode, SampleRange range, juce::int64 length);
} // namespace tulo::waveformEdit
