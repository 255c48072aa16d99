#include "effects/reverb/ReverbEffect.h"

#include "effects/EffectMath.h"
#include "effects/reverb/ReverbImpulseResponses.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    using effectMath::flushed;
} // namespace

ReverbEffect::ReverbEffect() : loader (ReverbResponseLoader::shared())
{
    setParamDescriptors ({
        makeParamDescriptor ("ir", "IR", 0.0f, 17.0f, 2.0f, "", 1.0f, reverbImpulseNames()),
        makeParamDescriptor ("predelay", "Predelay", 0.0f, 200.0f, 0.0f, "ms"),
        makeParamDescriptor ("size", "Size", 0.0f, 3.0f, 3.0f, "", 1.0f, { "25%", "50%", "75%", "100%" }),
        makeParamDescriptor ("damping", "Damping", 0.0f, 100.0f, 50.0f, "%"),
        makeParamDescriptor ("lowCut", "Low Cut", 0.0f, 100.0f, 0.0f, "%"),
        makeParamDescriptor ("width", "Width", 0.0f, 100.0f, 100.0f, "%"),
        makeParamDescriptor ("dry", "Dry", 0.0f, 100.0f, 100.0f, "%"),
        makeParamDescriptor ("wet", "Wet", 0.0f, 100.0f, 35.0f, "%"),
    });
    loader->add (exchange);
}

ReverbEffect::~ReverbEffect() { loader->remove (exchange); }

void ReverbEffect::loadImpulseResponse (int irChoice, int sizeChoice) noexcept
{
    // Only leaves the request for the loader: no allocation, no wait.
    exchange.wanted.store (ReverbResponseLoader::responseKey (irChoice, sizeChoice));
    loadedIr = irChoice;
    loadedSize = sizeChoice;
    loadCount.fetch_add (1, std::memory_order_relaxed);
}

void ReverbEffect::reloadImpulseResponse (int irChoice, int sizeChoice)
{
    // Builds the response here and now; the audio thread is not running this instance.
    current = loader->rebuildNow (exchange, ReverbResponseLoader::responseKey (irChoice, sizeChoice), spec);
    previous.reset();
    fadeRemaining = 0;
    resetPending = false;
    loadedIr = irChoice;
    loadedSize = sizeChoice;
    loadCount.fetch_add (1, std::memory_order_relaxed);
}

void ReverbEffect::takeReadyResponse() noexcept
{
    if (previous != nullptr)
        return; // the last one is still fading out or waits to be handed back

    auto* ready = exchange.ready.exchange (nullptr);
    if (ready == nullptr)
        return;

    previous.swap (current);
    current.reset (ready); // current was empty: nothing is freed here
    fadeRemaining = previous != nullptr ? fadeLength : 0;
    resetPending = false; // the new response starts clear
}

void ReverbEffect::handBackPrevious() noexcept
{
    if (previous == nullptr || fadeRemaining > 0)
        return;

    // The loader frees it; while it has not collected the last one, this one waits here.
    ReverbResponse* empty = nullptr;
    if (exchange.spent.compare_exchange_strong (empty, previous.get()))
        (void) previous.release();
}

void ReverbEffect::resetResponse() noexcept
{
    fadeRemaining = 0; // the old response's tail goes with the reset
    resetPending = current != nullptr && ! loader->tryReset (*current);
}

void ReverbEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const auto rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const auto blockSize = juce::jmax (1, newMaxBlockSize);
    spec = { rate, static_cast<juce::uint32> (blockSize), 2 };
    prepared = true;

    predelayLine.prepare (rate, 200.0);
    dryCopy.setSize (2, blockSize, false, false, true);
    dryCopy.clear();
    fadeCopy.setSize (2, blockSize, false, false, true);
    fadeLength = juce::jmax (1, static_cast<int> (std::lround (crossfadeSeconds * rate)));
    lowPassState = {};
    lowCutState = {};

    // A restored instance loads its saved response in loadState, not the default one now.
    if (restoring)
        return;

    reloadImpulseResponse (choiceIndex (ir), choiceIndex (size));
}

void ReverbEffect::loadState (const juce::ValueTree& slotTree)
{
    Effect::loadState (slotTree);

    const auto irChoice = choiceIndex (ir);
    const auto sizeChoice = choiceIndex (size);
    if (restoring && prepared && (irChoice != loadedIr || sizeChoice != loadedSize))
        reloadImpulseResponse (irChoice, sizeChoice);

    restoring = false;
}

int ReverbEffect::longestDelaySamples() const
{
    const auto ms = juce::jlimit (0.0f, 200.0f, juce::jmax (ramps[(size_t) predelay].current, values[(size_t) predelay].load (std::memory_order_relaxed)));
    return static_cast<int> (std::ceil (ms * 0.001 * usableSampleRate())) + 1;
}

int ReverbEffect::tailSamples() const
{
    auto responseLength = [] (const std::unique_ptr<ReverbResponse>& response)
    {
        return response != nullptr ? response->convolution.getCurrentIRSize() + response->convolution.getLatency() : 0;
    };

    // The damping and low-cut filters ring a little beyond the response; a crossfade's length
    // covers that.
    return longestDelaySamples() + juce::jmax (responseLength (current), responseLength (previous)) + fadeLength;
}

void ReverbEffect::reset()
{
    Effect::reset();
    predelayLine.clear();
    lowPassState = {};
    lowCutState = {};
    resetResponse();
}

void ReverbEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    if (numSamples <= 0 || buffer.getNumChannels() == 0 || ! prepared)
        return;

    const juce::ScopedNoDenormals noDenormals;

    syncRampTargets (numSamples);
    const auto irChoice = choiceIndex (ir);
    const auto sizeChoice = choiceIndex (size);
    if (irChoice != loadedIr || sizeChoice != loadedSize)
        loadImpulseResponse (irChoice, sizeChoice);

    if (resetPending.load (std::memory_order_relaxed))
        resetResponse();
    takeReadyResponse();

    // A block longer than the prepared size runs in pieces of that size. Taking the write
    // pointers marks the buffer as not clear, so whether it was is read first.
    const auto total = juce::jmin (numSamples, buffer.getNumSamples());
    const auto chunk = dryCopy.getNumSamples();
    const auto inputWasClear = buffer.hasBeenCleared();
    for (int start = 0; start < total; start += chunk)
    {
        const auto n = juce::jmin (chunk, total - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        if (inputWasClear)
            piece.clear();
        processChunk (piece, n);
    }
}

void ReverbEffect::convolve (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    if (current == nullptr)
        return;

    auto run = [channels, n] (ReverbResponse& response, juce::AudioBuffer<float>& samples)
    {
        juce::dsp::AudioBlock<float> block (samples.getArrayOfWritePointers(), (size_t) channels, 0, (size_t) n);
        response.convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    const auto fading = previous != nullptr && fadeRemaining > 0;
    if (fading)
        for (int c = 0; c < channels; ++c)
            fadeCopy.copyFrom (c, 0, buffer, c, 0, n);

    run (*current, buffer);

    if (fading)
    {
        run (*previous, fadeCopy);

        // A linear crossfade from the old response to the new one.
        const auto start = fadeRemaining;
        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            const auto* old = fadeCopy.getReadPointer (c);
            auto remaining = start;
            for (int i = 0; i < n; ++i)
            {
                remaining = juce::jmax (0, remaining - 1);
                const auto oldGain = static_cast<float> (remaining) / static_cast<float> (fadeLength);
                out[i] = out[i] * (1.0f - oldGain) + old[i] * oldGain;
            }
        }
        fadeRemaining = juce::jmax (0, start - n);
    }

    handBackPrevious();
}

void ReverbEffect::processChunk (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const auto sr = static_cast<float> (sampleRate > 0.0 ? sampleRate : 44100.0);
    const auto channels = juce::jlimit (1, 2, buffer.getNumChannels());

    if (buffer.hasBeenCleared())
    {
        dryCopy.clear(); // nothing to do while the copy is still clear
    }
    else
    {
        // The convolution would keep a non-finite sample in its history for good.
        effectMath::zeroNonFinite (buffer, channels, n);

        for (int c = 0; c < channels; ++c)
            dryCopy.copyFrom (c, 0, buffer, c, 0, n);
    }

    const auto predelayMs = juce::jlimit (0.0f, 200.0f, advanceRamp (predelay));
    const auto dampingAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (damping) * 0.01f);
    const auto lowCutAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (lowCut) * 0.01f);
    const auto widthAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (width) * 0.01f);
    const auto dryGain = juce::jlimit (0.0f, 1.0f, advanceRamp (dry) * 0.01f);
    const auto wetGain = juce::jlimit (0.0f, 1.0f, advanceRamp (wet) * 0.01f) * 8.0f;

    // The predelay line is written in every case, so that switching it on starts full. It is
    // read before the new sample goes in, so that d samples of predelay delay by exactly d.
    const auto delaySamples = static_cast<double> (predelayMs) * sr * 0.001;
    const auto delaying = delaySamples >= 1.0;
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const auto x = samples[i];
            if (delaying)
                samples[i] = predelayLine.read (c, delaySamples);
            predelayLine.write (c, x);
        }
    }

    convolve (buffer, channels, n);

    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto cutoff = juce::jlimit (200.0f, 0.49f * sr, 20000.0f * std::pow (0.075f, dampingAmount));
    const auto corner = juce::jlimit (10.0f, 0.49f * sr, 20.0f * std::pow (50.0f, lowCutAmount));
    const auto p = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-twoPi * cutoff / sr));
    const auto s = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-twoPi * corner / sr));

    float* out[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };
    const float* dryIn[2] = { dryCopy.getReadPointer (0), dryCopy.getReadPointer (1) };

    auto shape = [&] (int c, float w)
    {
        auto& low = lowPassState[(size_t) c];
        auto& cut = lowCutState[(size_t) c];
        low = flushed (low + p * (w - low));
        cut = flushed (cut + s * (low - cut));
        return low - cut;
    };

    for (int i = 0; i < n; ++i)
    {
        if (channels == 1)
        {
            out[0][i] = shape (0, out[0][i]) * wetGain + dryGain * dryIn[0][i];
            continue;
        }

        const auto left = shape (0, out[0][i]);
        const auto right = shape (1, out[1][i]);
        const auto mid = (left + right) * 0.5f;
        const auto side = (left - right) * 0.5f * widthAmount;
        out[0][i] = (mid + side) * wetGain + dryGain * dryIn[0][i];
        out[1][i] = (mid - side) * wetGain + dryGain * dryIn[1][i];
    }
}
} // namespace tulo
