/*
 * Drives an effect chain from both the editing and the audio side on one thread, so a test decides
 * when an edit is published and when audio picks it up. An edit changes a slot in the chain's
 * tree; rebuildFromTree then matches slots to living instances, creates or retires what differs
 * and publishes a new list, or keeps it pending, for process to run. Replaced instances stay alive
 * until collectRetired or release frees them, because a render may still use them. Slots of the
 * hosted type get a fake effect that records what the chain does to it.
 */
#include "ChainTestSupport.h"

#include "engine/HighResolutionClock.h"
#include "engine/SidechainBus.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace tulo;
using test::ChainFixture;
using test::makeSlot;

namespace
{
// The fake behind this type takes latency and gain as parameters and counts its process calls and
// flush requests, which makes it the probe for what the chain itself does.
constexpr auto hosted = EffectType::hostedPlugin;

// Left and right come from different seeds, so a swapped or copied channel shows up. The same
// arguments give the same noise again, which the level comparison in the live setter test relies
// on.
juce::AudioBuffer<float> noiseBuffer (int numSamples, unsigned seed = 1)
{
    return test::makeBuffer ({ test::makeNoise (numSamples, 0.5f, seed), test::makeNoise (numSamples, 0.5f, seed + 100) });
}
} // namespace

TEST (EffectChain, AnUnchangedRebuildKeepsEveryInstanceAndItsState)
{
    ChainFixture f;
    f.add (makeSlot (EffectType::qvx160Compressor, 1, 0));
    f.add (makeSlot (EffectType::graphicEq, 2, 1, { { "band3", 6.0f } }));
    f.add (makeSlot (EffectType::gain, 3, 2));
    f.chain.rebuildFromTree();

    auto* compressor = f.chain.effectFor (1);
    auto* eq = f.chain.effectFor (2);
    ASSERT_NE (compressor, nullptr);
    EXPECT_EQ (eq->values[2], 6.0f);

    auto buffer = noiseBuffer (4096);
    f.render (buffer, 512);
    const auto meter = compressor->meterLevelDb();
    // The meter has to have moved first; otherwise an instance that was reset could read the same
    // as one that was kept.
    ASSERT_GT (meter, -60.0f);

    f.chain.rebuildFromTree();
    EXPECT_EQ (f.chain.effectFor (1), compressor);
    EXPECT_EQ (f.chain.effectFor (2), eq);
    EXPECT_EQ (compressor->meterLevelDb(), meter); // not reset, not prepared
    EXPECT_EQ (f.chain.numRetired(), 0);
}

TEST (EffectChain, ATypeChangeReplacesTheInstanceAndRetiresTheOld)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (EffectType::gain, 7, 0));
    f.chain.rebuildFromTree();
    auto* gain = f.chain.effectFor (7);

    // Taken before the edit, so before + 3900 lies at most 3900 ticks after the retirement, still
    // inside the holding time. Collection takes the time as an argument, so the test need not wait
    // for the delay to pass.
    const auto before = util::highResolutionTicks();
    slot.setProperty (ids::effectType, effectCatalogue::keyFor (EffectType::limiter), nullptr);
    f.chain.rebuildFromTree();

    ASSERT_NE (f.chain.effectFor (7), nullptr);
    // The old instance is retired but not yet deleted, so its address cannot have been given to
    // the new one.
    EXPECT_NE (f.chain.effectFor (7), gain);
    EXPECT_EQ (f.chain.effectFor (7)->getType(), EffectType::limiter);
    EXPECT_EQ (f.chain.numRetired(), 1);
    EXPECT_EQ (f.chain.collectRetired (before + 3900), 0);
    EXPECT_EQ (f.chain.countRetired (util::highResolutionTicks() + 4000), 1);
    EXPECT_EQ (f.chain.collectRetired (util::highResolutionTicks() + 4000), 1);
    EXPECT_EQ (f.chain.numRetired(), 0);
}

TEST (EffectChain, ComingBackFromBypassFlushes)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (hosted, 4, 0));
    slot.setProperty (ids::bypass, true, nullptr);
    f.chain.rebuildFromTree();
    // A bypassed slot keeps its instance but is left out of the published list, so the same
    // pointer is checked again once the bypass is lifted.
    auto* fake = &f.fake (4);
    EXPECT_EQ (f.chain.publishedCount(), 0);

    slot.setProperty (ids::bypass, false, nullptr);
    f.chain.rebuildFromTree();
    EXPECT_EQ (&f.fake (4), fake);
    EXPECT_EQ (fake->flushRequests, 1);
    EXPECT_EQ (f.chain.publishedCount(), 1);

    f.chain.rebuildFromTree();
    slot.setProperty (ids::bypass, true, nullptr);
    f.chain.rebuildFromTree();
    EXPECT_EQ (fake->flushRequests, 1); // bypassing does not flush
}

