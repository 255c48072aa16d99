/*
 * Checks the offline render of a pad, the commit of finished audio to the sample cache and the
 * conversion of cached buffers when the device rate changes. A resample test loads a pad, may bind
 * an effect chain, asks for the render with a recording callback and pumps the message loop until
 * the answer arrives. Refusals are the exception and answer inside the call. Where no answer is
 * expected, the test pumps for a fixed time before it looks, since a late call would otherwise go
 * unnoticed.
 */
#include "EngineTestSupport.h"
#include "effects/ChainTestSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** What the resample completions of a test report, in call order. */
struct Renders
{
    // The callback captures this, so the Renders object must stay in place for as long as a call
    // can still come. Callbacks from the same object append to the same two vectors.
    AudioEngine::ResampleCallback next()
    {
        return [this] (int pad, AudioEngine::ResampleRender render)
        {
            pads.push_back (pad);
            renders.push_back (std::move (render));
        };
    }

    // Waits for at least count answers, so a surplus call does not turn into a timeout. Callers
    // assert the result before they read renders[0], which does not exist after a timeout.
    bool waitFor (size_t count, int timeoutMs = 10000)
    {
        return pumpUntil ([&]
                          { return renders.size() >= count; },
                          timeoutMs);
    }

    // Filled in step with renders: the same index in both belongs to the same call.
    std::vector<int> pads;
    std::vector<AudioEngine::ResampleRender> renders;
};

/** The pad's render as the offline voice gives it, from its start settings. */
OfflineVoiceRender::Result expectedRender (EngineFixture& f, int pad)
{
    // The settings are read at the time of this call, so a test changes pitch or cutoff first. The
    // pad's sample must already be in the cache, because the result of find is dereferenced
    // directly.
    const auto id = f.pad (pad).getSampleId();
    const auto start = startSettingsFor (f.pad (pad).getLiveSnapshot());
    return OfflineVoiceRender::render (*f.engine.getSampleCache().find (id), f.engine.getSampleCache().sourceRateFor (id), engineTestRate,
                                       start.pitch, start.envelope, start.filter, start.voice, {});
}

// Callers append their slots to the node beforehand, so that the rebuild finds them. Binding a
// second node to the same pad replaces the chain's tree.
juce::ValueTree& bindPadChain (EngineFixture& f, int pad, juce::ValueTree& node)
{
    auto& chain = f.engine.padChain (pad);
    chain.tree = node;
    chain.rebuildFromTree();
    return node;
}
} // namespace

TEST (AudioEngineResample, RefusalsAreReportedBeforeTheCallReturns)
{
    EngineFixture f;
    f.pad (2).assignSampleId ("nowhere");

    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    AudioEngine unprepared { pads };
    // No audio is stored under this id either, yet the case below expects the message about the
    // device rate: the missing rate must be reported ahead of the missing buffer.
    pads.getPadParametersByIndex (0)->assignSampleId ("anything");

    // Pads 32 and -1 lie just outside the valid 0 to 31, pad 1 was never loaded, and pad 2 names a
    // sample the cache does not hold.
    const std::vector<std::tuple<AudioEngine*, int, juce::String>> cases {
        { &f.engine, 32, "Invalid pad index: 32" },
        { &f.engine, -1, "Invalid pad index: -1" },
        { &f.engine, 1, "Pad has no sample" },
        { &f.engine, 2, "Source buffer unavailable" },
        { &unprepared, 0, "Device sample rate unavailable" },
    };
    for (const auto& [engine, pad, expected] : cases)
    {
        Renders done;
        engine->resamplePadWithDefaults (pad, done.next());
        // Nothing pumps the message loop before this line, so a count of one proves that the
        // callback ran inside the call.
        ASSERT_EQ (done.renders.size(), 1u) << expected;
        EXPECT_EQ (done.pads[0], pad);
        EXPECT_FALSE (done.renders[0].ok);
        EXPECT_EQ (done.renders[0].message, expected);
        EXPECT_EQ (done.renders[0].buffer.getNumSamples(), 0);
        EXPECT_EQ (done.renders[0].sampleRate, 0.0);
        EXPECT_TRUE (done.renders[0].bakedEffectIds.empty());
    }
}

