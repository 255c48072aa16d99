#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::test
{
/** Runs an X tool (xdotool, import, ...) to its end; true when it exited with 0. */
bool runXTool (const juce::StringArray& command);

/** The X window id of the component's peer, as xdotool takes it. */
juce::String xWindowId (juce::Component& component);

/** Another program's window, which takes the keyboard focus from ours while it stands. */
struct OtherProgramWindow
{
    juce::ChildProcess process;
    juce::String windowId;
};

/** Opens a small window of another program titled `title` and gives it the focus; false when
    the tools could not. */
bool focusAnotherProgram (OtherProgramWindow& other, const juce::String& title);
} // namespace tulo::test
