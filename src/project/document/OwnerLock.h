#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace tulo::project
{
class AutosaveController;

/** The ".owner" file beside a recovery copy: which process writes the copy and when it last
    said so. Only recovery copies carry one. Message thread. */
struct OwnerLock
{
    /** The autosave file's full name followed by ".owner", in the same folder. */
    static juce::File pathFor (const juce::File& autosaveFile);
    /** "pid=N\r\nheartbeat=MS\r\n" through a temporary sibling and one move; failures are
        silent, and the copy then counts as free for other processes. */
    static void write (const juce::File& autosaveFile);
    /** True when the lock names a live process whose heartbeat is at most 24 hours old. */
    static bool read (const juce::File& autosaveFile, std::optional<juce::int64> nowMs = std::nullopt);
    static void remove (const juce::File& autosaveFile);

    /** Whether the process that wrote a heartbeat at `heartbeatMs` still runs: a pid outside
        1..INT_MAX never does, a zombie does not, and a process that started more than 10 s
        after the heartbeat is another one that took the id over (or the machine restarted). */
    static bool isOwnerAlive (juce::int64 pid, juce::int64 heartbeatMs);

    static constexpr juce::int64 maxHeartbeatAgeMs = 86400000;
    static constexpr juce::int64 startAfterHeartbeatSlackMs = 10000;
};

/** True when a controller of this process writes or still keeps the file (paths compared
    exactly: the file system tells case apart) or its owner lock is held. False for an empty
    file. */
bool isAutosaveInUse (const juce::File& autosaveFile);

/** The controllers alive in this process; every access holds `autosaveRegistryMutex`. */
std::set<AutosaveController*>& autosaveRegistry();
std::mutex& autosaveRegistryMutex();
} // namespace tulo::project
