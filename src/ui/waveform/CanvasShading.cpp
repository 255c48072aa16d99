/*
 * Paints a dark fade along the inner edges of a canvas and does the arithmetic of a beat grid. The
 * two halves share no state: the fade turns one alpha into a shade and lays it down in four bands,
 * while the grid functions turn a division index into beats, and beats with a tempo into a step in
 * samples.
 */
#include "ui/waveform/CanvasShading.h"

#include <array>
#include <cmath>

juce::Colour CanvasShading::shadeColour (float alpha) noexcept
{
    // Alphas at or past either end skip the rounding; between them 0.5 gives 127.5, which rounds
    // away from zero to 128.
    const auto byte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255
                                                        : static_cast<int> (std::lround (alpha * 255.0f));
    return juce::Colour (static_cast<juce::uint8> (0), 0, 0, static_cast<juce::uint8> (byte));
}

void CanvasShading::drawEdgeFade (juce::Graphics& g, juce::Rectangle<int> area, float depth, float alpha)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    // Puts the caller's clip and fill back on return.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);

    const auto r = area.toFloat();
    // For a 100 by 40 area and a depth of 20 each band is 0.3 × 40 = 12 deep, so opposite bands
    // cannot meet on a small canvas.
    const auto e = std::min (0.3f * std::min (r.getWidth(), r.getHeight()), depth);
    const auto shade = shadeColour (alpha);
    const auto clear = juce::Colours::transparentBlack;
    const auto band = [&] (juce::Rectangle<float> rect, juce::Point<float> from, juce::Point<float> to)
    {
        g.setGradientFill (juce::ColourGradient (shade, from, clear, to, false));
        g.fillRect (rect);
    };
    band ({ r.getX(), r.getY(), r.getWidth(), e }, { r.getX(), r.getY() }, { r.getX(), r.getY() + e });
    band ({ r.getX(), r.getBottom() - e, r.getWidth(), e }, { r.getX(), r.getBottom() }, { r.getX(), r.getBottom() - e });
    band ({ r.getX(), r.getY(), e, r.getHeight() }, { r.getX(), r.getY() }, { r.getX() + e, r.getY() });
    band ({ r.getRight() - e, r.getY(), e, r.getHeight() }, { r.getRight(), r.getY() }, { r.getRight() - e, r.getY() });
}

namespace
{
struct Division
{
    const char* label;
    double beats;
};

constexpr std::array<Division, 9> divisions { {
    { "4 bars", 16.0 },
    { "3 bars", 12.0 },
    { "2 bars", 8.0 },
    { "1 bar", 4.0 },
    { "1/2", 2.0 },
    { "1/4", 1.0 },
    { "1/8", 0.5 },
    { "1/16", 0.25 },
    { "1/32", 0.125 },
} };
} // namespace

juce::String gridDivisionLabel (int index)
{
    return index >= 0 && index < static_cast<int> (divisions.size()) ? juce::String (divisions[(size_t) index].label) : juce::String();
}

double gridDivisionBeats (int index) noexcept
{
    return index >= 0 && index < static_cast<int> (divisions.size()) ? divisions[(size_t) index].beats : 1.0;
}

double gridStepSamples (juce::int64 origin, juce::int64 length, double rate, double bpm, double beats) noexcept
{
    // The negated comparisons also turn away NaN, which a plain <= 0 test would let through. At
    // least one sample must follow the origin.
    if (! (bpm > 0.0) || ! (rate > 0.0) || ! (beats > 0.0) || length < 2 || origin < 0 || origin > length - 2)
        return 0.0;
    // At 44100 Hz and 120 BPM a 1/8 step is 44100 × 0.5 × 60 / 120 = 11025 samples.
    const auto step = rate * beats * 60.0 / bpm;
    return std::isfinite (step) && step >= 1.0 ? step : 0.0;
}
