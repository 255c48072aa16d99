#pragma once

#include "effects/Effect.h"
#include "effects/HostingContext.h"
#include "effects/IHostedEffect.h"
#include "hosting/HostedInstantiation.h"
#include "hosting/HostedPlayHead.h"
#include "hosting/IEditableHostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tulo
{
/** A VST3 effect in an effect chain (type 22, "hostedPlugin"). Towards the chain it is an
    ordinary effect: prepared, processed in place, saved into its slot. Its up to 16 knobs are
    its parameters (normalised 0..1), mapped onto plug-in parameters; the slot's
    `hostedKnobParams` chooses the plug-in parameters of the first six. Without a published
    instance it passes audio through unchanged.

    Message thread: everything but `process`, which runs on the audio thread and reaches the
    instance only through the published pointer. */
class HostedEffect : public Effect, public juce::AudioProcessorListener, public IEditableHostedPlugin, public IHostedEffect
{
public:
    static constexpr int numKnobParams = 6;
    static constexpr int midiReserveBytes = 4096;
    static constexpr double longestTailSeconds = 10.0;

    HostedEffect();
    ~HostedEffect() override;

    static std::unique_ptr<Effect> create() { return std::make_unique<HostedEffect>(); }

    //==============================================================================
    EffectType getType() const override { return EffectType::hostedPlugin; }
    bool isParamEnabled (int) const override { return true; }
    void prepare (double newSampleRate, int newBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float* sidechain) override;
    int latencySamples() const override { return latency.load (std::memory_order_relaxed); }
    int tailSamples() const override { return tail.load (std::memory_order_relaxed); }
    int longestDelaySamples() const override { return tail.load (std::memory_order_relaxed); }
    float meterLevelDb() const override { return level.load (std::memory_order_relaxed); }
    void saveState (juce::ValueTree slotTree) const override;
    void loadState (const juce::ValueTree& slotTree) override;
    juce::MemoryBlock getOpaqueState() const override;
    void setOpaqueState (const juce::MemoryBlock& blob) override { pendingState = blob; }
    void onParamChanged (int paramIndex, float value) override;

    //==============================================================================
    int currentPluginUid() const override { return storedUid; }
    bool isLoading() const override { return loading; }
    bool hasPluginInstance() const override { return instance != nullptr; }
    juce::String pluginName() const override { return pluginDescription.name; }
    void setHostingContext (const HostingContext& newContext) override { context = newContext; }
    void setReadyNotification (std::function<void()> notification) override { onReady = std::move (notification); }

    bool isInstanceReady() const override { return published.load (std::memory_order_acquire) != nullptr; }
    juce::AudioPluginInstance* getPluginInstance() const override { return isInstanceReady() ? instance.get() : nullptr; }
    int getLatencySamples() const override { return latencySamples(); }
    juce::String getPluginFormatName() const override { return pluginDescription.pluginFormatName; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override;

    //==============================================================================
    void beginAsyncLoad();
    void finishLoad (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& error);

    /** Writes the slot's six knob parameter ids; six empty ones remove the property. */
    static void setKnobParams (juce::ValueTree slot, const juce::StringArray& ids);
    static juce::StringArray readKnobParams (const juce::ValueTree& slot);

    juce::String statusText() const;
    juce::String errorText() const { return error; }
    juce::String manufacturerName() const { return pluginDescription.manufacturerName; }
    /** Loading ended without an instance: the plug-in was not found (no error text) or its
        instance could not be made (the error text says why). */
    bool loadFailed() const noexcept { return failed; }
    /** The instance was made but offers no audio output to play through. */
    bool lacksAudioOutput() const noexcept { return noAudioOutput; }
    /** The current value of the plug-in parameter the knob drives, as the plug-in holds it
        (its own editor may have moved it); nothing when the knob drives none. */
    std::optional<float> pluginKnobValue (int knob) const;
    int knobCount() const noexcept { return numKnobs.load(); }
    /** The plug-in parameter (its position in the inventory) the knob drives, -1 for none. */
    int knobParameter (int knob) const noexcept;
    const hosted::ParameterInventory& parameters() const noexcept { return inventory; }

private:
    struct Knob
    {
        std::atomic<int> parameter { -1 };
        std::atomic<int> lastSeen { -1 };
        std::atomic<float> lastPushed { 0.0f };
    };

    void releaseInstance();
    void publish();
    void rebuildKnobs();
    void applyKnobIds();
    void mirrorPluginValues();
    void sizeBuffers();
    void updateTail();
    void pushKnobs() noexcept;
    /** Audio thread: one piece of at most the prepared block; returns its level in dB. */
    float processChunk (juce::AudioBuffer<float>& buffer, int start, int count, juce::AudioPluginInstance& plugin) noexcept;
    float parameterValue (int parameter) const;
    static void applyBusLayout (juce::AudioPluginInstance& plugin);

    juce::PluginDescription pluginDescription;
    int storedUid = 0;
    juce::ValueTree cachedPluginNode;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::atomic<juce::AudioPluginInstance*> published { nullptr };
    juce::MemoryBlock pendingState;
    juce::String undecodedState; // an `opaqueState` text that did not decode, written back as it was
    std::atomic<float> level { hosted::silentLevelDb };

    HostingContext context;
    std::function<void()> onReady;
    hosted::LivenessFlag alive;
    HostedPlayHead playHead;

    bool loading = false, failed = false, noAudioOutput = false, prepared = false;
    juce::String error;

    std::atomic<int> blockSize { 0 };
    double preparedSampleRate = 0.0;
    std::atomic<int> latency { 0 };
    std::atomic<int> tail { 0 };

    // Written on the message thread only while nothing is published or the engine is stopped.
    int totalChannels = 2, mainInputChannels = 2, mainOutputChannels = 2;
    juce::AudioBuffer<float> renderBuffer;
    juce::MidiBuffer midi;
    hosted::ParameterInventory inventory;

    std::array<Knob, kMaxEffectParams> knobs;
    std::atomic<int> numKnobs { 0 };
    juce::StringArray knobIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedEffect)
};
} // namespace tulo
