/*
 * Turns the face's callbacks into control descriptors and registers them under named addresses.
 * Attaching walks the keys, knobs, faders and tap tempo, skips those whose needed hooks are empty,
 * and picks a control kind to suit each. Registration remembers the new address and a copy of the
 * descriptor it displaced. Detaching uses both lists to undo this, so the registry passed in has
 * to outlive the attachment.
 */
#include "MachineActionRegistrar.h"

namespace tulo
{
namespace
{
    // The id becomes part of the control's address, so changing one breaks bindings that refer to
    // it; the label is only the displayed name.
    struct KeyAction
    {
        const char* id;
        const char* label;
    };

    // Positional button slots 0..28 follow this order.
    constexpr KeyAction keyActions[MachineActionHooks::keyCount] {
        { "bank", "Bank" },
        { "menuSetup", "Setup" },
        { "menuDisk", "Disk" },
        { "menuMidi", "Midi" },
        { "menuSample", "Sample" },
        { "navTempo", "Tempo" },
        { "navLeft", "Left" },
        { "navRight", "Right" },
        { "navEnter", "Enter" },
        { "numpad0", "Numpad 0" },
        { "numpad1", "Numpad 1" },
        { "numpad2", "Numpad 2" },
        { "numpad3", "Numpad 3" },
        { "numpad4", "Numpad 4" },
        { "numpad5", "Numpad 5" },
        { "numpad6", "Numpad 6" },
        { "numpad7", "Numpad 7" },
        { "numpad8", "Numpad 8" },
        { "numpad9", "Numpad 9" },
        { "mode", "Mode" },
        { "songSegment", "Song/Segment" },
        { "prog1", "Programming 1" },
        { "prog2", "Programming 2" },
        { "prog3", "Programming 3" },
        { "prog4", "Programming 4" },
        { "prog5", "Programming 5" },
        { "prog6", "Programming 6" },
        { "prog7", "Programming 7" },
        { "prog8", "Programming 8" },
    };

    // The order has to match the indices of the knobSet and knobGet hooks.
    constexpr KeyAction knobActions[MachineActionHooks::knobCount] {
        { "mixVolume", "Mix Volume" },
        { "metronomeVolume", "Metronome Volume" },
        { "sampleGain", "Sample Gain" },
    };

    // The common base: range 0 to 1 and a reading of 0, which suits controls without a state to
    // report. Callers overwrite what differs, and must supply the kind and setValue.
    ControlDescriptor appDescriptor (const juce::String& id, const juce::String& label)
    {
        ControlDescriptor d;
        d.address = ControlAddress::makeNamed (controlIds::appId(), id);
        d.name = label;
        d.minValue = 0.0f;
        d.maxValue = 1.0f;
        d.defaultValue = 0.0f;
        d.getValue = []
        { return 0.0f; };
        return d;
    }

    /** A key with a release hook is momentary and releases on the minimum; without one it is a
    trigger that only presses. */
    ControlDescriptor keyDescriptor (const juce::String& id, const juce::String& label, std::function<void()> press, std::function<void()> release)
    {
        auto d = appDescriptor (id, label);
        const auto momentary = static_cast<bool> (release);
        d.kind = momentary ? ControlKind::momentary : ControlKind::trigger;
        d.resetOnRelease = momentary;
        // No state is kept between calls, so each positive value presses again: 0.2 followed by
        // 0.9 is two presses. Zero or less releases, or does nothing for a trigger.
        d.setValue = [press = std::move (press), release = std::move (release)] (float v)
        {
            if (v > 0.0f)
                press();
            else if (release)
                release();
        };
        return d;
    }

