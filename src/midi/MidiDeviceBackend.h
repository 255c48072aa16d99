#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tulo
{
/** Where the MIDI device manager finds and opens its hardware inputs: the platform's
    sequencer in the program, a scripted list in tests. Message thread only. */
class MidiDeviceBackend
{
public:
    /** One opened device input; closing it is destroying it. */
    class OpenInput
    {
    public:
        virtual ~OpenInput() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    virtual ~MidiDeviceBackend() = default;

    /** The inputs present now, each with its display name and identifier. */
    virtual juce::Array<juce::MidiDeviceInfo> listInputs() = 0;

    /** Opens one input that delivers to the callback once started; null when it cannot be
        opened. The callback outlives the returned input. */
    virtual std::unique_ptr<OpenInput> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
};
} // namespace tulo
