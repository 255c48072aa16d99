#pragma once

#include "hosting/PluginScanRunner.h"

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace tulo
{
class PluginListStore;

/** Starts, watches and cancels plug-in scans on the thread "tulo-plugin-scan", one at a time,
    and makes the one-time offer to scan when the standalone program first runs without any
    known plug-in. Progress and the last outcome are readable from any thread; the completion
    callback runs on the message thread after every scan.

    All calls but the readers come from the message thread. */
class ScanController : private juce::Thread
{
public:
    using TransportFactory = std::function<std::unique_ptr<IPluginScanTransport>()>;
    using ItemsProvider = std::function<std::vector<ScanItem>()>;
    using CompletionCallback = std::function<void (const ScanResult&)>;
    /** Shows an OK/Cancel question and later calls back with 1 for OK, 0 for Cancel. */
    using OfferBox = std::function<void (juce::Component* parent, const juce::String& title, const juce::String& text, std::function<void (int)> answer)>;

    /** `processorCount` 0 means the machine's logical processors. */
    ScanController (PluginListStore& store, juce::AudioProcessor::WrapperType wrapper, TransportFactory transportFactory = {}, ItemsProvider itemsProvider = {}, int processorCount = 0);
    ~ScanController() override;

    /** Starts a full scan; `onlyChanged` false examines every file again. False while running. */
    bool setForceRescan (bool onlyChanged);
    /** Takes the file off the blacklist and examines it alone; false while running, outside the
        standalone program, or when no format may hold the file. */
    bool rescanFile (const juce::String& file);
    bool beginScanState();
    /** The running scan stops within about 100 ms and reports cancelled. Any thread. */
    void cancel() noexcept { cancelFlag = true; }

    void setProgressCallback (CompletionCallback callback);

    /** Asks once whether to scan; `answered` runs after the answer (a scan may be starting),
        and not at all when nothing is asked. */
    void offerFirstRunScanIfNeeded (juce::Component* parent, std::function<void()> answered = {});
    bool shouldOfferFirstRunScan();
    /** The offer's question: the formats this build scans and the folders it searches. */
    juce::String firstRunOfferText() const;
    /** The first-run offer has been made in this processor's life. Any thread. */
    bool firstRunOfferMade() const noexcept { return offerShown.load(); }
    /** The first-run offer has been made and not yet answered. Any thread. */
    bool firstRunOfferAwaitingAnswer() const noexcept { return offerOpen.load(); }
    /** Tests answer the offer themselves; the system uses the framework's native box. */
    void setOfferBox (OfferBox box) { offerBox = std::move (box); }

    bool isRunning() const noexcept { return running.load(); }
    int getDone() const noexcept { return done.load(); }
    int getTotal() const noexcept { return total.load(); }
    juce::String currentFile() const;
    bool lastCancelled() const noexcept { return outcomeCancelled.load(); }
    bool lastWorkersFailed() const noexcept { return outcomeWorkersFailed.load(); }
    bool lastUnavailable() const noexcept { return outcomeUnavailable.load(); }
    int getWorkerCount() const noexcept { return workerCount.load(); }

    /** Half the logical processors, limited to 1..4. */
    static int workerCountFor (int processorCount) noexcept;

private:
    void run() override;

    PluginListStore& store;
    const juce::AudioProcessor::WrapperType wrapperType;
    PluginScanRunner runner;
    TransportFactory transportFactory;
    ItemsProvider itemsProvider;

    std::atomic<int> done { 0 }, total { 0 };
    // Written by the message thread at the start and by the scan thread at the end.
    std::atomic<bool> running { false };
    std::atomic<bool> outcomeCancelled { false }, outcomeWorkersFailed { false }, outcomeUnavailable { false };
    mutable juce::SpinLock fileLock;
    juce::String file;
    juce::CriticalSection callbackLock;
    CompletionCallback completion;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> offerShown { false };
    std::atomic<bool> offerOpen { false };
    std::atomic<bool> onlyChanged { true };
    juce::String target;
    std::atomic<int> workerCount;
    std::atomic<bool> cancelFlag { false };
    OfferBox offerBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanController)
};
} // namespace tulo
