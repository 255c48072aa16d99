/*
 * Stands in for audio hardware by plugging fake devices into the framework's device interfaces.
 * FakeInputs hands the manager a factory that builds a FakeInputDeviceType from its specs, and
 * that type creates a FakeInputDevice when one is opened by name. Each device writes its address
 * into the atomic pointer owned by FakeInputs, which is how a test reaches a device that the
 * manager owns. No thread or timer runs here: audio flows when deliverBlock is called, after the
 * framework has opened and started the device.
 */
#pragma once

#include "engine/sampling/AudioInputManager.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace tulo::test
{
/** What one fake input device is like. */
struct FakeInputSpec
{
    juce::String name;
    int inputs = 2;
    // When false, open() fails with "Device busy" although the device is still listed and can be
    // created.
    bool opens = true;
    double rate = 48000.0;
    int outputs = 0; // above 0: also listed as an output device
};

/** The first `numSamples` samples of the left channel a fake device delivers from its start,
    as it computes them; the right channel is their negation. */
inline std::vector<float> fakeInputSignal (double rate, float amplitude, int numSamples)
{
    std::vector<float> signal ((size_t) numSamples);
    // The phase is accumulated per sample in double, exactly as deliverBlock does, so for the same
    // rate and amplitude the values match however the device's signal is split into blocks.
    double phase = 0.0;
    for (auto& sample : signal)
    {
        sample = amplitude * (float) std::sin (phase);
        phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / rate;
    }
    return signal;
}

/** An input device that delivers synthetic blocks through the framework's device callback
    whenever a test (or a test's thread) calls `deliverBlock`. */
class FakeInputDevice : public juce::AudioIODevice
{
public:
    FakeInputDevice (const FakeInputSpec& s, std::atomic<FakeInputDevice*>& current)
        : juce::AudioIODevice (s.name, "Fake"), spec (s), registry (current)
    {
        registry.store (this);
        // This size is also the longest block that deliverBlock can produce.
        left.resize (8192);
        right.resize (8192);
    }

    ~FakeInputDevice() override
    {
        close();
        // The pointer is cleared only if it still names this device; if a replacement was created
        // before this one died, the replacement stays registered. A local copy is needed because a
        // failed exchange overwrites its expected value.
        auto* self = this;
        registry.compare_exchange_strong (self, nullptr);
    }

    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < spec.outputs; ++i)
            names.add ("Out " + juce::String (i + 1));
        return names;
    }
    juce::StringArray getInputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < spec.inputs; ++i)
            names.add ("In " + juce::String (i + 1));
        return names;
    }
    juce::Array<double> getAvailableSampleRates() override { return { spec.rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger&, double, int) override
    {
        if (! spec.opens)
            return "Device busy";
        active = inputs;
        // Drops requested channels the device lacks. Asking for channels 5 and 6 of a two-input
        // device gives a highest bit of 6, so 5 bits from bit 2 are cleared and nothing stays
        // active. An empty request has a highest bit of -1, and jmax keeps the length from going
        // negative.
        active.setRange (spec.inputs, juce::jmax (0, inputs.getHighestBit() + 1 - spec.inputs), false);
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback is told the device is about to start before it is installed, so it can
        // prepare itself before a block reaches it.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);
        const juce::ScopedLock held (lock);
        callback = newCallback;
    }
    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            // Taking the lock waits for a block in progress on another thread, so
            // audioDeviceStopped comes after the last block. The exchange leaves null behind,
            // which makes a repeated stop, such as the one from the destructor, notify nobody.
            const juce::ScopedLock held (lock);
            old = std::exchange (callback, nullptr);
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return spec.rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
    juce::BigInteger getActiveInputChannels() const override { return active; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** One block of a sine on every active channel; false while nothing listens. Any thread. */
    bool deliverBlock (int numSamples, float amplitude = 0.25f)
    {
        // Held through the callback as well, so stop() cannot detach the listener halfway through
        // a block. When nothing listens, the phase does not advance either.
        const juce::ScopedLock held (lock);
        if (callback == nullptr)
            return false;
        // A request for 0 gives 1 sample and one for 10000 gives 8192. The reported buffer size of
        // 256 does not limit it.
        numSamples = juce::jlimit (1, (int) left.size(), numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            left[(size_t) i] = amplitude * (float) std::sin (phase);
            right[(size_t) i] = -left[(size_t) i];
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / spec.rate;
        }
        const float* channels[] = { left.data(), right.data() };
        // Active channels are packed from the front: if channel 2 alone is active, it arrives as
        // channel 0 and carries the left signal.
        const auto count = juce::jmin (2, active.countNumberOfSetBits());
        callback->audioDeviceIOCallbackWithContext (channels, count, nullptr, 0, numSamples, {});
        return true;
    }

private:
    FakeInputSpec spec;
    std::atomic<FakeInputDevice*>& registry;
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger active;
    bool opened = false;
    std::vector<float> left, right;
    double phase = 0.0;
};

/** A device type with a fixed list of fake input devices; remembers the device it made last. */
class FakeInputDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeInputDeviceType (std::vector<FakeInputSpec> devices, std::atomic<FakeInputDevice*>& current)
        : juce::AudioIODeviceType ("Fake"), specs (std::move (devices)), registry (current)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        juce::StringArray names;
        for (const auto& spec : specs)
            if (wantInputNames || spec.outputs > 0)
                names.add (spec.name);
        return names;
    }
    int getDefaultDeviceIndex (bool forInput) const override { return ! getDeviceNames (forInput).isEmpty() ? 0 : -1; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // Counted before the lookup, so a request that matches no device counts too.
        ++created;
        for (const auto& spec : specs)
            if (spec.name == inputName)
                return new FakeInputDevice (spec, registry);
        // Reached when no input name matches, as for a device wanted for output alone. The caller
        // owns the returned device.
        for (const auto& spec : specs)
            if (spec.outputs > 0 && spec.name == outputName)
                return new FakeInputDevice (spec, registry);
        return nullptr;
    }

    /** Devices plugged in or out: the new list, announced as the platform would. */
    void setDevices (std::vector<FakeInputSpec> devices)
    {
        // Devices already created keep their own copy of their spec and are not affected by the
        // new list.
        specs = std::move (devices);
        callDeviceChangeListeners();
    }

    int created = 0; // devices asked for

private:
    std::vector<FakeInputSpec> specs;
    std::atomic<FakeInputDevice*>& registry;
};

/** Fake input devices for an input manager, and the device it has made last. Outlives every
    manager it makes. */
struct FakeInputs
{
    explicit FakeInputs (std::vector<FakeInputSpec> devices) : specs (std::move (devices)) {}

    std::unique_ptr<AudioInputManager> makeManager()
    {
        // The factory captures `this`, so the object has to stay where it is; its atomic member
        // already rules out copying and moving.
        return std::make_unique<AudioInputManager> ([this]
                                                    {
                                                        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
                                                        // The specs are copied on each run of the factory,
                                                        // so changing them later does not alter a type that
                                                        // already exists.
                                                        types.push_back (std::make_unique<FakeInputDeviceType> (specs, current));
                                                        return types; });
    }

    // Null until a device has been created, and again once the latest one is destroyed.
    FakeInputDevice* device() const { return current.load(); }

    std::vector<FakeInputSpec> specs;
    std::atomic<FakeInputDevice*> current { nullptr };
};
} // namespace tulo::test
