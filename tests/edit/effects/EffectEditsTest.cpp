/*
 * Drives the effect-chain edits of EffectsController and reads back what they leave behind. Most
 * tests send edits through a ControllerFixture, then look at the chain's value tree, at the number
 * and label of the undo steps, and in places at the live chain that the edits keep in step with
 * the tree. An edit that is refused or changes nothing must leave the step count alone. The last
 * two tests differ: one runs EffectChainCommand by hand, the other measures the sound of a real
 * engine.
 */
#include "ControllerTestSupport.h"

#include "edit/EffectChainCommand.h"
#include "engine/EngineChainSet.h"
#include "engine/core/EngineTestSupport.h"
#include "hosting/HostedSlotFields.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

constexpr auto pad = EffectChainTarget::pad;
constexpr auto group = EffectChainTarget::group;
constexpr auto master = EffectChainTarget::master;

// Builds a loose chain of gain slots with ids 100, 101 and so on in list order. The indices are
// stored as given, so a test can also feed in ones outside the range, such as 20 and -4.
juce::ValueTree chainAt (std::initializer_list<int> indices)
{
    juce::ValueTree chain (ids::effectChain);
    juce::int64 id = 100;
    for (const auto index : indices)
        chain.appendChild (makeSlot (EffectType::gain, id++, index), nullptr);
    return chain;
}

// Returns the indices in child order, not sorted, so an expected list also shows where in the tree
// a new slot was put.
std::vector<int> slotIndices (const juce::ValueTree& chain)
{
    std::vector<int> indices;
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot))
            indices.push_back (static_cast<int> (slot[ids::slotIndex]));
    return indices;
}

