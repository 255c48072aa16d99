#pragma once

#include "hosting/IPluginScanTransport.h"
#include "hosting/PluginListStore.h"
#include "hosting/ScanProtocol.h"
#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "support/BuiltFiles.h"
#include "support/MessagePump.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace tulo::test
{
inline juce::File zamBundle (const char* name) { return juce::File ("/usr/lib/vst3").getChildFile (name); }
inline juce::File zamComp() { return zamBundle ("ZamComp.vst3"); }

/** Runs the work on a thread of its own while this (message) thread dispatches messages: the
    framework reports a lost worker connection through the message thread. */
template <typename Work>
auto offMessageThread (Work work, int timeoutMs = 60000)
{
    using Result = decltype (work());
    Result result {};
    std::atomic<bool> finished { false };
    std::thread thread ([&]
                        {
                            result = work();
                            finished = true; });
    pumpUntil ([&]
               { return finished.load(); },
               timeoutMs);
    thread.join();
    return result;
}

/** True while a process with that id exists at all (running or a zombie). */
inline bool processExists (pid_t pid)
{
    return pid > 0 && juce::File ("/proc/" + juce::String (pid)).isDirectory();
}

/** True while the process runs: it exists and is not a zombie. */
inline bool processRuns (pid_t pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.isNotEmpty() && ! stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");
}

inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}

/** The live children of a process (0: this one) whose command line starts a scanner worker,
    found in /proc: how a test sees what the program left running. */
inline std::vector<pid_t> findWorkerChildren (pid_t parent = 0)
{
    const auto prefix = juce::String ("--") + scanProtocol::scanWorkerId + ":";
    const auto self = parent > 0 ? parent : ::getpid();
    std::vector<pid_t> children;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (! name.containsOnly ("0123456789"))
            continue;
        // The parent id is the fourth field of "stat", after the name in parentheses.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() < 2 || fields[1].getIntValue() != self)
            continue;
        juce::MemoryBlock commandLine;
        entry.getFile().getChildFile ("cmdline").loadFileAsData (commandLine);
        // Arguments are NUL-separated: the second one starts after the first NUL.
        const auto* bytes = static_cast<const char*> (commandLine.getData());
        const auto* end = bytes + commandLine.getSize();
        const auto* second = std::find (bytes, end, '\0');
        if (second != end && juce::String::fromUTF8 (second + 1, (int) (end - second - 1)).startsWith (prefix))
            children.push_back ((pid_t) name.getIntValue());
    }
    return children;
}

/** A temporary HOME with a plug-in list store on its settings file. */
struct StoreFixture
{
    std::unique_ptr<PluginListStore> makeStore() const
    {
        return std::make_unique<PluginListStore> (SettingsStore::makeOptions(), SettingsStore::fileLock());
    }

    /** The settings file's value of a key, read afresh. */
    juce::String fileValue (const char* key) const
    {
        juce::PropertiesFile file (SettingsStore::makeOptions());
        return file.getValue (key);
    }

    TemporaryHome home;
};

/** A transport whose launches and answers a test decides. */
class FakeTransport : public IPluginScanTransport
{
public:
    std::function<bool()> onLaunch = []
    { return true; };
    std::function<int (const juce::String& file, juce::OwnedArray<juce::PluginDescription>&)> onScan = [] (const juce::String&, juce::OwnedArray<juce::PluginDescription>&)
    { return (int) answered; };

    int scanOne (const juce::String&, const juce::String& file, int, juce::OwnedArray<juce::PluginDescription>& results) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            scanned.add (file);
        }
        return onScan (file, results);
    }
    void close() override { ++closes; }
    bool launch() override
    {
        ++launches;
        return onLaunch();
    }

    juce::StringArray scannedFiles()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return scanned;
    }

    std::atomic<int> launches { 0 }, closes { 0 };

private:
    std::mutex mutex;
    juce::StringArray scanned;
};

/** A description as a worker would report it for a file. */
inline juce::PluginDescription describe (const juce::String& file, int uid)
{
    juce::PluginDescription description;
    description.name = juce::File (file).getFileNameWithoutExtension();
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = file;
    description.uniqueId = uid;
    description.deprecatedUid = uid;
    return description;
}
} // namespace tulo::test
