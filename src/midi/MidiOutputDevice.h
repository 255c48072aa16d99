#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace tulo
{
/** One opened hardware MIDI output: the platform's in the program, a recorder in tests.
    Closing it is destroying it. */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;

    virtual juce::String getName() const = 0;
    /** Drain thread: schedules a batch to start at `startMs` (the millisecond counter), its
        positions in samples at `sampleRate`. */
    virtual void sendBlockNow (const juce::MidiBuffer& batch, double startMs, double sampleRate) = 0;
    /** Any thread: one message, at once. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;

    /** Opens an output by its identifier; null when it cannot be opened. */
    using Opener = std::function<std::unique_ptr<MidiOutputDevice> (const juce::String& identifier)>;
    /** The framework's outputs (on Linux the ALSA sequencer), sending in the background. */
    static Opener systemOpener();
};
} // namespace tulo