TEST (AudioEngineResample, ThePlainRenderIsTheOfflineVoiceOfThePadsStartSettings)
{
    EngineFixture f;
    f.load (4, toneBuffer (330.0, 0.3));
    f.pad (4).setPitch (5.0f);
    f.pad (4).setFilterCutoff (2000.0f);
    const auto expected = expectedRender (f, 4);
    ASSERT_GT (expected.buffer.getNumSamples(), 0);

    // Both rounds must give the same audio. Were the bypassed slot applied, its 12 dB would make
    // the render about four times as large and sameAudio would fail.
    for (const auto bypassedEffect : { false, true })
    {
        SCOPED_TRACE (bypassedEffect ? "every effect bypassed" : "no effect");
        juce::ValueTree node { ids::effectChain };
        if (bypassedEffect)
        {
            auto slot = makeSlot (EffectType::gain, 8, 0, { { "gain", 12.0f } });
            slot.setProperty (ids::bypass, true, nullptr);
            node.appendChild (slot, nullptr);
        }
        bindPadChain (f, 4, node);

        Renders done;
        f.engine.resamplePadWithDefaults (4, done.next());
        // The message loop has not run since the request, so the pad must already count as busy
        // while the answer is still outstanding.
        EXPECT_TRUE (isLoading (f, 4));
        EXPECT_TRUE (f.engine.isPadResampleInFlight (4));
        EXPECT_TRUE (done.renders.empty());
        ASSERT_TRUE (done.waitFor (1));
        EXPECT_FALSE (f.engine.isPadResampleInFlight (4));
        const auto& render = done.renders[0];
        ASSERT_TRUE (render.ok) << render.message;
        EXPECT_EQ (render.sampleRate, engineTestRate);
        EXPECT_TRUE (sameAudio (render.buffer, expected.buffer));
        EXPECT_TRUE (render.bakedEffectIds.empty());
        EXPECT_FALSE (isLoading (f, 4));
    }
}

TEST (AudioEngineResample, AnActiveEffectIsBakedAndNamed)
{
    EngineFixture f;
    f.load (6, toneBuffer (330.0, 0.3));
    const auto plain = expectedRender (f, 6);
    juce::ValueTree node { ids::effectChain };
    node.appendChild (makeSlot (EffectType::gain, 77, 0, { { "gain", 6.0f } }), nullptr);
    bindPadChain (f, 6, node);

    Renders done;
    f.engine.resamplePadWithDefaults (6, done.next());
    EXPECT_TRUE (f.engine.isPadResampleInFlight (6));
    ASSERT_TRUE (done.waitFor (1));
    EXPECT_FALSE (f.engine.isPadResampleInFlight (6)) << "over once the bake has delivered";
    const auto& render = done.renders[0];
    ASSERT_TRUE (render.ok) << render.message;
    // The id given to makeSlot comes back here, which tells the caller which effects are now part
    // of the audio.
    EXPECT_EQ (render.bakedEffectIds, std::vector<juce::int64> { 77 });
    EXPECT_EQ (render.buffer.getNumChannels(), 2);
    EXPECT_EQ (render.buffer.getNumSamples(), plain.buffer.getNumSamples());
    // Comparing against the plain render cancels the tone's own level and leaves only the effect's
    // gain: 6 dB, about twice the amplitude.
    EXPECT_NEAR (toDecibels (rms (render.buffer, 0)) - toDecibels (rms (plain.buffer, 0)), 6.0f, 0.3f);
    EXPECT_FALSE (isLoading (f, 6));

    // A baker may outlive the delivery of its result, so the count is polled while the loop runs
    // instead of being checked at once.
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.engine.numEffectBakers() == 0; }))
        << "finished bakers are reaped";
}

TEST (AudioEngineResample, APluginThatNeverLoadsFailsAfterFiveSeconds)
{
    EngineFixture f;
    FakeHostedEffect::Scope fakes;
    effectCatalogue::setHostedEffectFactory (&FakeHostedEffect::makeNeverLoading);
    f.load (7, toneBuffer (330.0, 0.2));
    juce::ValueTree node { ids::effectChain };
    node.appendChild (makeSlot (EffectType::hostedPlugin, 90, 0), nullptr);
    bindPadChain (f, 7, node);

    Renders done;
    const auto before = juce::Time::getMillisecondCounter();
    f.engine.resamplePadWithDefaults (7, done.next());
    // The failure is due after about five seconds; 15 leaves room for a slow machine.
    ASSERT_TRUE (done.waitFor (1, 15000));
    // 200 times 25 ms is 5000 ms, and the bound of 4900 allows for timer inaccuracy. The counter
    // is unsigned, so the difference stays right even if it wraps in between.
    EXPECT_GE (juce::Time::getMillisecondCounter() - before, 4900u) << "200 polls of 25 ms";
    EXPECT_FALSE (done.renders[0].ok);
    EXPECT_EQ (done.renders[0].message, "a plugin was still loading, try again in a moment");
    EXPECT_FALSE (isLoading (f, 7));
}