TEST (EffectEdits, FreeSlotIndices)
{
    struct Case
    {
        std::initializer_list<int> used;
        int requested;
        int expected;
    };
    // A negative request means the first free index, so { 0, 3, 5 } gives 1. Any other request is
    // granted unchanged if it is free and below 16, and -1 reports a refusal. In the last row 20
    // and -4 lie outside the range and occupy nothing, so 0 is still free.
    const Case cases[] = {
        { { 0, 3, 5 }, 3, -1 },
        { { 0, 3, 5 }, -1, 1 },
        { { 0, 3, 5 }, 4, 4 },
        { { 0, 3, 5 }, 16, -1 },
        { {}, -5, 0 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, -1, -1 },
        { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, 15, -1 },
        { { 20, -4 }, -1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EffectsController::findFreeSlotIndex (chainAt (c.used), c.requested), c.expected) << c.requested;

    // A slot without an index marks nothing.
    juce::ValueTree chain (ids::effectChain);
    // A missing property would read as 0 when cast to int, so asking for index 0 is what tells a
    // slot without an index from a slot at 0.
    chain.appendChild (makeSlot (EffectType::gain, 1), nullptr);
    EXPECT_EQ (EffectsController::findFreeSlotIndex (chain, 0), 0);
}

TEST (EffectEdits, AddingRefusesTakenOrMissingIndices)
{
    ControllerFixture f;
    auto node = f.padNode (0);
    node.appendChild (chainAt ({ 0, 3, 5 }), nullptr);
    // The chain went straight into the project tree and not through the controller, so the
    // controller is bound after that to work from it.
    f.controller.bindToProjectState();
    // Index 3 is held. A refused add returns 0, which is never the id of an added effect here, and
    // it records no step.
    EXPECT_EQ (f.controller.addEffect (pad, 0, EffectType::gain, 3), 0);
    EXPECT_EQ (f.steps(), 0);
    EXPECT_GT (f.controller.addEffect (pad, 0, EffectType::gain, -1), 0);
    // The new slot takes index 1, the first gap, but is appended as the last child. Child order
    // and slot order can therefore differ.
    EXPECT_EQ (slotIndices (f.controller.chainTree (pad, 0)), (std::vector<int> { 0, 3, 5, 1 }));
}

TEST (EffectEdits, AFirstEditMakesThePadChainOutsideTheStep)
{
    ControllerFixture f;
    const auto id = f.controller.addEffect (pad, 6, EffectType::delay, -1);
    auto node = f.padNode (6).getChildWithName (ids::effectChain);
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (node.getNumChildren(), 1);
    EXPECT_EQ (f.steps(), 1);
    EXPECT_EQ (f.lastLabel(), "Add delay");
    // An edit on a pad chain leaves that pad as the history's current one. The group edit in
    // RemovingLeavesAGapThatTheNextAddFills leaves -1 instead.
    EXPECT_EQ (f.history.getCurrentPad(), 6);

    ASSERT_TRUE (f.history.undo());
    // Undo takes back the slot but not the chain node that the first edit had to create. The node
    // stays behind empty, because making it is not part of the recorded step.
    EXPECT_TRUE (f.padNode (6).getChildWithName (ids::effectChain).isValid());
    EXPECT_EQ (f.padNode (6).getChildWithName (ids::effectChain).getNumChildren(), 0);
    EXPECT_EQ (f.controller.findEffect (pad, 6, id), nullptr);
    ASSERT_TRUE (f.history.redo());
    // Redo restores the slot with the id it had before, so an id kept by a caller is valid again.
    EXPECT_NE (f.controller.findEffect (pad, 6, id), nullptr);
}

TEST (EffectEdits, NewSlotsStartAtTheirDefaults)
{
    ControllerFixture f;
    const auto vinyl = f.controller.addEffect (master, 0, EffectType::vinyl, -1);
    const auto delay = f.controller.addEffect (master, 0, EffectType::delay, -1);
    const auto chain = f.controller.chainTree (master, 0);
    const auto vinylSlot = EffectsController::findSlotById (chain, vinyl);
    const auto delaySlot = EffectsController::findSlotById (chain, delay);
    // This is 0.2f widened to double. The default passes through a float before it is stored, so
    // an exact comparison with 0.2 would fail.
    EXPECT_EQ (static_cast<double> (vinylSlot[ids::wetDry]), 0.20000000298023224);
    EXPECT_EQ (static_cast<double> (delaySlot[ids::wetDry]), 1.0);
    EXPECT_FALSE (static_cast<bool> (delaySlot[ids::bypass]));

    const auto params = delaySlot.getChildWithName (ids::effectParams);
    const auto reference = effectCatalogue::createEffect (EffectType::delay);
    // A new slot stores a value for each descriptor, even though all of them are still at their
    // defaults.
    ASSERT_EQ (params.getNumProperties(), (int) reference->descriptors.size());
    for (const auto& descriptor : reference->descriptors)
        EXPECT_FLOAT_EQ (static_cast<float> (params[juce::Identifier (descriptor.id)]), descriptor.defaultValue) << descriptor.id;
}

TEST (EffectEdits, RemovingLeavesAGapThatTheNextAddFills)
{
    ControllerFixture f;
    std::vector<juce::int64> added;
    for (int i = 0; i < 3; ++i)
        added.push_back (f.controller.addEffect (group, 5, EffectType::gain, -1));
    // The removed slot held index 1. The others are not renumbered, so 0 and 2 remain, and the
    // next add takes the free 1 and is appended after them.
    f.controller.removeEffect (group, 5, added[1]);
    EXPECT_EQ (f.lastLabel(), "Remove effect");
    EXPECT_EQ (f.history.getCurrentPad(), -1);
    EXPECT_EQ (slotIndices (f.controller.chainTree (group, 5)), (std::vector<int> { 0, 2 }));
    f.controller.addEffect (group, 5, EffectType::gain, -1);
    EXPECT_EQ (slotIndices (f.controller.chainTree (group, 5)), (std::vector<int> { 0, 2, 1 }));

    const auto before = f.steps();
    // No slot has this id, so the call must pass without recording a step.
    f.controller.removeEffect (group, 5, 9999);
    EXPECT_EQ (f.steps(), before);
}

TEST (EffectEdits, ReorderingSwapsWithTheHolderAndClampsTheIndex)
{
    ControllerFixture f;
    std::vector<juce::int64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back (f.controller.addEffect (pad, 1, EffectType::gain, -1));
    // Fetches the chain again on each call, so that it reads the state after the latest edit.
    auto indexOf = [&f] (juce::int64 id)
    { return static_cast<int> (EffectsController::findSlotById (f.controller.chainTree (pad, 1), id)[ids::slotIndex]); };

    // Index 2 is held by ids[2], so the two trade places: ids[0] goes from 0 to 2, ids[2] from 2
    // to 0, and ids[1] stays at 1.
    f.controller.reorderEffect (pad, 1, ids[0], 2);
    EXPECT_EQ (f.lastLabel(), "Reorder effect");
    EXPECT_EQ (indexOf (ids[0]), 2);
    EXPECT_EQ (indexOf (ids[2]), 0);
    EXPECT_EQ (indexOf (ids[1]), 1);

    // 20 is clamped to 15, the last index. No slot holds 15, so nothing is swapped and index 1 is
    // simply left free.
    f.controller.reorderEffect (pad, 1, ids[1], 20);
    EXPECT_EQ (indexOf (ids[1]), 15);
    EXPECT_EQ (indexOf (ids[0]), 2);

    const auto before = f.steps();
    // The slot is already at 15, so this is no change. The indices are now 0, 2 and 15 for ids[2],
    // ids[0] and ids[1], which is the order the live chain is expected to run in.
    f.controller.reorderEffect (pad, 1, ids[1], 15);
    EXPECT_EQ (f.steps(), before);

    // The live chain runs in slot order.
    EXPECT_EQ (f.controller.chainFor (pad, 1).activeInstanceIds(), (std::vector<juce::int64> { ids[2], ids[0], ids[1] }));
}

TEST (EffectEdits, EditsThatChangeNothingRecordNothing)
{
    ControllerFixture f;
    const auto id = f.controller.addEffect (pad, 0, EffectType::gain, -1);
    ASSERT_EQ (f.steps(), 1);

    // The first three calls set what a new gain slot already holds: not bypassed, fully wet, 0 for
    // its gain.
    f.controller.setBypass (pad, 0, id, false);
    f.controller.setWetDry (pad, 0, id, 1.0f);
    f.controller.setParam (pad, 0, id, "gain", 0.0f);
    // An empty parameter name is ignored, even with a value that would be a change.
    f.controller.setParam (pad, 0, id, "", 3.0f);
    // Spaces alone are trimmed to nothing, which equals having no sidechain source.
    f.controller.setSidechainSource (pad, 0, id, "   ");
    // The next id belongs to no slot.
    f.controller.setBypass (pad, 0, id + 1, true);
    f.controller.setHostedKnobParams (pad, 0, id, {});
    // The presets here are invalid trees. That differs from a valid chain preset without children,
    // which does empty the chain and records a step.
    f.controller.applyEffectPreset (pad, 0, id, {});
    f.controller.applyChainPreset (pad, 0, {});
    EXPECT_EQ (f.steps(), 1);
}

TEST (EffectEdits, ValuesAreClampedAndLabelled)
{
    ControllerFixture f;
    const auto id = f.controller.addEffect (pad, 0, EffectType::gain, -1);
    auto slot = [&f, id]
    { return EffectsController::findSlotById (f.controller.chainTree (pad, 0), id); };

    // Moves the value off its default of 1.0 first. Otherwise 1.7, clamped to 1.0, would be no
    // change and would record no step or label.
    f.controller.setWetDry (pad, 0, id, 0.5f);
    f.controller.setWetDry (pad, 0, id, 1.7f);
    EXPECT_EQ (f.lastLabel(), "Set wet/dry");
    EXPECT_EQ (static_cast<double> (slot()[ids::wetDry]), 1.0);
    f.controller.setWetDry (pad, 0, id, -0.2f);
    EXPECT_EQ (static_cast<double> (slot()[ids::wetDry]), 0.0);

    f.controller.setBypass (pad, 0, id, true);
    EXPECT_EQ (f.lastLabel(), "Bypass effect");
    // The label follows the new state, so one setter yields two different labels.
    f.controller.setBypass (pad, 0, id, false);
    EXPECT_EQ (f.lastLabel(), "Enable effect");

    f.controller.setParam (pad, 0, id, "gain", -3.0f);
    EXPECT_EQ (f.lastLabel(), "Set gain");

    // The source is trimmed before it is stored, so "  pad:3 " becomes "pad:3".
    f.controller.setSidechainSource (pad, 0, id, "  pad:3 ");
    EXPECT_EQ (f.lastLabel(), "Set sidechain");
    EXPECT_EQ (slot()[ids::sidechainSource].toString(), "pad:3");
    f.controller.setSidechainSource (pad, 0, id, "   ");
    EXPECT_EQ (f.lastLabel(), "Clear sidechain");
    // Clearing removes the property instead of storing an empty text.
    EXPECT_FALSE (slot().hasProperty (ids::sidechainSource));
}

TEST (EffectEdits, SettingAParamOnASlotWithoutParamsCreatesThem)
{
    ControllerFixture f;
    juce::PluginDescription description;
    // The description has no name, so the label falls back to "Plugin".
    const auto id = f.controller.addHostedEffect (pad, 2, description, -1);
    EXPECT_EQ (f.lastLabel(), "Add Plugin");
    // A hosted slot is added without a parameter node. The first value set on it creates that node
    // as the slot's last child.
    f.controller.setParam (pad, 2, id, "cutoff", 0.25f);
    // The last argument is a slot index, not an effect id. This slot got index 0 as the first in
    // its chain.
    const auto slot = f.controller.slotTree (pad, 2, 0);
    EXPECT_EQ (slot.getChild (slot.getNumChildren() - 1).getType(), ids::effectParams);
    EXPECT_EQ (static_cast<double> (slot.getChildWithName (ids::effectParams)[juce::Identifier ("cutoff")]), 0.25);
}

TEST (EffectEdits, HostedAddsRefuseInstrumentsAndGenerators)
{
    ControllerFixture f;
    juce::PluginDescription instrument;
    instrument.isInstrument = true;
    juce::PluginDescription generator;
    // isInstrument stays false here, so the refusal has to come from the text of the identifier.
    generator.fileOrIdentifier = "AudioUnit:Generators/aumu,abcd";
    EXPECT_EQ (f.controller.addHostedEffect (pad, 0, instrument, -1), 0);
    EXPECT_EQ (f.controller.addHostedEffect (pad, 0, generator, -1), 0);
    EXPECT_EQ (f.steps(), 0);

    juce::PluginDescription effect;
    effect.name = "ZamEQ2";
    effect.uniqueId = 77;
    effect.pluginFormatName = "VST3";
    effect.fileOrIdentifier = "/usr/lib/vst3/ZamEQ2.vst3";
    const auto id = f.controller.addHostedEffect (pad, 0, effect, 4);
    // The slot was asked for at index 4, so it is looked up there. The plugin's description sits
    // in a child node of the slot.
    const auto hosted = f.controller.slotTree (pad, 0, 4).getChildWithName (ids::hostedPlugin);
    EXPECT_EQ (f.lastLabel(), "Add ZamEQ2");
    EXPECT_EQ (static_cast<int> (hosted[ids::hostedFormatVersion]), 1);
    EXPECT_EQ (static_cast<int> (hosted[ids::pluginUid]), 77);
    EXPECT_EQ (hosted[ids::pluginFileOrId].toString(), "/usr/lib/vst3/ZamEQ2.vst3");
    EXPECT_EQ (f.controller.chainFor (pad, 0).effectFor (id)->getType(), EffectType::hostedPlugin);
}

TEST (EffectEdits, AssigningAKnobDropsTheStoredValueOfItsParameter)
{
    ControllerFixture f;
    const auto id = f.controller.addHostedEffect (pad, 0, {}, -1);
    f.controller.setParam (pad, 0, id, "drive", 0.7f);
    f.controller.setParam (pad, 0, id, "tone", 0.3f);
    const auto before = f.steps();

    // The position in the list is the knob: the first knob stays empty and the second takes
    // "drive".
    f.controller.setHostedKnobParams (pad, 0, id, { "", "drive" });
    // The knob list and the dropped value change together in one step, so a single undo brings
    // both back.
    EXPECT_EQ (f.steps(), before + 1);
    EXPECT_EQ (f.lastLabel(), "Assign plugin knob");
    auto slot = f.controller.slotTree (pad, 0, 0);
    // Six knobs are stored as one text with five line breaks between them, so the empty knobs
    // after "drive" still count and reading gives six entries.
    EXPECT_EQ (slot[ids::hostedKnobParams].toString(), "\ndrive\n\n\n\n");
    EXPECT_EQ (hostedSlot::readKnobParams (slot), juce::StringArray ({ "", "drive", "", "", "", "" }));
    EXPECT_FALSE (slot.getChildWithName (ids::effectParams).hasProperty ("drive"));
    EXPECT_TRUE (slot.getChildWithName (ids::effectParams).hasProperty ("tone"));

    // Seven empty names are more than there are knobs, and none assigns anything. The property is
    // removed rather than stored as bare line breaks.
    f.controller.setHostedKnobParams (pad, 0, id, { "", "", "", "", "", "", "" });
    EXPECT_FALSE (f.controller.slotTree (pad, 0, 0).hasProperty (ids::hostedKnobParams));
    // The first undo takes back the clearing, the second the assignment, and with it the stored
    // "drive" value returns.
    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.undo());
    EXPECT_TRUE (f.controller.slotTree (pad, 0, 0).getChildWithName (ids::effectParams).hasProperty ("drive"));
}

