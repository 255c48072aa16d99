#pragma once

#include "ui/face/BankSelectorComponent.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/MainMenusComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadGridComponent.h"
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

/** The face's lower panel: the bank selector, the pad grid and the Tap/Repeat, Run/Stop and
    Rec/Edit buttons. Message thread. */
class FaceBottomComponent : public juce::Component
{
public:
    explicit FaceBottomComponent (PluginProcessor& processor);
    ~FaceBottomComponent() override;

    BankSelectorComponent& getBankSelector() noexcept { return bankSelector; }
    ButtonComponent& getTapRepeatButton() noexcept { return tapRepeatButton; }
    ButtonComponent& getRunStopButton() noexcept { return runStopButton; }
    ButtonComponent& getRecEditButton() noexcept { return recEditButton; }

    PadGridComponent& getPadGrid() noexcept { return padGrid; }

    void resized() override;

private:
    PluginProcessor& processor;
    BankSelectorComponent bankSelector;
    ButtonComponent tapRepeatButton { ButtonType::button };
    ButtonComponent runStopButton { ButtonType::button };
    ButtonComponent recEditButton { ButtonType::redButton };
    PadGridComponent padGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceBottomComponent)
};

/** The machine's face: its upper and lower panels. Message thread. */
class FaceplateComponent : public juce::Component
{
public:
    explicit FaceplateComponent (PluginProcessor& processor);
    ~FaceplateComponent() override;

    FaceTopComponent& getTop() noexcept { return top; }
    FaceBottomComponent& getBottom() noexcept { return bottom; }

    void resized() override;

private:
    FaceTopComponent top;
    FaceBottomComponent bottom;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateComponent)
};
} // namespace tulo