    // Gives the control the range 0 to 127 with 64 as its default; the hooks receive and return
    // values without conversion here.
    ControlDescriptor continuousDescriptor (const juce::String& id, const juce::String& label, std::function<void (float)> set, std::function<float()> get)
    {
        auto d = appDescriptor (id, label);
        d.kind = ControlKind::continuous;
        d.maxValue = 127.0f;
        d.defaultValue = 64.0f;
        d.setValue = std::move (set);
        d.getValue = std::move (get);
        return d;
    }
} // namespace

MachineActionRegistrar::~MachineActionRegistrar()
{
    detach();
}

void MachineActionRegistrar::attach (ControlRegistry& target, MachineActionHooks hooks)
{
    // Without this a second attach would find its own earlier controls in the registry and save
    // them as the ones to put back.
    detach();
    registry = &target;

    for (int i = 0; i < MachineActionHooks::keyCount; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // The press hook decides: a release hook on its own publishes nothing.
        if (! hooks.press[index])
            continue;

        const auto& action = keyActions[index];
        // Index 20 is the "songSegment" row of keyActions. It reports its mode, so it becomes a
        // toggle instead of a plain key.
        if (i != MachineActionHooks::songSegmentKey)
        {
            registerAction (keyDescriptor (action.id, action.label, hooks.press[index], hooks.release[index]));
            continue;
        }

        auto d = appDescriptor (action.id, action.label);
        d.kind = ControlKind::toggle;
        // The key toggles, so it is pressed only when the wanted mode differs from the current.
        d.setValue = [press = hooks.press[index], state = hooks.songSegmentState] (float v)
        {
            // If the mode is already on, a value of 1 does nothing and 0 presses the key. Without
            // a state hook the mode counts as off, so values above 0.5 press and lower ones are
            // ignored.
            const auto current = state ? state() : false;
            if ((v > 0.5f) != current)
                press();
        };
        d.getValue = [state = hooks.songSegmentState]
        { return state && state() ? 1.0f : 0.0f; };
        registerAction (std::move (d));
    }

    // Both directions are needed; a knob that can be set but not read is left out.
    for (size_t i = 0; i < (size_t) MachineActionHooks::knobCount; ++i)
        if (hooks.knobSet[i] && hooks.knobGet[i])
            registerAction (continuousDescriptor (knobActions[i].id, knobActions[i].label, hooks.knobSet[i], hooks.knobGet[i]));

    // Ids count from 0 and labels from 1: the first is "fader0", shown as "Fader 1".
    for (size_t i = 0; i < (size_t) MachineActionHooks::faderCount; ++i)
        if (hooks.faderSet[i] && hooks.faderGet[i])
            registerAction (continuousDescriptor ("fader" + juce::String (i), "Fader " + juce::String (i + 1), hooks.faderSet[i], hooks.faderGet[i]));

    // The release hook is optional and decides whether tap tempo is momentary or a trigger.
    if (hooks.tapPress)
        registerAction (keyDescriptor ("tapTempo", "Tap Tempo", hooks.tapPress, hooks.tapRelease));
}

void MachineActionRegistrar::registerAction (ControlDescriptor descriptor)
{
    // Copied out now, because the descriptor is moved into the registry before the address is
    // stored.
    const auto address = descriptor.address;
    // The processor registers some "app" controls of its own (tap tempo); keep them to put
    // back, or a binding on them would die with the face.
    const auto* earlier = registry->findByStableIdentity (address);
    // A copy, not the pointer, because registering the new descriptor may replace the entry it
    // points to.
    auto earlierCopy = earlier != nullptr ? std::optional<ControlDescriptor> (*earlier) : std::nullopt;

    // A refused control is not recorded, so detaching will not unregister something that belongs
    // to another owner.
    if (! registry->registerControl (std::move (descriptor)))
        return;

    registered.push_back (address);
    if (earlierCopy.has_value())
        replaced.push_back (std::move (*earlierCopy));
}

void MachineActionRegistrar::detach()
{
    if (registry == nullptr)
        return;

    // Removal has to come before the restoring loop: both use the same addresses, and the other
    // order would remove the descriptors just put back.
    for (const auto& address : registered)
        registry->unregisterControl (address);

    for (auto& descriptor : replaced)
        registry->registerControl (std::move (descriptor));

    // Emptied so that a second detach, such as the destructor's, has nothing left to undo.
    registered.clear();
    replaced.clear();
    registry = nullptr;
}
} // namespace tulo
