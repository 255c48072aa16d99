#pragma once

#include "ui/face/MainMenusComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/ProgrammingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace tulo
{
/** The face's upper panel: the main menus, the programming and performance sections and the
    master control. Message thread. */
class FaceTopComponent : public juce::Component
{
public:
    explicit FaceTopComponent (PluginProcessor& processor);
    ~FaceTopComponent() override;

    MainMenusComponent& getMainMenus() noexcept { return mainMenus; }
    ProgrammingComponent& getProgramming() noexcept { return programming; }
    PerformanceComponent& getPerformance() noexcept { return performance; }
    MasterControlComponent& getMasterControl() noexcept { return masterControl; }

    void resized() override;

private:
    MainMenusComponent mainMenus;
    ProgrammingComponent programming;
    PerformanceComponent performance;
    MasterControlComponent masterControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceTopComponent)
};
} // namespace tulo
