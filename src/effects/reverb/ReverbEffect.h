#pragma once

#include "effects/Effect.h"
#include "effects/StereoDelayLine.h"
#include "effects/reverb/ReverbImpulseResponses.h"
#include "effects/reverb/ReverbResponseLoader.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace tulo
{
/** A convolution reverb over the eighteen built-in impulse responses: a predelay of up to
    200 ms, the convolution, a damping low-pass and a low cut on the reverb, mid/side width,
    and its own dry and wet levels.

    A response is loaded only when the chosen response or length changes. A change while
    running is built by the process-wide loader; the audio thread takes the built response
    whole and crossfades to it over 50 ms, the old one sounding until then, and hands the old
    one back to the loader to free, so it never waits, allocates or frees. Only the newest of
    quick changes is built. An instance that a chain rebuild creates loads nothing until its
    saved parameters are known, so a restored reverb loads its response exactly once. */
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
    static constexpr std::array<double, 4> sizeSeconds = reverbSizeSeconds;

    /** How long a new response takes over from the old one. */
    static constexpr double crossfadeSeconds = 0.05;

    ReverbEffect();
    ~ReverbEffect() override;

    EffectType getType() const override { return EffectType::reverb; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
    void beginStateRestore() override { restoring = true; }
    void loadState (const juce::ValueTree& slotTree) override;

    /** The predelay and the response in use (the one fading out too, while it does). */
    int tailSamples() const override;

    /** The predelay. */
    int longestDelaySamples() const override;

    /** How many responses have been asked for so far. Any thread. */
    int impulseResponseLoads() const noexcept { return loadCount.load (std::memory_order_relaxed); }

    /** The response and size choice last asked for, -1 before any. */
    int loadedImpulseResponse() const noexcept { return loadedIr; }
    int loadedSizeChoice() const noexcept { return loadedSize; }

private:
    void loadImpulseResponse (int irChoice, int sizeChoice) noexcept;
    void reloadImpulseResponse (int irChoice, int sizeChoice);
    void takeReadyResponse() noexcept;
    void handBackPrevious() noexcept;
    void resetResponse() noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void convolve (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept;

    const std::shared_ptr<ReverbResponseLoader> loader; // first, so it outlives every response
    ReverbResponseExchange exchange;
    std::unique_ptr<ReverbResponse> current, previous; // previous: fading out, then handed back
    int fadeLength = 1, fadeRemaining = 0;
    std::atomic<bool> resetPending { false };
    juce::dsp::ProcessSpec spec { 44100.0, 1, 2 };
    bool prepared = false;
    StereoDelayLine predelayLine;
    juce::AudioBuffer<float> dryCopy, fadeCopy;
    std::array<float, 2> lowPassState {};
    std::array<float, 2> lowCutState {};
    int loadedIr = -1, loadedSize = -1;
    bool restoring = false;
    std::atomic<int> loadCount { 0 };
};
} // namespace tulo