TEST (EffectChain, SlotsTakeTheirIndexOrTheLowestFreeOne)
{
    ChainFixture f;
    f.add (juce::ValueTree (ids::effectParams)); // children of other types count for the position
    f.add (makeSlot (EffectType::gain, 1, 3));
    f.add (makeSlot (EffectType::gain, 2, 3)); // duplicate: lowest free, 0
    f.add (juce::ValueTree (ids::effectParams));
    f.add (juce::ValueTree (ids::effectParams));
    f.add (makeSlot (EffectType::gain, 3)); // sixth child without an index: 5
    f.add (makeSlot (EffectType::gain, 4, 1));
    f.add (makeSlot (EffectType::gain, 5, 99)); // clamped to 15
    f.chain.rebuildFromTree();
    // Place 0 holds id 2, place 1 holds 4, 3 holds 1, 5 holds 3 and 15 holds 5; empty places leave
    // no gap in the list of ids.
    EXPECT_EQ (f.chain.activeInstanceIds(), (std::vector<juce::int64> { 2, 4, 1, 3, 5 }));

    // Five places are taken and these 14 slots ask for 15, so ids 6 to 16 fill the eleven free
    // places and 17 to 19 get none.
    for (int id = 6; id < 20; ++id)
        f.add (makeSlot (EffectType::gain, id, 15));
    f.chain.rebuildFromTree();
    const auto ids = f.chain.activeInstanceIds();
    ASSERT_EQ (ids.size(), 16u); // the seventeenth and later are skipped
    EXPECT_EQ (std::count (ids.begin(), ids.end(), 17), 0);
}

TEST (EffectChain, UnknownTypesAndBypassedSlotsRunNothing)
{
    ChainFixture f;
    // Either gain slot would lower the level by 20 dB if it ran, so the sample comparison at the
    // end would catch it.
    auto unknown = f.add (makeSlot (EffectType::gain, 1, 0, { { "gain", -20.0f } }));
    unknown.setProperty (ids::effectType, "noSuchEffect", nullptr);
    auto bypassed = f.add (makeSlot (EffectType::gain, 2, 1, { { "gain", -20.0f } }));
    bypassed.setProperty (ids::bypass, true, nullptr);
    f.add (makeSlot (EffectType::hostedPlugin, 3, 2));
    effectCatalogue::setHostedEffectFactory (nullptr); // a type nobody can make right now
    f.chain.rebuildFromTree();

    EXPECT_EQ (f.chain.effectFor (1), nullptr);
    EXPECT_NE (f.chain.effectFor (2), nullptr);
    EXPECT_EQ (f.chain.effectFor (3), nullptr);
    EXPECT_EQ (f.chain.publishedCount(), 0);

    auto buffer = noiseBuffer (512);
    const auto input = buffer;
    f.render (buffer, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
}

TEST (EffectChain, HalfWetAlignsTheDryPathWithALatentEffect)
{
    // The published latency is the full figure the effect reports, but the dry path is held to a
    // delay of 2048 samples. With a latency of 5000, output sample 3000 is therefore half of input
    // sample 952 with no wet signal yet, and the two halves stay 2952 samples apart.
    struct Case
    {
        float latency;
        int dryDelay;
    };
    for (const auto c : { Case { 100.0f, 100 }, Case { 5000.0f, 2048 } })
    {
        SCOPED_TRACE (c.latency);
        ChainFixture f;
        auto slot = f.add (makeSlot (hosted, 1, 0, { { "latency", c.latency } }));
        slot.setProperty (ids::wetDry, 0.5, nullptr);
        f.chain.rebuildFromTree();
        EXPECT_EQ (f.chain.publishedLatencySamples(), static_cast<int> (c.latency));

        const auto input = noiseBuffer (12000);
        auto buffer = input;
        f.render (buffer, 300);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto wetPart = i >= c.latency ? input.getSample (1, i - (int) c.latency) : 0.0f;
            const auto dryPart = i >= c.dryDelay ? input.getSample (1, i - c.dryDelay) : 0.0f;
            ASSERT_NEAR (buffer.getSample (1, i), 0.5f * wetPart + 0.5f * dryPart, 1.0e-6f) << i;
        }
    }
}

TEST (EffectChain, NearlyDryNeverProcessesAndNearlyWetMixesNoDry)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (hosted, 1, 0, { { "gain", 0.5f } }));
    // A mix of 0.00005 counts as fully dry: the effect is not run, the input passes unchanged, and
    // each of the four blocks of 512 asks the effect for a flush instead.
    slot.setProperty (ids::wetDry, 0.00005, nullptr);
    f.chain.rebuildFromTree();
    auto* fake = &f.fake (1);

    const auto input = noiseBuffer (2048);
    auto dry = input;
    f.render (dry, 512);
    EXPECT_EQ (fake->processCalls, 0);
    EXPECT_EQ (fake->flushRequests, 4);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (dry.getSample (0, i), input.getSample (0, i));

    // At 0.99995 the mix counts as fully wet. Blending would give 0.5 * 0.99995 + 0.00005 =
    // 0.500025 of the input, so the exact factor of 0.5 shows that no dry signal is added.
    slot.setProperty (ids::wetDry, 0.99995, nullptr);
    f.chain.rebuildFromTree();
    auto wet = input;
    f.render (wet, 512);
    EXPECT_EQ (fake->processCalls, 4);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (wet.getSample (0, i), input.getSample (0, i) * 0.5f);
}

