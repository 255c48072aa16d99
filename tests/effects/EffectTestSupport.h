#pragma once

#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "support/SignalAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace tulo::test
{
inline constexpr double engineRate = 26040.0;

/** The types this build makes, in number order. */
inline std::vector<EffectType> builtEffectTypes()
{
    std::vector<EffectType> types;
    for (int number = 1; number <= numEffectTypes; ++number)
        if (effectCatalogue::isAvailable (static_cast<EffectType> (number)))
            types.push_back (static_cast<EffectType> (number));
    return types;
}

/** A buffer whose channels hold the given signals (the last one repeated for further channels). */
inline juce::AudioBuffer<float> makeBuffer (const std::vector<std::vector<float>>& channels, int numChannels = -1)
{
    const auto count = numChannels < 0 ? static_cast<int> (channels.size()) : numChannels;
    juce::AudioBuffer<float> buffer (count, static_cast<int> (channels.front().size()));
    for (int c = 0; c < count; ++c)
    {
        const auto& source = channels[(size_t) juce::jmin (c, static_cast<int> (channels.size()) - 1)];
        buffer.copyFrom (c, 0, source.data(), static_cast<int> (source.size()));
    }
    return buffer;
}

/** Runs the whole buffer through the effect in blocks of the given size, as a chain would,
    with a mono key as long as the buffer when one is given. */
inline void renderInBlocks (Effect& effect, juce::AudioBuffer<float>& buffer, int blockSize, const float* sidechain = nullptr)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        effect.process (view, length, nullptr, sidechain != nullptr ? sidechain + start : nullptr);
    }
}

/** A new effect of the type with the given values, prepared at the rate. */
inline std::unique_ptr<Effect> preparedEffect (EffectType type,
                                               std::initializer_list<std::pair<const char*, float>> params = {},
                                               double rate = engineRate,
                                               int blockSize = 512)
{
    auto effect = effectCatalogue::createEffect (type);
    for (const auto& [id, value] : params)
        effect->setParam (id, value);
    effect->prepare (rate, blockSize);
    return effect;
}

/** Whether two buffers of the same shape hold the same samples, bit for bit. */
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

/** A stereo buffer of silence, marked as cleared. */
inline juce::AudioBuffer<float> silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    return buffer;
}

/** The same sine on both channels. */
inline juce::AudioBuffer<float> stereoTone (double frequency, int numSamples, float amplitude)
{
    const auto sine = makeSine (frequency, engineRate, numSamples, amplitude);
    return makeBuffer ({ sine, sine });
}

/** A value inside the parameter's range that no default sits on. */
inline float offDefaultValue (const EffectParamDescriptor& descriptor)
{
    if (! descriptor.choices.isEmpty())
        return static_cast<float> (descriptor.choices.size() - 1);

    auto value = descriptor.minValue + 0.37f * (descriptor.maxValue - descriptor.minValue);
    if (juce::approximatelyEqual (value, descriptor.defaultValue))
        value = descriptor.minValue + 0.61f * (descriptor.maxValue - descriptor.minValue);
    return value;
}
} // namespace tulo::test
