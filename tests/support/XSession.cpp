/*
 * Drives the X session by running command-line tools as child processes and reading their exit
 * codes or output.
 */
#include "XSession.h"

namespace tulo::test
{
bool runXTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    process.waitForProcessToFinish (10000);
    return process.getExitCode() == 0;
}

juce::String xWindowId (juce::Component& component)
{
    // The component must be on the desktop, as getPeer() is null before that.
    return juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (component.getPeer()->getNativeHandle())));
}

bool focusAnotherProgram (OtherProgramWindow& other, const juce::String& title)
{
    if (! other.process.start (juce::StringArray { "xmessage", "-title", title, "another program" }, 0))
        return false;
    juce::ChildProcess search;
    if (! search.start (juce::StringArray { "xdotool", "search", "--sync", "--name", title }))
        return false;
    // Reading the output waits for the search to end; of several matching windows the first line's
    // is taken.
    other.windowId = search.readAllProcessOutput().trim().upToFirstOccurrenceOf ("\n", false, false);
    return other.windowId.isNotEmpty() && runXTool ({ "xdotool", "windowfocus", "--sync", other.windowId });
}
} // namespace tulo::test
