/*
 * Scans plug-in files through worker processes and enters the outcome in the store. `scanAll` and
 * `scanWithTransport` reduce their request to format and file pairs for `scanFiles`, which starts
 * the transports and runs one loop per participating transport, the first on the calling thread.
 * The loops share an atomic index that hands out files and a mutex that guards the result, the
 * pedal file and the callbacks. A file's name is written to the pedal file before its scan and
 * removed after it, so if the process dies, the name is left for the next `scanAll` to blacklist.
 */
#include "hosting/PluginScanRunner.h"

#include "hosting/PluginListStore.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tulo
{
namespace
{
    bool isStandalone (juce::AudioProcessor::WrapperType wrapper)
    {
        return wrapper == juce::AudioProcessor::wrapperType_Standalone;
    }

    ScanResult unavailableResult()
    {
        ScanResult result;
        result.unavailable = true;
        return result;
    }

    bool askCancelled (const ScanCallbacks& callbacks)
    {
        return callbacks.isCancelled != nullptr && callbacks.isCancelled();
    }

    void reportProgress (const ScanCallbacks& callbacks, int done, int total, const juce::String& file)
    {
        if (callbacks.progress != nullptr)
            callbacks.progress (done, total, file);
    }

    /** The bytes of a plug-in file or bundle folder; 0 for an identifier that names none. */
    juce::int64 bundleBytes (const juce::String& fileOrIdentifier)
    {
        if (! juce::File::isAbsolutePath (fileOrIdentifier))
            return 0;
        const juce::File file (fileOrIdentifier);
        if (! file.isDirectory())
            return file.getSize();
        juce::int64 bytes = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFiles))
            bytes += entry.getFileSize();
        return bytes;
    }
} // namespace

PluginScanRunner::PluginScanRunner (PluginListStore& listStore, juce::String deadMansPedalPath)
    : store (listStore), pedalPath (std::move (deadMansPedalPath))
{
}

juce::File PluginScanRunner::defaultDeadMansPedalFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("daw-Tulo")
        .getChildFile ("PluginScanDeadMansPedal.txt");
}

juce::File PluginScanRunner::deadMansPedalFile() const
{
    return pedalPath.isNotEmpty() ? juce::File (pedalPath) : defaultDeadMansPedalFile();
}

void PluginScanRunner::applyDeadMansPedal()
{
    const auto pedal = deadMansPedalFile();
    if (! pedal.existsAsFile())
        return;

    juce::StringArray lines;
    lines.addLines (pedal.loadFileAsString());
    // A line left here names a file whose scan did not finish; the store ignores those already
    // listed.
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            store.addToBlacklist (line.trim());
}

// During a scan, call under the scan mutex: the file is read, edited and rewritten whole, so two
// workers at once could lose a line. Names of files other workers are scanning stay.
void PluginScanRunner::removeFromDeadMansPedal (const juce::File& pedal, const juce::String& file)
{
    if (! pedal.existsAsFile())
        return;

    juce::StringArray lines;
    lines.addLines (pedal.loadFileAsString());
    lines.removeString (file);
    lines.removeEmptyStrings (true);

    if (lines.isEmpty())
        pedal.deleteFile();
    else
        pedal.replaceWithText (lines.joinIntoString ("\r\n") + "\r\n", false, false, nullptr);
}

void PluginScanRunner::appendToDeadMansPedal (const juce::File& pedal, const juce::String& file)
{
    // An existing file is opened at its end, so earlier names stay. The stream's destructor
    // flushes it on return, before the scan begins; text still in the buffer would be lost in a
    // crash.
    juce::FileOutputStream stream (pedal, 16384);
    if (! stream.openedOk())
        return; // the scan goes on, unguarded for this file
    stream.writeText (file.replace ("\r\n", "\n").replace ("\n", "\r\n") + "\r\n", false, false, nullptr);
}

std::vector<ScanItem> PluginScanRunner::collectFilesToScan (bool onlyChanged)
{
    std::vector<ScanItem> items;
    const auto enabled = store.getEnabledFormats();
    const auto extraFolders = store.getSearchPaths();

    for (auto* format : store.formatManager.getFormats())
    {
        if (! format->canScanForPlugins())
            continue;
        // An empty list enables every format.
        if (! enabled.isEmpty() && ! enabled.contains (format->getName()))
            continue;

        auto folders = format->getDefaultLocationsToSearch();
        for (const auto& folder : extraFolders)
            if (folder.isNotEmpty())
                folders.addIfNotAlreadyThere (folder);

        ScanItem item { format->getName(), {} };
        for (const auto& file : format->searchPathsForPlugins (folders, true, false))
        {
            if (store.isBlacklisted (file))
                continue;
            if (onlyChanged && store.knownList.isListingUpToDate (file, *format))
                continue;
            item.files.add (file);
        }
        if (! item.files.isEmpty())
            items.push_back (std::move (item));
    }
    return items;
}