TEST (EffectEdits, AnEffectPresetKeepsAReverbFullyWet)
{
    ControllerFixture f;
    juce::ValueTree preset (ids::effectPreset);
    preset.setProperty (ids::wetDry, "0.4", nullptr); // as read back from the settings file
    juce::ValueTree params (ids::effectParams);
    params.setProperty ("feedback", "12.5", nullptr);
    preset.appendChild (params, nullptr);

    const auto reverb = f.controller.addEffect (pad, 0, EffectType::reverb, -1);
    const auto delay = f.controller.addEffect (pad, 0, EffectType::delay, -1);
    // Sets the reverb to half wet first, so that finding 1.0 later shows the preset raised it and
    // did not merely leave it alone.
    f.controller.setWetDry (pad, 0, reverb, 0.5f);
    f.controller.applyEffectPreset (pad, 0, reverb, preset);
    f.controller.applyEffectPreset (pad, 0, delay, preset);
    EXPECT_EQ (f.lastLabel(), "Apply preset");

    const auto chain = f.controller.chainTree (pad, 0);
    EXPECT_EQ (static_cast<double> (EffectsController::findSlotById (chain, reverb)[ids::wetDry]), 1.0);
    const auto delaySlot = EffectsController::findSlotById (chain, delay);
    EXPECT_NEAR (static_cast<double> (delaySlot[ids::wetDry]), 0.4, 1.0e-6);
    const auto stored = delaySlot.getChildWithName (ids::effectParams);
    // A new delay stores one value for each descriptor. After the preset only the parameter that
    // the preset names is stored.
    EXPECT_EQ (stored.getNumProperties(), 1);
    // The text "12.5" must reach the live effect as a number.
    EXPECT_FLOAT_EQ (f.controller.findEffect (pad, 0, delay)->values[(size_t) f.controller.findEffect (pad, 0, delay)->findParamIndex ("feedback")].load(), 12.5f);
}

