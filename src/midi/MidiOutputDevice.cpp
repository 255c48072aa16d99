/*
 * Wraps an opened juce::MidiOutput behind MidiOutputDevice and keeps JUCE's background thread
 * running for as long as the object lives.
 */
#include "midi/MidiOutputDevice.h"

namespace tulo
{
namespace
{
    class SystemMidiOutputDevice final : public MidiOutputDevice
    {
    public:
        explicit SystemMidiOutputDevice (std::unique_ptr<juce::MidiOutput> device) : output (std::move (device))
        {
            // sendBlockOfMessages leaves its batch to this thread, which sends each message when
            // its time comes; without it a scheduled batch would stay unsent.
            output->startBackgroundThread();
        }

        ~SystemMidiOutputDevice() override
        {
            // Messages still scheduled for later are dropped, not sent, so note-offs that must get
            // out have to be sent before the device is destroyed.
            output->stopBackgroundThread();
            output->clearAllPendingMessages();
        }

        juce::String getName() const override { return output->getName(); }

        void sendBlockNow (const juce::MidiBuffer& batch, double startMs, double sampleRate) override
        {
            output->sendBlockOfMessages (batch, startMs, sampleRate);
        }

        void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };
} // namespace

MidiOutputDevice::Opener MidiOutputDevice::systemOpener()
{
    return [] (const juce::String& identifier) -> std::unique_ptr<MidiOutputDevice>
    {
        auto device = juce::MidiOutput::openDevice (identifier);
        if (device == nullptr)
            return nullptr;
        return std::make_unique<SystemMidiOutputDevice> (std::move (device));
    };
}
} // namespace tulo
