#include "effects/eq/EightBandEqEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
EightBandEqEffect::EightBandEqEffect (float rangeDb)
{
    setParamDescriptors (eqDesign::bandDescriptors (rangeDb));
    eqDesign::prepareFilters (filters);
}

void EightBandEqEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const BandGains flat {};
    for (int channel = 0; channel < 2; ++channel)
        designBands (channel, flat);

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

void EightBandEqEffect::designBands (int channel, const BandGains& gainsDb) noexcept
{
    for (int band = 0; band < eqDesign::numBands; ++band)
    {
        const auto db = gainsDb[(size_t) band];
        const auto [shape, q] = shapeFor (band, db);
        eqDesign::design (filters[(size_t) channel][(size_t) band], shape, sampleRate,
                          eqDesign::designFrequency (band, sampleRate), q, effectMath::decibelsToGain (db));
    }
}
} // namespace tulo
