/*
 * Tests how the effects controller keeps the project tree and the running effect chains in step.
 * Each test builds its own ControllerFixture, puts slots into the tree by hand or through the
 * controller, and then checks the tree, the EffectChain objects or a rendered level. Slots written
 * by hand reach the running chains through bindToProjectState, which also settles instance ids, so
 * that call has to come before the chains are looked at. Pads count from 0, while groups count
 * from 1, so group 3 runs in groups[2].
 */
#include "ControllerTestSupport.h"

#include "effects/Effect.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

// The type picks the kind of node: effectChain for a pad, channelChain for a group, whose
// channelIndex the caller sets where the test needs it. Slots keep their list order, which need
// not match their slot indices. A ValueTree is a handle to shared data, so the appended node is
// the caller's own and must not have a parent yet.
juce::ValueTree chainWith (const juce::Identifier& type, std::initializer_list<juce::ValueTree> slots)
{
    juce::ValueTree chain (type);
    for (const auto& slot : slots)
        chain.appendChild (slot, nullptr);
    return chain;
}

TEST (EffectsController, AFreshProjectHasBothEffectNodesAndNoChainNodes)
{
    ControllerFixture f;
    EXPECT_TRUE (f.project.getChildWithName (ids::channelEffects).isValid());
    EXPECT_TRUE (f.project.getChildWithName (ids::masterEffects).isValid());
    EXPECT_EQ (f.project.getChildWithName (ids::channelEffects).getNumChildren(), 0);
    // Chain nodes come into being on demand: a pad without effects has none, and asking for the
    // chain of an unused group gives an invalid tree instead of creating one.
    for (int pad = 0; pad < 32; ++pad)
        EXPECT_FALSE (f.padNode (pad).getChildWithName (ids::effectChain).isValid());
    EXPECT_FALSE (f.controller.chainTree (EffectChainTarget::group, 4).isValid());
}

TEST (EffectsController, TargetsClampToTheirRanges)
{
    ControllerFixture f;
    struct Case
    {
        EffectChainTarget target;
        int index;
        EffectChain* expected;
    };
    // Pads clamp to 0..31 and use the index as it is, so -3 gives pads[0] and 40 gives pads[31].
    // Groups clamp to 1..32 and then lose one, so 0 becomes 1 and gives groups[0], and 99 becomes
    // 32 and gives groups[31]. The master ignores its index.
    const Case cases[] = {
        { EffectChainTarget::pad, -3, &f.chains.pads[0] },
        { EffectChainTarget::pad, 40, &f.chains.pads[31] },
        { EffectChainTarget::pad, 7, &f.chains.pads[7] },
        { EffectChainTarget::group, 0, &f.chains.groups[0] },
        { EffectChainTarget::group, 99, &f.chains.groups[31] },
        { EffectChainTarget::master, 12, &f.chains.master },
    };
    for (const auto& c : cases)
        EXPECT_EQ (&f.controller.chainFor (c.target, c.index), c.expected) << (int) c.target << " " << c.index;
}

TEST (EffectsController, IdsAfterALoadContinueAboveTheLargestAndNeverGoDown)
{
    ControllerFixture f;
    auto pad = f.padNode (5);
    pad.appendChild (chainWith (ids::effectChain, { makeSlot (EffectType::gain, 12, 0), makeSlot (EffectType::delay, 57, 1) }), nullptr);
    f.controller.bindToProjectState();
    // The bind finds 57 as the largest id, so the next effect gets 58 although it goes into a
    // different chain: pads and master share one counter.
    EXPECT_EQ (f.controller.addEffect (EffectChainTarget::master, 0, EffectType::gain, -1), 58);

    // A project with smaller ids does not lower the counter.
    pad.removeAllChildren (nullptr);
    auto channels = f.project.getChildWithName (ids::channelEffects);
    auto group = chainWith (ids::channelChain, { makeSlot (EffectType::gain, 3, 0) });
    group.setProperty (ids::channelIndex, 2, nullptr);
    channels.appendChild (group, nullptr);
    f.controller.bindToProjectState();
    // 58 was the last id given out, so this one is 59, although the slot just loaded into the
    // group has id 3.
    EXPECT_EQ (f.controller.addEffect (EffectChainTarget::group, 2, EffectType::gain, -1), 59);
}

