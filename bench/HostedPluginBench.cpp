/*
 * Measures what the hosting classes cost on top of the plug-ins they wrap. Two VST3 bundles are
 * scanned, their descriptions are written into state trees, and the hosted instruments and effects
 * load from those trees while the message queue is pumped until all are ready. Four closures then
 * run the same number of blocks, two through the hosting classes and two straight into
 * processBlock of the very same plug-in instances. An iteration times all four, and the counters
 * come from the fastest run of each.
 */
#include "effects/HostingContext.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"
#include "hosting/HostedPluginState.h"
#include "state/Identifiers.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// Defined by JUCE's Linux message loop; it has no public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double engineRate = 26040.0;
constexpr int block = 128;
constexpr int numPads = 8;
constexpr int numGroups = 32;
// 2000 blocks of 128 samples are 256000 samples, about 9.8 s of audio at the engine rate.
constexpr int blocksPerRun = 2000;

// No message loop runs in this benchmark, so queued messages are delivered only while this
// function waits. The condition is tested before the deadline, so one that already holds succeeds
// even with a timeout of 0; false means the time ran out.
bool pumpUntil (const std::function<bool()>& condition, double timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        // Sleeps only when no message was dispatched, so a backlog is worked off without pauses.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Takes the first type the scan finds. An absent bundle and one without a usable plug-in both give
// nullopt.
std::optional<juce::PluginDescription> describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    if (bundle.exists())
        format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return std::nullopt;
    // Returned as a copy, because found owns the descriptions and deletes them on return.
    return *found[0];
}

