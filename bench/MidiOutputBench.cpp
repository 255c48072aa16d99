#include "RealTime.h"

#include "midi/ControlRegistry.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiRouter.h"
#include "midi/PluginBufferMidiOutputPort.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <benchmark/benchmark.h>

#include <vector>

// The MIDI output's audio-thread cost in the plug-in: per 64-sample block at 26,040 Hz the
// clock sender at 120 BPM, 8 one-shot pad hits (a note-on and its note-off each) and the fill
// of a 48 kHz host buffer. "realtime_fraction" is the share of one core (aim below 0.002).
// And one controller-feedback pass over 1,000 bound, changing faders as a share of a 16 ms
// tick ("tick_fraction", aim below 0.1).
namespace
{
constexpr double engineRate = 26040.0;
constexpr int blockLength = 64;

void BM_MidiOutputSenderAndPluginPort (benchmark::State& state)
{
    juce::ValueTree project (tulo::ids::projectState);
    tulo::PadManager pads (project);
    tulo::PluginBufferMidiOutputPort port (pads);
    port.prepare (engineRate, 512);
    tulo::MidiClockSender sender (port);
    sender.setEnabled (true);
    juce::MidiBuffer host;
    host.ensureSize (16384);

    const auto ratio = 48000.0 / engineRate;
    const auto quartersPerBlock = blockLength * 120.0 / 60.0 / engineRate;
    auto position = 0.0;
    std::int64_t blocks = 0;
    const auto cpuStart = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        port.beginBlock (blockLength);
        sender.emitForBlock ({ true, position, 120.0, 4, 4 }, blockLength, engineRate);
        for (int hit = 0; hit < 8; ++hit)
            port.padNote ({ hit * 8, hit, 0.8f, true, 0.0f });
        host.clear();
        port.fillHostBuffer (host, { true, ratio, 0, 118, 37 });
        benchmark::DoNotOptimize (host.getNumEvents());
        position += quartersPerBlock;
        ++blocks;
    }
    const auto fraction = (tulo::bench::threadCpuSeconds() - cpuStart) / (static_cast<double> (blocks) * blockLength / engineRate);
    tulo::bench::reportRealTimeFraction (state, blockLength, engineRate);
    tulo::bench::reportAim (state, 0.002, fraction < 0.002);
}
BENCHMARK (BM_MidiOutputSenderAndPluginPort);

/** Takes what the feedback sends, as a device port would. */
struct CountingPort final : tulo::MidiOutputPort
{
    using MidiOutputPort::MidiOutputPort;
    bool sendMessage (int, std::uint8_t, std::uint8_t, std::uint8_t, bool) override { return true; }
    bool sendDirect (std::uint8_t, std::uint8_t, std::uint8_t) override { return true; }
    bool sendNow (std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        ++sent;
        return true;
    }
    int sent = 0;
};

void BM_MidiFeedbackPassOverAThousandControls (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::ValueTree project (tulo::ids::projectState);
    tulo::PadManager pads (project);
    CountingPort port (pads);
    tulo::MidiRouter router;
    tulo::ControlRegistry registry;

    constexpr int numControls = 1000;
    std::vector<float> values (numControls, 0.0f);
    tulo::MappingChangeSet changes;
    for (int i = 0; i < numControls; ++i)
    {
        tulo::ControlDescriptor d;
        d.address = tulo::ControlAddress::makeNamed ("master", "fader" + juce::String (i));
        d.kind = tulo::ControlKind::continuous;
        d.getValue = [&values, i]
        { return values[(size_t) i]; };
        const auto id = registry.idForAddress (d.address);
        registry.registerControl (d);
        changes.bindingEdits.push_back ({ 1 + i / 2048, static_cast<std::uint8_t> (tulo::MessageClass::controlChange), 1 + (i / 128) % 16, i % 128, { id, 0, 0, 0, 1 } });
    }
    router.applyMappingChanges (changes);
    tulo::MidiFeedbackPort feedback (router, registry, port);

    std::int64_t passes = 0;
    const auto cpuStart = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        // Every fader moves between passes, so that all 1,000 are changed each time.
        for (auto& value : values)
            value = value < 0.5f ? 0.75f : 0.25f;
        feedback.runPass();
        ++passes;
    }
    const auto fraction = (tulo::bench::threadCpuSeconds() - cpuStart) / (static_cast<double> (passes) * 0.016);
    benchmark::DoNotOptimize (port.sent);
    state.counters["tick_fraction"] = benchmark::Counter (0.016, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    tulo::bench::reportAim (state, 0.1, fraction < 0.1);
}
BENCHMARK (BM_MidiFeedbackPassOverAThousandControls)->Unit (benchmark::kMicrosecond);
} // namespace
