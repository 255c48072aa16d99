#pragma once

#include "midi/MidiDeviceBackend.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace tulo::test
{
/** The devices a fake backend offers: tests plug and unplug them and play into the open
    ones from any thread, as a device's own thread would. */
struct FakeMidiDevices
{
    void plug (const juce::String& identifier, const juce::String& name = {})
    {
        const std::lock_guard lock (mutex);
        present.add ({ name.isEmpty() ? "Device " + identifier : name, identifier });
    }

    void unplug (const juce::String& identifier)
    {
        const std::lock_guard lock (mutex);
        present.removeIf ([&] (const juce::MidiDeviceInfo& d)
                          { return d.identifier == identifier; });
    }

    bool listInputsContains (const juce::String& identifier)
    {
        const std::lock_guard lock (mutex);
        return std::any_of (present.begin(), present.end(), [&] (const juce::MidiDeviceInfo& d)
                            { return d.identifier == identifier; });
    }

    /** Delivers to the device's started input; false when none is open and started. */
    bool play (const juce::String& identifier, const juce::MidiMessage& message)
    {
        const std::lock_guard lock (mutex);
        const auto found = started.find (identifier);
        if (found == started.end())
            return false;
        found->second->handleIncomingMidiMessage (nullptr, message);
        return true;
    }

    int opensOf (const juce::String& identifier)
    {
        const std::lock_guard lock (mutex);
        return opens[identifier];
    }

    bool isStarted (const juce::String& identifier)
    {
        const std::lock_guard lock (mutex);
        return started.count (identifier) > 0;
    }

    std::mutex mutex;
    juce::Array<juce::MidiDeviceInfo> present;
    juce::StringArray refused; // these fail to open
    std::map<juce::String, int> opens;
    std::map<juce::String, juce::MidiInputCallback*> started;
};

class FakeMidiDeviceBackend final : public MidiDeviceBackend
{
public:
    explicit FakeMidiDeviceBackend (FakeMidiDevices& d) : devices (d) {}

    juce::Array<juce::MidiDeviceInfo> listInputs() override
    {
        const std::lock_guard lock (devices.mutex);
        return devices.present;
    }

    std::unique_ptr<OpenInput> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        const std::lock_guard lock (devices.mutex);
        if (devices.refused.contains (identifier))
            return {};
        ++devices.opens[identifier];
        return std::make_unique<Input> (devices, identifier, callback);
    }

private:
    class Input final : public OpenInput
    {
    public:
        Input (FakeMidiDevices& d, juce::String id, juce::MidiInputCallback& c) : devices (d), identifier (std::move (id)), callback (c) {}
        ~Input() override { stop(); }

        void start() override
        {
            const std::lock_guard lock (devices.mutex);
            devices.started[identifier] = &callback;
        }

        void stop() override
        {
            const std::lock_guard lock (devices.mutex);
            devices.started.erase (identifier);
        }

    private:
        FakeMidiDevices& devices;
        const juce::String identifier;
        juce::MidiInputCallback& callback;
    };

    FakeMidiDevices& devices;
};
} // namespace tulo::test
