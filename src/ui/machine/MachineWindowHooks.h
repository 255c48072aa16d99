#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the window around the machine installs, each set as a whole (unset hooks are not
    called): the store (handed an origin code and its anchor, or none), manual and news. */
struct MachineWindowHooks
{
    std::function<void (int origin, juce::Component* anchor)> storeHook;
    std::function<void()> userManualHook;
    std::function<void()> newsHook;
};

/** The standalone window's own flows, which replace the machine's when set; the first is its
    open command for Ctrl+O. The plug-in leaves them empty. */
struct MachineHostFlows
{
    std::function<void()> openProjectHook;
    std::function<void (bool saveAs)> hostSaveOverride;
    std::function<void()> hostNewProjectOverride;
    std::function<void()> hostOpenProjectOverride;
    std::function<void()> hostImportDiskOverride;
};