TEST (EffectsController, BindingGivesDuplicateIdsFreshOnesFromTheCounter)
{
    ControllerFixture f;
    f.padNode (0).appendChild (chainWith (ids::effectChain, { makeSlot (EffectType::gain, 9, 0), makeSlot (EffectType::gain, 9, 1) }), nullptr);
    f.controller.bindToProjectState();
    // The first slot with id 9 keeps it. The second gets 10, one above the largest id found, so a
    // lookup by id can tell the two apart.
    EXPECT_EQ (f.controller.slotInstanceIds (EffectChainTarget::pad, 0), (std::vector<juce::int64> { 9, 10 }));
    // The counter holds the last id given out, not a free one: it reads 10 while 10 is already in
    // use.
    EXPECT_EQ (f.controller.getNextInstanceId(), 10);
    EXPECT_NE (f.chains.pads[0].effectFor (10), nullptr);
}

TEST (EffectsController, SlotInstanceIdsReportOnlySlotsZeroToSeven)
{
    ControllerFixture f;
    f.padNode (1).appendChild (chainWith (ids::effectChain, { makeSlot (EffectType::gain, 21, 9), makeSlot (EffectType::gain, 20, 2), makeSlot (EffectType::gain, 22, 14) }), nullptr);
    f.controller.bindToProjectState();
    // The slot index decides, not the position among the children. Indices 9 and 14 lie past 7, so
    // ids 21 and 22 are left out.
    EXPECT_EQ (f.controller.slotInstanceIds (EffectChainTarget::pad, 1), (std::vector<juce::int64> { 20 }));
}

TEST (EffectsController, TargetLabelsNameTheChainTheSlotAndTheEffect)
{
    ControllerFixture f;
    f.padNode (2).appendChild (chainWith (ids::effectChain, { makeSlot (EffectType::delay, 5, 1), makeSlot (EffectType::gain, 6, 9) }), nullptr);
    f.controller.bindToProjectState();
    // Both numbers are shown from one: pad 2 reads as Pad 3 and slot 1 as FX 2.
    EXPECT_EQ (f.controller.targetLabel (5), "Pad 3 FX 2 " + effectCatalogue::brandedName (EffectType::delay));
    // Id 6 exists, but in slot 9, outside the range 0 to 7, so it gets the same empty label as an
    // id that is nowhere in the project.
    EXPECT_EQ (f.controller.targetLabel (6), "");
    EXPECT_EQ (f.controller.targetLabel (0), "");
    EXPECT_EQ (f.controller.targetLabel (404), "");

    // One id in several chains: the master first, then the lowest pad, then groups.
    auto master = f.project.getChildWithName (ids::masterEffects);
    master.appendChild (makeSlot (EffectType::reverb, 5, 0), nullptr);
    // No bind follows the append, so the label has to come from the tree as it is at the time of
    // the call.
    EXPECT_EQ (f.controller.targetLabel (5), "Master FX 1 " + effectCatalogue::brandedName (EffectType::reverb));

    auto group = chainWith (ids::channelChain, { makeSlot (EffectType::gain, 77, 3) });
    group.setProperty (ids::channelIndex, 4, nullptr);
    f.project.getChildWithName (ids::channelEffects).appendChild (group, nullptr);
    // Groups already count from one, so channelIndex 4 is shown unchanged, while slot 3 still
    // becomes FX 4.
    EXPECT_EQ (f.controller.targetLabel (77), "Group 4 FX 4 Gain");
}

TEST (EffectsController, AHostedSlotIsLabelledByItsPluginOnceKnown)
{
    ControllerFixture f;
    juce::PluginDescription description;
    description.name = "ZamComp";
    const auto id = f.controller.addHostedEffect (EffectChainTarget::pad, 0, description, -1);
    // A cast to a reference throws std::bad_cast if the effect is not a fake, so a wrong type
    // fails the test here.
    auto& fake = dynamic_cast<FakeHostedEffect&> (*f.controller.findEffect (EffectChainTarget::pad, 0, id));
    // The description already says ZamComp, yet the label uses the catalogue name until the effect
    // object reports a name of its own.
    EXPECT_EQ (f.controller.targetLabel (id), "Pad 1 FX 1 " + effectCatalogue::brandedName (EffectType::hostedPlugin));
    fake.name = "ZamComp";
    EXPECT_EQ (f.controller.targetLabel (id), "Pad 1 FX 1 ZamComp");
}