// The first format that accepts the file is used. Neither the blacklist nor the enabled formats
// are consulted, unlike in `collectFilesToScan`; a file no format accepts gives an empty list.
std::vector<ScanItem> PluginScanRunner::itemsForFile (const juce::String& file)
{
    if (file.isEmpty())
        return {};
    for (auto* format : store.formatManager.getFormats())
        if (format->canScanForPlugins() && format->fileMightContainThisPluginType (file))
            return { ScanItem { format->getName(), juce::StringArray (file) } };
    return {};
}

ScanResult PluginScanRunner::scanAll (juce::AudioProcessor::WrapperType wrapper, bool onlyChanged, const std::vector<IPluginScanTransport*>& transports, const ScanCallbacks& callbacks)
{
    if (! isStandalone (wrapper))
        return unavailableResult();
    // Must run before the files are collected, since collecting leaves out what is blacklisted.
    applyDeadMansPedal();
    return scanFiles (collectFilesToScan (onlyChanged), transports, callbacks);
}

ScanResult PluginScanRunner::scanWithTransport (juce::AudioProcessor::WrapperType wrapper, const juce::String& file, IPluginScanTransport* transport, const ScanCallbacks& callbacks)
{
    if (! isStandalone (wrapper))
        return unavailableResult();
    return scanFiles (itemsForFile (file), { transport }, callbacks);
}

