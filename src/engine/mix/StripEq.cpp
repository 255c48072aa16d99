/*
 * Keeps one smoothed decibel gain per band and feeds it to a shared filter cascade, which does the
 * filtering. Each call first advances the gains, passes them to the cascade and collects a bit
 * mask of the bands that are not at 0 dB, then filters with those bands only. The side-by-side
 * path does the same for several EQs, but gathers their lanes into one table, runs them together
 * and settles each EQ afterwards. `prepare` comes first, since it gives the ramps their length and
 * the cascade its rate.
 */
#include "engine/mix/StripEq.h"

#include "state/PadParameterRules.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // The order here is the band index used throughout: 0 is the high shelf, 3 the low shelf.
    constexpr EqBandCascade<StripEq::numBands>::Shapes bandShapes { { { iir::SectionKind::highShelf, 6000.0f, 0.70710677f },
                                                                      { iir::SectionKind::peak, 2500.0f, 0.9f },
                                                                      { iir::SectionKind::peak, 400.0f, 0.9f },
                                                                      { iir::SectionKind::lowShelf, 100.0f, 0.70710677f } } };
} // namespace

StripEq::StripEq() : filters (bandShapes) {}

void StripEq::prepare (double newSampleRate)
{
    // The comparison is false for NaN too, so that also falls back to 44100.
    const auto sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // Rounded down to whole samples: 44100 Hz gives 1102, 48000 Hz gives 1200.
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    filters.prepare (sampleRate);
    for (auto& band : bands)
    {
        band.reset (rampSamples);
        // `reset` on a smoothed value jumps to its old target, so the 0 dB has to be set after it.
        band.setCurrentAndTargetValue (0.0f);
    }
}

void StripEq::reset() noexcept
{
    filters.reset();
}

void StripEq::setBandTarget (int band, float decibels) noexcept
{
    // An index outside 0..3 is ignored; the getters answer 0 for it.
    if (juce::isPositiveAndBelow (band, numBands))
        bands[(size_t) band].setTargetValue (clampFinite (decibels, -12.0f, 12.0f, 0.0f));
}

void StripEq::setBandNow (int band, float decibels) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        bands[(size_t) band].setCurrentAndTargetValue (clampFinite (decibels, -12.0f, 12.0f, 0.0f));
}

float StripEq::getBandValue (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, numBands) ? bands[(size_t) band].getCurrentValue() : 0.0f;
}

float StripEq::getBandTarget (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, numBands) ? bands[(size_t) band].getTargetValue() : 0.0f;
}

float StripEq::getBandFrequency (int band) const noexcept
{
    // Unlike the gain getters, an index out of range takes the nearest band: −1 reads band 0, 7
    // reads band 3.
    return filters.getBandFrequency (juce::jlimit (0, numBands - 1, band));
}

bool StripEq::isGliding() const noexcept
{
    return std::any_of (bands.begin(), bands.end(), [] (const auto& band)
                        { return band.isSmoothing(); });
}

std::uint32_t StripEq::advanceBands (int glideSamples) noexcept
{
    // A band at exactly 0 dB is skipped, so its history freezes until it moves again.
    std::uint32_t active = 0;
    for (int b = 0; b < numBands; ++b)
    {
        const auto value = bands[(size_t) b].skip (juce::jmax (0, glideSamples));
        // With bands 0 and 3 off zero and the peaks at 0 dB, the mask is 1 + 8 = 9.
        if (value != 0.0f)
            active |= 1u << b;
        filters.setBandDecibels (b, value);
    }
    return active;
}

void StripEq::process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The argument is evaluated before the call, so the cascade already holds the new gains when
    // it filters.
    filters.process (buffer, numSamples, advanceBands (glideSamples));
}

void StripEq::processSideBySide (StripEq* const* eqs, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                 int glideSamples) noexcept
{
    // Entries past the limit are neither advanced nor filtered.
    count = juce::jmin (count, mostSideBySide);
    if (numSamples <= 0 || count <= 0)
        return;

    // Each EQ's lanes, filed by how many sections they run.
    std::array<iir::CascadeLane, 2 * mostSideBySide> lanes;
    std::array<int, 2 * mostSideBySide> sections {};
    std::array<int, mostSideBySide> length {}; // 0 where nothing runs
    int numLanes = 0;
    for (int e = 0; e < count; ++e)
    {
        auto& buffer = *buffers[e];
        const auto n = juce::jmin (numSamples, buffer.getNumSamples());
        const auto channels = juce::jmin (2, buffer.getNumChannels());
        // Advanced before the checks below, so an EQ with an empty buffer still moves its glide,
        // as in `process`.
        const auto active = eqs[e]->advanceBands (glideSamples);
        if (n <= 0 || channels == 0 || active == 0)
            continue;

        int written = 0;
        const auto sectionCount = eqs[e]->filters.describeLanes (active, buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr,
                                                                 lanes.data() + numLanes, written);
        // As `process`, an EQ with no band to run leaves its buffer alone.
        if (sectionCount > 0)
            length[(size_t) e] = n;
        // Lanes of one call share a length: an EQ handed a shorter buffer runs alone.
        if (sectionCount > 0 && n < numSamples)
        {
            iir::runCascadeLanes (sectionCount, lanes.data() + numLanes, written, n);
            // Its lanes have already run, so the next EQ overwrites their slots; its `length`
            // stays set for the settling below.
            written = 0;
        }
        for (int k = 0; k < written; ++k)
            sections[(size_t) (numLanes + k)] = sectionCount;
        numLanes += written;
    }

    static_assert (2 * mostSideBySide <= iir::mostLanesByCount);
    iir::runCascadeLanesByCount (lanes.data(), sections.data(), numLanes, numSamples);

    // Settling waits until all lanes have run, and covers the samples each EQ really filtered,
    // which may be fewer than `numSamples`.
    for (int e = 0; e < count; ++e)
    {
        auto& buffer = *buffers[e];
        const auto channels = juce::jmin (2, buffer.getNumChannels());
        if (length[(size_t) e] > 0 && channels > 0)
            eqs[e]->filters.settle (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, length[(size_t) e]);
    }
}
} // namespace tulo