TEST (EffectsController, GainReductionOfANearlyDrySlotReadsTheFloor)
{
    ControllerFixture f;
    auto slot = makeSlot (EffectType::qvx160Compressor, 3, 0, { { "threshold", -40.0f } });
    // The wet share is above zero, so this covers a slot that is almost dry, not just one that is
    // fully dry.
    slot.setProperty (ids::wetDry, 0.00005, nullptr);
    f.project.getChildWithName (ids::masterEffects).appendChild (slot, nullptr);
    f.controller.bindToProjectState();
    // The returned level is not needed. The call runs audio through the chain, so the reduction is
    // read after processing and not from an idle chain.
    f.renderedLevel (EffectChainTarget::master, 0);
    EXPECT_EQ (f.controller.gainReductionDb (EffectChainTarget::master, 0, 3), -120.0f);
    // No slot has id 4; an unknown id reads the same floor.
    EXPECT_EQ (f.controller.gainReductionDb (EffectChainTarget::master, 0, 4), -120.0f);
}

TEST (EffectsController, LiveParametersChangeTheSoundButNotTheTree)
{
    ControllerFixture f;
    const auto id = f.controller.addEffect (EffectChainTarget::pad, 4, EffectType::gain, -1);
    const auto unity = f.renderedLevel (EffectChainTarget::pad, 4);
    // The level at 0 dB is the divisor below, so a silent render has to stop the test here.
    ASSERT_GT (unity, 0.1f);

    EXPECT_TRUE (f.controller.setParamLive (EffectChainTarget::pad, 4, id, "gain", -12.0f));
    // Dividing by the level at 0 dB leaves only the change: -12 dB is a ratio of about 0.25.
    EXPECT_NEAR (toDecibels (f.renderedLevel (EffectChainTarget::pad, 4) / unity), -12.0f, 0.2f);
    const auto slot = f.controller.slotTree (EffectChainTarget::pad, 4, 0);
    EXPECT_DOUBLE_EQ (static_cast<double> (slot.getChildWithName (ids::effectParams)[juce::Identifier ("gain")]), 0.0);
    EXPECT_FALSE (f.controller.setParamLive (EffectChainTarget::pad, 4, id + 1, "gain", -12.0f));

    // The next edit of the chain rebuilds it from the tree, which still holds 0 dB.
    f.controller.setBypass (EffectChainTarget::pad, 4, id, true);
    // Bypass is switched off again so that the effect is heard, and the level then shows which
    // gain value the rebuilt effect took.
    f.controller.setBypass (EffectChainTarget::pad, 4, id, false);
    EXPECT_NEAR (toDecibels (f.renderedLevel (EffectChainTarget::pad, 4) / unity), 0.0f, 0.2f);

    EXPECT_TRUE (f.controller.setWetDryLive (EffectChainTarget::pad, 4, id, 3.0f));
    // The wet share ends at 1, so the 3.0 passed in is clamped to 1.0.
    EXPECT_EQ (f.controller.findEffect (EffectChainTarget::pad, 4, id)->wet.load(), 1.0f);
}

TEST (EffectsController, BindingAProjectWithoutEffectNodesAppendsThem)
{
    ControllerFixture f;
    f.project.removeChild (f.project.getChildWithName (ids::channelEffects), nullptr);
    f.project.removeChild (f.project.getChildWithName (ids::masterEffects), nullptr);
    f.controller.bindToProjectState();

    // The two adds write below the parent nodes that the bind has just appended. Without those
    // parents the child counts checked below would stay 0.
    f.controller.addEffect (EffectChainTarget::group, 3, EffectType::gain, -1);
    f.controller.addEffect (EffectChainTarget::master, 0, EffectType::delay, -1);
    const auto group = f.project.getChildWithName (ids::channelEffects).getChildWithName (ids::channelChain);
    EXPECT_EQ (static_cast<int> (group[ids::channelIndex]), 3);
    EXPECT_EQ (group.getNumChildren(), 1);
    EXPECT_EQ (f.project.getChildWithName (ids::masterEffects).getNumChildren(), 1);
    EXPECT_EQ (f.chains.groups[2].activeInstanceIds().size(), 1u);
}