ScanResult PluginScanRunner::scanFiles (const std::vector<ScanItem>& items, const std::vector<IPluginScanTransport*>& transports, const ScanCallbacks& callbacks)
{
    ScanResult result;
    const auto pedal = deadMansPedalFile();
    // The pedal's stream does not create missing folders, and without the folder no name could be
    // recorded.
    pedal.getParentDirectory().createDirectory();

    std::vector<std::pair<juce::String, juce::String>> work;
    for (const auto& item : items)
        for (const auto& file : item.files)
            work.emplace_back (item.formatName, file);
    const auto total = (int) work.size();

    // The largest bundles first: loading time grows with the code a plug-in brings, and one
    // big bundle taken last would keep the scan going while the other workers sit idle.
    if (transports.size() > 1)
    {
        std::vector<std::pair<juce::int64, size_t>> sizes;
        for (size_t i = 0; i < work.size(); ++i)
            sizes.emplace_back (bundleBytes (work[i].second), i);
        // Stable, so equal sizes keep their order: 10, 50, 50 gives indexes 1, 2, 0.
        std::stable_sort (sizes.begin(), sizes.end(), [] (const auto& a, const auto& b)
                          { return a.first > b.first; });
        std::vector<std::pair<juce::String, juce::String>> ordered;
        for (const auto& [bytes, index] : sizes)
            ordered.push_back (work[index]);
        work = std::move (ordered);
    }

    // Tested before the transports, so an empty scan is not reported as a worker failure.
    if (total == 0)
    {
        store.savePluginState();
        return result;
    }
    if (askCancelled (callbacks))
    {
        result.cancelled = true;
        return result;
    }

    // Null transports are dropped, and no more are started than there are files: 4 transports for
    // 2 files give 2 candidates.
    std::vector<IPluginScanTransport*> candidates;
    for (auto* transport : transports)
        if (transport != nullptr && (int) candidates.size() < total)
            candidates.push_back (transport);

    if (candidates.empty())
    {
        result.workersFailed = true;
        return result;
    }

    // Every candidate starts at once: a launch waits for its worker process to come up, and
    // in turn those waits would add up before the extra workers could help.
    std::vector<char> started (candidates.size(), 0);
    {
        // Each launcher writes its own `char`; `std::vector<bool>` would pack neighbours together
        // and make these writes a data race. The joins below come before the reads.
        std::vector<std::thread> launchers;
        for (size_t i = 1; i < candidates.size(); ++i)
            launchers.emplace_back ([&started, &candidates, i]
                                    { started[i] = candidates[i]->launch() ? 1 : 0; });
        started[0] = candidates[0]->launch() ? 1 : 0;
        for (auto& launcher : launchers)
            launcher.join();
    }

    // The first must start; the others take part in order up to the first that did not.
    std::vector<IPluginScanTransport*> participants;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // Only the extra workers are held back by a cancel here; the first goes on, and its loop
        // asks again and records it.
        if (! started[i] || (i > 0 && askCancelled (callbacks)))
            break;
        participants.push_back (candidates[i]);
    }
    // Starts of yes, no, yes leave one participant; the third worker is up but gets no loop, so it
    // is closed.
    for (size_t i = participants.size(); i < candidates.size(); ++i)
        if (started[i])
            candidates[i]->close();

    if (participants.empty())
    {
        result.workersFailed = true;
        return result;
    }

    std::mutex scanMutex;
    bool stop = false;
    std::atomic<int> nextIndex { 0 };
    int done = 0;

    auto workerLoop = [&] (IPluginScanTransport& transport)
    {
        int consecutiveFailures = 0;
        bool hasWorker = true;

        // A failed restart counts, and is tried again before this worker takes another file:
        // without a worker every file would fail at once and be blacklisted.
        auto relaunch = [&] (std::unique_lock<std::mutex>& lock)
        {
            // Launching waits for a process, so the mutex is open for the other workers meanwhile.
            // What it guards may have changed on return, `stop` included.
            lock.unlock();
            hasWorker = transport.launch();
            lock.lock();
            consecutiveFailures = hasWorker ? 0 : consecutiveFailures + 1;
            if (consecutiveFailures >= maxConsecutiveLaunchFailures)
            {
                result.workersFailed = true;
                stop = true;
            }
        };

        for (;;)
        {
            std::unique_lock<std::mutex> lock (scanMutex);
            if (stop)
                return;
            // Other workers see `stop` at their next turn; a file already being scanned is
            // finished and recorded first.
            if (askCancelled (callbacks))
            {
                result.cancelled = true;
                stop = true;
                return;
            }
            if (! hasWorker)
            {
                relaunch (lock);
                continue;
            }
            lock.unlock();

            // Claimed only once a worker is ready, so no file is lost to a restart. With 2 workers
            // and 3 files, indexes 3 and 4 end the loops.
            const auto index = nextIndex.fetch_add (1);
            if (index >= total)
                return;
            const auto& [formatName, file] = work[(size_t) index];

            lock.lock();
            // `done` counts finished files, so one worker with 3 files reports 0, 1, 2 and, after
            // the loops, 3.
            reportProgress (callbacks, done, total, file);
            appendToDeadMansPedal (pedal, file);
            lock.unlock();

            juce::OwnedArray<juce::PluginDescription> found;
            const auto code = transport.scanOne (formatName, file, perFileTimeoutMs, found);

            lock.lock();
            // A cancelled file is neither blacklisted nor counted, and its name leaves the pedal
            // file so that the next `scanAll` does not blacklist it.
            if (code == IPluginScanTransport::cancelled)
            {
                removeFromDeadMansPedal (pedal, file);
                result.cancelled = true;
                stop = true;
                return;
            }

            if (code == IPluginScanTransport::failed || code == IPluginScanTransport::timedOut)
            {
                // A worker that timed out may still be busy with the file, so it is closed before
                // a new one is launched.
                if (code == IPluginScanTransport::timedOut)
                    transport.close();
                // The store saves as it adds, so the entry is written before the file's name
                // leaves the pedal file.
                store.addToBlacklist (file);
                ++result.failed;
                if (askCancelled (callbacks))
                {
                    removeFromDeadMansPedal (pedal, file);
                    result.cancelled = true;
                    stop = true;
                    return;
                }
                relaunch (lock);
                // Either this worker reached its limit or another set `stop` while the mutex was
                // open. The file's failure is already recorded, so its name can go.
                if (stop)
                {
                    removeFromDeadMansPedal (pedal, file);
                    return;
                }
            }
            else
            {
                // A description with the same file and ids replaces the old entry, uncounted.
                for (auto* description : found)
                    if (store.knownList.addType (*description))
                        ++result.added;
                consecutiveFailures = 0;
            }

            removeFromDeadMansPedal (pedal, file);
            ++done;
        }
    };

    std::vector<std::thread> extraThreads;
    // Each thread copies the lambda, but its captures are references, so the copies share the
    // locals above. These stay valid because the threads are joined before the function returns.
    for (size_t i = 1; i < participants.size(); ++i)
        extraThreads.emplace_back (workerLoop, std::ref (*participants[i]));
    workerLoop (*participants.front());
    for (auto& thread : extraThreads)
        thread.join();

    if (! result.cancelled && ! result.workersFailed)
        reportProgress (callbacks, done, total, {});

    // Also reached after a cancel or a worker failure inside the loops, so plug-ins found until
    // then are kept.
    store.savePluginState();
    return result;
}
} // namespace tulo
