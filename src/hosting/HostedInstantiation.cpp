/*
 * Creates plug-in instances behind a liveness check, lists their parameters and cleans the audio
 * they render. Creation crosses time: the request returns at once, and the completion looks at the
 * shared flag before it touches the owner's callback. The block functions clamp their sizes to the
 * buffers they are given, run one templated kernel per channel that zeroes bad samples and tracks
 * the peak, and turn the largest peak into a level in dB. They keep no state between calls and
 * allocate nothing, which suits the audio thread.
 */
#include "hosting/HostedInstantiation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo::hosted
{
void createInstanceAsyncGuarded (juce::AudioPluginFormatManager& formatManager,
                                 const juce::PluginDescription& description,
                                 double sampleRate,
                                 int blockSize,
                                 const LivenessFlag& alive,
                                 CreationCallback onCreated)
{
    // The completion holds its own reference to the flag, so it can tell a dead owner from a
    // live one whenever it arrives.
    auto completion = [flag = alive, callback = std::move (onCreated)] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                        const juce::String& error) mutable
    {
        // A missing flag counts as a dead owner. The callback may hold a raw pointer to that
        // owner, so it must not be called, nor its captures used, once the flag reads false.
        if (flag == nullptr || ! flag->load())
        {
            instance.reset();
            return;
        }
        if (callback)
            callback (std::move (instance), error);
    };

    formatManager.createPluginInstanceAsync (description, sampleRate, blockSize, std::move (completion));
}

juce::String reportInstantiationFailure (const juce::PluginDescription& description, const juce::String& error)
{
    // A blank error still yields a text, so the returned message is never empty and a caller can
    // take a non-empty error as the sign of a failed creation.
    auto message = error.trim();
    if (message.isEmpty())
        message = "the plugin could not be instantiated";

    juce::Logger::writeToLog ("[Tulo:Hosting] failed to load " + description.pluginFormatName + " '" + description.name + "' ("
                              + description.manufacturerName + ") from " + description.fileOrIdentifier + ": " + message);
    return message;
}

void collectParameterInfo (juce::AudioPluginInstance& instance, ParameterInventory& inventory)
{
    // The old entries hold raw pointers into whichever instance was listed before, so they go
    // first. The new pointers are owned by `instance` and are valid only as long as it lives.
    inventory.clear();
    const auto& list = instance.getParameters();
    for (int position = 0; position < list.size(); ++position)
    {
        // Parameters of another type are skipped in all three vectors alike, which keeps the
        // vectors index-aligned. After a skip, an inventory index is smaller than the parameter's
        // position in the plug-in's own list.
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (list[position]);
        if (parameter == nullptr)
            continue;

        EffectParamDescriptor descriptor;
        descriptor.id = parameter->getParameterID();
        descriptor.name = parameter->getName (128);
        descriptor.minValue = 0.0f;
        descriptor.maxValue = 1.0f;
        descriptor.defaultValue = parameter->getDefaultValue();
        descriptor.unit = parameter->getLabel();
        descriptor.skew = 1.0f;
        descriptor.assignable = parameter->isAutomatable();

        inventory.descriptors.push_back (std::move (descriptor));
        inventory.parameters.push_back (parameter);
        // Judged by the position in the plug-in's list, not by the inventory index, so skipped
        // parameters use up candidate places too.
        inventory.knobCandidates.push_back (position < kMaxEffectParams);
    }
}

namespace
{
    constexpr float sanitiseLimit = 1.0e30f;

