#include "RealTime.h"

#include "midi/MidiBufferAppender.h"
#include "midi/MidiInputDrain.h"
#include "midi/MidiRouter.h"

#include <benchmark/benchmark.h>

#include <array>

// The router's cost per block with every port busy: 8 ports × 64 events (notes and
// controllers) per 128-sample block at 26,040 Hz, every binding slot bound, the binding
// queue drained each block as the binding engine's timer would. "realtime_fraction" is the
// share of one core. And the cost of one change set on a full table, as a share of the
// binding engine's 16 ms tick ("tick_fraction").
namespace
{
constexpr double engineRate = 26040.0;
constexpr int blockLength = 128;
constexpr int eventsPerPort = 64;

juce::MidiBuffer busyPort (int port)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < eventsPerPort; ++i)
    {
        const auto at = i * blockLength / eventsPerPort;
        const auto channel = 1 + (i + port) % 16;
        if (i % 4 == 3)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, i % 128, i), at);
        else if (i % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, 36 + i % 40, 0.7f), at);
        else
            midi.addEvent (juce::MidiMessage::noteOff (channel, 36 + (i - 1) % 40), at);
    }
    return midi;
}

/** The device slots' collectors, each holding a full block every time. */
struct BusyDrain : tulo::MidiInputDrain
{
    BusyDrain()
    {
        for (int port = 1; port < 8; ++port)
            ports[(size_t) port] = busyPort (port);
    }
    void discardPendingInput() override {}
    // Handed over in time order at the buffer's end, as the device collectors do.
    void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) override
    {
        tulo::MidiBufferAppender appender (destination);
        for (const auto metadata : ports[(size_t) slot])
            if (metadata.samplePosition < numSamples)
                appender.add (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    void setSampleRate (double) override {}
    void closeAll() override {}

    std::array<juce::MidiBuffer, 8> ports;
};

void bindEverySlot (tulo::MidiRouter& router)
{
    tulo::MappingChangeSet changes;
    for (int port = 0; port < 8; ++port)
        for (int cls = 0; cls < 5; ++cls)
            for (int channel = 1; channel <= 16; ++channel)
                for (int number = 0; number < (cls < 2 ? 128 : 1); ++number)
                    changes.bindingEdits.push_back ({ port, static_cast<std::uint8_t> (cls), channel, number, { static_cast<tulo::ControlAddressId> (1 + number + 128 * channel), 0, 0, 0, 1 } });
    router.applyMappingChanges (changes);
    router.collectRetiredSnapshots (1.0e18);
}

void BM_MidiRouterProcess (benchmark::State& state)
{
    tulo::MidiRouter router;
    BusyDrain drain;
    router.setInputDrain (&drain);
    router.prepare (engineRate, blockLength);
    bindEverySlot (router);

    const auto host = busyPort (0);
    std::array<tulo::BindingMessage, tulo::MidiRouter::bindingQueueSize> messages;
    for (auto _ : state)
    {
        router.setClock ({ 4.0, 120.0, engineRate, 960 });
        const auto list = router.process (host, blockLength);
        benchmark::DoNotOptimize (list.count);
        router.popBindingMessages (messages.data());
    }
    tulo::bench::reportRealTimeFraction (state, blockLength, engineRate);
}
BENCHMARK (BM_MidiRouterProcess);

void BM_MidiRouterApplyMappingChanges (benchmark::State& state)
{
    tulo::MidiRouter router;
    bindEverySlot (router);

    int round = 0;
    for (auto _ : state)
    {
        tulo::MappingChangeSet changes;
        changes.bindingEdits.push_back ({ round % 8, 1, 1 + round % 16, round % 128, { 99, 0, 0, 0, 1 } });
        changes.routeEdits.push_back ({ round % 8, 1 + round % 16, 4, 255, 0 });
        benchmark::DoNotOptimize (router.applyMappingChanges (changes));
        router.collectRetiredSnapshots (1.0e18); // the housekeeping frees them; counted here too
        ++round;
    }
    // One 16 ms binding tick per change set.
    state.counters["tick_fraction"] = benchmark::Counter (0.016, benchmark::Counter::kIsIterationInvariantRate
                                                                     | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MidiRouterApplyMappingChanges)->Unit (benchmark::kMillisecond);
} // namespace
