/*
 * Lets the test binary start itself again as a helper process. Static ChildMode objects enter
 * named functions in a table; the parent runs its own executable with the mode's name as the first
 * argument, and in the child runChildModeIfAsked looks up that name and calls the function.
 * spawnChildMode returns a pid at once, which the caller has to reap. runChildMode waits itself,
 * collecting output through a pipe and enforcing a time limit.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tulo::test
{
namespace
{
    // The table is made on first use, so ChildMode objects in other source files can register
    // during static initialisation, whatever order they are constructed in.
    std::map<juce::String, ChildMain>& modes()
    {
        static std::map<juce::String, ChildMain> registered;
        return registered;
    }

    const char* const prefix = "--tulo-child=";

    pid_t spawnWith (const juce::String& mode, const juce::StringArray& args, const posix_spawn_file_actions_t* actions)
    {
        const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        std::vector<std::string> texts { binary.toStdString(), (juce::String (prefix) + mode).toStdString() };
        for (const auto& arg : args)
            texts.push_back (arg.toStdString());
        // These pointers lead into the strings of texts, so texts must be complete first: adding
        // to it could move the strings. posix_spawn needs the closing null to find the end.
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());
        argv.push_back (nullptr);

        pid_t pid = -1;
        if (::posix_spawn (&pid, binary.toRawUTF8(), actions, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    // `none` means nothing came this time but more may follow; `closed` means no more is to be
    // expected.
    enum class Read
    {
        some,
        none,
        closed
    };

    /** Appends what arrives within `waitMs`. */
    Read readSome (int fd, std::string& output, int waitMs)
    {
        pollfd ready { fd, POLLIN, 0 };
        if (::poll (&ready, 1, waitMs) <= 0)
            return Read::none;
        char chunk[4096];
        const auto count = ::read (fd, chunk, sizeof (chunk));
        if (count > 0)
            output.append (chunk, static_cast<size_t> (count));
        // An interrupted read says nothing about the pipe, so it must not be taken for the end of
        // the output.
        if (count < 0 && errno == EINTR)
            return Read::none;
        return count > 0 ? Read::some : Read::closed;
    }
} // namespace

ChildMode::ChildMode (const char* name, ChildMain main) { modes()[name] = main; }

bool runChildModeIfAsked (int argc, char** argv, int& exitCode)
{
    if (argc < 2 || ! juce::String (argv[1]).startsWith (prefix))
        return false;
    const auto name = juce::String (argv[1]).fromFirstOccurrenceOf (prefix, false, false);
    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (argv[i]);
    // An unknown name still counts as handled, with exit code 99, so a misspelt mode does not end
    // up running the tests.
    const auto found = modes().find (name);
    exitCode = found == modes().end() ? 99 : found->second (args);
    return true;
}

pid_t spawnChildMode (const juce::String& mode, const juce::StringArray& args) { return spawnWith (mode, args, nullptr); }

ChildRun runChildMode (const juce::String& mode, const juce::StringArray& args, int timeoutMs)
{
    ChildRun run;
    int fds[2];
    // Close-on-exec, so that no other child inherits the pipe and holds its end open.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps them as stdout and
    // stderr while the original pipe ends close.
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
    const auto pid = spawnWith (mode, args, &actions);
    // The parent then closes its own write end: while that was open, the read end would never
    // report that the child had closed its output.
    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);
    if (pid < 0)
    {
        ::close (fds[0]);
        return run;
    }
    run.started = true;

    auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    auto askedForReport = false;
    int status = 0;
    for (;;)
    {
        // Output is read while waiting, because a child that fills the pipe would block in its
        // write and never exit.
        const auto read = readSome (fds[0], run.output, 100);
        if (::waitpid (pid, &status, WNOHANG) == pid)
            break;
        // On a closed pipe poll returns immediately, so without this pause the loop would spin.
        if (read == Read::closed)
            ::usleep (20000); // its output is closed, but it still runs

        if (juce::Time::getMillisecondCounter() < deadline)
            continue;
        if (! askedForReport)
        {
            // Its main thread (whose id is the process's) is where the mode's own work stands.
            run.timedOut = askedForReport = true;
            ::syscall (SYS_tgkill, pid, pid, SIGQUIT);
            // Gives the child five more seconds to report and end: with a limit of 2000 ms it is
            // killed after about 7 seconds. timedOut stays true however it then ends.
            deadline = juce::Time::getMillisecondCounter() + 5000;
            continue;
        }
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        break;
    }
    // Fetches what the child wrote just before it ended. The zero wait stops this as soon as
    // nothing is ready, even if another process still holds the pipe open.
    while (readSome (fds[0], run.output, 0) == Read::some)
    {
    }
    ::close (fds[0]);

    if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        run.signal = WTERMSIG (status);
    return run;
}

juce::String childArgument (const juce::StringArray& args, const juce::String& key)
{
    // The equals sign is part of the match, so the key "port" does not match "--portable=1". The
    // first match wins.
    const auto lead = "--" + key + "=";
    for (const auto& arg : args)
        if (arg.startsWith (lead))
            return arg.substring (lead.length());
    return {};
}

bool reapChild (pid_t pid, bool block)
{
    int status = 0;
    const auto result = ::waitpid (pid, &status, block ? 0 : WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as reaped. A child still
    // running gives 0 without blocking, hence false.
    return result == pid || (result < 0 && errno == ECHILD);
}
} // namespace tulo::test
