#pragma once

#include "effects/chain/EffectChainTarget.h"
#include "hosting/IEditableHostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The separate windows in which hosted plug-ins show their editors, one per pad instrument
    or chain effect. Opening an editor twice brings its window to the front; a window goes at
    once when its instance is released and within one timer interval when its plug-in is
    replaced or unready; an instrument window's title follows the plug-in's latency.

    Message thread only. Stored instance pointers are compared, never dereferenced. */
class HostedEditorWindowManager : public juce::Timer, private IEditableHostedPlugin::ReleaseListener
{
public:
    /** What a window shows: a pad's instrument (kind 1) or a chain's effect slot (kind 0). */
    struct Key
    {
        int kind = 0;
        int target = 0;
        int index = -1;
        juce::int64 instanceId = 0;
        int pad = -1;

        static Key instrument (int pad) { return { 1, 0, -1, 0, pad }; }
        static Key effect (EffectChainTarget target, int index, juce::int64 instanceId) { return { 0, static_cast<int> (target), index, instanceId, -1 }; }

        bool operator== (const Key& other) const noexcept
        {
            if (kind != other.kind)
                return false;
            return kind == 1 ? pad == other.pad : target == other.target && index == other.index && instanceId == other.instanceId;
        }
        bool operator!= (const Key& other) const noexcept { return ! operator== (other); }
    };

    /** The `HostedEffect` in the slot (a resolver returning `HostedEffect*` binds here), or null. */
    using EffectResolver = std::function<IEditableHostedPlugin*(EffectChainTarget target, int index, juce::int64 instanceId)>;
    using InstrumentResolver = std::function<IEditableHostedPlugin*(int pad)>;
    using SampleRateProvider = std::function<double()>;

    static constexpr int pruneIntervalMs = 66;

    explicit HostedEditorWindowManager (EffectResolver effectResolver);
    ~HostedEditorWindowManager() override;

    void setInstrumentResolver (InstrumentResolver resolver) { instrumentResolver = std::move (resolver); }
    void setSampleRateProvider (SampleRateProvider provider) { sampleRateProvider = std::move (provider); }

    /** Called with an instance just before a window takes its editor, so that another view
        showing the same instance (the embedded overlay) closes first: an instance has one
        editor and it can have only one owner. */
    std::function<void (juce::AudioProcessor& instance)> onOpeningEditor;

    void openInstrumentEditor (int pad);
    void openEffectEditor (EffectChainTarget target, int index, juce::int64 instanceId);

    void closeForKey (const Key& key);
    /** Closes every window showing the instance (another view is about to show it). */
    void closeForInstance (const juce::AudioProcessor& instance);
    void closeAll();

    /** Drops the windows whose plug-in is gone, unready or reloaded and retitles the rest;
        the timer runs it, and the owner after project changes. */
    void pruneClosedWindows();

    /** The title suffix for a latency, at the provider's rate (44100 Hz without one). */
    juce::String latencySuffix (int latencySamples) const;

    IEditableHostedPlugin* resolvePlugin (const Key& key) const;

    int getNumWindows() const noexcept { return static_cast<int> (entries.size()); }
    /** The open window for the key, else null. */
    juce::DocumentWindow* getWindowFor (const Key& key) const;

    void timerCallback() override;

protected:
    /** A window showing the instance's editor, or null when no editor could be placed. */
    virtual std::unique_ptr<juce::DocumentWindow> createWindow (juce::AudioProcessor& instance, const juce::String& formatName, const juce::String& title, std::function<void()> onCloseRequested);

private:
    struct Entry
    {
        Key key;
        std::unique_ptr<juce::DocumentWindow> window;
        const juce::AudioProcessor* instance = nullptr;
        juce::WeakReference<IEditableHostedPlugin> plugin;
        bool showsLatency = false;
        juce::String baseTitle;
        int latencyShown = -1;
    };

    void openForKey (const Key& key, bool showLatency);
    void applyTimerRule();
    /** Takes the matching entries out, unregisters from plug-ins no entry shows any more and
        deletes their windows last. */
    void removeEntries (const std::function<bool (const Entry&)>& shouldRemove);
    void hostedInstanceAboutToBeReleased (IEditableHostedPlugin& plugin, juce::AudioPluginInstance& instance) override;

    EffectResolver effectResolver;
    InstrumentResolver instrumentResolver;
    SampleRateProvider sampleRateProvider;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedEditorWindowManager)
};
} // namespace tulo
