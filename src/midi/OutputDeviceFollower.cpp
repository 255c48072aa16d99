/*
 * Decides, on each change of the audio device manager, whether to store the current output as the
 * user's choice, bring the wanted one back, or do nothing. `applySavedOutputDevice` reads the
 * state, lets `decide` compare it with the last one seen, and carries out the result.
 */
#include "midi/OutputDeviceFollower.h"

namespace tulo
{
OutputDeviceState OutputDeviceState::read (juce::AudioDeviceManager& manager)
{
    OutputDeviceState state;
    if (auto* type = manager.getCurrentDeviceTypeObject())
    {
        state.names = type->getDeviceNames (false);
        // An index out of range gives an empty name, which `decide` treats as no default.
        state.defaultName = state.names[type->getDefaultDeviceIndex (false)];
    }
    state.current = manager.getAudioDeviceSetup().outputDeviceName;
    return state;
}

OutputDeviceDecision OutputDeviceDecision::decide (const OutputDeviceState& lastSeen, const OutputDeviceState& now, const juce::String& lastApplied,
                                                   const juce::String& saved)
{
    // Only a switch under an unchanged device list counts as the user's. If the saved A is
    // unplugged and the manager falls back to B, the list differs and B is not stored.
    const auto sameNames = now.names == lastSeen.names;
    if (sameNames && now.current.isNotEmpty() && now.current != lastSeen.current && now.current != lastApplied && now.current != saved
        && (saved.isNotEmpty() || now.current != now.defaultName))
        return { Action::remember, now.current };

    const auto target = saved.isNotEmpty() ? saved : now.defaultName;
    // A device already applied is tried again only when the list changes, so one that fails to
    // open causes no endless retries.
    if (target.isNotEmpty() && target != now.current && now.names.contains (target) && (target != lastApplied || ! sameNames))
        return { Action::apply, target };

    return {};
}

OutputDeviceFollower::OutputDeviceFollower (juce::AudioDeviceManager& manager, SavedOutputDevice& settings)
    : deviceManager (manager), savedDevice (settings)
{
    deviceManager.addChangeListener (this);
    // `lastSeen` is still empty here, so any listed device counts as a changed list.
    applySavedOutputDevice();
}

OutputDeviceFollower::~OutputDeviceFollower() { deviceManager.removeChangeListener (this); }

void OutputDeviceFollower::applySavedOutputDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (applying)
        return;

    const auto now = OutputDeviceState::read (deviceManager);
    const auto saved = savedDevice.getSavedOutputDevice();
    const auto decision = OutputDeviceDecision::decide (lastSeen, now, lastApplied, saved);
    lastSeen = now;

    if (decision.action == OutputDeviceDecision::Action::remember)
    {
        savedDevice.storeOutputDevice (decision.name);
        return;
    }
    if (decision.action != OutputDeviceDecision::Action::apply)
        return;

    lastApplied = decision.name;
    applying = true;
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = decision.name;
    setup.useDefaultOutputChannels = true;
    deviceManager.setAudioDeviceSetup (setup, true);
    applying = false;
    // Read again so that the follower's own switch is not taken for a new one at the next change.
    lastSeen = OutputDeviceState::read (deviceManager);
}
} // namespace tulo
