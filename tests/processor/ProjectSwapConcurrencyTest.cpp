#include "processor/ProcessorTestSupport.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace tulo::test;

constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;

/** Pad 0 plays a sine of `frequency` for `seconds`. */
void loadSine (ProcessorFixture& f, double frequency, float level, double seconds)
{
    const auto rate = static_cast<double> (f.engine().getSp1200SampleRate());
    const auto tone = makeToneBuffer (1, frequency, rate, static_cast<int> (rate * seconds), level);
    const auto key = "test:sine:" + juce::String (frequency);
    f.engine().getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (tone), rate);
    f.p().getPadManager().getPadParametersByIndex (0)->assignSampleId (key);
}

/** Plays the processor as a device would, on a thread of its own, into one long take; a
    note for pad 0 starts the take and another is sent when asked. */
struct AudioThread
{
    explicit AudioThread (PluginProcessor& p) : processor (p)
    {
        take.setSize (1, static_cast<int> (hostRate * 60.0));
        take.clear();
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Waits until `blocks` more blocks have been played. */
    void waitFor (int blocks) const
    {
        const auto target = played.load() + blocks;
        while (played.load() < target && ! full.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        auto noteDue = true;
        while (! stopping.load())
        {
            midi.clear();
            if (std::exchange (noteDue, false) || noteRequested.exchange (false))
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
            processor.processBlock (buffer, midi);

            const auto at = played.load() * blockSize;
            if (at + blockSize > take.getNumSamples())
            {
                full.store (true);
                break;
            }
            take.copyFrom (0, at, buffer, 0, 0, blockSize);
            played.fetch_add (1);
            // About twice real time: the message thread's work spans many blocks.
            std::this_thread::sleep_for (std::chrono::microseconds (2500));
        }
    }

    PluginProcessor& processor;
    juce::AudioBuffer<float> take;
    std::atomic<int> played { 0 };
    std::atomic<bool> stopping { false }, full { false }, noteRequested { false };
    std::thread thread;
};

TEST (ProjectSwapConcurrency, ARestoreWhilePlayingFadesOutAndInAndTheRestoredProjectPlays)
{
    // The project a host saved: a higher tone on pad 0.
    juce::MemoryBlock chunk;
    {
        ProcessorFixture saved;
        loadSine (saved, 400.0, 0.5f, 2.0);
        chunk = capture (saved.p());
    }

    ProcessorFixture f;
    loadSine (f, 200.0, 0.5f, 30.0);
    f.p().prepareToPlay (hostRate, blockSize);

    AudioThread audio (f.p());
    audio.waitFor (40);
    const auto restoreStart = audio.played.load() * blockSize;
    f.p().setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    const auto restoreEnd = audio.played.load() * blockSize;
    audio.waitFor (20);
    audio.noteRequested.store (true);
    audio.waitFor (60);
    audio.stop();
    ASSERT_FALSE (audio.full.load());

    const auto length = audio.played.load() * blockSize;
    const auto* x = audio.take.getReadPointer (0);
    ASSERT_GT (rms (x + restoreStart - 4096, 4096), 0.1f) << "the old project played up to the restore";

    // A 200 Hz tone moves at most about 0.01 a sample at this level; a cut would jump by up
    // to its whole amplitude. The fade keeps every step within the tone's own.
    const auto firstSecondHit = static_cast<int> (hostRate * 0.02); // past the first onset
    EXPECT_LT (maxStep (x + firstSecondHit, length - firstSecondHit), 0.03f);

    // The swap itself was silent.
    auto quiet = 0;
    for (int i = restoreStart; i < juce::jmin (length, restoreEnd + blockSize * 4); ++i)
        quiet = std::abs (x[i]) < 1.0e-6f ? quiet + 1 : quiet;
    EXPECT_GT (quiet, 0);

    // The note after the restore plays the restored pad.
    const auto tail = static_cast<int> (hostRate * 0.3);
    EXPECT_NEAR (dominantFrequency (x + length - tail, tail, hostRate), 400.0, 10.0);
}
} // namespace
