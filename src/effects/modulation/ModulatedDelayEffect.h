#pragma once

#include "effects/Effect.h"
#include "effects/StereoDelayLine.h"
#include "effects/modulation/TempoSync.h"

namespace tulo
{
/** What the chorus and the flanger share: a short delay swept by a sine LFO (the right
    channel a quarter cycle ahead), with feedback, mixed half and half with the input. The
    rate follows a tempo division when one is chosen. */
class ModulatedDelayEffect : public Effect
{
public:
    enum Param
    {
        rate,
        depth,
        delay,
        feedback,
        sync
    };

    /** The shape of one of the two effects. */
    struct Design
    {
        double lineLengthMs; // the longest delay the line holds
        float swingMs; // the delay swing at full depth, either way
        float minBaseMs, maxBaseMs;
        float minDelayMs; // the swept delay never goes below this
    };

    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

protected:
    explicit ModulatedDelayEffect (Design design);

private:
    const Design shape;
    StereoDelayLine line;
    double rateCopy = 44100.0;
    float lfoPhase = 0.0f;
    modulation::LfoShape lfoShape = modulation::LfoShape::sine;
};
} // namespace tulo
