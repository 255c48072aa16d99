/*
 * Records which process writes a recovery copy and decides whether that record still counts.
 * Writing builds a small text with pid and heartbeat and moves it into place; reading parses it,
 * checks the process through kill and /proc, and then weighs the heartbeat's age. The in-use check
 * at the end asks this process's own controllers first, under the registry mutex, and turns to the
 * lock file only when none of them claims the path.
 */
#include "project/document/OwnerLock.h"

#include "project/document/AutosaveController.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tulo::project
{
namespace
{
    /** A signed decimal after optional spaces and a sign, up to the first other character;
        saturates instead of overflowing, 0 when there are no digits. */
    juce::int64 parseDecimal (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (*p == ' ')
            ++p;
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');
        juce::int64 value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = static_cast<juce::int64> (*p - '0');
            // The test runs before the multiplication, so nothing overflows; once the value is at
            // the maximum every further digit leaves it there. The negated maximum also fits.
            value = value > (std::numeric_limits<juce::int64>::max() - digit) / 10 ? std::numeric_limits<juce::int64>::max()
                                                                                   : value * 10 + digit;
        }
        return negative ? -value : value;
    }

    struct ProcStat
    {
        char state = '?';
        juce::int64 startTicks = -1;
    };

    /** State and start time from /proc/<pid>/stat; the name field may hold spaces and
        brackets, so the fields are counted from the last ')'. */
    std::optional<ProcStat> readProcStat (juce::int64 pid)
    {
        const auto text = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        // A process named "a) b" gives "42 (a) b) S 1 ...", where the first bracket would cut
        // inside the name.
        const auto close = text.lastIndexOfChar (')');
        if (close < 0)
            return std::nullopt;
        juce::StringArray fields;
        fields.addTokens (text.substring (close + 1).trim(), " ", {});
        fields.removeEmptyStrings();
        // After the name: state is field 3 of the file, start time field 22.
        if (fields.size() < 20)
            return std::nullopt;
        ProcStat stat;
        stat.state = static_cast<char> (fields[0][0]);
        // Index i holds field i + 3, so index 19 is field 22, in clock ticks since boot; that is
        // why 20 entries are required above.
        stat.startTicks = parseDecimal (fields[19]);
        return stat;
    }

    std::optional<juce::int64> bootTimeSeconds()
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/stat").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("btime "))
                return parseDecimal (line.substring (6));
        return std::nullopt;
    }

    void writeTextReplacing (const juce::File& lock, const juce::String& text)
    {
        const auto folder = lock.getParentDirectory();
        juce::Random random;
        juce::File temp;
        do
        {
            // The temporary file sits in the lock's own folder because rename works only within
            // one file system. There it replaces an existing lock in one step, so a reader never
            // sees half a text.
            temp = folder.getChildFile ("." + lock.getFileNameWithoutExtension() + "_temp"
                                        + juce::String::toHexString (static_cast<int> (random.nextInt())) + ".owner");
        } while (temp.exists());

        if (temp.replaceWithText (text, false, false, "\r\n") && temp.existsAsFile())
        {
            // Up to five tries with 100 ms after each failure, so a failing move blocks the caller
            // for about half a second.
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                if (::rename (temp.getFullPathName().toRawUTF8(), lock.getFullPathName().toRawUTF8()) == 0)
                    break;
                juce::Thread::sleep (100);
            }
        }
        // After a successful move the temporary name is gone; this clears up only when writing or
        // moving failed.
        if (temp.existsAsFile())
            temp.deleteFile();
    }
} // namespace

juce::File OwnerLock::pathFor (const juce::File& autosaveFile)
{
    if (autosaveFile.getFullPathName().isEmpty())
        return {};
    return autosaveFile.getSiblingFile (autosaveFile.getFileName() + ".owner");
}

void OwnerLock::write (const juce::File& autosaveFile)
{
    const auto lock = pathFor (autosaveFile);
    if (lock.getFullPathName().isEmpty())
        return;
    const auto text = "pid=" + juce::String (static_cast<juce::int64> (::getpid())) + "\n" + "heartbeat="
                      + juce::String (juce::Time::currentTimeMillis()) + "\n";
    writeTextReplacing (lock, text);
}

bool OwnerLock::isOwnerAlive (juce::int64 pid, juce::int64 heartbeatMs)
{
    // Besides being invalid ids, 0 and negative values would make kill address process groups, and
    // larger ones would not survive the cast to pid_t.
    if (pid < 1 || pid > INT_MAX)
        return false;
    if (pid == static_cast<juce::int64> (::getpid()))
        return true;
    // Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but
    // belongs to another user, so it counts as alive.
    if (::kill (static_cast<pid_t> (pid), 0) != 0 && errno != EPERM)
        return false;

    // If /proc gives no usable entry, the answer from kill stands.
    if (const auto stat = readProcStat (pid))
    {
        // A zombie has ended; only its parent has not reaped it yet.
        if (stat->state == 'Z' || stat->state == 'X')
            return false;
        const auto ticksPerSecond = ::sysconf (_SC_CLK_TCK);
        const auto boot = bootTimeSeconds();
        if (heartbeatMs > 0 && boot.has_value() && ticksPerSecond > 0 && stat->startTicks >= 0)
        {
            // With boot at 1000 s and 4250 ticks at 100 per second, the start is 1000000 + 42500 =
            // 1042500 ms. A heartbeat of 1032500 is then just accepted, and 1032499 means another
            // process.
            const auto startedMs = *boot * 1000 + stat->startTicks * 1000 / ticksPerSecond;
            if (startedMs > heartbeatMs + startAfterHeartbeatSlackMs)
                return false;
        }
    }
    return true;
}

bool OwnerLock::read (const juce::File& autosaveFile, std::optional<juce::int64> nowMs)
{
    const auto lock = pathFor (autosaveFile);
    if (lock.getFullPathName().isEmpty() || ! lock.existsAsFile())
        return false;

    juce::StringArray lines;
    lines.addLines (lock.loadFileAsString());
    juce::int64 pid = 0, heartbeat = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith ("pid="))
            pid = parseDecimal (line.fromFirstOccurrenceOf ("pid=", false, false));
        else if (line.startsWith ("heartbeat="))
            heartbeat = parseDecimal (line.fromFirstOccurrenceOf ("heartbeat=", false, false));
    }

    if (! isOwnerAlive (pid, heartbeat))
        return false;
    // A live owner without a usable heartbeat still holds the lock, since there is no age to
    // judge.
    if (heartbeat <= 0)
        return true;
    return nowMs.value_or (juce::Time::currentTimeMillis()) - heartbeat <= maxHeartbeatAgeMs;
}

void OwnerLock::remove (const juce::File& autosaveFile)
{
    const auto lock = pathFor (autosaveFile);
    if (lock.getFullPathName().isNotEmpty() && lock.existsAsFile())
        lock.deleteFile();
}

std::set<AutosaveController*>& autosaveRegistry()
{
    static std::set<AutosaveController*> registry;
    return registry;
}

std::mutex& autosaveRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool isAutosaveInUse (const juce::File& autosaveFile)
{
    const auto path = autosaveFile.getFullPathName();
    if (path.isEmpty())
        return false;
    {
        // The mutex is held only for this scan and is released before the lock file is read from
        // disk.
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        for (const auto* controller : autosaveRegistry())
            if (controller->keepsFileLocked (path))
                return true;
    }
    return OwnerLock::read (autosaveFile);
}
} // namespace tulo::project
