#include "effects/eq/EightBandEqEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
EightBandEqEffect::EightBandEqEffect (float rangeDb)
{
    setParamDescriptors (eqDesign::bandDescriptors (rangeDb));
    eqDesign::prepareFilters (filters);
    for (int band = 0; band < eqDesign::numBands; ++band)
        filters[1][(size_t) band].coefficients = filters[0][(size_t) band].coefficients;
}

void EightBandEqEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    // The rate changes every design.
    designed = false;
    designBands (BandGains {});
    eqDesign::resetFilters (filters);
}

void EightBandEqEffect::reset()
{
    Effect::reset();
    eqDesign::resetFilters (filters);
}

EightBandEqEffect::BandGains EightBandEqEffect::advanceBandGains (int numSamples) noexcept
{
    syncRampTargets();

    BandGains gainsDb {};
    for (int band = 0; band < eqDesign::numBands; ++band)
        gainsDb[(size_t) band] = advanceRamp (band, numSamples);

    return gainsDb;
}

void EightBandEqEffect::designBands (const BandGains& gainsDb) noexcept
{
    for (int band = 0; band < eqDesign::numBands; ++band)
    {
        const auto b = (size_t) band;
        const auto db = gainsDb[b];
        if (designed && db == designedDb[b])
            continue;

        const auto [shape, q] = shapeFor (band, db);
        eqDesign::design (filters[0][b], shape, sampleRate, eqDesign::designFrequency (band, sampleRate), q,
                          effectMath::decibelsToGain (db));
        designedDb[b] = db;

        const auto rests = db == 0.0f;
        if (rests && ! resting[b])
            for (auto& channel : filters)
                channel[b].reset();
        resting[b] = rests;
    }
    designed = true;
}

void EightBandEqEffect::processBands (int channel, float* samples, int numSamples) noexcept
{
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    // Band after band over the whole span is the cascade sample after sample, and much faster.
    for (int band = 0; band < eqDesign::numBands; ++band)
        if (! resting[(size_t) band])
            filters[(size_t) channel][(size_t) band].process (context); // also flushes denormal states
}
} // namespace tulo