TEST (EffectEdits, AChainPresetRenumbersKeepsSixteenAndSkipsUnknownTypes)
{
    ControllerFixture f;
    // Puts an effect at index 7 whose id must be gone afterwards, and below which no new id may
    // fall.
    const auto old = f.controller.addEffect (pad, 3, EffectType::gain, 7);
    juce::ValueTree preset (ids::chainPreset);
    auto unknown = makeSlot (EffectType::gain, 0);
    unknown.setProperty (ids::effectType, "noSuchEffect", nullptr);
    preset.appendChild (unknown, nullptr);
    // With the unknown slot in front, the preset has 21 children. The unknown one takes up no
    // place, so i = 0 to 15 fill the sixteen indices and i = 16 to 19 are dropped.
    for (int i = 0; i < 20; ++i)
    {
        auto slot = makeSlot (i == 0 ? EffectType::reverb : EffectType::gain, 0, -1, { { "gain", -1.0f * (float) i } });
        slot.setProperty (ids::wetDry, 0.5, nullptr);
        if (i == 1)
            slot.setProperty (ids::bypass, true, nullptr);
        preset.appendChild (slot, nullptr);
    }

    f.controller.applyChainPreset (pad, 3, preset);
    EXPECT_EQ (f.lastLabel(), "Apply chain preset");
    const auto chain = f.controller.chainTree (pad, 3);
    ASSERT_EQ (chain.getNumChildren(), 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto slot = chain.getChild (i);
        EXPECT_EQ (static_cast<int> (slot[ids::slotIndex]), i);
        EXPECT_GT (static_cast<juce::int64> (slot[ids::effectInstanceId]), old);
        // All the slots were saved half wet, but the reverb at index 0 is forced to fully wet, as
        // with a single-effect preset.
        EXPECT_EQ (static_cast<double> (slot[ids::wetDry]), i == 0 ? 1.0 : 0.5);
        EXPECT_EQ (static_cast<bool> (slot[ids::bypass]), i == 1);
        if (i > 0)
        {
            EXPECT_FLOAT_EQ (static_cast<float> (slot.getChildWithName (ids::effectParams)[juce::Identifier ("gain")]), -1.0f * (float) i);
        }
    }
    EXPECT_EQ (f.controller.findEffect (pad, 3, old), nullptr);

    // An empty preset empties the chain in one step.
    const auto before = f.steps();
    f.controller.applyChainPreset (pad, 3, juce::ValueTree (ids::chainPreset));
    EXPECT_EQ (f.controller.chainTree (pad, 3).getNumChildren(), 0);
    EXPECT_EQ (f.steps(), before + 1);
}

