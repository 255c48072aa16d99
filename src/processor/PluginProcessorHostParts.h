#pragma once

// The processor's host-state and automation parts, for its own source files only.

#include "processor/HostControlLookup.h"
#include "processor/HostParamBridge.h"
#include "processor/HostStateDocument.h"
#include "processor/PluginProcessor.h"
#include "processor/SpinWord.h"
#include "project/format/ProjectBundle.h"
#include "state/ChannelStripSettings.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <optional>

namespace tulo
{
class SegmentModel;
}

/** A restore that arrived while the message thread could not take it, or while rendering
    was suspended; a newer one replaces it. */
struct QueuedHostRestore
{
    tulo::project::ProjectBundle bundle;
    juce::MemoryBlock bytes;
};

struct PluginProcessor::HostStateParts
{
    explicit HostStateParts (PluginProcessor& p) : trigger (p) {}

    class QueuedRestoreTrigger final : public juce::AsyncUpdater
    {
    public:
        explicit QueuedRestoreTrigger (PluginProcessor& p) : processor (p) {}
        ~QueuedRestoreTrigger() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { processor.applyQueuedRestore(); }

    private:
        PluginProcessor& processor;
    };

    void setNotice (juce::String text)
    {
        const std::scoped_lock lock (noticeLock);
        pendingNotice = std::move (text);
    }

    tulo::SpinWord noticeLock;
    std::optional<juce::String> pendingNotice;
    std::atomic<bool> deferHostNotifications { false };
    // Written on the message thread while the host thread that asked waits for it.
    std::optional<int> pendingLatency;

    mutable std::mutex queueLock;
    std::unique_ptr<QueuedHostRestore> queued;
    QueuedRestoreTrigger trigger;
};
