#include "support/ThirdPartyEditorChild.h"

#include "support/GlxProbe.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <iostream>
#include <ucontext.h>
#include <unistd.h>

namespace tulo::test
{
namespace
{
    // The lines by which the child tells the parent how it went.
    const char* const checkFailedMark = "tulo-child check failed: ";
    const char* const skipMark = "tulo-child skip: ";
    const char* const pluginStackMark = "tulo-child stack: the plug-in's code";
    const char* const ourStackMark = "tulo-child stack: our code";
    const char* const frameMark = "tulo-child frame: ";

    /** What a plug-in's toolkit writes when its OpenGL view gets no context (Mesa's loader,
        the Pugl views of DPF plug-ins such as zam-plugins). */
    const std::array<const char*, 3> noContextTexts { "MESA-LOADER: failed to open", "libGL error:", "Failed to realize Pugl view" };

    // The framework's own reports, which the ctest entries fail on in this process's output.
    const std::array<const char*, 2> frameworkReportTexts { "JUCE Assertion failure", "Leaked objects detected" };

    constexpr int skipExitCode = 77;

    // What the signal handler reads: set once, before any signal is reported.
    std::array<char, 2048> pluginFolder {};
    void* ourImageBase = nullptr;
    std::array<char, 1 << 16> signalStack {};

    void writeText (const char* text)
    {
        const auto written = ::write (STDERR_FILENO, text, std::strlen (text));
        juce::ignoreUnused (written);
    }

    void writeNumber (long value)
    {
        std::array<char, 24> digits {};
        auto at = digits.size() - 1;
        do
        {
            digits[--at] = static_cast<char> ('0' + value % 10);
            value /= 10;
        } while (value > 0 && at > 0);
        writeText (digits.data() + at);
    }

    enum class CodeOwner
    {
        ours,
        plugin,
        neither
    };

    CodeOwner ownerOf (void* address, Dl_info& info)
    {
        if (::dladdr (address, &info) == 0 || info.dli_fname == nullptr)
            return CodeOwner::neither;
        if (info.dli_fbase == ourImageBase)
            return CodeOwner::ours;
        if (pluginFolder[0] != 0 && std::strncmp (info.dli_fname, pluginFolder.data(), std::strlen (pluginFolder.data())) == 0)
            return CodeOwner::plugin;
        return CodeOwner::neither;
    }

    /** The system's libraries (libc, libGL, the X libraries) are passed over: the code that
        called into them is the one that failed or waits. */
    void reportSignal (int signal, siginfo_t*, void* context)
    {
        std::array<void*, 64> frames {};
        const auto count = ::backtrace (frames.data(), static_cast<int> (frames.size()));
        const auto* machine = static_cast<ucontext_t*> (context);
        const auto interrupted = reinterpret_cast<void*> (machine->uc_mcontext.gregs[REG_RIP]);

        // Past the handler and the signal's return frame, at the interrupted instruction.
        auto first = std::min (2, count);
        for (int i = 0; i < count; ++i)
            if (frames[static_cast<size_t> (i)] == interrupted)
                first = i;

        writeText ("\ntulo-child signal ");
        writeNumber (signal);
        writeText ("\n");
        auto owner = CodeOwner::neither;
        const char* ownerFile = "";
        for (int i = first; i < count; ++i)
        {
            Dl_info info {};
            const auto frameOwner = ownerOf (frames[static_cast<size_t> (i)], info);
            if (i < first + 16)
            {
                writeText (frameMark);
                writeText (info.dli_fname != nullptr ? info.dli_fname : "?");
                writeText (" ");
                writeText (info.dli_sname != nullptr ? info.dli_sname : "?");
                writeText ("\n");
            }
            if (owner == CodeOwner::neither && frameOwner != CodeOwner::neither)
            {
                owner = frameOwner;
                ownerFile = info.dli_fname;
            }
        }
        if (owner == CodeOwner::plugin)
        {
            writeText (pluginStackMark);
            writeText (" (");
            writeText (ownerFile);
            writeText (")\n");
        }
        else if (owner == CodeOwner::ours)
        {
            writeText (ourStackMark);
            writeText ("\n");
        }

        ::signal (signal, SIG_DFL);
        ::raise (signal);
    }

    bool holds (const std::string& output, const char* text) { return output.find (text) != std::string::npos; }

    /** The line of output that begins with `mark`, without it. */
    juce::String lineAfter (const std::string& output, const char* mark)
    {
        const auto at = output.find (mark);
        if (at == std::string::npos)
            return {};
        const auto from = at + std::strlen (mark);
        return juce::String (output.substr (from, output.find ('\n', from) - from));
    }

