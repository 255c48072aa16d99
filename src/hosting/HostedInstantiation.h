#pragma once

#include "effects/Effect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/* What hosted instruments and hosted effects share about their plug-in instances: guarded
   asynchronous creation, the failure report, the parameter inventory and the clean-up of
   every rendered block. */
namespace tulo::hosted
{
using LivenessFlag = std::shared_ptr<std::atomic<bool>>;
using CreationCallback = std::function<void (std::unique_ptr<juce::AudioPluginInstance>, const juce::String&)>;

/** Message thread: starts creating the instance and returns at once. `onCreated` runs later
    on the message thread with the instance (null on failure) and the framework's error text,
    and only while `alive` holds true; otherwise the new instance is deleted on the spot. */
void createInstanceAsyncGuarded (juce::AudioPluginFormatManager& formatManager,
                                 const juce::PluginDescription& description,
                                 double sampleRate,
                                 int blockSize,
                                 const LivenessFlag& alive,
                                 CreationCallback onCreated);

/** The message to show for a failed creation (the trimmed error, or a stock text for a blank
    one); writes one line to the framework's logger. */
juce::String reportInstantiationFailure (const juce::PluginDescription& description, const juce::String& error);

/** One entry per parameter of an instance, in its order. */
struct ParameterInventory
{
    std::vector<EffectParamDescriptor> descriptors;
    std::vector<juce::HostedAudioProcessorParameter*> parameters;
    std::vector<bool> knobCandidates; // the parameter sits among the instance's first 16

    int size() const noexcept { return static_cast<int> (parameters.size()); }
    void clear()
    {
        descriptors.clear();
        parameters.clear();
        knobCandidates.clear();
    }
};

void collectParameterInfo (juce::AudioPluginInstance& instance, ParameterInventory& inventory);

/** Audio thread: zeroes every sample that is not finite or reaches 1e30 in the first
    `numSamples` of the channels, and returns the block's peak level in dB (-120 for
    silence, and for anything outside -200..200). */
float sanitiseAndMeasure (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

/** Audio thread: as `sanitiseAndMeasure` on the first `numOutputs` channels of `source`,
    written into `destination` from `destinationStart` rather than in place, in one pass over
    each output: destination channel j takes output min (j, numOutputs − 1), so the last
    output fills the remaining channels. `source` is left as it was. Silence and no change
    without outputs. */
float sanitiseInto (const juce::AudioBuffer<float>& source, int numOutputs, juce::AudioBuffer<float>& destination,
                    int destinationStart, int numSamples) noexcept;

/** Audio thread: `out` = half of `left` plus half of `right`, in one pass. */
void mixToMono (const float* left, const float* right, float* out, int numSamples) noexcept;

inline constexpr float silentLevelDb = -120.0f;
} // namespace tulo::hosted
