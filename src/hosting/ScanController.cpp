/*
 * Runs plug-in scans on a background thread and publishes their state through atomics. A request
 * sets `target` and `onlyChanged`, resets the state in beginScanState() and starts the thread;
 * run() then creates the transports, hands them to the runner, stores the outcome and posts the
 * completion callback to the message thread. `cancelFlag` is shared with the runner's callbacks
 * and the subprocess transports, so setting it reaches both. The first-run offer leads into the
 * same path when it is answered with OK.
 */
#include "hosting/ScanController.h"

#include "hosting/PluginListStore.h"
#include "hosting/SubprocessScanTransport.h"

namespace tulo
{
namespace
{
    void showNativeOkCancelBox (juce::Component* parent, const juce::String& title, const juce::String& text, std::function<void (int)> answer)
    {
        juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, text, parent,
                                                 juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result)
                                                                                      { answer (result); }));
    }
} // namespace

int ScanController::workerCountFor (int processorCount) noexcept
{
    // Integer division first, then the limits: 1 processor gives 0 and so 1 worker, 6 give 3, and
    // 16 give 8 and so 4.
    return juce::jlimit (1, 4, processorCount / 2);
}

// A supplied transport factory fixes the count at one worker, whatever `processorCount` says.
ScanController::ScanController (PluginListStore& listStore, juce::AudioProcessor::WrapperType wrapper, TransportFactory factory, ItemsProvider provider, int processorCount)
    : juce::Thread ("tulo-plugin-scan"),
      store (listStore),
      wrapperType (wrapper),
      runner (listStore),
      transportFactory (std::move (factory)),
      itemsProvider (std::move (provider)),
      workerCount (transportFactory != nullptr ? 1 : workerCountFor (processorCount > 0 ? processorCount : juce::SystemStats::getNumCpus())),
      offerBox (showNativeOkCancelBox)
{
}

ScanController::~ScanController()
{
    // An offer box may still be open; its answer checks this shared flag and leaves the destroyed
    // controller alone.
    alive->store (false);
    cancelFlag = true;
    // Waits however long the scan takes to see the flag (about 100 ms): a thread killed
    // mid-write could leave the settings file's locks held.
    stopThread (-1);
}

bool ScanController::setForceRescan (bool changedOnly)
{
    // Tests the thread and not `running`, which turns false shortly before run() returns. Until
    // the thread has really ended, a new start would have no effect. It also means that `target`
    // and `onlyChanged` are changed only while no scan reads them.
    if (isThreadRunning())
        return false;
    onlyChanged = changedOnly;
    target = {};
    return beginScanState();
}