TEST (AudioEngineResample, OnlyTheNewestRequestOfAPadIsAnswered)
{
    EngineFixture f;
    MediaFolder media;
    const auto file = media.file ("other.wav");
    ASSERT_TRUE (writeAudioFile (file, toneBuffer (500.0, 0.5), engineTestRate));

    {
        SCOPED_TRACE ("two resamples: only the second calls back");
        f.load (1, toneBuffer (330.0, 0.3));
        // Separate recorders show which of the two requests was answered.
        Renders first, second;
        f.engine.resamplePadWithDefaults (1, first.next());
        f.engine.resamplePadWithDefaults (1, second.next());
        ASSERT_TRUE (second.waitFor (1));
        // The first render could still finish after the second, so the loop runs on before its
        // silence is checked.
        pumpFor (200);
        EXPECT_TRUE (first.renders.empty());
        EXPECT_TRUE (second.renders[0].ok);
        EXPECT_FALSE (isLoading (f, 1));
        EXPECT_FALSE (f.engine.isPadResampleInFlight (1));
    }
    {
        SCOPED_TRACE ("the sample replaced mid-render: not busy, no call");
        f.load (2, toneBuffer (330.0, 0.3));
        Renders done;
        f.engine.resamplePadWithDefaults (2, done.next());
        ASSERT_TRUE (f.engine.loadSampleToPad (2, file).ok);
        pumpFor (300);
        EXPECT_TRUE (done.renders.empty());
        EXPECT_FALSE (isLoading (f, 2));
        EXPECT_FALSE (f.engine.isPadResampleInFlight (2));
    }
    {
        SCOPED_TRACE ("a clear mid-render");
        f.load (5, toneBuffer (330.0, 0.3));
        Renders done;
        f.engine.resamplePadWithDefaults (5, done.next());
        f.engine.clearPadSample (5);
        // Checked before any pumping: the clear itself must end the render's in-flight state, not
        // a later message.
        EXPECT_FALSE (f.engine.isPadResampleInFlight (5)) << "a clear ends it at once";
        pumpFor (300);
        EXPECT_TRUE (done.renders.empty());
        EXPECT_FALSE (isLoading (f, 5));
    }
}

TEST (AudioEngineResample, ALoadBegunMidResampleKeepsThePadBusy)
{
    EngineFixture f;
    f.load (3, toneBuffer (330.0, 0.3));
    MediaFolder media;
    const auto slow = media.file ("slow.wav");
    // Long enough to outlast the short render, short enough to decode and convert quickly on
    // a loaded machine.
    ASSERT_TRUE (writeAudioFile (slow, makeSineBuffer (2, 44100 * 5, 44100.0, 200.0, 0.3f), 44100.0));

    Renders done;
    int loads = 0;
    f.engine.resamplePadWithDefaults (3, done.next());
    f.engine.assignSampleToPadAsync (3, slow, [&] (LoadResult)
                                     { ++loads; });
    // Let the short render arrive while the five-second file still decodes.
    ASSERT_TRUE (pumpUntil ([&]
                            { return loads == 1 || ! isLoading (f, 3); },
                            30000));
    // The wait above ends on whichever comes first, the load's callback or the pad going idle. Had
    // the superseded render cleared the busy state early, loads would still be 0 here.
    EXPECT_EQ (loads, 1) << "the pad stayed busy until its load ended";
    EXPECT_TRUE (done.renders.empty());
    EXPECT_FALSE (isLoading (f, 3));
}

TEST (AudioEngineResample, CommitsStoreNewAudioAndCutsOnlyRealPads)
{
    EngineFixture f;
    int hooks = 0;
    f.engine.setChangeHook ([&]
                            { ++hooks; });

    const auto first = toneBuffer (300.0, 0.2);
    ASSERT_TRUE (f.engine.commitSampleToPad ("edit:1", std::make_unique<juce::AudioBuffer<float>> (first), engineTestRate).ok);
    EXPECT_EQ (hooks, 1);
    const auto* stored = f.engine.getSampleCache().find ("edit:1");

    ASSERT_TRUE (f.engine.commitSampleToPad ("edit:1", std::make_unique<juce::AudioBuffer<float>> (first), engineTestRate).ok);
    // The hook runs for each accepted commit, even one that brings no new audio. The refused
    // commit further down leaves the count at 3.
    EXPECT_EQ (hooks, 2);
    EXPECT_EQ (f.engine.getSampleCache().find ("edit:1"), stored) << "the same audio keeps its buffer";

    const auto louder = toneBuffer (300.0, 0.2, 0.9f);
    ASSERT_TRUE (f.engine.commitSampleToPad ("edit:1", std::make_unique<juce::AudioBuffer<float>> (louder), engineTestRate).ok);
    EXPECT_EQ (hooks, 3);
    // The buffer is looked up afresh, since the pointer taken earlier belongs to the audio that
    // was just replaced.
    EXPECT_NEAR (peak (*f.engine.getSampleCache().find ("edit:1"), 0), 0.9f, 0.01f) << "new audio under a held key replaces it";

    const auto refused = f.engine.commitSampleToPad ("edit:2", nullptr, engineTestRate);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.message, "Null processed buffer");
    EXPECT_EQ (hooks, 3);

    // Two seconds are about 52,000 samples, while the renders below use 6,144 in total. The tone
    // cannot run out by itself, so silence at the end must come from the cut.
    f.load (0, toneBuffer (300.0, 2.0));
    f.engine.triggerPad (0, 1.0f);
    EXPECT_GT (rms (f.render (1024), 0), 0.05f);
    f.engine.cutPadForCommit (32);
    f.engine.cutPadForCommit (-1);
    EXPECT_GT (rms (f.render (1024), 0), 0.05f) << "no pad outside 0..31 is cut";
    f.engine.cutPadForCommit (0);
    const auto after = f.render (4096);
    // Only the second half is measured, which leaves the first 2,048 samples for the sound to die
    // away.
    EXPECT_LT (rms (after, 0, 2048, 2048), 1.0e-4f);
}

