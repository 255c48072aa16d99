/*
 * Wraps the framework's MIDI inputs: openInput opens a device by identifier and hands back an
 * owner whose start and stop pass straight through to it.
 */
#include "midi/SystemMidiDeviceBackend.h"

namespace tulo
{
namespace
{
    class SystemInput final : public MidiDeviceBackend::OpenInput
    {
    public:
        explicit SystemInput (std::unique_ptr<juce::MidiInput> opened) : input (std::move (opened)) {}
        // No null test is needed: openInput returns early when the device fails to open, so input
        // holds a device here.
        ~SystemInput() override { input->stop(); }

        void start() override { input->start(); }
        void stop() override { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };
} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiDeviceBackend::listInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

std::unique_ptr<MidiDeviceBackend::OpenInput> SystemMidiDeviceBackend::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    auto opened = juce::MidiInput::openDevice (identifier, &callback);
    if (opened == nullptr)
        return {};
    return std::make_unique<SystemInput> (std::move (opened));
}
} // namespace tulo
