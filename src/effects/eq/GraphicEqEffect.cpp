/*
 * Runs the eight-band equaliser either alone through `process` or in groups through
 * `processSideBySide`. Both advance the gains, zero non-finite samples and redesign the bands
 * before filtering; the grouped path then collects lanes from several equalisers and runs them
 * together.
 */
#include "effects/eq/GraphicEqEffect.h"

#include "effects/EffectMath.h"

#include <array>

namespace tulo
{
namespace
{
    constexpr float shelfQ = 0.70710677f;
    // A Q of about 1.41 is close to one octave wide, which matches the octave spacing of the band
    // centres.
    constexpr float peakQ = 1.41f;
} // namespace

GraphicEqEffect::GraphicEqEffect() : EightBandEqEffect (15.0f) {}

EightBandEqEffect::BandShape GraphicEqEffect::shapeFor (int band, float) const noexcept
{
    if (band == 0)
        return { eqDesign::Shape::lowShelf, shelfQ };

    if (band == eqDesign::numBands - 1)
        return { eqDesign::Shape::highShelf, shelfQ };

    return { eqDesign::Shape::peak, peakQ };
}

void GraphicEqEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    // Comes before the exit for an empty block, so the ramp targets are synchronised even then.
    const auto gainsDb = advanceBandGains (n);
    if (n == 0)
        return;

    // Must precede the filters: a NaN that entered their recursive history would remain there.
    effectMath::zeroNonFinite (buffer, 2, n);
    designBands (gainsDb);
    if (buffer.getNumChannels() > 0)
        processBands (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr, n);
}

void GraphicEqEffect::processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const*,
                                         int count, int numSamples)
{
    // Each equaliser as `process` begins it; the bands of all of them then run as lanes.
    constexpr int most = iir::mostLanesByCount / 2;
    std::array<iir::CascadeLane, 2 * most> lanes;
    std::array<int, 2 * most> sections {};
    for (int first = 0; first < count; first += most)
    {
        int numLanes = 0;
        for (int k = first; k < juce::jmin (count, first + most); ++k)
        {
            // The cast is unchecked, so each entry in `effects` has to be a GraphicEqEffect.
            auto& eq = static_cast<GraphicEqEffect&> (*effects[k]);
            auto& buffer = *buffers[k];
            const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
            const auto gainsDb = eq.advanceBandGains (n);
            if (n == 0)
                continue;

            effectMath::zeroNonFinite (buffer, 2, n);
            eq.designBands (gainsDb);
            if (buffer.getNumChannels() == 0)
                continue;

            int written = 0;
            const auto sectionCount = eq.describeBandLanes (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                                                            lanes.data() + numLanes, written);
            // Lanes of one call share a length: an equaliser handed a shorter buffer runs alone.
            if (n < numSamples)
            {
                // `numLanes` is not advanced here, so the next equaliser overwrites these lanes,
                // which have already run.
                iir::runCascadeLanes (sectionCount, lanes.data() + numLanes, written, n);
                continue;
            }
            // Both channels run the same bands: a stereo equaliser with three moving bands adds
            // the counts 3, 3. One with all bands at rest adds none.
            for (int w = 0; w < written; ++w)
                sections[(size_t) (numLanes + w)] = sectionCount;
            numLanes += written;
        }
        // Has to run before the next group reuses the lane array.
        iir::runCascadeLanesByCount (lanes.data(), sections.data(), numLanes, numSamples);
    }
}
} // namespace tulo