// Wall time from a monotonic clock: a change of the system time cannot distort it, but time in
// which the thread was preempted is counted.
template <typename Body>
double secondsOf (Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// The test instrument on 8 pads and ZamComp on all 32 group chains, in 128-sample blocks:
// the hosted path (our copies, sanitising, MIDI) against the same plug-ins' processBlock called
// directly on equal buffers.
void hostedPluginOverhead (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::KnownPluginList known;
    const auto sine = describe (juce::File (TULO_TESTSINE_BUNDLE));
    const auto comp = describe (juce::File ("/usr/lib/vst3/ZamComp.vst3"));
    if (! sine.has_value() || ! comp.has_value())
    {
        state.SkipWithError ("the test instrument or ZamComp is missing");
        for (auto _ : state)
        {
        }
        return;
    }
    known.addType (*sine);
    known.addType (*comp);
    // Holds the addresses of formats and known, which are declared before the instruments and
    // effects and so are destroyed after them.
    const tulo::HostingContext context { &formats, &known, nullptr, nullptr };

    std::vector<std::unique_ptr<tulo::HostedInstrument>> instruments;
    for (int pad = 0; pad < numPads; ++pad)
    {
        instruments.push_back (std::make_unique<tulo::HostedInstrument> (context, std::function<void()> {}));
        instruments.back()->prepare (engineRate, block);
        juce::ValueTree node (tulo::ids::padInstrument);
        tulo::hosted::writeHostedPluginState (node, *sine);
        instruments.back()->loadFromState (node);
    }
    std::vector<std::unique_ptr<tulo::HostedEffect>> effects;
    for (int group = 0; group < numGroups; ++group)
    {
        effects.push_back (std::make_unique<tulo::HostedEffect>());
        effects.back()->setHostingContext (context);
        effects.back()->prepare (engineRate, block);
        juce::ValueTree slot (tulo::ids::effectSlot);
        tulo::hosted::writeHostedPluginState (slot, *comp);
        effects.back()->loadState (slot);
    }
    // One wait covers all 40 instances, 8 instruments and 32 effects, so the 30 s limit is for the
    // whole set. It must succeed before the code below uses getPluginInstance without a check.
    const auto allReady = pumpUntil ([&]
                                     {
                                         for (auto& i : instruments)
                                             if (! i->isReady())
                                                 return false;
                                         for (auto& e : effects)
                                             if (! e->isInstanceReady())
                                                 return false;
                                         return true; },
                                     30000);
    if (! allReady)
    {
        state.SkipWithError ("the plug-ins did not load");
        for (auto _ : state)
        {
        }
        return;
    }

    juce::AudioBuffer<float> padOut (2, block), groupBuffer (2, block);
    std::vector<juce::AudioBuffer<float>> rawBuffers;
    for (auto& e : effects)
    {
        auto* plugin = e->getPluginInstance();
        // processBlock works in place, so the buffer must hold the larger of the input and output
        // counts: one input and two outputs need 2 channels. The counts are known only once the
        // plug-in has loaded.
        rawBuffers.emplace_back (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);
    }
    juce::MidiBuffer emptyMidi;
    // Reserved up front so that adding a note need not allocate inside a timed run.
    emptyMidi.ensureSize (4096);

    auto hostedInstruments = [&]
    {
        for (int b = 0; b < blocksPerRun; ++b)
            for (int pad = 0; pad < numPads; ++pad)
            {
                // Each pad gets 32 note-ons a run, at blocks 0, 64 and so on up to 1984. The
                // direct run uses the same blocks, pitches and velocity, so both have equal notes
                // to play.
                if (b % 64 == 0)
                    instruments[(size_t) pad]->sendNoteOn (48 + pad, 100);
                instruments[(size_t) pad]->render (padOut, block);
            }
    };
    auto rawInstruments = [&]
    {
        for (int b = 0; b < blocksPerRun; ++b)
            for (int pad = 0; pad < numPads; ++pad)
            {
                // Despite its name the buffer carries a note in every 64th block; without this
                // clear, one pad's note would also reach the next pad.
                emptyMidi.clear();
                if (b % 64 == 0)
                    emptyMidi.addEvent (juce::MidiMessage::noteOn (1, 48 + pad, (juce::uint8) 100), 0);
                instruments[(size_t) pad]->getPluginInstance()->processBlock (padOut, emptyMidi);
            }
    };
    auto hostedEffects = [&]
    {
        for (int b = 0; b < blocksPerRun; ++b)
            for (auto& e : effects)
            {
                // Both effect runs only read padOut, so every chain starts from the same block of
                // audio.
                groupBuffer.copyFrom (0, 0, padOut, 0, 0, block);
                groupBuffer.copyFrom (1, 0, padOut, 1, 0, block);
                e->process (groupBuffer, block, nullptr, nullptr);
            }
    };
    auto rawEffects = [&]
    {
        emptyMidi.clear();
        for (int b = 0; b < blocksPerRun; ++b)
            for (size_t g = 0; g < effects.size(); ++g)
            {
                // The same group buffer as the hosted run; the plug-in takes its mono input.
                groupBuffer.copyFrom (0, 0, padOut, 0, 0, block);
                groupBuffer.copyFrom (1, 0, padOut, 1, 0, block);
                auto& raw = rawBuffers[g];
                // The previous processBlock call wrote its output over this channel, so the input
                // is copied in again for each block.
                raw.copyFrom (0, 0, groupBuffer, 0, 0, block);
                effects[g]->getPluginInstance()->processBlock (raw, emptyMidi);
            }
    };

    // The smallest of alternating runs: noise from other work on the machine only adds.
    double hostedI = 1.0e9, rawI = 1.0e9, hostedE = 1.0e9, rawE = 1.0e9;
    for (auto _ : state)
    {
        // The instrument runs go first because they leave in padOut the block that both effect
        // runs take as input.
        rawI = juce::jmin (rawI, secondsOf (rawInstruments));
        hostedI = juce::jmin (hostedI, secondsOf (hostedInstruments));
        rawE = juce::jmin (rawE, secondsOf (rawEffects));
        hostedE = juce::jmin (hostedE, secondsOf (hostedEffects));
    }

    const auto audioSeconds = blocksPerRun * block / engineRate;
    const auto raw = rawI + rawE, hosted = hostedI + hostedE;
    // With 0.50 s direct and 0.52 s hosted the overhead is 0.52 / 0.50 - 1 = 0.04, which meets the
    // aim; the direct share of a core is then 0.50 / 9.83, about 0.05.
    const auto overhead = raw > 0.0 ? hosted / raw - 1.0 : 0.0;
    state.counters["core_fraction_plugins"] = raw / audioSeconds;
    state.counters["core_fraction_hosted"] = hosted / audioSeconds;
    state.counters["overhead_instruments"] = rawI > 0.0 ? hostedI / rawI - 1.0 : 0.0;
    state.counters["overhead_effects"] = rawE > 0.0 ? hostedE / rawE - 1.0 : 0.0;
    state.counters["hosting_overhead"] = overhead;
    state.counters["aim"] = 0.05;
    state.counters["aim_met"] = overhead < 0.05 ? 1.0 : 0.0;
}
} // namespace

BENCHMARK (hostedPluginOverhead)->Iterations (9)->Unit (benchmark::kMillisecond)->UseRealTime();