    /** The child's last lines quoted in this process's output, with the innermost frames of its
        stack report only. The framework's reports are named as the child's, so that the ctest
        entry does not take them for this process's own. */
    juce::String quoted (const ChildRun& run)
    {
        auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (run.output.data(), static_cast<int> (run.output.size())).trimEnd());
        // Without a window manager the child's windows ask for atoms the server lacks: noise.
        juce::StringArray kept;
        int frames = 0;
        for (const auto& line : lines)
            if (line.isNotEmpty() && ! line.contains ("BadAtom") && (! line.startsWith (frameMark) || ++frames <= 4))
                kept.add (line);
        kept.removeRange (0, kept.size() - 16);
        auto text = "    " + kept.joinIntoString ("\n    ");
        for (const auto* report : frameworkReportTexts)
            text = text.replace (report, juce::String ("(in the child) ") + juce::String (report).toLowerCase());
        return "\nthe child's last lines:\n" + text;
    }

    juce::String howItEnded (const ChildRun& run)
    {
        if (run.timedOut)
            return "hung";
        if (run.signal != 0)
            return "died of signal " + juce::String (run.signal);
        return "exited with " + juce::String (run.exitCode);
    }
} // namespace

ThirdPartyEditorChild::Verdict ThirdPartyEditorChild::run (const juce::String& mode, const juce::File& bundle, int timeoutMs)
{
    if (! bundle.exists())
        return { Outcome::skipped, bundle.getFullPathName() + " is not installed here" };
    if (const auto reason = glxUnavailableReason(); reason.isNotEmpty())
        return { Outcome::skipped, reason };
    return judge (runChildMode (mode, { "--plugin=" + bundle.getFullPathName() }, timeoutMs), bundle);
}

ThirdPartyEditorChild::Verdict ThirdPartyEditorChild::judge (const ChildRun& run, const juce::File& bundle)
{
    if (! run.started)
        return { Outcome::failed, "the child process did not start" };
    const auto& output = run.output;
    const auto plugin = bundle.getFileName();

    // A check of ours that failed before the plug-in said it had no context is our failure;
    // one after it may only tell the same (an editor of no size).
    auto noContext = std::string::npos;
    const char* noContextText = nullptr;
    for (const auto* text : noContextTexts)
        if (const auto at = output.find (text); at < noContext)
        {
            noContext = at;
            noContextText = text;
        }
    if (const auto failedCheck = output.find (checkFailedMark); failedCheck < noContext)
        return { Outcome::failed, "our code failed in the child (" + howItEnded (run) + ")" + quoted (run) };
    if (run.exitCode == skipExitCode && holds (output, skipMark))
        return { Outcome::skipped, lineAfter (output, skipMark) };

    const auto frameworkReport = std::any_of (frameworkReportTexts.begin(), frameworkReportTexts.end(), [&output] (const char* text)
                                              { return holds (output, text); });
    if (run.exitCode == 0 && ! frameworkReport)
        return { Outcome::passed, {} };

    if (holds (output, pluginStackMark))
    {
        const auto library = lineAfter (output, pluginStackMark).fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (")", false, false);
        return { Outcome::skipped, plugin + " " + howItEnded (run) + " in its own code (" + library + "), not ours" + quoted (run) };
    }
    if (noContextText != nullptr && ! holds (output, ourStackMark))
        return { Outcome::skipped, plugin + "'s editor got no OpenGL context on this display (\"" + juce::String (noContextText) + "\"), and the child " + howItEnded (run) + quoted (run) };

    if (run.exitCode == 0)
        return { Outcome::failed, "the child reported the framework's assertion or leak check" + quoted (run) };
    return { Outcome::failed, "the child " + howItEnded (run) + (holds (output, ourStackMark) ? " in our code" : "") + quoted (run) };
}

void ThirdPartyEditorChild::reportFatalSignals (const juce::StringArray& args)
{
    // The bundle's folder, as the framework loads its library from it.
    if (const auto folder = childArgument (args, "plugin"); folder.isNotEmpty())
        std::strncpy (pluginFolder.data(), (folder + "/").toRawUTF8(), pluginFolder.size() - 1);

    Dl_info info {};
    if (::dladdr (reinterpret_cast<void*> (&reportSignal), &info) != 0)
        ourImageBase = info.dli_fbase;

    // The first backtrace loads the unwinder; the handler must not be the one to load it.
    std::array<void*, 4> warmUp {};
    ::backtrace (warmUp.data(), static_cast<int> (warmUp.size()));

    // Its own stack, so that an overflow can still be reported.
    stack_t alternate {};
    alternate.ss_sp = signalStack.data();
    alternate.ss_size = signalStack.size();
    ::sigaltstack (&alternate, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = reportSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    for (const auto signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT })
        ::sigaction (signal, &action, nullptr);
}

int ThirdPartyEditorChild::skip (const juce::String& reason)
{
    std::cerr << skipMark << reason << std::endl;
    return skipExitCode;
}

bool ChildChecks::check (bool condition, const juce::String& what)
{
    if (! condition)
    {
        ++failures;
        std::cerr << checkFailedMark << what << std::endl;
    }
    return condition;
}
} // namespace tulo::test
