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

ReverbEffect::ReverbEffect()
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
}

ReverbEffect::~ReverbEffect() = default;

void ReverbEffect::loadImpulseResponse (int irChoice, int sizeChoice) noexcept
{
    const auto& entry = reverbImpulseResponses()[(size_t) juce::jlimit (0, numReverbImpulseResponses - 1, irChoice)];
    const auto seconds = sizeSeconds[(size_t) juce::jlimit (0, 3, sizeChoice)];

    // The framework cuts the response while reading the file, so the limit counts samples
    // at the response's own rate (44,100 Hz), not the engine's.
    size_t maxLength = 0;
    if (seconds > 0.0)
        maxLength = static_cast<size_t> (std::max (1LL, std::llround (seconds * impulseResponseRate)));

    if (entry.data == nullptr)
        return;

    // Only hands the request to the framework's loader thread: no allocation, no wait.
    convolution.loadImpulseResponse (entry.data, entry.size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::yes,
                                     maxLength, juce::dsp::Convolution::Normalise::yes);
    loadCount.fetch_add (1, std::memory_order_relaxed);
}

void ReverbEffect::reloadImpulseResponse (int irChoice, int sizeChoice)
{
    loadImpulseResponse (irChoice, sizeChoice);
    convolution.prepare (spec); // builds the engine for the new response here and now
    convolutionPrepared = true;
    loadedIr = irChoice;
    loadedSize = sizeChoice;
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

void ReverbEffect::reset()
{
    Effect::reset();
    predelayLine.clear();
    lowPassState = {};
    lowCutState = {};
    convolution.reset();
}

void ReverbEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    if (numSamples <= 0 || buffer.getNumChannels() == 0 || ! prepared)
        return;

    const juce::ScopedNoDenormals noDenormals;

    syncRampTargets();
    const auto irChoice = choiceIndex (ir);
    const auto sizeChoice = choiceIndex (size);
    if (irChoice != loadedIr || sizeChoice != loadedSize)
    {
        loadImpulseResponse (irChoice, sizeChoice);
        loadedIr = irChoice;
        loadedSize = sizeChoice;
    }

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
        for (int c = 0; c < channels; ++c)
            dryCopy.copyFrom (c, 0, buffer, c, 0, n);
    }

    const auto predelayMs = juce::jlimit (0.0f, 200.0f, advanceRamp (predelay, n));
    const auto dampingAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (damping, n) * 0.01f);
    const auto lowCutAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (lowCut, n) * 0.01f);
    const auto widthAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (width, n) * 0.01f);
    const auto dryGain = juce::jlimit (0.0f, 1.0f, advanceRamp (dry, n) * 0.01f);
    const auto wetGain = juce::jlimit (0.0f, 1.0f, advanceRamp (wet, n) * 0.01f) * 8.0f;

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

    if (convolutionPrepared)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, 0, (size_t) n);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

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
