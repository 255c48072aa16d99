#pragma once

#include "midi/MidiDeviceBackend.h"

namespace tulo
{
/** The framework's MIDI inputs: on Linux the ALSA sequencer's readable ports. Without a
    sequencer the list is empty and nothing opens. */
class SystemMidiDeviceBackend final : public MidiDeviceBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> listInputs() override;
    std::unique_ptr<OpenInput> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
};
} // namespace tulo
