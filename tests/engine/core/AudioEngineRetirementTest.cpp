/*
 * Retires banks, audition records, sample buffers and hosted plug-ins from one thread and checks
 * when collectRetired lets them go. Time is an argument of that call: now() tests the grace period
 * and later() skips it, so that a sounding voice is the only thing left to hold an object. The
 * last two tests follow the listeners that are told after something was freed or the engine was
 * released.
 */
#include "EngineTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

juce::int64 now() { return tulo::util::highResolutionTicks(); }
juce::int64 later() { return now() + 5000; }

// Counts its calls, so a test can tell one notice from two and from none.
struct Told : tulo::HostedPluginsListener
{
    void hostedPluginsChanged() override { ++count; }
    int count = 0;
};
} // namespace

TEST (AudioEngineRetirement, ARetiredBankOutlivesItsGraceAndItsLastVoice)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 3.0));
    f.engine.triggerPad (0, 1.0f);
    f.render (256);

    // The rebuild swaps in a new bank while the voice still reads the old one, which puts the old
    // bank on the retired list.
    f.pads.rebuildBanks ({ 0 });
    ASSERT_EQ (f.engine.numRetiredBanks(), 1);
    EXPECT_EQ (f.engine.collectRetired (now()), 0) << "grace time first";
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.numRetiredBanks(), 1) << "a voice started from the old bank still sounds";
    EXPECT_GT (rms (f.render (1024), 0), 0.1f) << "and reads its pad safely";

    // The release only starts the voice's end; the 4,096 samples after it let the voice finish,
    // and the count of 0 proves it before the bank may go.
    f.engine.getVoiceHost().releasePad (0);
    f.render (4096);
    ASSERT_EQ (f.engine.activeVoiceCount(), 0);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.numRetiredBanks(), 0);

    f.engine.triggerPad (0, 1.0f);
    EXPECT_GT (rms (f.render (1024), 0, 256), 0.1f) << "the new bank plays";
}

TEST (AudioEngineRetirement, AStoppedAuditionIsFreedOnlyAfterItsGrace)
{
    EngineFixture f;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-engine-retire-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    const auto samples = makeSine (500.0, engineTestRate, 2604, 0.5f);
    juce::AudioBuffer<float> buffer (1, 2604);
    buffer.copyFrom (0, 0, samples.data(), 2604);
    writeWav (folder.getChildFile ("a.wav"), buffer, engineTestRate);

    bool installed = false;
    f.engine.auditionSampleOnPad (1, folder.getChildFile ("a.wav"), 9, [&] (bool ok)
                                  { installed = ok; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return installed; },
                            5000));
    // A block is rendered with the audition installed, so the render side has met the record
    // before it is retired.
    f.render (128);

    f.engine.stopAudition();
    EXPECT_EQ (f.engine.collectRetired (now()), 0);
    EXPECT_EQ (f.engine.collectRetired (later()), 2) << "the record and its buffer";
    EXPECT_EQ (f.engine.collectRetired (later()), 0) << "nothing is due: nothing is touched";
    folder.deleteRecursively();
}

TEST (AudioEngineRetirement, AReplacedSampleWaitsForTheVoiceThatPlaysIt)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 3.0));
    const auto key = f.pad (0).getSampleId();
    f.engine.triggerPad (0, 1.0f);
    f.render (256);

    // The same key is stored again after the generation moves on, so the 300 Hz buffer is retired
    // under a voice that still plays it.
    f.engine.getSampleCache().incrementGeneration();
    f.engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (toneBuffer (600.0, 1.0)), engineTestRate);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.getSampleCache().numRetiredBuffers(), 1);
    // Samples 2,048 to 6,143 of the 8,192 are measured. The new buffer is at 600 Hz, so a 5 Hz
    // tolerance around 300 cannot mistake one for the other.
    EXPECT_NEAR (dominantFrequency (f.render (8192).getReadPointer (0, 2048), 4096, engineTestRate), 300.0, 5.0)
        << "the sounding voice keeps the old buffer";

    f.engine.getVoiceHost().releasePad (0);
    f.render (4096);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.getSampleCache().numRetiredBuffers(), 0);
}

TEST (AudioEngineRetirement, TellsOfGoneHostedPluginsAfterFreeingAndOnRelease)
{
    Told told; // outlives the engine, which may release as it goes
    EngineFixture f;
    f.engine.addHostedPluginsListener (&told);
    ASSERT_TRUE (f.engine.hasHostedPluginsListeners());

    f.pads.rebuildBanks ({ 0 });
    ASSERT_EQ (f.engine.numRetiredBanks(), 1);
    f.engine.collectRetired (now());
    EXPECT_EQ (told.count, 0) << "nothing freed yet";
    ASSERT_GT (f.engine.collectRetired (later()), 0);
    EXPECT_EQ (told.count, 1);
    EXPECT_EQ (f.engine.collectRetired (later()), 0);
    EXPECT_EQ (told.count, 1) << "a pass that frees nothing says nothing";

    // A release gives notice even though the pass just before it found nothing left to free: the
    // count goes from 1 to 2.
    f.engine.release();
    EXPECT_EQ (told.count, 2);

    f.engine.removeHostedPluginsListener (&told);
    EXPECT_FALSE (f.engine.hasHostedPluginsListeners());
    f.engine.release();
    EXPECT_EQ (told.count, 2);
}

TEST (AudioEngineRetirement, EveryHostedPluginsListenerIsToldAndAGoneOneNoMore)
{
    EngineFixture f;
    Told first;
    {
        // A listener that leaves the list as it goes, as the views do.
        struct Leaving : Told
        {
            // Registers itself before first is added, so the first release shows that adding a
            // later listener replaces nobody.
            explicit Leaving (tulo::AudioEngine& e) : engine (e) { engine.addHostedPluginsListener (this); }
            ~Leaving() override { engine.removeHostedPluginsListener (this); }
            tulo::AudioEngine& engine;
        } second (f.engine);
        f.engine.addHostedPluginsListener (&first);

        f.engine.release();
        EXPECT_EQ (first.count, 1);
        EXPECT_EQ (second.count, 1) << "a second listener does not push out the first";
    }
    f.engine.release();
    EXPECT_EQ (first.count, 2) << "the gone listener is not called, the other still is";

    // One that takes itself off while it is told leaves the others their call.
    struct SelfRemoving : Told
    {
        // Unlike Leaving it does not register itself, because the test has to choose its place in
        // the list.
        explicit SelfRemoving (tulo::AudioEngine& e) : engine (e) {}
        void hostedPluginsChanged() override
        {
            // Counts first, then leaves the list in the middle of the engine's round of calls.
            Told::hostedPluginsChanged();
            engine.removeHostedPluginsListener (this);
        }
        tulo::AudioEngine& engine;
    } once (f.engine);
    // Taking first off and adding it again puts it behind the listener that removes itself, so a
    // round upset by the removal would skip it.
    f.engine.removeHostedPluginsListener (&first);
    f.engine.addHostedPluginsListener (&once);
    f.engine.addHostedPluginsListener (&first);
    f.engine.release();
    f.engine.release();
    EXPECT_EQ (once.count, 1);
    // One call from each of the four releases: two before the self-removing listener came, one in
    // the round it left and one after.
    EXPECT_EQ (first.count, 4);
    // first is declared after the fixture and so is destroyed before it; left in the list, it
    // would be a dangling pointer for the engine.
    f.engine.removeHostedPluginsListener (&first);
}