TEST (EffectEdits, UndoAndRedoTellTheListenersEachTime)
{
    ControllerFixture f;
    ChainChangeLog log;
    f.controller.addListener (&log);
    const auto id = f.controller.addEffect (group, 9, EffectType::gain, -1);
    f.controller.setParam (group, 9, id, "gain", -2.0f);
    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.redo());
    // One call for each of the five actions: add, set, undo, undo, redo. The text is the target as
    // a number, 1 for the group, then the chain's index.
    EXPECT_EQ (log.calls, juce::StringArray ({ "1:9", "1:9", "1:9", "1:9", "1:9" }));
    // The log is destroyed before the fixture, so it must leave the controller's listeners first.
    f.controller.removeListener (&log);
}

TEST (EffectEdits, TheCommandHandsEitherTreeToTheController)
{
    ControllerFixture f;
    juce::ValueTree before (ids::effectChain);
    auto after = chainAt ({ 0 });
    // The 2 is the master target, as the reads through master below show. The trees are the
    // chain's contents before and after the edit.
    EffectChainCommand command (&f.controller, 2, 0, before, after);
    auto changes = 0;
    command.onChanged = [&changes]
    { ++changes; };
    EXPECT_EQ (command.getSizeInUnits(), 512);
    EXPECT_TRUE (command.perform());
    EXPECT_EQ (f.controller.chainTree (master, 0).getNumChildren(), 1);
    EXPECT_TRUE (command.undo());
    EXPECT_EQ (f.controller.chainTree (master, 0).getNumChildren(), 0);
    // The callback runs once for perform and once for undo.
    EXPECT_EQ (changes, 2);

    // Without a controller there is nothing to change, yet the command still reports success.
    // JUCE's UndoManager clears its whole history when an undo or redo reports failure.
    EffectChainCommand detached (nullptr, 0, 0, {}, {});
    EXPECT_TRUE (detached.perform());
}

