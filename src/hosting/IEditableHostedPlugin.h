#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace tulo
{
/** A hosted plug-in (a pad instrument or a chain effect) as editor windows and faceplates see
    it. An editor must be deleted before the processor it edits, so every hosted object tells
    its release listeners, on the message thread, just before it lets an instance go; a
    listener closes its views of that instance there. */
class IEditableHostedPlugin
{
public:
    /** Told on the message thread just before the instance is released (destroyed or handed
        back); the pointer is still valid during the call and must not be kept. */
    class ReleaseListener
    {
    public:
        virtual ~ReleaseListener() = default;
        virtual void hostedInstanceAboutToBeReleased (IEditableHostedPlugin& plugin, juce::AudioPluginInstance& instance) = 0;
    };

    virtual ~IEditableHostedPlugin() = default;

    /** True while an instance is created, prepared and published to the audio thread. */
    virtual bool isInstanceReady() const = 0;

    /** The owned instance while it is ready, else null. Message thread. */
    virtual juce::AudioPluginInstance* getPluginInstance() const = 0;

    /** The instance's latency in samples as last reported. */
    virtual int getLatencySamples() const = 0;

    /** The format of the plug-in hosted ("VST3"), from the description it was loaded from:
        asking a VST3 instance for its description hands the plug-in's factory a new host
        context each time, which some plug-ins never release. */
    virtual juce::String getPluginFormatName() const = 0;

    /** Message thread. Listeners are not owned and must remove themselves before they go. */
    void addReleaseListener (ReleaseListener* listener)
    {
        if (listener != nullptr && std::find (releaseListeners.begin(), releaseListeners.end(), listener) == releaseListeners.end())
            releaseListeners.push_back (listener);
    }

    void removeReleaseListener (ReleaseListener* listener)
    {
        releaseListeners.erase (std::remove (releaseListeners.begin(), releaseListeners.end(), listener), releaseListeners.end());
    }

protected:
    /** Message thread: the owner calls this right before it destroys or unpublishes the
        instance. */
    void notifyInstanceAboutToBeReleased (juce::AudioPluginInstance& instance)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        // A copy, so a listener may remove itself (or another) while it is told.
        const auto listeners = releaseListeners;
        for (auto* listener : listeners)
            if (std::find (releaseListeners.begin(), releaseListeners.end(), listener) != releaseListeners.end())
                listener->hostedInstanceAboutToBeReleased (*this, instance);
    }

private:
    std::vector<ReleaseListener*> releaseListeners;

    // Views that outlive a plug-in object must not reach into it to unregister.
    JUCE_DECLARE_WEAK_REFERENCEABLE (IEditableHostedPlugin)
};
} // namespace tulo
