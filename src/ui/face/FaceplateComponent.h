#pragma once

#include "ui/face/BankSelectorComponent.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/MainMenusComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadKeyPlayer.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/ProgrammingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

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

/** The face's lower panel: the bank selector, the pads and the Tap/Repeat, Run/Stop and Rec/Edit
    buttons. Until the pad grid takes them over, the pad keys play the active bank's pads
    directly. Message thread. */
class FaceBottomComponent : public juce::Component, private PadKeyPlayer
{
public:
    explicit FaceBottomComponent (PluginProcessor& processor);
    ~FaceBottomComponent() override;

    BankSelectorComponent& getBankSelector() noexcept { return bankSelector; }
    ButtonComponent& getTapRepeatButton() noexcept { return tapRepeatButton; }
    ButtonComponent& getRunStopButton() noexcept { return runStopButton; }
    ButtonComponent& getRecEditButton() noexcept { return recEditButton; }

    /** What the pad keys play; the direct player until one is set (nullptr: direct again). */
    PadKeyPlayer& getPadKeys() noexcept { return padKeys != nullptr ? *padKeys : *this; }
    void setPadKeyPlayer (PadKeyPlayer* player) noexcept { padKeys = player; }

    void resized() override;

private:
    void pressSlotFromKey (int slot, float velocity) override;
    void releaseSlotFromKey (int slot) override;

    PluginProcessor& processor;
    BankSelectorComponent bankSelector;
    ButtonComponent tapRepeatButton { ButtonType::button };
    ButtonComponent runStopButton { ButtonType::button };
    ButtonComponent recEditButton { ButtonType::redButton };
    PadKeyPlayer* padKeys = nullptr;
    // The pad each slot's key started, so a bank change while held still releases that pad.
    std::array<int, 8> playedPads { -1, -1, -1, -1, -1, -1, -1, -1 };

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