TEST (EffectEdits, AnAddedGainAtMinusSixHalvesTheEngineOutputAndUndoRestoresIt)
{
    EngineFixture e;
    EditHistory history;
    EngineChainSet chains (e.engine);
    EffectsController controller (e.project, e.pads, chains, history);
    controller.bindToProjectState();
    e.load (0, toneBuffer (300.0, 2.0, 0.2f));

    // Plays pad 0 and measures 4096 samples from sample 8192 on, which leaves the start of the
    // note out of the level.
    auto level = [&e]
    {
        e.engine.triggerPad (0, 1.0f);
        const auto out = e.render (16384);
        return rms (out, 0, 8192, 4096);
    };
    const auto unity = level();
    // Guards the ratios below, which would mean nothing if the pad were silent.
    ASSERT_GT (unity, 0.01f);

    const auto id = controller.addEffect (pad, 0, EffectType::gain, -1);
    // The gain is in decibels: 10 to the power of -6.0206 / 20 is 0.5.
    controller.setParam (pad, 0, id, "gain", -6.0206f);
    EXPECT_NEAR (level() / unity, 0.5f, 0.01f);

    // Two undos, one for the value and one for the add, so the chain is empty again for the last
    // measurement.
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (level() / unity, 1.0f, 0.01f);
}
} // namespace
