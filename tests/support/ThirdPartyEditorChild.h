#pragma once

#include "support/ChildProcess.h"

#include <juce_core/juce_core.h>

namespace tulo::test
{
/** A test that opens a third-party plug-in's own editor runs it in a child process (a
    `ChildMode` of this binary), since such an editor (an OpenGL view) can fail inside the
    plug-in's code: a context it cannot get, a crash, a hang. The run is judged so that the
    plug-in's failures skip the test, saying why, and ours fail it:
    - a check of ours that failed in the child (`ChildChecks`) before any word of the plug-in
      that it got no OpenGL context, or a clean exit whose output holds the framework's
      assertion or leak report, fails;
    - a clean exit passes;
    - a fatal signal, or a time-out, whose innermost frame of ours or the plug-in's is the
      plug-in's, skips; so does the plug-in's own word that it got no OpenGL context;
    - anything else (a crash or a hang in our code, a failing exit) fails. */
class ThirdPartyEditorChild
{
public:
    enum class Outcome
    {
        passed,
        skipped,
        failed
    };

    struct Verdict
    {
        Outcome outcome = Outcome::failed;
        juce::String reason;
    };

    /** Parent side: skips where the plug-in is missing or the display gives no OpenGL context
        (the GLX probe), else runs the mode with "--plugin=<bundle>" and judges its run. */
    static Verdict run (const juce::String& mode, const juce::File& bundle, int timeoutMs = 60000);

    /** How a finished child run reads, for the plug-in in `bundle`. */
    static Verdict judge (const ChildRun& run, const juce::File& bundle);

    /** Child side, first thing in the mode: a fatal signal, and the time-out's SIGQUIT, write
        whose code the thread was in (ours, the plug-in's named by "--plugin=", or neither),
        then end the process as before. */
    static void reportFatalSignals (const juce::StringArray& args);

    /** Child side: the mode returns this after the reason is written: the test skips. */
    static int skip (const juce::String& reason);
};

/** Checks of our own code in a child: a failed one is written out and fails the test. */
class ChildChecks
{
public:
    bool check (bool condition, const juce::String& what);

    /** The mode's exit code: 0 when every check held. */
    int exitCode() const noexcept { return failures == 0 ? 0 : 1; }

private:
    int failures = 0;
};
} // namespace tulo::test