TEST (EffectChain, ABlockLongerThanThePreparedSizeRunsInPieces)
{
    // Both chains are prepared for 512 samples. One gets blocks of 1000, which it has to cut up
    // itself, the other gets 500 at a time; delayed samples and gains must carry over the cuts,
    // wherever they fall, for the outputs to match exactly.
    ChainFixture whole;
    ChainFixture pieces;
    for (auto* f : { &whole, &pieces })
    {
        auto slot = f->add (makeSlot (hosted, 1, 0, { { "latency", 100.0f }, { "gain", 2.0f } }));
        slot.setProperty (ids::wetDry, 0.5, nullptr);
        f->add (makeSlot (EffectType::gain, 2, 1, { { "gain", -6.0f } }));
        f->chain.rebuildFromTree();
    }

    auto a = noiseBuffer (3000);
    auto b = a;
    whole.render (a, 1000); // prepared for 512
    pieces.render (b, 500);

    EXPECT_LE (whole.fake (1).largestBlock, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << i;
    // Keeps two silent buffers from passing as equal.
    EXPECT_GT (test::rms (a, 0, 2000, 1000), 0.2f);
}

TEST (EffectChain, TransportFollowsTheStartOffset)
{
    ChainFixture f;
    f.add (makeSlot (hosted, 1, 0));
    f.chain.rebuildFromTree();
    auto* fake = &f.fake (1);

    EffectTransport transport { 120.0, 8.0, true };
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    f.chain.process (buffer, 128, 256, &transport);
    ASSERT_TRUE (fake->sawTransport);
    // At 120 bpm a beat lasts half a second, 13020 samples at the engine's rate, so an offset of
    // 256 samples moves the position from 8 to about 8.0197.
    EXPECT_DOUBLE_EQ (fake->lastTransport.ppqPosition, 8.0 + 256.0 / 13020.0);
    EXPECT_EQ (fake->lastTransport.bpm, 120.0);
    EXPECT_TRUE (fake->lastTransport.isPlaying);
    EXPECT_EQ (transport.ppqPosition, 8.0); // the caller's record is not touched

    f.chain.process (buffer, 128, 256, nullptr);
    EXPECT_FALSE (fake->sawTransport);
}

TEST (EffectChain, SidechainSourcesReachEffectsThatKeyFromThem)
{
    ChainFixture f;
    SidechainBus bus;
    bus.prepare (512);
    bus.setEnabled (true);
    f.chain.sidechainBus = &bus;

    auto slot = f.add (makeSlot (hosted, 1, 0));
    juce::AudioBuffer<float> key (1, 512);
    key.clear();
    key.setSample (0, 10, 1.0f);
    bus.beginBlock();
    bus.addSource (7, key, 0, 512);
    bus.endBlock();

    // The expected pointers lie inside the bus itself, so the effect reads the key without a copy,
    // shifted by the block's start offset. pad:7 at 500 would need samples up to 600 of a bus that
    // holds 512, so it gets null; channel:32 maps to source 63.
    const std::tuple<const char*, int, int, const float*> cases[] = {
        { "pad:7", 10, 100, bus.getSlot (7) + 10 },
        { "channel:32", 0, 512, bus.getSlot (63) },
        { "pad:7", 500, 100, nullptr }, // the bus holds too few samples
        { "pad:32", 0, 100, nullptr },
        { "", 0, 100, nullptr },
    };

    for (const auto& [source, offset, length, expected] : cases)
    {
        slot.setProperty (ids::sidechainSource, source, nullptr);
        f.chain.rebuildFromTree();
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        f.chain.process (buffer, length, offset, nullptr);
        EXPECT_EQ (f.fake (1).lastSidechain, expected) << source << " at " << offset;
    }

    bus.setEnabled (false);
    slot.setProperty (ids::sidechainSource, "pad:7", nullptr);
    f.chain.rebuildFromTree();
    juce::AudioBuffer<float> buffer (2, 16);
    f.chain.process (buffer, 16, 0, nullptr);
    EXPECT_EQ (f.fake (1).lastSidechain, nullptr); // a bus that is not ready serves nothing
}

TEST (EffectChain, KeepsTheNewestListPendingUntilABufferIsFree)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (EffectType::gain, 1, 0, { { "gain", 0.0f } }));
    f.chain.rebuildFromTree();

    // No audio runs: the audio thread acknowledges nothing while the edits go on.
    for (int edit = 0; edit < 40; ++edit)
    {
        // A new id makes the slot count as new, so each edit creates an instance and retires the
        // one before: 40 edits, 40 retired. With nothing read on the audio side the list buffers
        // run out, and from then on the newest list has to wait.
        slot.setProperty (ids::effectInstanceId, 100 + edit, nullptr);
        test::setSlotParam (slot, "gain", -1.0f - (float) edit * 0.5f);
        f.chain.rebuildFromTree();
    }
    EXPECT_TRUE (f.chain.isPublicationPending());
    EXPECT_EQ (f.chain.numRetired(), 40); // every replaced instance is kept alive

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    f.chain.process (block, 64, 0, nullptr); // audio picks up the old list
    // Collecting is also what publishes a waiting list, once the audio side has moved on and left
    // a buffer free.
    f.chain.collectRetired (util::highResolutionTicks());
    EXPECT_FALSE (f.chain.isPublicationPending());

    auto ones = test::makeBuffer ({ std::vector<float> (512, 1.0f) }, 2);
    f.render (ones, 512);
    // The last edit, number 39, set -1 - 39 * 0.5 = -20.5 dB, a factor of about 0.094. With ones
    // as input, the final sample is the gain itself.
    EXPECT_NEAR (ones.getSample (0, 511), juce::Decibels::decibelsToGain (-20.5f), 1.0e-5f);
    EXPECT_EQ (f.chain.effectFor (139)->values[0], -20.5f);
}

