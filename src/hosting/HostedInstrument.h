#pragma once

#include "effects/HostingContext.h"
#include "engine/instrument/IHostedInstrument.h"
#include "hosting/HostedInstantiation.h"
#include "hosting/HostedPlayHead.h"
#include "hosting/IEditableHostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tulo
{
/** A VST3 instrument playing a pad. It reads the plug-in identity from the pad's
    `padInstrument` node, creates the instance asynchronously (a late or orphaned result is
    harmless), prepares it at the engine's rate, queues the pad host's notes and renders the
    plug-in into the pad voice's buffer, sanitised and metered.

    Message thread: construction, `prepare`, `loadFromState`, loading, status, state capture,
    destruction. Audio thread: `render`, the note calls, `releaseAllNotes`; it reaches the
    instance only through the published pointer. */
class HostedInstrument : public juce::AudioProcessorListener, public IEditableHostedPlugin, public IHostedInstrument
{
public:
    static constexpr int midiReserveBytes = 8192;

    HostedInstrument();
    HostedInstrument (const HostingContext& context, std::function<void()> onReady);
    ~HostedInstrument() override;

    void setHostingContext (const HostingContext& newContext) override { context = newContext; }
    void setReadyCallback (std::function<void()> callback) { onReady = std::move (callback); }

    //==============================================================================
    void loadFromState (const juce::ValueTree& padInstrumentNode) override;
    void prepare (double newSampleRate, int newBlockSize) override;
    void beginAsyncLoad();
    void finishLoad (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& error);

    bool isReady() const override { return published.load (std::memory_order_acquire) != nullptr; }
    int latencySamples() const override { return latency.load (std::memory_order_relaxed); }

    void render (juce::AudioBuffer<float>& out, int numSamples) override;
    void sendNoteOn (int note, int velocity) override;
    void sendNoteOff (int note) override;
    bool requestPanic() override;
    void releaseAllNotes() override;
    void reset() override;

    float outputLevelDb() const override { return level.load (std::memory_order_relaxed); }
    InstrumentIdentity identity() const override { return storedIdentity; }
    void setStatusCallback (StatusCallback callback) override { statusCallback = std::move (callback); }
    void setTransportInfo (const ChainTransport& transport) override { playHead.setTransport (transport); }

    juce::AudioPluginInstance* pluginInstance() const override { return instance.get(); }
    juce::MemoryBlock keptState() const override { return pendingState; }

    /** The instance's state when one is owned, else the state kept for the next one. */
    juce::MemoryBlock captureState() const;

    juce::String statusText() const;
    juce::String errorText() const { return error; }
    const juce::PluginDescription& description() const noexcept { return pluginDescription; }
    const hosted::ParameterInventory& parameters() const noexcept { return inventory; }

    //==============================================================================
    bool isInstanceReady() const override { return isReady(); }
    juce::AudioPluginInstance* getPluginInstance() const override { return isReady() ? instance.get() : nullptr; }
    int getLatencySamples() const override { return latencySamples(); }
    juce::String getPluginFormatName() const override { return pluginDescription.pluginFormatName; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override;

private:
    void publish();
    void releaseInstance();
    void clearStatus();
    void reportStatus();
    void sizeRenderBuffer();
    static bool applyBusLayout (juce::AudioPluginInstance& plugin);

    juce::PluginDescription pluginDescription;
    InstrumentIdentity storedIdentity;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::atomic<juce::AudioPluginInstance*> published { nullptr };
    juce::MemoryBlock pendingState;
    std::atomic<float> level { hosted::silentLevelDb };

    HostingContext context;
    std::function<void()> onReady;
    StatusCallback statusCallback;
    hosted::LivenessFlag alive;
    HostedPlayHead playHead;

    bool loading = false, failed = false, noAudioOutput = false, noMidiInput = false, prepared = false;
    juce::String error;

    double sampleRate = 44100.0;
    double preparedSampleRate = 0.0;
    std::atomic<int> blockSize { 0 };
    std::atomic<int> latency { 0 };

    juce::MidiBuffer noteQueue, extraMidi;
    std::atomic<bool> panicRequested { false };
    bool softReleaseRequested = false;

    // Written on the message thread only while nothing is published or the engine is stopped.
    juce::AudioBuffer<float> renderBuffer;
    int totalChannels = 2;
    int mainOutputChannels = 2;
    hosted::ParameterInventory inventory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedInstrument)
};
} // namespace tulo