bool ScanController::rescanFile (const juce::String& path)
{
    if (isThreadRunning() || wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return false;
    // Checked before the blacklist is touched, so a path that no format accepts keeps its entry.
    if (runner.itemsForFile (path).empty())
        return false;
    store.removeFromBlacklist (path);
    target = path;
    return beginScanState();
}

bool ScanController::beginScanState()
{
    cancelFlag = false;
    done = 0;
    total = 0;
    outcomeCancelled = false;
    outcomeWorkersFailed = false;
    outcomeUnavailable = false;
    // Set before the thread starts; set afterwards, it could overwrite the false that a very short
    // scan stores at its end.
    running = true;
    {
        const juce::SpinLock::ScopedLockType scope (fileLock);
        file = {};
    }
    startThread();
    return true;
}

juce::String ScanController::currentFile() const
{
    const juce::SpinLock::ScopedLockType scope (fileLock);
    return file;
}

// The callback runs once for each scan, after its end, and not for each file. run() copies it only
// when the scan is over, so one set during a scan already applies to that scan.
void ScanController::setProgressCallback (CompletionCallback callback)
{
    const juce::ScopedLock scope (callbackLock);
    completion = std::move (callback);
}

void ScanController::run()
{
    ScanCallbacks callbacks;
    callbacks.progress = [this] (int doneSoFar, int totalFiles, const juce::String& current)
    {
        done = doneSoFar;
        total = totalFiles;
        const juce::SpinLock::ScopedLockType scope (fileLock);
        file = current;
    };
    callbacks.isCancelled = [this]
    { return cancelFlag.load() || threadShouldExit(); };

    // A single file gives more than one worker nothing to share.
    const auto count = target.isNotEmpty() ? 1 : workerCount.load();
    std::vector<std::unique_ptr<IPluginScanTransport>> transports;
    for (int i = 0; i < count; ++i)
    {
        auto transport = transportFactory != nullptr ? transportFactory()
                                                     : std::make_unique<SubprocessScanTransport> (&cancelFlag, SubprocessScanTransport::ownExecutable());
        if (transport != nullptr)
            transports.push_back (std::move (transport));
    }

    std::vector<IPluginScanTransport*> pointers;
    for (auto& transport : transports)
        pointers.push_back (transport.get());

    ScanResult result;
    if (! pointers.empty())
    {
        // A single file takes precedence over the items provider, and the provider over a full
        // scan; `onlyChanged` matters only to the last.
        if (target.isNotEmpty())
            result = runner.scanWithTransport (wrapperType, target, pointers.front(), callbacks);
        else if (itemsProvider != nullptr)
            result = runner.scanFiles (itemsProvider(), pointers, callbacks);
        else
            result = runner.scanAll (wrapperType, onlyChanged, pointers, callbacks);
    }

    // The raw pointers go first, so none is left to a destroyed transport.
    pointers.clear();
    transports.clear(); // stops their workers

    // The outcome is stored before `running` turns false, so a reader that sees the scan ended
    // also sees how it ended.
    outcomeCancelled = result.cancelled;
    outcomeWorkersFailed = result.workersFailed;
    outcomeUnavailable = result.unavailable;
    running = false;

    CompletionCallback callback;
    {
        const juce::ScopedLock scope (callbackLock);
        callback = completion;
    }
    // The lambda holds copies and not `this`, as it may run after the controller has been
    // destroyed.
    if (callback != nullptr)
        juce::MessageManager::callAsync ([callback, result]
                                         { callback (result); });
}

bool ScanController::shouldOfferFirstRunScan()
{
    return wrapperType == juce::AudioProcessor::wrapperType_Standalone
           && store.knownList.getNumTypes() == 0
           && ! store.getPluginScanOffered();
}

juce::String ScanController::firstRunOfferText() const
{
    // Name what this build scans and where, so the question never speaks of a format or a
    // folder the platform has not got.
    juce::StringArray formats, folders;
    for (auto* format : store.formatManager.getFormats())
    {
        if (! format->canScanForPlugins())
            continue;
        formats.addIfNotAlreadyThere (format->getName());
        const auto locations = format->getDefaultLocationsToSearch();
        for (int i = 0; i < locations.getNumPaths(); ++i)
            folders.addIfNotAlreadyThere (locations[i].getFullPathName());
    }
    // Going through juce::File gives these paths the same form as the default locations, so a
    // folder in both lists, or one written with a trailing slash, is named once.
    for (const auto& folder : store.getSearchPaths())
        if (folder.isNotEmpty())
            folders.addIfNotAlreadyThere (juce::File (folder).getFullPathName());

    auto text = "daw-Tulo has not scanned for " + (formats.isEmpty() ? juce::String ("plug-in") : formats.joinIntoString (" / "))
                + " plugins yet.";
    if (! folders.isEmpty())
        text << "\nIt looks in " << folders.joinIntoString (", ") << ".";
    return text + "\n\nScan now? (You can rescan any time from Settings > Plugins.)";
}

void ScanController::offerFirstRunScanIfNeeded (juce::Component* parent, std::function<void()> answered)
{
    // The order matters: `offerShown` is set only when an offer is really due, so a call made too
    // early does not use it up. The exchange lets one call through and turns away later ones.
    if (! shouldOfferFirstRunScan() || offerShown.exchange (true))
        return;

    // Set before the box is shown, since a replaced box may answer at once and clear it.
    offerOpen = true;
    offerBox (parent, "Scan for plugins?", firstRunOfferText(), [this, token = alive, answered = std::move (answered)] (int answer)
              {
                  if (! token->load())
                      return;
                  offerOpen = false;
                  // Recorded on the answer and not when the box opens; Cancel counts as much as
                  // OK.
                  store.setPluginScanOffered();
                  // The scan starts before `answered` runs, so that callback can already find
                  // isRunning() true.
                  if (answer == 1)
                      setForceRescan (false);
                  if (answered)
                      answered(); });
}
} // namespace tulo