TEST (AudioEngineResample, ARateChangeConvertsTheCachedBuffersThatDiffer)
{
    EngineFixture f;
    pumpFor (50);
    auto& cache = f.engine.getSampleCache();
    cache.store ("a", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (300.0, 0.5)), 26040.0);
    cache.store ("b", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (400.0, 0.25)), 26040.0);
    // Only 0.4 Hz from the new device rate, close enough that this buffer is expected to play
    // unconverted.
    cache.store ("near", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (400.0, 0.25)), 31999.6);
    const auto* nearBuffer = cache.find ("near");
    const auto* storedA = cache.find ("a");
    // Asks for the rate of the buffer the audio side would get now, which changes once a
    // conversion has landed; sourceRateFor keeps giving the stored rate.
    const auto playingRate = [&cache] (const char* key)
    { return cache.findForAudio (key).rate; };

    f.engine.prepare (32000.0, 128);
    ASSERT_TRUE (pumpUntil ([&]
                            { return playingRate ("a") == 32000.0 && playingRate ("b") == 32000.0; }));
    const auto* playing = cache.findPlaying ("a");
    EXPECT_EQ (cache.findForAudio ("a").buffer, playing);
    // Half a second grows from 13,020 samples at 26,040 Hz to 16,000 at 32,000 Hz. Played
    // unconverted at the new rate, the 300 Hz tone would rise to about 369 Hz.
    EXPECT_NEAR (playing->getNumSamples(), 0.5 * 32000.0, 2.0);
    EXPECT_NEAR (dominantFrequency (playing->getReadPointer (0), playing->getNumSamples(), 32000.0), 300.0, 2.0) << "the pitch is kept";
    EXPECT_EQ (cache.find ("a"), storedA) << "the stored audio stays as it was stored";
    EXPECT_EQ (cache.sourceRateFor ("a"), 26040.0);
    EXPECT_EQ (cache.sourceRateFor ("near"), 31999.6);
    EXPECT_EQ (cache.findPlaying ("near"), nearBuffer);

    // Back at the stored rate, the stored audio plays again.
    f.engine.prepare (26040.0, 128);
    ASSERT_TRUE (pumpUntil ([&]
                            { return playingRate ("a") == 26040.0 && playingRate ("b") == 26040.0; }));
    // The same pointer as at the start: going back uses the stored audio itself, not a conversion
    // of the converted copy.
    EXPECT_EQ (cache.findForAudio ("a").buffer, storedA);
}

TEST (AudioEngineResample, ASecondRateChangeVoidsTheFirst)
{
    EngineFixture f;
    pumpFor (50);
    auto& cache = f.engine.getSampleCache();
    cache.store ("a", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (300.0, 0.5)), 26040.0);
    // At 44,100 Hz this buffer needs converting for either device rate, so its arrival at 26,040
    // Hz shows that the second change has done its work. The other buffer already has that rate
    // and would give no such sign.
    cache.store ("other", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (300.0, 0.5)), 44100.0);
    const auto* original = cache.find ("a");

    f.engine.prepare (32000.0, 128);
    // Follows at once, with no pumping in between, so that the first change is overtaken before
    // the message loop runs again.
    f.engine.prepare (26040.0, 128);
    ASSERT_TRUE (pumpUntil ([&]
                            { return cache.findForAudio ("other").rate == 26040.0; }));
    // Gives a late 32,000 Hz result from the first change time to show up before the checks.
    pumpFor (300);
    EXPECT_EQ (cache.findForAudio ("a").rate, 26040.0);
    EXPECT_EQ (cache.findForAudio ("a").buffer, original) << "the first change's results never land";
    EXPECT_EQ (cache.sourceRateFor ("other"), 44100.0);
}
