#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

namespace tulo::test
{
/** A mode in which the test binary runs as a helper process of a test instead of running the
    tests: `tulo_tests --tulo-child=<name> args...`. Register one with a static
    `ChildMode` object; the test main runs it and exits with its result. */
using ChildMain = int (*) (const juce::StringArray& args);

struct ChildMode
{
    ChildMode (const char* name, ChildMain main);
};

/** Runs the mode named on the command line; false when the command line names none. */
bool runChildModeIfAsked (int argc, char** argv, int& exitCode);

/** Starts this test binary in the named mode; -1 when it could not be started. */
pid_t spawnChildMode (const juce::String& mode, const juce::StringArray& args);

/** How a child run to its end ended, with everything it wrote to stdout and stderr. */
struct ChildRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // when it exited
    int signal = 0; // when a signal ended it
    std::string output;
};

/** Runs this test binary in the named mode to its end, its output captured. Past `timeoutMs`
    the child's main thread is sent SIGQUIT (a mode that reports fatal signals says where it
    stood) and, a few seconds later, SIGKILL. */
ChildRun runChildMode (const juce::String& mode, const juce::StringArray& args, int timeoutMs);

/** The value of "--key=value" among the arguments; empty when absent. */
juce::String childArgument (const juce::StringArray& args, const juce::String& key);

/** waitpid without blocking; true when the child has been reaped (now or before). */
bool reapChild (pid_t pid, bool block);
} // namespace tulo::test
