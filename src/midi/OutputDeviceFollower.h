#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace tulo
{
/** Where the chosen output is kept: the machine setting "selectedOutputDevice". */
class SavedOutputDevice
{
public:
    virtual ~SavedOutputDevice() = default;
    virtual juce::String getSavedOutputDevice() const = 0;
    virtual void storeOutputDevice (const juce::String& name) = 0;
};

/** What the follower sees of the audio device manager at one moment. */
struct OutputDeviceState
{
    juce::StringArray names; // the output devices of the current device type
    juce::String defaultName; // the type's default output device
    juce::String current; // the output device of the current setup

    /** The state of a device manager now; empty without a device type. */
    static OutputDeviceState read (juce::AudioDeviceManager& manager);
};

/** What to do about a change. */
struct OutputDeviceDecision
{
    enum class Action
    {
        nothing,
        remember, // the user chose another output: store it
        apply // bring the stored (or default) output back
    };
    Action action = Action::nothing;
    juce::String name;

    /** Pure: the decision for the state `now`, given the state seen before, the name the
        follower applied last and the stored choice. */
    static OutputDeviceDecision decide (const OutputDeviceState& lastSeen, const OutputDeviceState& now, const juce::String& lastApplied,
                                        const juce::String& saved);
};

/** Keeps the standalone program's audio output on the device the user chose
    ("selectedOutputDevice"), across restarts and devices that come and go: a chosen device
    that returns is applied again, and another output picked in the audio settings is stored.
    Message thread only. */
class OutputDeviceFollower final : public juce::ChangeListener
{
public:
    OutputDeviceFollower (juce::AudioDeviceManager& manager, SavedOutputDevice& settings);
    ~OutputDeviceFollower() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { applySavedOutputDevice(); }
    void applySavedOutputDevice();

    const juce::String& getLastApplied() const noexcept { return lastApplied; }
    /** The standalone window's device manager that this follows; the audio settings use it. */
    juce::AudioDeviceManager& getDeviceManager() const noexcept { return deviceManager; }

private:
    juce::AudioDeviceManager& deviceManager;
    SavedOutputDevice& savedDevice;
    OutputDeviceState lastSeen;
    juce::String lastApplied;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (OutputDeviceFollower)
};
} // namespace tulo
