#pragma once

#include "effects/Effect.h"
#include "effects/StereoDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace tulo
{
/** A convolution reverb over the eighteen built-in impulse responses: a predelay of up to
    200 ms, the convolution, a damping low-pass and a low cut on the reverb, mid/side width,
    and its own dry and wet levels.

    A response is loaded only when the chosen response or length changes. The framework
    loads it in the background and swaps it in, the old one sounding until then, so neither
    thread waits. An instance that a chain rebuild creates loads nothing until its saved
    parameters are known, so a restored reverb loads its response exactly once. */
class ReverbEffect : public Effect
{
public:
    enum Param
    {
        ir,
        predelay,
        size,
        damping,
        lowCut,
        width,
        dry,
        wet
    };

    /** Seconds of the response that each "Size" choice keeps; 0 keeps all of it. */
    static constexpr std::array<double, 4> sizeSeconds { 0.5, 1.5, 3.0, 0.0 };

    ReverbEffect();
    ~ReverbEffect() override;

    EffectType getType() const override { return EffectType::reverb; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
    void beginStateRestore() override { restoring = true; }
    void loadState (const juce::ValueTree& slotTree) override;

    /** How many responses have been handed to the convolution so far. Any thread. */
    int impulseResponseLoads() const noexcept { return loadCount.load (std::memory_order_relaxed); }

    /** The response and size choice last handed to the convolution, -1 before any. */
    int loadedImpulseResponse() const noexcept { return loadedIr; }
    int loadedSizeChoice() const noexcept { return loadedSize; }

private:
    void loadImpulseResponse (int irChoice, int sizeChoice) noexcept;
    void reloadImpulseResponse (int irChoice, int sizeChoice);
    void processChunk (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    juce::dsp::Convolution convolution;
    juce::dsp::ProcessSpec spec { 44100.0, 1, 2 };
    bool prepared = false;
    bool convolutionPrepared = false;
    StereoDelayLine predelayLine;
    juce::AudioBuffer<float> dryCopy;
    std::array<float, 2> lowPassState {};
    std::array<float, 2> lowCutState {};
    int loadedIr = -1, loadedSize = -1;
    bool restoring = false;
    std::atomic<int> loadCount { 0 };
};
} // namespace tulo