TEST (EffectChain, SharedOrMissingIdsNeverDeleteALiveInstance)
{
    ChainFixture f;
    // Two slots share id 5 and two have none. An instance may be claimed by just one slot per
    // rebuild; otherwise two slots would run the same effect, and another instance would be
    // retired while its slot is still there.
    f.add (makeSlot (hosted, 5, 0));
    auto second = f.add (makeSlot (hosted, 5, 1));
    f.add (makeSlot (hosted, 0, 2));
    f.add (makeSlot (hosted, 0, 3));
    f.chain.rebuildFromTree();
    EXPECT_EQ (test::FakeHostedEffect::created(), 4);

    f.chain.rebuildFromTree();
    EXPECT_EQ (test::FakeHostedEffect::created(), 4); // all four reused
    EXPECT_EQ (f.chain.numRetired(), 0);

    f.node.removeChild (second, nullptr);
    f.chain.rebuildFromTree();
    EXPECT_EQ (test::FakeHostedEffect::destroyed(), 0); // the audio thread may still hold it
    EXPECT_EQ (f.chain.numRetired(), 1);
    f.chain.release (false);
    EXPECT_EQ (test::FakeHostedEffect::destroyed(), 1);
}

TEST (EffectChain, BindingGivesMissingAndRepeatedIdsFreshOnes)
{
    juce::ValueTree node (ids::effectChain);
    for (const auto id : { 0, 0, 7, 7, 3 })
        node.appendChild (makeSlot (EffectType::gain, id), nullptr);

    EffectChain chain;
    chain.bindTree (node);
    std::vector<juce::int64> bound;
    for (const auto& slot : node)
        bound.push_back (static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId)));
    // Fresh ids start above the highest one present, 7: the two zeros become 8 and 9, the first 7
    // keeps its id and the second becomes 10.
    EXPECT_EQ (bound, (std::vector<juce::int64> { 8, 9, 7, 10, 3 }));

    // A project-wide counter is asked instead, skipping what the node already holds.
    juce::ValueTree other (ids::effectChain);
    for (const auto id : { 4, 0, 4 })
        other.appendChild (makeSlot (EffectType::gain, id), nullptr);
    // The counter gives 3 for the missing id. For the repeated 4 it gives 4, which is taken, so it
    // is asked again and gives 5.
    juce::int64 counter = 2;
    chain.bindTree (other, [&]
                    { return ++counter; });
    EXPECT_EQ (static_cast<juce::int64> (other.getChild (1).getProperty (ids::effectInstanceId)), 3);
    EXPECT_EQ (static_cast<juce::int64> (other.getChild (2).getProperty (ids::effectInstanceId)), 5);

    chain.prepare (test::engineRate, 256);
    EXPECT_EQ (chain.activeInstanceIds(), (std::vector<juce::int64> { 4, 3, 5 }));
}