TEST (EffectsController, AGroupChainReplacedByATreeWithoutIndexIsStillFound)
{
    ControllerFixture f;
    // Index 40 clamps to 32, and the new tree carries no channelIndex. The controller writes 32
    // into the node, because a group's node is found by that property.
    f.controller.replaceChainTree (EffectChainTarget::group, 40, chainWith (ids::channelChain, { makeSlot (EffectType::gain, 8, 0) }));
    const auto node = f.controller.chainTree (EffectChainTarget::group, 32);
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (static_cast<int> (node[ids::channelIndex]), 32);
    EXPECT_NE (f.chains.groups[31].effectFor (8), nullptr);

    // An invalid tree empties the chain, and the node stays findable.
    f.controller.replaceChainTree (EffectChainTarget::group, 32, {});
    EXPECT_EQ (f.controller.chainTree (EffectChainTarget::group, 32).getNumChildren(), 0);
    EXPECT_EQ (f.chains.groups[31].effectFor (8), nullptr);
}

TEST (EffectsController, ReplacingAChainTellsListenersOnceEach)
{
    ControllerFixture f;
    ChainChangeLog log;
    f.controller.addListener (&log);
    f.controller.addListener (&log);
    // Index -1 clamps to pad 0, and the log shows the clamped value: target 0, index 0. The
    // listener was added twice but is called once, and a single removal is enough to silence the
    // later change to pad 1.
    f.controller.replaceChainTree (EffectChainTarget::pad, -1, chainWith (ids::effectChain, {}));
    f.controller.removeListener (&log);
    f.controller.replaceChainTree (EffectChainTarget::pad, 1, chainWith (ids::effectChain, {}));
    EXPECT_EQ (log.calls, juce::StringArray ({ "0:0" }));
}

TEST (EffectsController, CapturedStatesOfHostedPluginsLandInTheirSlots)
{
    ControllerFixture f;
    juce::PluginDescription description;
    description.name = "Fx";
    const auto id = f.controller.addHostedEffect (EffectChainTarget::group, 2, description, -1);
    auto& fake = dynamic_cast<FakeHostedEffect&> (*f.controller.findEffect (EffectChainTarget::group, 2, id));
    // This handle refers to the slot's live node, so what the captures write shows through it
    // without fetching the slot again.
    auto slot = f.controller.slotTree (EffectChainTarget::group, 2, 0);

    const char bytes[] = { 1, 2, 3 };
    fake.opaque = juce::MemoryBlock (bytes, sizeof (bytes));
    f.controller.captureOpaqueStates();
    EXPECT_EQ (slot[ids::opaqueState].toString(), fake.opaque.toBase64Encoding());

    // An empty state leaves the last one in place.
    fake.opaque.reset();
    f.controller.captureOpaqueStates();
    EXPECT_EQ (slot[ids::opaqueState].toString(), juce::MemoryBlock (bytes, sizeof (bytes)).toBase64Encoding());
    // One add and two captures leave a count of one, so captures do not each make a step of their
    // own.
    EXPECT_EQ (f.steps(), 1);
}
TEST (EffectsController, AHostedPluginOfALoadedProjectThatBecomesReadyIsAnnounced)
{
    ControllerFixture f;
    f.padNode (9).appendChild (chainWith (ids::effectChain, { makeSlot (EffectType::hostedPlugin, 4, 0) }), nullptr);
    f.controller.bindToProjectState();
    ChainChangeLog log;
    // Attached after the bind, so the log holds only what the ready call causes.
    f.controller.addListener (&log);

    auto& fake = dynamic_cast<FakeHostedEffect&> (*f.controller.findEffect (EffectChainTarget::pad, 9, 4));
    // The callback is invoked directly below, so an unset one has to stop the test first.
    ASSERT_TRUE (fake.ready != nullptr);
    fake.ready();
    EXPECT_EQ (log.calls, juce::StringArray ({ "0:9" }));
    // The log was declared after the fixture and is destroyed before it, so it is detached while
    // both still exist.
    f.controller.removeListener (&log);
}
} // namespace
