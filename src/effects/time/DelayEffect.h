#pragma once

#include "effects/Effect.h"
#include "effects/StereoDelayLine.h"

#include <array>
#include <atomic>

namespace tulo
{
/** A stereo echo: digital, tape (the time wobbles with a slow sine) or ping-pong (the echoes
    cross sides). Every repeat passes a low-pass once more. The time follows a tempo division
    when one is chosen and the transport gives a tempo; it never exceeds 2 s. The output is the
    input plus the echoes. */
class DelayEffect : public Effect
{
public:
    enum Param
    {
        mode,
        time,
        sync,
        feedback,
        tone,
        wobble
    };

    enum class Mode
    {
        digital,
        tape,
        pingPong
    };

    DelayEffect();

    EffectType getType() const override { return EffectType::delay; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

    /** Message or audio thread: the echoes are cleared at the start of the next block. */
    void requestFlush() override { flushRequested.store (true); }

    /** Until the repeats have fallen 100 dB below the input: one delay time per repeat. */
    int tailSamples() const override;

    /** The delay time, wobble included. */
    int longestDelaySamples() const override;

    /** The delay time in ms for a block: the division's time at the tempo when a division is
        chosen and the tempo is usable, otherwise the free time; within 1..2000 ms. */
    static float delayTimeMs (float freeTimeMs, int syncChoice, double bpm) noexcept;

private:
    void clearState() noexcept;

    /** The longest delay the current settings reach, in samples; glides count at their far end. */
    double reachedDelaySamples() const noexcept;

    StereoDelayLine line;
    double lfoSampleRate = 44100.0;
    float lfoPhase = 0.0f;
    std::array<float, 2> toneState {};
    std::atomic<bool> flushRequested { false };
    double lastBpm = 0.0; // the tempo of the last block, for the tail of a synced time
};
} // namespace tulo