TEST (EffectChain, LiveSettersChangeTheSoundButNotTheTree)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (EffectType::gain, 1, 0, { { "gain", -6.0f } }));
    f.add (makeSlot (EffectType::qvx160Compressor, 2, 1));
    f.chain.rebuildFromTree();

    EXPECT_TRUE (f.chain.setParamFor (1, "gain", -12.0f));
    EXPECT_TRUE (f.chain.setWetDryFor (2, 3.0f));
    EXPECT_FALSE (f.chain.setParamFor (9, "gain", 0.0f));
    EXPECT_FALSE (f.chain.setWetDryFor (9, 0.5f));
    EXPECT_EQ (f.chain.effectFor (2)->wet, 1.0f);
    EXPECT_EQ (f.chain.effectFor (9), nullptr);

    auto buffer = noiseBuffer (4096);
    f.render (buffer, 512);
    // The tree still says -6 dB, so a drop of 12 dB shows that the live value is in use. The
    // window begins at sample 3000 to leave out the start, and the reference is the same noise
    // made anew.
    EXPECT_NEAR (test::toDecibels (test::rms (buffer, 0, 3000, 1000)), test::toDecibels (test::rms (noiseBuffer (4096), 0, 3000, 1000)) - 12.0f, 0.5f);
    EXPECT_GT (f.chain.gainReductionDbFor (2), -60.0f);
    // -120 stands for no reading: an unknown id, a fully dry slot and a bypassed slot get it.
    EXPECT_EQ (f.chain.gainReductionDbFor (9), -120.0f);

    EXPECT_TRUE (f.chain.setWetDryFor (2, 0.0f));
    EXPECT_EQ (f.chain.gainReductionDbFor (2), -120.0f);

    // A rebuild overwrites live values with the tree's, so a change made by a setter survives the
    // next one only if it is also written to the tree.
    f.chain.rebuildFromTree(); // the tree's values come back
    EXPECT_EQ (f.chain.effectFor (1)->values[0], -6.0f);
    EXPECT_EQ (f.chain.effectFor (2)->wet, 1.0f);
    slot.setProperty (ids::bypass, true, nullptr);
    f.chain.rebuildFromTree();
    EXPECT_EQ (f.chain.gainReductionDbFor (1), -120.0f);
}

TEST (EffectChain, HostedEffectsGetTheContextAndReportReadiness)
{
    ChainFixture f;
    int readyCalls = 0;
    f.chain.onHostedEffectReady = [&]
    { ++readyCalls; };
    // Just its address matters: finding it in the fake shows that the chain handed its context on
    // to the instance it made.
    juce::StringArray token;
    f.chain.hostingContext.blacklist = &token;

    auto slot = f.add (makeSlot (hosted, 1, 0));
    slot.getOrCreateChildWithName (ids::hostedPlugin, nullptr).setProperty (ids::pluginUid, 42, nullptr);
    f.add (makeSlot (EffectType::gain, 2, 1));
    f.chain.rebuildFromTree();

    auto* fake = &f.fake (1);
    EXPECT_EQ (fake->context.blacklist, &token);
    EXPECT_EQ (fake->instanceId, 1);

    // Acts out a load in progress. No rebuild follows, yet the slot drops out of the active ids,
    // so the chain asks the instance for its state at the time of the call.
    fake->loading = true;
    fake->hasInstance = false;
    EXPECT_FALSE (f.chain.allHostedEffectsReady());
    EXPECT_EQ (f.chain.activeInstanceIds(), (std::vector<juce::int64> { 2 }));

    fake->loading = false;
    fake->hasInstance = true;
    const auto version = f.chain.publishedVersion();
    ASSERT_TRUE (fake->ready);
    // Plays the hosting layer reporting a finished load. The chain publishes a newer list in
    // response, without a rebuild call from the test, and passes the news on once.
    fake->ready();
    EXPECT_EQ (readyCalls, 1);
    EXPECT_GT (f.chain.publishedVersion(), version);
    EXPECT_TRUE (f.chain.allHostedEffectsReady());

    f.chain.rebuildFromTree();
    EXPECT_EQ (&f.fake (1), fake); // same plug-in: reused
    // The slot's id stays the same here; the different plug-in uid alone makes the old instance
    // unfit for reuse.
    slot.getChildWithName (ids::hostedPlugin).setProperty (ids::pluginUid, 43, nullptr);
    f.chain.rebuildFromTree();
    EXPECT_NE (&f.fake (1), fake); // another plug-in: a new instance
    EXPECT_EQ (f.fake (1).currentPluginUid(), 43);
}

TEST (EffectChain, ReleaseDisposesOfRetiredInstances)
{
    ChainFixture f;
    auto slot = f.add (makeSlot (hosted, 1, 0));
    f.chain.rebuildFromTree();
    f.node.removeChild (slot, nullptr);
    f.chain.rebuildFromTree();
    ASSERT_EQ (f.chain.numRetired(), 1);

    // Nothing is deleted inside this call, unlike with false, but it ends the holding time: a
    // collection at the present time frees an instance that would otherwise have to wait.
    f.chain.release (true); // off the message thread: the next collection frees it
    EXPECT_EQ (test::FakeHostedEffect::destroyed(), 0);
    EXPECT_EQ (f.chain.collectRetired (util::highResolutionTicks()), 1);
    EXPECT_EQ (test::FakeHostedEffect::destroyed(), 1);
}

