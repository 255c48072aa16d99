/*
 * Keeps eight band filters in step with their gain parameters and runs those that are not at rest.
 * A derived effect calls `advanceBandGains`, passes the result to `designBands`, then either
 * filters with `processBands` or hands out lanes with `describeBandLanes`. The last two rely on
 * the `resting` flags and designs that `designBands` leaves behind.
 */
#include "effects/eq/EightBandEqEffect.h"

#include "effects/EffectMath.h"
#include "engine/mix/StereoSectionCascade.h"

namespace tulo
{
EightBandEqEffect::EightBandEqEffect (float rangeDb)
{
    setParamDescriptors (eqDesign::bandDescriptors (rangeDb));
}

void EightBandEqEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    // The rate changes every design.
    designed = false;
    // With `designed` false all eight bands are computed at 0 dB, so they all start at rest.
    designBands (BandGains {});
    eqDesign::resetStates (states);
}

void EightBandEqEffect::reset()
{
    Effect::reset();
    eqDesign::resetStates (states);
}

EightBandEqEffect::BandGains EightBandEqEffect::advanceBandGains (int numSamples) noexcept
{
    syncRampTargets (numSamples);

    BandGains gainsDb {};
    // The band number doubles as the parameter index, so the descriptors must stay in band order.
    for (int band = 0; band < eqDesign::numBands; ++band)
        gainsDb[(size_t) band] = advanceRamp (band);

    return gainsDb;
}

void EightBandEqEffect::designBands (const BandGains& gainsDb) noexcept
{
    for (int band = 0; band < eqDesign::numBands; ++band)
    {
        const auto b = (size_t) band;
        const auto db = gainsDb[b];
        // Exact comparison is enough: once a glide has ended, the same value returns and the
        // design is kept.
        if (designed && db == designedDb[b])
            continue;

        const auto [shape, q] = shapeFor (band, db);
        designs[b] = eqDesign::design (shape, sampleRate, eqDesign::designFrequency (band, sampleRate), q,
                                       effectMath::decibelsToGain (db));
        designedDb[b] = db;

        const auto rests = db == 0.0f;
        // Only the step into rest clears the history; a band that keeps resting is not run and
        // gathers none.
        if (rests && ! resting[b])
            for (auto& channel : states)
                channel[b].reset();
        resting[b] = rests;
    }
    designed = true;
}

void EightBandEqEffect::processBands (float* left, float* right, int numSamples) noexcept
{
    // The moving bands side by side, so that the cascade runs without gaps.
    std::array<int, eqDesign::numBands> order {};
    int count = 0;
    // If only bands 2 and 5 move, `order` begins 2, 5 and `count` is 2.
    for (int band = 0; band < eqDesign::numBands; ++band)
        if (! resting[(size_t) band])
            order[(size_t) count++] = band;

    if (count == 0 || numSamples <= 0)
        return;

    // A mono buffer leaves the right channel's history alone: it runs on silence through a copy.
    auto* rightStates = states[1].data();
    std::array<iir::SectionHistory, eqDesign::numBands> spare;
    if (right == nullptr)
    {
        spare = states[1];
        rightStates = spare.data();
    }
    iir::runStereoCascade<eqDesign::numBands> (count, designs.data(), order.data(), states[0].data(), rightStates, left, right,
                                               numSamples);
}

int EightBandEqEffect::describeBandLanes (float* left, float* right, iir::CascadeLane* lanes, int& numLanes) noexcept
{
    numLanes = 0;
    int count = 0;
    // The order goes into a member, not a local as in `processBands`, because the lanes still
    // point to it after this method returns.
    for (int band = 0; band < eqDesign::numBands; ++band)
        if (! resting[(size_t) band])
            laneOrder[(size_t) count++] = band;
    if (count == 0 || left == nullptr)
        return 0;

    // A mono buffer leaves the right channel's history alone, as `processBands` does.
    lanes[numLanes++] = { left, designs.data(), laneOrder.data(), states[0].data() };
    if (right != nullptr)
        lanes[numLanes++] = { right, designs.data(), laneOrder.data(), states[1].data() };
    return count;
}
} // namespace tulo