    /** Zeroes what is not finite or reaches the limit, in one pass (NaN fails the comparison
        and is zeroed with the infinities), writing the result to each of `count` (0..2)
        destinations, which may be `samples` itself; returns the largest magnitude left. */
    template <int count>
    float sanitiseChannelInto (const float* samples, float* first, float* second, int numSamples) noexcept
    {
        auto peak = 0.0f;
        int i = 0;
#if defined(__SSE2__)
        const auto limit = _mm_set1_ps (sanitiseLimit);
        // Masking off the sign bit gives the absolute value of four floats at once.
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto peaks = _mm_setzero_ps();
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto v = _mm_loadu_ps (samples + i);
            const auto magnitude = _mm_and_ps (v, magnitudeBits);
            // Each lane becomes all ones or all zeros. ANDing with it keeps a sample bit for bit
            // or turns it into 0, without a branch.
            const auto keep = _mm_cmplt_ps (magnitude, limit);
            if constexpr (count > 0)
                _mm_storeu_ps (first + i, _mm_and_ps (v, keep));
            if constexpr (count > 1)
                _mm_storeu_ps (second + i, _mm_and_ps (v, keep));
            peaks = _mm_max_ps (peaks, _mm_and_ps (magnitude, keep));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
#endif
        // Takes the samples left over from the groups of four, or all of them without SSE2. With
        // 10 samples the vector loop handles 0 to 7 and this one 8 and 9.
        for (; i < numSamples; ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            const auto keep = magnitude < sanitiseLimit;
            const auto value = keep ? samples[i] : 0.0f;
            if constexpr (count > 0)
                first[i] = value;
            if constexpr (count > 1)
                second[i] = value;
            peak = keep ? std::max (peak, magnitude) : peak;
        }
        return peak;
    }

    float levelOfPeak (float peak) noexcept
    {
        // The logarithm of 0 is minus infinity, so silence is answered before it is taken.
        if (peak <= 0.0f)
            return silentLevelDb;
        // A peak of 0.5 gives about -6 dB; 1e-7 would give -140 and is raised to -120. A peak of
        // 1e10 gives 200 dB, which fails the range test and is reported as silence.
        const auto level = juce::jmax (silentLevelDb, 20.0f * std::log10 (peak));
        return (level > -200.0f && level < 200.0f) ? level : silentLevelDb;
    }
} // namespace

float sanitiseAndMeasure (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    auto peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        peak = juce::jmax (peak, sanitiseChannelInto<1> (buffer.getReadPointer (channel), buffer.getWritePointer (channel), nullptr, numSamples));

    return levelOfPeak (peak);
}

float sanitiseInto (const juce::AudioBuffer<float>& source, int numOutputs, juce::AudioBuffer<float>& destination,
                    int destinationStart, int numSamples) noexcept
{
    numOutputs = juce::jmin (numOutputs, source.getNumChannels());
    numSamples = juce::jmin (numSamples, source.getNumSamples(), destination.getNumSamples() - destinationStart);
    if (numOutputs < 1 || numSamples < 1 || destinationStart < 0)
        return silentLevelDb;

    const auto channels = destination.getNumChannels();
    auto peak = 0.0f;
    // With 2 outputs and 4 channels, output 0 writes channel 0 only; output 1 writes channels 1
    // and 2 in the kernel and channel 3 by the copy below. With 4 outputs and 2 channels, outputs
    // 2 and 3 have no destination and only count towards the peak.
    for (int output = 0; output < numOutputs; ++output)
    {
        // The last output also fills every channel past it.
        const auto last = output == numOutputs - 1 ? channels - 1 : juce::jmin (output, channels - 1);
        const auto* samples = source.getReadPointer (output);
        float* first = output < channels ? destination.getWritePointer (output, destinationStart) : nullptr;
        float* second = output + 1 <= last ? destination.getWritePointer (output + 1, destinationStart) : nullptr;

        if (first == nullptr)
            peak = juce::jmax (peak, sanitiseChannelInto<0> (samples, nullptr, nullptr, numSamples));
        else if (second == nullptr)
            peak = juce::jmax (peak, sanitiseChannelInto<1> (samples, first, nullptr, numSamples));
        else
            peak = juce::jmax (peak, sanitiseChannelInto<2> (samples, first, second, numSamples));

        // Copies from `first`, which is already sanitised, rather than from the source. The loop
        // runs only when `first` exists, since `last` never passes the final channel.
        for (int j = output + 2; j <= last; ++j)
            juce::FloatVectorOperations::copy (destination.getWritePointer (j, destinationStart), first, numSamples);
    }
    return levelOfPeak (peak);
}

// Each side is halved before the sum, so two full-scale inputs of 1.0 give 1.0 and not 2.0. Every
// step reads its inputs before it writes, so `out` may be the same pointer as `left` or `right`.
void mixToMono (const float* left, const float* right, float* out, int numSamples) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const auto half = _mm_set1_ps (0.5f);
    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (left + i), half), _mm_mul_ps (_mm_loadu_ps (right + i), half)));
#endif
    for (; i < numSamples; ++i)
        out[i] = left[i] * 0.5f + right[i] * 0.5f;
}
} // namespace tulo::hosted