TEST (EffectChain, ReleaseSparesWhatTheStillPublishedListNames)
{
    for (const auto fromOtherThread : { false, true })
    {
        SCOPED_TRACE (fromOtherThread ? "off the message thread" : "on the message thread");
        ChainFixture f;
        auto slot = f.add (makeSlot (hosted, 1, 0));
        f.chain.rebuildFromTree();

        // Edits while no audio runs, until no list buffer is free.
        for (int edit = 0; edit < 40; ++edit)
        {
            slot.setProperty (ids::effectInstanceId, 100 + edit, nullptr);
            f.chain.rebuildFromTree();
        }
        ASSERT_TRUE (f.chain.isPublicationPending());

        // The audio stops and comes back before it picked up a newer list, so it runs the old
        // list again: the instance that list names must still be alive.
        f.chain.release (fromOtherThread);
        f.chain.collectRetired (util::highResolutionTicks());
        f.chain.prepare (test::engineRate, 512);
        ASSERT_TRUE (f.chain.isPublicationPending());
        // At least two must be alive: the instance of the slot's present id and the one that the
        // old list names.
        EXPECT_GT (test::FakeHostedEffect::created() - test::FakeHostedEffect::destroyed(), 1);

        auto block = noiseBuffer (64);
        f.chain.process (block, 64, 0, nullptr);
        f.chain.collectRetired (util::highResolutionTicks());
        EXPECT_FALSE (f.chain.isPublicationPending());

        f.chain.release (false);
        EXPECT_EQ (test::FakeHostedEffect::created() - test::FakeHostedEffect::destroyed(), 1); // only the slot's own
    }
}

TEST (EffectChain, WithoutPrepareOrTreeNothingBreaks)
{
    test::FakeHostedEffect::Scope fakes;
    EffectChain chain;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    chain.process (buffer, 64, 0, nullptr); // nothing published

    juce::ValueTree node (ids::effectChain);
    node.appendChild (makeSlot (hosted, 1, 0), nullptr);
    chain.tree = node;
    chain.rebuildFromTree();
    chain.process (buffer, 64, 0, nullptr);
    // The rebuild made an instance although the chain has no rate or block size yet, but process
    // passed it no samples.
    EXPECT_EQ (dynamic_cast<test::FakeHostedEffect*> (chain.effectFor (1))->lastNumSamples, 0);

    chain.tree = {};
    chain.rebuildFromTree();
    EXPECT_EQ (chain.publishedCount(), 0);
    EXPECT_EQ (chain.numRetired(), 1);

    // A prepared size of 0 gives no piece length to cut a block into; process still has to return
    // and leave the buffer alone.
    chain.prepare (test::engineRate, 0);
    chain.process (buffer, 64, 0, nullptr);
    // JUCE drops this flag as soon as someone asks the buffer for a write pointer, so the check is
    // stricter than finding zeros in it.
    EXPECT_TRUE (buffer.hasBeenCleared());
}

