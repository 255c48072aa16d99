/*
 * Turns knob positions into band gains and filters the first two channels of a buffer in place.
 * Callers only move the knobs; the filters learn of it in filterPiece, which advances the knobs,
 * hands their decibels to the cascade and then runs it. While a knob glides, process cuts the
 * block at the grid's cells.
 */
#include "engine/mix/DeckEq.h"

#include "state/PadParameterRules.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr EqBandCascade<DeckEq::numBands>::Shapes bandShapes { { { iir::SectionKind::highShelf, 4000.0f, 0.70710677f },
                                                                     { iir::SectionKind::peak, 1000.0f, 0.9f },
                                                                     { iir::SectionKind::lowShelf, 120.0f, 0.70710677f } } };

    constexpr std::uint32_t allBands = (1u << DeckEq::numBands) - 1u;
} // namespace

float DeckEq::knobToDecibels (float knob) noexcept
{
    // Maps 0..1 to -1..1: a knob at 0.75 gives 0.5 and so +3 dB, one at 0.25 gives -0.5 and so -12
    // dB.
    const auto offset = (knob - 0.5f) * 2.0f;
    return knob >= 0.5f ? offset * 6.0f : offset * 24.0f;
}

DeckEq::DeckEq() : filters (bandShapes)
{
    for (auto& knob : knobs)
        knob.setCurrentAndTargetValue (0.0f);
}

void DeckEq::prepare (double newSampleRate)
{
    const auto sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Rounded down to whole samples: 1102 at 44,100 Hz, where 25 ms is 1102.5.
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    filters.prepare (sampleRate);
    grid.reset();
    for (auto& knob : knobs)
    {
        knob.reset (rampSamples);
        knob.setCurrentAndTargetValue (0.5f);
    }
}

void DeckEq::setKnobTarget (Band band, float knob) noexcept
{
    knobs[(size_t) band].setTargetValue (clampFinite (knob, 0.0f, 1.0f, 0.5f));
}

void DeckEq::setKnobNow (Band band, float knob) noexcept
{
    knobs[(size_t) band].setCurrentAndTargetValue (clampFinite (knob, 0.0f, 1.0f, 0.5f));
}

float DeckEq::getKnob (Band band) const noexcept
{
    return knobs[(size_t) band].getCurrentValue();
}

float DeckEq::getBandFrequency (Band band) const noexcept
{
    return filters.getBandFrequency (static_cast<int> (band));
}

void DeckEq::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto gliding = std::any_of (knobs.begin(), knobs.end(), [] (const auto& knob)
                                      { return knob.isSmoothing(); });
    if (! gliding)
    {
        filterPiece (buffer, 0, numSamples, 0);
        // The grid counts resting samples too, so a later glide steps at places set by the stream,
        // not by the block.
        grid.advance (numSamples);
        return;
    }

    // Cut at the grid's cells; the knobs step by a whole cell at each cell's first sample.
    for (int done = 0; done < numSamples;)
    {
        const auto m = grid.pieceOf (numSamples - done);
        // From a cell start, a block of 100 samples runs as 64 and 36, each stepping the knobs by
        // 64. The next block's first 28 samples finish the second cell with a step of 0.
        filterPiece (buffer, done, m, grid.atCellStart() ? GlideGrid::cell : 0);
        grid.advance (m);
        done += m;
    }
}

void DeckEq::filterPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int glideSamples) noexcept
{
    // Runs before the length check, so the knobs keep time even when the buffer is too short.
    for (int b = 0; b < numBands; ++b)
        filters.setBandDecibels (b, knobToDecibels (knobs[(size_t) b].skip (glideSamples)));

    const auto n = juce::jmin (numSamples, buffer.getNumSamples() - start);
    if (n <= 0)
        return;

    // A view of the first two channels needs no allocation.
    juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), juce::jmin (2, buffer.getNumChannels()), start, n);
    filters.process (piece, n, allBands); // all three bands always run
}

void DeckEq::settle() noexcept
{
    filters.reset();
    for (auto& knob : knobs)
        knob.setCurrentAndTargetValue (knob.getTargetValue());
    grid.reset();
}
} // namespace tulo
