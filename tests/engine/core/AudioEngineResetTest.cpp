#include "BlockRenderSupport.h"
#include "effects/ChainTestSupport.h"
#include "effects/FakeHostedEffect.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
enum class Reset
{
    none,
    sparingHosted,
    everything
};

/** Pad 0 plays a short tone into a 20 ms delay with long feedback on its chain, then pad 1
    plays it dry. The master chain holds a hosted plug-in that delays everything by 3,000
    samples. When the machine has rung for 2,816 samples the echoes and the plug-in's copy of
    pad 1 are all still inside the effects. */
struct RingingMachine : BlockRenderFixture
{
    static constexpr int hostedLatency = 3000;
    static constexpr int tonePlusGap = 1408;

    RingingMachine()
    {
        engine.setOutputStageEnabled (false);

        juce::ValueTree padChainTree (ids::effectChain);
        padChainTree.appendChild (makeSlot (EffectType::delay, 1, 0, { { "mode", 0.0f }, { "time", 20.0f }, { "feedback", 90.0f } }), nullptr);
        engine.padChain (0).tree = padChainTree;

        juce::ValueTree masterTree (ids::effectChain);
        masterTree.appendChild (makeSlot (EffectType::hostedPlugin, 2, 0, { { "latency", (float) hostedLatency } }), nullptr);
        engine.getMasterChain().tree = masterTree;
        engine.rebuildAllChains();

        load (0, toneBuffer (300.0, 0.05));
        load (1, toneBuffer (300.0, 0.05));
        engine.triggerPad (0, 1.0f);
        renderBlocks (tonePlusGap);
        engine.triggerPad (1, 1.0f);
        renderBlocks (tonePlusGap);
    }

    FakeHostedEffect& hosted() { return dynamic_cast<FakeHostedEffect&> (*engine.getMasterChain().effectFor (2)); }

    FakeHostedEffect::Scope fakes; // before the engine's chains are rebuilt
};
} // namespace

TEST (AudioEngineReset, BuiltInTailsEndWhileHostedPluginsKeepTheirStateUnlessAsked)
{
    struct Case
    {
        Reset reset;
        bool hostedKept;
        bool echoKept;
    };
    for (const auto& c : { Case { Reset::none, true, true },
                           Case { Reset::sparingHosted, true, false },
                           Case { Reset::everything, false, false } })
    {
        SCOPED_TRACE ((int) c.reset);
        RingingMachine f;
        const auto resetsBefore = f.hosted().resetCalls;
        if (c.reset != Reset::none)
            f.engine.resetDspState (c.reset == Reset::everything);
        EXPECT_EQ (f.hosted().resetCalls - resetsBefore, c.reset == Reset::everything ? 1 : 0);

        const auto out = f.renderBlocks (16000);
        // Pad 1's tone leaves the plug-in 1,592 samples on; from 3,000 on the plug-in only
        // passes what came in after the reset, the echoes among it.
        const auto hostedLevel = rms (out, 0, 1700, 1100);
        const auto echoLevel = rms (out, 0, 4000, 4000);
        if (c.hostedKept)
            EXPECT_GT (hostedLevel, 0.1f);
        else
            EXPECT_LT (hostedLevel, 1.0e-5f);
        if (c.echoKept)
            EXPECT_GT (echoLevel, 0.02f);
        else
            EXPECT_LT (echoLevel, 1.0e-5f);
    }
}

TEST (AudioEngineReset, AResetMachineIsSilentAndPlaysAgain)
{
    RingingMachine f;
    f.engine.resetDspState (true);
    EXPECT_EQ (f.engine.getActivePadMask(), 0u);
    EXPECT_EQ (f.engine.getActiveBusMask(), 1u);

    const auto out = f.renderBlocks (16000);
    EXPECT_LT (out.getMagnitude (0, 0, out.getNumSamples()), 1.0e-5f);
    EXPECT_LT (out.getMagnitude (1, 0, out.getNumSamples()), 1.0e-5f);

    f.engine.triggerPad (1, 1.0f);
    const auto again = f.renderBlocks (RingingMachine::hostedLatency + 2000);
    EXPECT_GT (rms (again, 0, RingingMachine::hostedLatency + 100, 1100), 0.1f) << "the machine still plays after its reset";
}

TEST (AudioEngineReset, TheFirstMasterStripUpdateAfterwardsIsImmediate)
{
    enum class Update
    {
        smoothed,
        afterReset,
        publishedImmediate
    };
    const auto levelRightAfter = [] (Update update)
    {
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        f.load (0, dcBuffer (2.0, 0.25f));

        // The first settings after preparing always apply at once; the second would glide.
        StripParamSnapshot::Rows rows {};
        f.engine.getStripSnapshot().publish (rows, false);
        f.renderBlocks (512);
        rows[StripParamSnapshot::masterRow].set (StripField::gain, -12.0f);
        f.engine.getStripSnapshot().publish (rows, update == Update::publishedImmediate);
        if (update == Update::afterReset)
            f.engine.resetDspState (false);

        f.engine.triggerPad (0, 1.0f);
        const auto out = f.renderBlocks (512);
        const auto onset = onsets (out, 0);
        return onset.empty() ? 0.0f : rms (out, 0, onset.front() + 8, 64);
    };

    const auto smoothed = levelRightAfter (Update::smoothed);
    const auto afterReset = levelRightAfter (Update::afterReset);
    const auto immediate = levelRightAfter (Update::publishedImmediate);
    ASSERT_GT (immediate, 0.0f);
    EXPECT_NEAR (toDecibels (afterReset), toDecibels (immediate), 0.1f) << "the full 12 dB from the first samples on";
    EXPECT_GT (toDecibels (smoothed) - toDecibels (immediate), 3.0f) << "without the reset the change glides";
}
