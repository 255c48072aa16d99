#pragma once

#include "midi/MidiOutputDevice.h"
#include "midi/MidiOutputPort.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tulo::test
{
/** One message an output port was asked to send. */
struct SentMessage
{
    int offset = 0; // -1 for a direct send
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    bool thru = false;

    bool operator== (const SentMessage&) const = default;
};

inline std::ostream& operator<< (std::ostream& out, const SentMessage& m)
{
    return out << "{" << m.offset << ", 0x" << std::hex << m.status << std::dec << ", " << m.data1 << ", " << m.data2
               << (m.thru ? ", thru" : "") << "}";
}

/** An output port that records what it is given; it refuses once `room` messages are queued. */
class RecordingOutputPort final : public MidiOutputPort
{
public:
    using MidiOutputPort::MidiOutputPort;

    bool sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru) override
    {
        if ((int) sent.size() >= room)
            return false;
        sent.push_back ({ offset, status, data1, data2, isThru });
        return true;
    }

    bool sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override
    {
        sent.push_back ({ -1, status, data1, data2, false });
        return true;
    }

    bool sendNow (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override
    {
        if (! acceptsNow)
            return false;
        sent.push_back ({ -2, status, data1, data2, false });
        return true;
    }

    std::vector<SentMessage> sent;
    int room = 1 << 30;
    bool acceptsNow = true;
};

/** The pads of a fresh project. */
struct PadsFixture
{
    juce::ValueTree project { "projectState" };
    PadManager pads { project };

    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }
};

/** What a fake output device was handed; shared with the test, so it outlives the device. */
struct FakeOutputLog
{
    struct Batch
    {
        std::vector<SentMessage> messages; // offset = sample position in the batch
        double startMs = 0.0;
        double sampleRate = 0.0;
    };

    std::vector<Batch> batches() const
    {
        const juce::ScopedLock held (lock);
        return batchList;
    }
    std::vector<SentMessage> immediate() const
    {
        const juce::ScopedLock held (lock);
        return immediateList;
    }

    /** Makes the next batch hold the drain thread inside the device until `release`; the
        ring then fills without being emptied. */
    void holdNextBatch()
    {
        gate.reset();
        holding.store (true);
    }
    /** Returns once the drain is held. */
    bool waitUntilHeld() { return entered.wait (2000); }
    void release()
    {
        holding.store (false);
        gate.signal();
    }

    juce::CriticalSection lock;
    std::vector<Batch> batchList;
    std::vector<SentMessage> immediateList;
    std::vector<int> immediateSizes;
    int opened = 0;
    std::atomic<bool> holding { false };
    juce::WaitableEvent entered, gate { true };
};

class FakeMidiOutputDevice final : public MidiOutputDevice
{
public:
    FakeMidiOutputDevice (juce::String deviceName, std::shared_ptr<FakeOutputLog> l) : name (std::move (deviceName)), log (std::move (l)) {}

    juce::String getName() const override { return name; }

    void sendBlockNow (const juce::MidiBuffer& batch, double startMs, double sampleRate) override
    {
        FakeOutputLog::Batch b;
        for (const auto event : batch)
            b.messages.push_back ({ event.samplePosition, event.data[0], event.numBytes > 1 ? event.data[1] : 0,
                                    event.numBytes > 2 ? event.data[2] : 0, false });
        b.startMs = startMs;
        b.sampleRate = sampleRate;
        {
            const juce::ScopedLock held (log->lock);
            log->batchList.push_back (std::move (b));
        }
        if (log->holding.load())
        {
            log->entered.signal();
            log->gate.wait (5000);
        }
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto* data = message.getRawData();
        const auto size = message.getRawDataSize();
        const juce::ScopedLock held (log->lock);
        log->immediateList.push_back ({ -1, data[0], size > 1 ? data[1] : 0, size > 2 ? data[2] : 0, false });
        log->immediateSizes.push_back (size);
    }

private:
    juce::String name;
    std::shared_ptr<FakeOutputLog> log;
};

/** Waits until the drain has handed over `count` batches. */
inline bool pumpUntilBatches (const FakeOutputLog& log, size_t count, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (log.batches().size() < count)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

/** Opens fake devices by any identifier but "missing". */
inline MidiOutputDevice::Opener fakeOpener (std::shared_ptr<FakeOutputLog> log)
{
    return [log] (const juce::String& identifier) -> std::unique_ptr<MidiOutputDevice>
    {
        if (identifier == "missing")
            return nullptr;
        ++log->opened;
        return std::make_unique<FakeMidiOutputDevice> (identifier, log);
    };
}
} // namespace tulo::test
