/*
 * Starts a child process that ends in a chosen way and checks how ThirdPartyEditorChild::judge
 * reads that ending. A case's name travels to the child as "--case=" and picks the branches of
 * editorChildCase; what the child wrote and how it ended come back in the ChildRun that judge
 * turns into a verdict. The names are compared as plain strings, so one in the table must match
 * its branch exactly, or the child does nothing and exits with 0.
 */
#include "support/ThirdPartyEditorChild.h"

#include "hosting/HostingTestSupport.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace tulo::test
{
namespace
{
    using Outcome = ThirdPartyEditorChild::Outcome;

    /** The ways a child can end, each as its case name says; the test plug-ins that crash and
        hang while they are created stand in for a third-party editor failing in its own code. */
    int editorChildCase (const juce::StringArray& args)
    {
        // Comes before any case acts: judge tells our crash or hang from the plug-in's by the
        // stack marks this handler writes.
        ThirdPartyEditorChild::reportFatalSignals (args);
        ChildChecks checks;
        const auto name = childArgument (args, "case");
        if (name == "our check fails" || name == "our check fails, then the plug-in crashes")
            checks.check (false, "the editor's window is 0 x 0");
        if (name == "our code crashes")
            std::raise (SIGSEGV);
        // At the time-out's SIGQUIT the thread sleeps inside a system library; the stack walk
        // passes over those frames and stops at this one.
        if (name == "our code hangs")
            for (;;)
                std::this_thread::sleep_for (std::chrono::seconds (1));
        // In the combined case the failed check is already in the output, and judge looks for it
        // before the plug-in's stack mark, so the crash cannot turn the failure into a skip.
        if (name == "the plug-in crashes in its code" || name == "our check fails, then the plug-in crashes")
            describeBundle (crashBundle());
        if (name == "the plug-in hangs in its code")
            describeBundle (hangBundle());
        if (name == "the plug-in gets no OpenGL context" || name == "the plug-in gets no OpenGL context, then our size check fails")
            std::cerr << "Failed to realize Pugl view" << std::endl;
        if (name == "the plug-in gets no OpenGL context")
            return 1;
        // Must come after the plug-in's message: judge compares the two positions in the output,
        // and a check that failed later does not count as ours.
        if (name == "the plug-in gets no OpenGL context, then our size check fails")
            checks.check (false, "the editor is 0 x 0");
        // The exit code stays 0 here, so the text alone has to make the run fail.
        if (name == "the framework reports a leak")
            std::cerr << "*** Leaked objects detected: 1 instance(s) of class Window" << std::endl;
        if (name == "the child finds no context itself")
            return ThirdPartyEditorChild::skip ("no GLX context");
        return checks.exitCode();
    }

    const ChildMode editorChildCaseMode ("third-party-editor-case", editorChildCase);

    struct ChildCase
    {
        const char* name;
        juce::File (*bundle)();
        int timeoutMs;
        Outcome expected;
        const char* reasonHolds;
    };
} // namespace

TEST (ThirdPartyEditorChild, ThePlugInsOwnFailuresSkipAndOursFail)
{
    // A hang case lasts its whole time-out, hence the short ones. The plug-in's must still be long
    // enough for the child to load the bundle and reach its code, or the stack would not name it.
    const ChildCase cases[] = {
        { "our code passes", crashBundle, 60000, Outcome::passed, "" },
        { "our check fails", crashBundle, 60000, Outcome::failed, "the editor's window is 0 x 0" },
        { "our code crashes", crashBundle, 60000, Outcome::failed, "died of signal 11 in our code" },
        { "our code hangs", crashBundle, 3000, Outcome::failed, "hung in our code" },
        { "the plug-in crashes in its code", crashBundle, 60000, Outcome::skipped, "died of signal 11 in its own code" },
        { "the plug-in hangs in its code", hangBundle, 10000, Outcome::skipped, "hung in its own code" },
        { "the plug-in gets no OpenGL context", crashBundle, 60000, Outcome::skipped, "got no OpenGL context" },
        { "the plug-in gets no OpenGL context, then our size check fails", crashBundle, 60000, Outcome::skipped, "got no OpenGL context" },
        { "our check fails, then the plug-in crashes", crashBundle, 60000, Outcome::failed, "our code failed" },
        { "the framework reports a leak", crashBundle, 60000, Outcome::failed, "(in the child) leaked objects detected" },
        { "the child finds no context itself", crashBundle, 60000, Outcome::skipped, "no GLX context" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bundle = c.bundle();
        const auto run = runChildMode ("third-party-editor-case", { "--case=" + juce::String (c.name), "--plugin=" + bundle.getFullPathName() }, c.timeoutMs);
        // Goes to judge and not through run, whose GLX probe could skip a case before its child
        // starts.
        const auto verdict = ThirdPartyEditorChild::judge (run, bundle);
        EXPECT_EQ (verdict.outcome, c.expected) << verdict.reason;
        EXPECT_TRUE (verdict.reason.contains (c.reasonHolds)) << verdict.reason;
    }
}
} // namespace tulo::test
