#pragma once

#include "edit/PadDerivedRenderer.h"
#include "processor/IFaceHost.h"
#include "ui/face/FaceServices.h"
#include "ui/face/LiveEraseController.h"
#include "ui/face/MachineActionRegistrar.h"
#include "ui/face/MainMenusComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/PortraitNumpadComponent.h"
#include "ui/face/ProgrammingComponent.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/SongEditViewModel.h"
#include "ui/face/SongModeActivator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
/** The face's upper panel: the main menus, the programming and performance sections and the
    master control, side by side in the landscape layouts and stacked in the narrow one, with
    the keypad overlay of the narrow layout. It owns the state the panels share (screen mode,
    performance modes, live erase), wires them to the processor and publishes the face's keys,
    knobs and faders as "app" controls, so a click, a computer key and a MIDI binding press the
    same control. It owns the host's stop-all query and listens for swing changes. Message
    thread. */
class FaceTopComponent : public juce::Component, private IFaceHost::SwingListener
{
public:
    static constexpr int leftColumnWidth = 782;
    static constexpr int compactExtraFrom = 1053;
    static constexpr int eraseLongPressMs = 800;
    static constexpr int songFollowIntervalMs = 33;
    static constexpr int numpadPollIntervalMs = 100;

    explicit FaceTopComponent (const FaceServices& services);
    ~FaceTopComponent() override;

    MainMenusComponent& getMainMenus() noexcept { return mainMenus; }
    ProgrammingComponent& getProgramming() noexcept { return programming; }
    PerformanceComponent& getPerformance() noexcept { return performance; }
    MasterControlComponent& getMasterControl() noexcept { return masterControl; }
    PortraitNumpadComponent& getPortraitNumpad() noexcept { return portraitNumpad; }
    ScreenModeManager& getScreenModeManager() noexcept { return screenMode; }
    MenuNavigationManager& getMenuNavigationManager() noexcept { return menuNavigation; }
    PerformanceModeManager& getPerformanceModeManager() noexcept { return performanceModes; }
    LiveEraseController& getLiveErase() noexcept { return *liveErase; }
    SongEditViewModel& getSongEditViewModel() noexcept { return *songEdit; }

    // Layouts, set by the faceplate.
    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow, int sectionGap);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    /** The face bottom's Tap/Repeat key, which tap tempo presses once both halves exist;
        null taps the master control's tempo directly. */
    void setTapRepeatButton (ButtonComponent* button) noexcept { tapRepeatButton = button; }

    // Pad hooks of the faceplate's pad grid: a slot is 0..7 of the active bank, a pad 0..31.
    bool pressSlotForErase (int slot);
    void pressPadForErase (int pad);
    void releaseSlotForErase (int slot);
    void releasePadForErase (int pad);
    bool pressPadForModifier (int pad);
    bool pressSlotForModifier (int slot);
    bool isPadInputTaken() const;
    bool isHeldDigitModifierActive() const;
    bool isSongStepEditing() const;

    /** The master control panel's LCD message sink, for the pad grid and drops. */
    ISampleLoadUI* sampleLoadUI() noexcept { return &masterControl; }

    /** Reverse, normalise, input gain and time-stretch of pads as undoable steps. */
    PadDerivedRenderer& getPadDerivedRenderer() noexcept { return *padDerivedRenderer; }

    /** What the programming keys do: index 0..7, left to right. */
    void programmingKeyPressed (int index);
    void programmingKeyReleased (int index);

    /** Called once by the constructor: publishes the face's actions in the control registry. */
    void attachMachineActionRegistrar();
    /** The integer a continuous control value sets a fader to: nearest, halves to even, 0..127. */
    static int faderValueFromControl (float value) noexcept;

    // The timers, so their ticks can be played without waiting.
    juce::Timer& getEraseLongPressTimer() noexcept { return eraseLongPressTimer; }
    juce::Timer& getSongFollowTimer() noexcept { return songFollowTimer; }
    juce::Timer& getPortraitNumpadTimer() noexcept { return portraitNumpadTimer; }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    template <void (FaceTopComponent::*tick)()>
    class Tick final : public juce::Timer
    {
    public:
        explicit Tick (FaceTopComponent& ownerToUse) : owner (ownerToUse) {}
        void timerCallback() override { (owner.*tick)(); }

    private:
        FaceTopComponent& owner;
    };

    void layOutLandscape();
    void layOutNarrow();
    void lendKeypadButtons();
    void returnKeypadButtons();
    void toggleKeypadOverlay();
    void showKeypadOverlay (bool shown);
    void eraseLongPressTick();
    void eraseShortPress();
    void songFollowTick();
    void portraitNumpadTick();
    void togglePerformanceMode (int mode);
    /** A programming key while a song's steps are edited; false when it is not one of them. */
    bool songStepKeyPressed (int index);
    void followPlayingSongStep();
    int absolutePad (int slot) const;
    void swingChanged() override;

    bool compactLayout = false;
    bool narrowLayout = false;
    int narrowSectionGap = 0;
    bool numpadWanted = false;
    bool eraseKeyHeld = false;
    bool eraseLongPressFired = false;

    const FaceServices services;
    ScreenModeManager screenMode;
    MenuNavigationManager menuNavigation;
    std::unique_ptr<SongModeActivator> songModeActivator;
    PerformanceModeManager performanceModes;
    std::unique_ptr<PadDerivedRenderer> padDerivedRenderer;
    // Before the panels that listen to it.
    std::unique_ptr<SongEditViewModel> songEdit;

    MainMenusComponent mainMenus;
    ProgrammingComponent programming;
    PerformanceComponent performance;
    MasterControlComponent masterControl;
    PortraitNumpadComponent portraitNumpad;

    MachineActionRegistrar actionRegistrar;
    ButtonComponent* tapRepeatButton = nullptr;
    std::unique_ptr<LiveEraseController> liveErase;

    using EraseLongPressTimer = Tick<&FaceTopComponent::eraseLongPressTick>;
    using SongFollowTimer = Tick<&FaceTopComponent::songFollowTick>;
    using PortraitNumpadTimer = Tick<&FaceTopComponent::portraitNumpadTick>;
    EraseLongPressTimer eraseLongPressTimer { *this };
    SongFollowTimer songFollowTimer { *this };
    PortraitNumpadTimer portraitNumpadTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceTopComponent)
};
} // namespace tulo
