#include "hosting/HostedInstantiation.h"

#include <cmath>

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
    auto message = error.trim();
    if (message.isEmpty())
        message = "the plugin could not be instantiated";

    juce::Logger::writeToLog ("[Tulo:Hosting] failed to load " + description.pluginFormatName + " '" + description.name + "' ("
                              + description.manufacturerName + ") from " + description.fileOrIdentifier + ": " + message);
    return message;
}

void collectParameterInfo (juce::AudioPluginInstance& instance, ParameterInventory& inventory)
{
    inventory.clear();
    const auto& list = instance.getParameters();
    for (int position = 0; position < list.size(); ++position)
    {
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
        inventory.knobCandidates.push_back (position < kMaxEffectParams);
    }
}

float sanitiseAndMeasure (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    constexpr float limit = 1.0e30f;
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    auto peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        // Branch-free, so that the loop vectorises; NaN fails the comparison and is zeroed with
        // the infinities. The peak of what is left is a vector search too.
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::abs (samples[i]) < limit ? samples[i] : 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        peak = juce::jmax (peak, -range.getStart(), range.getEnd());
    }

    if (peak <= 0.0f)
        return silentLevelDb;

    const auto level = juce::jmax (silentLevelDb, 20.0f * std::log10 (peak));
    return (level > -200.0f && level < 200.0f) ? level : silentLevelDb;
}
} // namespace tulo::hosted
