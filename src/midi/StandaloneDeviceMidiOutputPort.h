#pragma once

#include "midi/MidiOutputDevice.h"
#include "midi/MidiOutputPort.h"
#include "midi/SpscRing.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tulo
{
/** The standalone program's output: one hardware MIDI output, fed through a time-stamped
    ring that the drain thread "Tulo MIDI out" empties about every millisecond, one scheduled
    batch at a time. Closed until a device is opened; while closed it accepts nothing. */
class StandaloneDeviceMidiOutputPort final : public MidiOutputPort
{
public:
    static constexpr int ringCapacity = 1024;
    /** Thru note-ons stop when this few places are free, so the machine's own output keeps room. */
    static constexpr int thruReserve = 128;

    StandaloneDeviceMidiOutputPort (IPadManager& pads, MidiOutputDevice::Opener opener = MidiOutputDevice::systemOpener());
    ~StandaloneDeviceMidiOutputPort() override;

    bool isOpen() const override { return open.load(); }
    /** Audio thread. */
    bool sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru) override;
    /** Message thread. */
    bool sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    /** Message thread. */
    bool sendNow (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;

    /** Message thread, while closed: where devices are opened from (tests give a fake). */
    void setDeviceOpener (MidiOutputDevice::Opener newOpener) { opener = std::move (newOpener); }

    /** Message thread. True when open on this identifier afterwards. */
    bool openDevice (const juce::String& identifier);
    /** Message thread: waits at most 250 ms for running audio-thread calls, ends every note
        and closes the device. */
    void closeDevice();
    juce::String getDeviceIdentifier() const { return identifier; }
    /** Message thread: the open device's name, empty when closed. */
    juce::String getDeviceName() const;

    void sendBlockNow (const juce::MidiBuffer& batch);
    void sendMessageNow (const juce::MidiMessage& message);

private:
    class DrainThread;

    /** Drain thread: one batch of everything queued. */
    void drainOnce();
    void blockBegun (int numSamples) override { runningCount += static_cast<std::uint32_t> (numSamples); }
    void dropQueued();

    MidiOutputDevice::Opener opener;
    std::uint32_t runningCount = 0;
    juce::CriticalSection lock;
    SpscRing<OutputEvent, ringCapacity> ring;
    std::array<OutputEvent, ringCapacity> taken {};
    juce::String identifier;
    std::atomic<bool> open { false };
    std::unique_ptr<MidiOutputDevice> device;
    std::unique_ptr<DrainThread> drainThread;
    juce::MidiBuffer batch;
    double drainRate = 26040.0; // under the lock

    JUCE_DECLARE_NON_COPYABLE (StandaloneDeviceMidiOutputPort)
};
} // namespace tulo
