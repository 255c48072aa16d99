#pragma once

#include <juce_graphics/juce_graphics.h>

/** The inner edge shading of a canvas (the waveform editor's, the step grid's, the song
    tracker's, the turntable's): four gradients from the shade to transparent. */
class CanvasShading
{
public:
    /** Bands min(0.3 × the smaller side, depth) deep along each inner edge, overlapping (so
        darker) in the corners; nothing for an empty rectangle. */
    static void drawEdgeFade (juce::Graphics& g, juce::Rectangle<int> area, float depth, float alpha);

    /** The shade at the alpha: black with alpha × 255 rounded, clamped to 0..255. */
    static juce::Colour shadeColour (float alpha) noexcept;
};

/** The waveform editor's grid divisions 0..8, from "4 bars" to "1/32". */
juce::String gridDivisionLabel (int index);
/** 1 beat for an index outside 0..8. */
double gridDivisionBeats (int index) noexcept;

/** Samples per grid step of `beats` beats at the tempo; 0 when no valid step exists (no
    tempo, rate or length, an origin outside the sample, or a step below one sample). */
double gridStepSamples (juce::int64 originSample, juce::int64 sampleLength, double sampleRate, double bpm, double beats) noexcept;