TEST (EffectChain, ProcessingAllocatesNothing)
{
    ChainFixture f;
    f.add (makeSlot (EffectType::qv560Eq, 1, 0, { { "band4", 5.0f } }));
    auto compressor = f.add (makeSlot (EffectType::qvx160Compressor, 2, 1));
    compressor.setProperty (ids::wetDry, 0.6, nullptr);
    f.add (makeSlot (EffectType::saturation, 3, 2, { { "drive", 12.0f } }));
    f.add (makeSlot (EffectType::bitCrush, 4, 3));
    auto latent = f.add (makeSlot (hosted, 5, 4, { { "latency", 64.0f } }));
    latent.setProperty (ids::wetDry, 0.3, nullptr);
    f.add (makeSlot (EffectType::graphicEq, 6, 5, { { "band2", -4.0f } }));
    f.add (makeSlot (EffectType::limiter, 7, 6));
    f.add (makeSlot (EffectType::sampleRateReduce, 8, 7, { { "downsample", 3.0f } }));
    f.add (makeSlot (EffectType::stereoWidth, 9, 8));
    f.chain.rebuildFromTree();

    auto buffer = noiseBuffer (1300);
    EffectTransport transport { 90.0, 0.0, true };
    // Made before the counter starts, because building the text allocates.
    const juce::String threshold ("threshold");
    {
        test::AllocationCounter counter;
        for (int block = 0; block < 50; ++block)
        {
            f.chain.setParamFor (2, threshold, -30.0f + (float) (block % 5)); // glides on the audio side
            f.chain.process (buffer, 512, block % 3, &transport);
        }
        f.chain.process (buffer, 1300, 0, &transport); // in pieces
        f.chain.process (buffer, 0, 0, &transport);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_TRUE (test::allFinite (buffer));
}

TEST (EffectChain, ItsStatedTailCoversWhatItsEffectsStillSoundAfterTheirInput)
{
    const struct
    {
        const char* what;
        std::vector<juce::ValueTree> slots;
        bool hasTail;
        // Counted in samples: 300 ms at 26040 samples a second is 7812, and a predelay of 50 ms is
        // 1302.
        int longestDelayAtLeast;
    } cases[] {
        { "no effect", {}, false, 0 },
        { "gain", { makeSlot (EffectType::gain, 1, 0) }, false, 0 },
        { "one echo", { makeSlot (EffectType::delay, 1, 0, { { "mode", 0.0f }, { "time", 300.0f }, { "feedback", 0.0f } }) }, true, 7812 },
        { "echoes at 50 %", { makeSlot (EffectType::delay, 1, 0, { { "mode", 0.0f }, { "time", 100.0f }, { "feedback", 50.0f }, { "tone", 100.0f } }) }, true, 2604 },
        { "tape echoes", { makeSlot (EffectType::delay, 1, 0, { { "time", 80.0f }, { "feedback", 30.0f }, { "wobble", 100.0f } }) }, true, 2396 },
        { "small room at 25 %", { makeSlot (EffectType::reverb, 1, 0, { { "ir", 0.0f }, { "size", 0.0f }, { "predelay", 50.0f } }) }, true, 1302 },
        { "stutter repeats", { makeSlot (EffectType::stutter, 1, 0) }, true, 3255 },
        { "a latent effect", { makeSlot (hosted, 1, 0, { { "latency", 300.0f } }) }, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainFixture f;
        for (const auto& slot : c.slots)
            f.add (slot);
        f.chain.rebuildFromTree();

        // Twelve seconds of buffer, because a tail that ran past its end would be measured too
        // short.
        auto buffer = noiseBuffer (12 * 26040);
        buffer.clear (260, buffer.getNumSamples() - 260); // 10 ms of input, then silence
        f.render (buffer, 512);

        const auto stated = f.chain.publishedTail();
        const auto end = juce::jmax (test::endOfSound (buffer.getReadPointer (0), buffer.getNumSamples(), 1.0e-5f),
                                     test::endOfSound (buffer.getReadPointer (1), buffer.getNumSamples(), 1.0e-5f));
        EXPECT_EQ (stated.samples > 0, c.hasTail);
        EXPECT_LE (end, 260 + stated.samples) << "nothing sounds after the stated tail";
        EXPECT_GE (stated.longestDelay, c.longestDelayAtLeast);
        if (c.hasTail)
        {
            // The upper bound is loose: a single echo that ends 7812 samples after the input may
            // be stated as anything below 2 * 7812 + 4096 = 19720.
            EXPECT_LT (stated.samples, 2 * (end - 260) + 4096) << "and the tail is not stated far too long";
        }
    }

    // A bypassed or fully dry slot states nothing.
    for (const auto bypassed : { true, false })
    {
        ChainFixture f;
        auto slot = f.add (makeSlot (EffectType::delay, 1, 0));
        bypassed ? slot.setProperty (ids::bypass, true, nullptr) : slot.setProperty (ids::wetDry, 0.0, nullptr);
        f.chain.rebuildFromTree();
        EXPECT_EQ (f.chain.publishedTail().samples, 0) << (bypassed ? "bypassed" : "fully dry");
    }
}

namespace
{
/** Chains of every kind the side-by-side pass meets: equalisers and compressors in both modes,
    effects with nothing to share, a partly wet compressor, a latent equaliser, a fully dry
    one, an empty chain, and chains on a mono buffer. */
juce::ValueTree sideBySideChain (int kind, juce::int64 firstId)
{
    using test::chainOf;
    // Ids run from firstId upwards by at most 2. The second slot is a compressor in kinds 0, 2, 4,
    // 5 and 7, so its id serves for the meter comparison, and in kind 0 for the threshold change.
    switch (kind)
    {
        case 0: return chainOf ({ makeSlot (EffectType::graphicEq, firstId, 0, { { "band1", 3.0f }, { "band5", -2.0f }, { "band8", 4.0f } }),
                                  makeSlot (EffectType::qvx160Compressor, firstId + 1, 1) });
        case 1: return chainOf ({ makeSlot (EffectType::saturation, firstId, 0, { { "drive", 6.0f } }), makeSlot (EffectType::gain, firstId + 1, 1, { { "gain", -3.0f } }) });
        case 2: return chainOf ({ makeSlot (EffectType::graphicEq, firstId, 0, { { "band2", -4.0f } }),
                                  makeSlot (EffectType::qvx160Compressor, firstId + 1, 1, { { "mode", 1.0f }, { "knee", 6.0f }, { "threshold", -24.0f } }) });
        case 3:
        {
            auto chain = chainOf ({ makeSlot (EffectType::qvx160Compressor, firstId, 0, { { "ratio", 10.0f } }),
                                    makeSlot (EffectType::graphicEq, firstId + 1, 1, { { "band3", 6.0f }, { "band4", 2.0f } }) });
            chain.getChild (0).setProperty (ids::wetDry, 0.6, nullptr);
            return chain;
        }
        case 4: return chainOf ({ makeSlot (EffectType::qv560Eq, firstId, 0, { { "band4", 5.0f } }), makeSlot (EffectType::qvx160Compressor, firstId + 1, 1) });
        case 5:
        {
            auto chain = chainOf ({ makeSlot (EffectType::graphicEq, firstId, 0, { { "band6", 9.0f } }),
                                    makeSlot (EffectType::qvx160Compressor, firstId + 1, 1, { { "threshold", -30.0f } }) });
            chain.getChild (0).setProperty (ids::wetDry, 0.0, nullptr);
            return chain;
        }
        case 6: return chainOf ({});
        default: return chainOf ({ makeSlot (EffectType::graphicEq, firstId, 0, { { "band1", -6.0f }, { "band2", 2.0f }, { "band7", 3.0f }, { "band8", -1.0f } }),
                                   makeSlot (EffectType::qvx160Compressor, firstId + 1, 1, { { "threshold", -20.0f }, { "ratio", 2.0f }, { "output", 4.0f } }),
                                   makeSlot (EffectType::saturation, firstId + 2, 2) });
    }
}
} // namespace

// Chains run side by side, each with its own effects and sound, give every chain the bits it
// gives run alone, at every block size the render meets and past the prepared size, while a
// compressor's threshold glides; and the side-by-side pass allocates nothing.
TEST (EffectChain, SideBySideGivesEveryChainTheBitsItGivesAlone)
{
    constexpr int kinds = 8;
    // Each kind runs twice on two channels, as chains 0 to 15; chains 16 and 17 repeat kinds 0 and
    // 1 on one channel.
    constexpr int count = 2 * kinds + 2;
    constexpr int length = 4000;
    for (const auto blockSize : { 1, 7, 128, 512, 1300 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        std::vector<std::unique_ptr<EffectChain>> together, alone;
        std::vector<juce::AudioBuffer<float>> audio, expected;
        for (int k = 0; k < count; ++k)
        {
            for (auto* set : { &together, &alone })
            {
                set->push_back (std::make_unique<EffectChain>());
                // Both sets get equal but separate trees, so they start out alike and share no
                // slots.
                set->back()->tree = sideBySideChain (k % kinds, 100 + 10 * k);
                set->back()->prepare (test::engineRate, 512);
            }
            // The last two run on one channel.
            audio.push_back (k < 2 * kinds ? noiseBuffer (length, (unsigned) k + 1) : test::makeBuffer ({ test::makeNoise (length, 0.5f, (unsigned) k) }));
            expected.push_back (audio.back());
        }

        const EffectTransport transport { 100.0, 3.0, true };
        std::size_t allocations = 0;
        int block = 0;
        for (int start = 0; start < length; start += blockSize, ++block)
        {
            // True for one block per run, the first to start in the second half: sample 2002 with
            // blocks of 7, sample 2600 with blocks of 1300. Both sets must get the change before
            // the same block, or their outputs would part.
            if (start >= length / 2 && start - blockSize < length / 2)
                for (auto* set : { &together, &alone })
                    for (int k = 0; k < count; k += kinds)
                        (*set)[(size_t) k]->setParamFor (100 + 10 * k + 1, "threshold", -36.0f); // glides on the audio side

            const auto n = juce::jmin (blockSize, length - start);
            const auto offset = block % 3;
            std::vector<juce::AudioBuffer<float>> views;
            // buffers keeps pointers into views, so views must not reallocate while it grows.
            views.reserve ((size_t) count);
            std::vector<juce::AudioBuffer<float>*> buffers;
            std::vector<EffectChain*> chains;
            for (int k = 0; k < count; ++k)
            {
                // The views hold no audio of their own: processing writes straight into audio and
                // expected, which carry the results to the comparison at the end.
                views.emplace_back (audio[(size_t) k].getArrayOfWritePointers(), audio[(size_t) k].getNumChannels(), start, n);
                buffers.push_back (&views.back());
                chains.push_back (together[(size_t) k].get());
                juce::AudioBuffer<float> view (expected[(size_t) k].getArrayOfWritePointers(), expected[(size_t) k].getNumChannels(), start, n);
                alone[(size_t) k]->process (view, n, offset, &transport);
            }
            // Starts after the vectors are filled and the lone chains have run, so their
            // allocations are not counted.
            const test::AllocationCounter counter;
            EffectChain::processSideBySide (chains.data(), buffers.data(), count, n, offset, &transport);
            allocations += counter.allocations();
        }

        EXPECT_EQ (allocations, 0u);
        for (int k = 0; k < count; ++k)
        {
            // memcmp compares bits, so unlike a comparison of floats it tells 0.0 from -0.0.
            for (int c = 0; c < audio[(size_t) k].getNumChannels(); ++c)
                EXPECT_EQ (std::memcmp (audio[(size_t) k].getReadPointer (c), expected[(size_t) k].getReadPointer (c), sizeof (float) * (size_t) length), 0)
                    << "chain " << k << ", channel " << c;
        }
        for (int k = 0; k < count; ++k)
        {
            // Where this id names no compressor, or no slot at all as in the empty chain, the two
            // sets still have to give the same reading.
            const auto id = 100 + 10 * k + 1;
            EXPECT_EQ (together[(size_t) k]->gainReductionDbFor (id), alone[(size_t) k]->gainReductionDbFor (id)) << "chain " << k;
        }
    }
}
