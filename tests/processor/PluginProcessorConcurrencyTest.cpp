#include "processor/ProcessorTestSupport.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace tulo::test;

// The audio thread renders split blocks while the message thread suspends and resumes,
// changes the engine rate and serves the re-prepares: a render never meets a half-made
// preparation, and the output stays finite.
TEST (PluginProcessorConcurrency, RendersNeverMeetASuspensionOrARepreparation)
{
    ProcessorFixture f;
    f.loadFlatSample (0);
    f.p().prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 700);
                           juce::MidiBuffer midi;
                           midi.ensureSize (1024);
                           while (! stop.load())
                           {
                               midi.clear();
                               midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 300);
                               {
                                   // As the framework's wrappers do around every block.
                                   const juce::ScopedLock callback (f.p().getCallbackLock());
                                   f.p().processBlock (buffer, midi);
                               }
                               if (! allFinite (buffer))
                                   finite.store (false);
                               blocks.fetch_add (1);
                           } });

    auto& store = f.p().getSettingsStore();
    for (int round = 0; round < 40; ++round)
    {
        f.p().suspendRendering();
        f.p().resumeRendering();
        store.set (tulo::ids::sp1200SampleRate, round % 2 == 0 ? 32000 : 26040);
        f.p().runHousekeeping();
        const auto seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }

    stop.store (true);
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_FALSE (f.p().isReprepareRequested());
    EXPECT_DOUBLE_EQ (f.p().getEngineRate(), 26040.0);
}
} // namespace
