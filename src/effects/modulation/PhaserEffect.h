#pragma once

#include "effects/Effect.h"
#include "effects/modulation/TempoSync.h"

#include <array>

namespace tulo
{
/** A phaser: 2, 4, 6 or 8 first-order all-pass stages swept two octaves either side of the
    centre by a sine LFO, with feedback round the stages, mixed half and half with the input. */
class PhaserEffect : public Effect
{
public:
    enum Param
    {
        rate,
        depth,
        feedback,
        centre,
        stages,
        sync
    };

    static constexpr int maxStages = 8;

    PhaserEffect();

    EffectType getType() const override { return EffectType::phaser; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

private:
    struct Stage
    {
        float previousIn = 0.0f;
        float previousOut = 0.0f;
    };

    void clearState() noexcept;

    std::array<std::array<Stage, maxStages>, 2> stageState {};
    std::array<float, 2> feedbackSample {};
    double rateCopy = 44100.0;
    float lfoPhase = 0.0f;
    modulation::LfoShape lfoShape = modulation::LfoShape::sine;
};
} // namespace tulo
