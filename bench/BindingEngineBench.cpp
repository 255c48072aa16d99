/*
 * Fills a router's binding queue and times the engine tick that handles it. Surface wires the
 * parts together: the registry's controls read and write a plain array, the router maps each
 * channel and controller number to one of those controls, and the engine takes its time from
 * nowMs. Before each tick the benchmark refills the queue and moves the clock on by 16 ms with the
 * timer paused, then measures the callback alone. A Surface must stay at one address, because its
 * callbacks hold a pointer to it.
 */
#include "RealTime.h"

#include "midi/BindingEngine.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiRouter.h"

#include <benchmark/benchmark.h>

#include <vector>

// One binding-engine tick with a full queue: 512 controller messages on 16 channels, each
// bound to its own control, in a mix of absolute, soft-takeover, 14-bit and relative
// bindings. "tick_fraction" is the tick's thread CPU time as a share of the 16 ms tick.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int queued = tulo::MidiRouter::bindingQueueSize;

struct Surface
{
    Surface()
    {
        router.prepare (engineRate, queued);
        values.resize (16 * 128, 0.5f);
        for (int channel = 1; channel <= 16; ++channel)
            for (int number = 0; number < 128; ++number)
            {
                // One slot per channel and controller number: channel 2, controller 5 gives 1 *
                // 128 + 5 = 133.
                const auto index = (size_t) ((channel - 1) * 128 + number);
                tulo::ControlDescriptor d;
                d.address = tulo::ControlAddress::makeNamed ("bench." + juce::String (channel), juce::String (number));
                d.kind = tulo::ControlKind::continuous;
                d.getValue = [this, index]
                { return values[index]; };
                d.setValue = [this, index] (float v)
                { values[index] = v; };
                // Copied before d is moved into the registry, because the handle is looked up by
                // address afterwards.
                const auto address = d.address;
                registry.registerControl (std::move (d));
                const auto handle = registry.idForAddress (address);
                auto mode = tulo::BindingMode::absolute7Bit;
                std::uint8_t flags = 0;
                switch (number % 4)
                {
                    case 1: flags = tulo::BindingEntry::softTakeover; break;
                    case 2: mode = tulo::BindingMode::relative; break;
                    case 3: mode = tulo::BindingMode::absolute14Bit; break;
                    default: break;
                }
                router.setBinding (tulo::MessageClass::controlChange, channel, number,
                                   { handle, static_cast<std::uint8_t> (mode), 0, flags, 1 }, 0);
            }
        engine.setClock ([this]
                         { return nowMs; });
        engine.onValueApplied = [this] (tulo::ControlAddressId, float v)
        { lastApplied = v; };

        // Spreads the events over channels, controllers and binding modes: event 9 is controller
        // 63 on channel 10 with value 117, and 63 % 4 = 3 makes it a 14-bit binding.
        for (int i = 0; i < queued; ++i)
            block.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, (i * 7) % 128, (i * 13) % 128), i);
    }

    void fillQueue()
    {
        router.setClock ({ 0.0, 120.0, engineRate, 960 });
        router.process (block, queued);
    }

    tulo::MidiRouter router;
    tulo::ControlRegistry registry;
    // Declared after the router and registry it is built from, so it is destroyed before them.
    tulo::BindingEngine engine { router, registry };
    std::vector<float> values;
    juce::MidiBuffer block;
    double nowMs = 0.0;
    float lastApplied = 0.0f;
};

void BM_BindingEngineTick (benchmark::State& state)
{
    Surface surface;
    double cpu = 0.0;
    std::int64_t ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        surface.fillQueue();
        surface.nowMs += 16.0;
        state.ResumeTiming();

        const auto start = tulo::bench::threadCpuSeconds();
        surface.engine.timerCallback();
        cpu += tulo::bench::threadCpuSeconds() - start;
        ++ticks;
        benchmark::DoNotOptimize (surface.lastApplied);
    }
    // CPU seconds per tick over 0.016 s: 1.6 ms a tick gives 0.1, which no longer meets the aim.
    const auto fraction = ticks > 0 ? cpu / static_cast<double> (ticks) / 0.016 : 0.0;
    state.counters["tick_fraction"] = fraction;
    state.counters["messages_per_tick"] = static_cast<double> (surface.engine.getHandledCount()) / static_cast<double> (std::max<std::int64_t> (1, ticks));
    tulo::bench::reportAim (state, 0.1, fraction < 0.1);
}
BENCHMARK (BM_BindingEngineTick);
} // namespace
