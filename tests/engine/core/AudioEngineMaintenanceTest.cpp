/*
 * Checks engine-wide upkeep: filling and clearing pads with the stock kit, stopping all voices and
 * rebuilding the effect chains. The tests prepare pads, cache entries or chain trees directly,
 * make one engine-wide call and look at what it touched and what it left alone. Return values
 * count the pads affected, and short renders confirm that sound still comes out, or has ended.
 */
#include "EngineTestSupport.h"
#include "effects/ChainTestSupport.h"
#include "engine/StockKit.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

TEST (AudioEngineStockKit, OnlyEmptyPadsGetTheirStockSound)
{
    EngineFixture f;
    f.load (3, toneBuffer (200.0, 0.2));
    const auto userSample = f.pad (3).getSampleId();

    auto instrumentTree = f.pad (6).getTree();
    // ValueTree copies share their data, so adding the child here changes the pad itself. The pad
    // counts as taken although it has no sample id.
    instrumentTree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    // Pad 4 plays its stock sound, still cached; pad 5's stock audio has left the cache.
    const auto& kit = stockKit::entries();
    ASSERT_EQ (f.engine.loadStockKitIntoEmptyPads(), 30) << "all but the user sample and the instrument";
    const auto* pad4Buffer = f.engine.getSampleCache().find (f.pad (4).getSampleId());
    f.pad (5).setPadName ("Mine");
    // The pad keeps its stock id while the audio behind it is gone, so an empty id cannot be the
    // only test for what needs loading.
    f.engine.getSampleCache().removeWithPrefix (stockKit::makeStockId (kit[5].fileName));
    f.pad (3).assignSampleId (userSample);
    f.pad (7).assignSampleId ({});

    EXPECT_EQ (f.engine.loadStockKitIntoEmptyPads(), 2) << "the empty pad and the lost stock audio";
    EXPECT_EQ (f.pad (3).getSampleId(), userSample);
    // The same address shows that the cached buffer was kept and not decoded again.
    EXPECT_EQ (f.engine.getSampleCache().find (f.pad (4).getSampleId()), pad4Buffer);
    EXPECT_TRUE (f.pad (6).getSampleId().isEmpty()) << "an instrument pad stays as it is";
    for (const auto pad : { 5, 7 })
    {
        SCOPED_TRACE (pad);
        const auto id = stockKit::makeStockId (kit[(size_t) pad].fileName);
        EXPECT_EQ (f.pad (pad).getSampleId(), id);
        // Pad 5 had been renamed to "Mine"; reloading its stock sound sets the stock name again.
        EXPECT_EQ (f.pad (pad).getPadName(), kit[(size_t) pad].displayName);
        EXPECT_EQ (f.engine.getSampleCache().sourceRateFor (id), kit[(size_t) pad].sampleRate) << "stored as the file is";
    }

    f.engine.triggerPad (1, 1.0f);
    EXPECT_GT (rms (f.render (4000), 0, 0, 4000), 0.02f) << "the stock kick sounds";
}

TEST (AudioEngineStockKit, TheSp1200ModesLoadNothingAndStockPadsClearBySource)
{
    for (const auto mode : { 1, 2 })
    {
        EngineFixture f;
        f.engine.setSp1200Mode (mode);
        EXPECT_EQ (f.engine.loadStockKitIntoEmptyPads(), 0);
        EXPECT_TRUE (f.pad (0).getSampleId().isEmpty());
    }

    EngineFixture f;
    ASSERT_EQ (f.engine.loadStockKitIntoEmptyPads(), 32);
    f.load (2, toneBuffer (200.0, 0.2));
    f.load (9, toneBuffer (200.0, 0.2));
    auto tree = f.pad (9).getTree();
    // The pad keeps its user sample id; only the source property now says stock. That is enough
    // for it to be cleared, so 32 pads less pad 2 make 31.
    tree.setProperty (ids::sampleSource, "stock:Kick2.wav", nullptr);

    EXPECT_EQ (f.engine.clearStockPads(), 31) << "every stock pad, pad 9 by its source";
    EXPECT_TRUE (f.pad (9).getSampleId().isEmpty());
    EXPECT_FALSE (f.pad (2).getSampleId().isEmpty());
}

TEST (AudioEngineMaintenance, StopAllVoicesWaitsForTheNextBlock)
{
    EngineFixture f;
    // Three seconds are 78120 samples, far more than the 28040 rendered below, so the silence at
    // the end cannot be the sample running out.
    f.load (0, toneBuffer (300.0, 3.0));
    f.engine.triggerPad (0, 1.0f);
    ASSERT_GT (rms (f.render (2000), 0, 1000, 1000), 0.05f);

    f.engine.stopAllVoices();
    EXPECT_GT (f.engine.activeVoiceCount(), 0) << "nothing is touched from the message thread";
    const auto out = f.render (26040);
    // Measured from sample 20000 on, which leaves the release about 0.77 s to fade.
    EXPECT_LT (rms (out, 0, 20000, 6000), 1.0e-4f) << "released from the next block on";
}

TEST (AudioEngineMaintenance, RebuildingAllChainsTakesEveryTreeAfresh)
{
    EngineFixture f;
    const auto chainWith = [] (juce::int64 id)
    {
        juce::ValueTree chain (ids::effectChain);
        chain.appendChild (makeSlot (EffectType::gain, id, 0), nullptr);
        return chain;
    };
    // The trees are put in place directly, so nothing is built from them until the rebuild.
    // Different ids would reveal a chain that took another's tree.
    f.engine.padChain (3).tree = chainWith (1);
    f.engine.groupChain (2).tree = chainWith (2);
    f.engine.getMasterChain().tree = chainWith (3);
    f.engine.setHostingContext ({});

    f.engine.rebuildAllChains();
    EXPECT_EQ (f.engine.padChain (3).activeInstanceIds(), std::vector<juce::int64> { 1 });
    EXPECT_EQ (f.engine.groupChain (2).activeInstanceIds(), std::vector<juce::int64> { 2 });
    EXPECT_EQ (f.engine.getMasterChain().activeInstanceIds(), std::vector<juce::int64> { 3 });
    // A pad whose tree was not touched must stay without effects.
    EXPECT_TRUE (f.engine.padChain (4).activeInstanceIds().empty());

    f.load (3, toneBuffer (300.0, 0.5));
    f.engine.triggerPad (3, 1.0f);
    EXPECT_GT (rms (f.render (4000), 0, 1000, 2000), 0.02f) << "the pad still sounds through its rebuilt chain";
}
