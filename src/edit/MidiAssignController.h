#pragma once

#include "midi/ControlRegistry.h"
#include "midi/MidiLearnController.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tulo
{
class MidiMappingEditor;

/** The face of MIDI learn for the user interface. In assign mode a tapped control becomes the
    learn target and the result comes back as one short text: the control's label, " <- ",
    the message and the port. While a host macro waits for its target, a tap maps the macro
    instead, shows the result and closes the banner shortly after. Conflicts are resolved by
    moving the binding. Message thread only. */
class MidiAssignController
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiAssignStateChanged() {}
        virtual void midiAssignResult (const juce::String& text, bool success) { juce::ignoreUnused (text, success); }
        /** Not called by this controller, which resolves conflicts itself. */
        virtual void midiAssignConflict (const juce::String& label, const juce::String& messageText) { juce::ignoreUnused (label, messageText); }
    };

    /** Relays every registry change as a state change. */
    class RegistryListener final : public ControlRegistry::Listener
    {
    public:
        explicit RegistryListener (MidiAssignController& c) : controller (c) {}
        void controlRegistered (const ControlAddress&) override { controller.notifyListeners(); }
        void controlUnregistered (const ControlAddress&) override { controller.notifyListeners(); }
        void positionalTargetsChanged() override { controller.notifyListeners(); }

    private:
        MidiAssignController& controller;
    };

    /** What assignment needs of the host macro slots, which live above this folder. */
    class MacroSlots
    {
    public:
        virtual ~MacroSlots() = default;
        virtual bool isAcceptableTarget (const juce::String& instanceId, const juce::String& paramKey) const = 0;
        /** The macro (1..64) that maps the target now; 0 when none. */
        virtual int slotHoldingTarget (const juce::String& instanceId, const juce::String& paramKey) const = 0;
    };

    using MacroMapper = std::function<bool (int macro, const juce::String& instanceId, const juce::String& paramKey)>;

    static constexpr int numMacros = 64;
    static constexpr int closeDelayMs = 450;
    static constexpr double holdLimitMs = 5000.0;

    MidiAssignController (MidiLearnController& learn, MidiMappingEditor& editor, ControlRegistry& registry);
    ~MidiAssignController();

    void setPortLabelProvider (std::function<juce::String (int)> provider) { portLabelProvider = std::move (provider); }
    /** A null bridge also leaves macro assignment, without notifying. */
    void setMacroMapper (MacroSlots* bridge, MacroMapper mapper);
    /** Whether a pointer is held down; any of the framework's pointer sources when unset. */
    void setPointerHeldTest (std::function<bool()> test) { pointerHeld = std::move (test); }

    void setAssignMode (bool on);
    /** Ignored outside 1..64. */
    void beginMacroAssign (int slot);
    /** Leaves macro assignment, restoring the assign mode it began from. */
    void flushPending();
    /** A tap on an assignable control in assign mode. */
    bool selectTarget (const ControlAddress& target);
    bool beginLearnFor (const ControlAddress& target);
    void cancel();

    juce::String describeBindings (const ControlAddress& target) const;
    bool hasBindings (const ControlAddress& target) const;
    bool isLearningTarget (const ControlAddress& target) const;
    bool isRegistered (const ControlAddress& target) const;
    bool isTargetOf (const ControlAddress& slot, const ControlAddress& other) const;
    juce::String portLabel (int port) const;
    static juce::String messageClassName (const LearnMessage& message);
    /** Removes every binding of the target, one undo step each; refused during macro assignment. */
    bool clearBindingsOf (const ControlAddress& target);

    bool isAssignMode() const noexcept { return assignMode; }
    const ControlRegistry& getRegistry() const noexcept { return registry; }
    int getMacroSlot() const noexcept { return macroSlot; }
    bool isClosing() const noexcept { return macroClosing; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    /** Tells every listener the state changed; while a hold is alive it is told once, when the
        last hold ends. */
    void notifyListeners();

    /** Holds the state-change notifications while a view registers its controls: each
        registration would tell every listener, who all refresh, hundreds of times over. The
        listeners are told once when the last hold ends, if anything changed meanwhile. */
    class ScopedNotificationHold
    {
    public:
        explicit ScopedNotificationHold (MidiAssignController& c) : controller (c) { ++controller.notificationHolds; }
        ~ScopedNotificationHold()
        {
            if (--controller.notificationHolds == 0 && std::exchange (controller.notificationHeld, false))
                controller.notifyListeners();
        }

    private:
        MidiAssignController& controller;
        JUCE_DECLARE_NON_COPYABLE (ScopedNotificationHold)
    };
    void notifyResult (const juce::String& text, bool success);

private:
    juce::String labelOf (const ControlAddress& target) const;
    void describeLearnResult (const ControlAddress& target, int port, const juce::String& messageText, bool success);
    void onLearnConflict (const MidiLearnController::LearnConflict& conflict);
    void scheduleMacroClose (int generation);
    void checkMacroClose (int generation);
    void restoreSavedMode();
    bool isPointerHeld() const;

    MidiLearnController& learn;
    MidiMappingEditor& editor;
    ControlRegistry& registry;
    RegistryListener registryListener { *this };
    bool assignMode = false;
    juce::String movedFromLabel;
    MacroSlots* macroSlots = nullptr;
    MacroMapper macroMapper;
    int macroSlot = 0;
    bool macroClosing = false;
    bool savedAssignMode = false;
    int generation = 0;
    double closeDeadlineMs = 0.0;
    std::function<bool()> pointerHeld;
    std::shared_ptr<int> liveness = std::make_shared<int> (0);
    /** The macro close check, once per start; a member so that none waits past the controller
        (a pending framework delay outlived it and was never freed). */
    struct CloseTimer final : juce::Timer
    {
        std::function<void()> onFire;
        void timerCallback() override
        {
            stopTimer();
            // A copy: the check may start the timer again with a new callback.
            if (auto fire = onFire)
                fire();
        }
    };
    CloseTimer closeTimer;
    int learnListenerId = 0;
    std::function<juce::String (int)> portLabelProvider;
    std::vector<Listener*> listeners;
    int notificationHolds = 0;
    bool notificationHeld = false;

    JUCE_DECLARE_NON_COPYABLE (MidiAssignController)
};
} // namespace tulo
