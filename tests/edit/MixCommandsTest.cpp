/*
 * Runs the define, apply and A/B swap commands of the mixer on a prepared processor and checks
 * them in two ways: by the state they leave in the pads, strips, chains and mix pool, and by the
 * measured level of a tone on pad 0. Most commands go through the processor's undo history, so
 * perform, undo and redo take the path of the real program. Each command reports through its
 * change callback, which here counts the call and brings the engine up to date before the next
 * level is measured. Levels are compared as ratios to a first measurement.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/MixAbSwapCommand.h"
#include "edit/MixApplyCommand.h"
#include "edit/MixDefineCommand.h"
#include "edit/effects/EffectsController.h"
#include "effects/ChainTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/StateTree.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double rate = 26040.0; // the engine's rate: no conversion between engine and host
constexpr int block = 512;
// A gain of one half: 10 to the power of (-6.0206 / 20) is 0.5.
constexpr float halfGainDb = -6.0206f;

/** A prepared processor with a steady tone on pad 0 (struck by host note 36), the output
    stages off so that levels compare linearly. The mix commands are made over its own
    services and performed through its history; their change callback republishes the mix
    as the machine view does. */
struct MixCommands : ::testing::Test, ProcessorFixture
{
    MixCommands()
    {
        p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
        p().getSettingsStore().set (ids::outputStageEnabled, false);
        p().prepareToPlay (rate, block);

        // Three seconds at 26040 Hz are 78120 samples, well beyond the 0.6 s that a level
        // measurement renders.
        const auto samples = makeSine (300.0, rate, static_cast<int> (rate * 3.0), 0.3f);
        auto tone = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (samples.size()));
        tone->copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
        engine().getSampleCache().store ("test:tone", std::move (tone), rate);
        pad (0).assignSampleId ("test:tone");
    }

    // Runs before the fixture base is torn down, while the processor still exists.
    ~MixCommands() override { p().releaseResources(); }

    MixesModel& pool() { return p().getMixesModel(); }
    EditHistory& history() { return p().getEditHistory(); }
    EffectsController& fx() { return p().getEffectsController(); }
    SequencerModel& sequencer() { return p().getSequencerModel(); }
    PadGroupModel& groups() { return p().getPadGroupModel(); }
    MasterStripModel& master() { return p().getMasterStripModel(); }
    PadParameters& pad (int index) { return *p().getPadManager().getPadParametersByIndex (index); }

    // Mutes and solos are worked out again from the sequencer before the mix is pushed. The count
    // lets a test check that perform, undo and redo each report once.
    void republish()
    {
        ++changes;
        engine().applyMuteSoloFromMix (sequencer());
        p().pushMixSnapshot (true);
    }

    // Needs no null check, unlike the two makers below: the define command is created even without
    // services and fails in perform instead.
    std::unique_ptr<MixDefineCommand> define()
    {
        auto command = MixDefineCommand::create (&pool(), &p().getPadManager(), &sequencer(), &fx(), &groups(), &master());
        command->onChanged = [this]
        { republish(); };
        return command;
    }

    // Null when the recall is refused. It is passed on as it is, since several tests look for that
    // result.
    std::unique_ptr<MixApplyCommand> apply (int mixId)
    {
        auto command = MixApplyCommand::create (&pool(), &p().getPadManager(), &sequencer(), mixId, &fx(), &groups(), &master());
        if (command != nullptr)
            command->onChanged = [this]
            { republish(); };
        return command;
    }

    // With swapBack false the mix is compared against the live mixer; with true the mixer held in
    // the alternate comes back. Null when the swap is not possible.
    std::unique_ptr<MixAbSwapCommand> swap (int mixId, bool swapBack)
    {
        auto command = MixAbSwapCommand::create (&pool(), &p().getPadManager(), &sequencer(), mixId, swapBack, &fx(), &groups(), &master());
        if (command != nullptr)
            command->onChanged = [this]
            { republish(); };
        return command;
    }

    /** Stores the live mixer through the history; the new mix's identity. */
    int defineThroughHistory()
    {
        auto command = define();
        // The history takes the command over, so a plain pointer is kept to read the mix, which
        // exists only after perform. It stays valid as long as the history keeps the step.
        auto* raw = command.get();
        EXPECT_TRUE (history().perform (command.release(), -1, "Define Mix"));
        return static_cast<int> (raw->getMix()[ids::mixId]);
    }

    /** A bare stored mix with the identity, appended to the pool. */
    juce::ValueTree addMix (int mixId)
    {
        // A ValueTree is a handle to shared data, so a caller can go on changing the returned mix
        // and the pool sees the change.
        juce::ValueTree mix (ids::mix);
        mix.setProperty (ids::mixId, mixId, nullptr);
        pool().appendMix (mix);
        pool().rebuild();
        return mix;
    }

    static juce::ValueTree padMix (juce::ValueTree& mix, int index)
    {
        // The returned node shares its data with the one in the mix, so properties set on it later
        // belong to the stored mix.
        juce::ValueTree node (ids::padMix);
        node.setProperty (ids::index, index, nullptr);
        mix.appendChild (node, nullptr);
        return node;
    }

    static void addMixFx (juce::ValueTree& mix, const juce::String& target, int index, juce::ValueTree slot)
    {
        juce::ValueTree node (ids::mixFx);
        node.setProperty (ids::fxTarget, target, nullptr);
        node.setProperty (ids::index, index, nullptr);
        // An invalid slot leaves the node without children, which stands for a target with no
        // effect stored.
        if (slot.isValid())
            node.appendChild (slot, nullptr);
        mix.appendChild (node, nullptr);
    }

    /** Renders `seconds`; with `strike`, pad 0 is struck by a host note first. */
    juce::AudioBuffer<float> render (double seconds, bool strike)
    {
        return tulo::test::renderStereo (p(), rate, block, seconds, strike);
    }

    /** The level of pad 0 struck now, between 0.2 s and 0.6 s after the note; the tail of an
        earlier strike is let die out first. */
    float struckLevel()
    {
        // The note-off and the stop end the earlier strike, and 0.1 s of rendering lets the rest
        // fade. Then 0.6 s are rendered with a new strike, and the level is taken over 10416
        // samples from sample 5208 on, past the attack.
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        juce::AudioBuffer<float> buffer (2, block);
        p().processBlock (buffer, off);
        engine().stopAllVoices();
        render (0.1, false);
        const auto out = render (0.6, true);
        return rms (out, 0, static_cast<int> (rate * 0.2), static_cast<int> (rate * 0.4));
    }

    int changes = 0;
};
} // namespace

//==============================================================================
TEST_F (MixCommands, DefiningTakesTheNinetyNinthMixAndRefusesTheHundredth)
{
    // Fills the pool to one below its limit of 99 without leaving undo steps.
    for (int id = 1; id <= 98; ++id)
        addMix (id);

    // The number is settled when the command is made: 98 stored mixes give 99. With no mix made
    // yet the size is its base of 512.
    auto ninetyNinth = define();
    EXPECT_EQ (ninetyNinth->getMixNumber(), 99);
    EXPECT_EQ (ninetyNinth->getSizeInUnits(), 512);
    auto* stored = ninetyNinth.get();
    ASSERT_TRUE (history().perform (ninetyNinth.release(), -1, "Define Mix"));
    EXPECT_EQ (pool().getNumMixes(), 99);
    EXPECT_EQ (stored->getMix()[ids::mixName].toString(), "Mix 99");
    EXPECT_EQ (static_cast<int> (stored->getMix()[ids::mixId]), 99);
    // The position counts from 0, so the 99th mix has index 98 beside identity 99.
    EXPECT_EQ (static_cast<int> (stored->getMix()[ids::index]), 98);

    // Counted before the refused define, to show that a failed perform adds no step to the
    // history.
    const auto undoSteps = history().getUndoManager().getUndoDescriptions().size();
    auto hundredth = define();
    // The command can still be made and offers number 100; the limit is enforced by perform.
    EXPECT_EQ (hundredth->getMixNumber(), 100);
    EXPECT_FALSE (history().perform (hundredth.release(), -1, "Define Mix"));
    EXPECT_EQ (pool().getNumMixes(), 99);
    EXPECT_EQ (history().getUndoManager().getUndoDescriptions().size(), undoSteps);

    // Without any service the command exists but cannot be performed, and its number starts at 1
    // as for an empty pool.
    EXPECT_FALSE (MixDefineCommand::create (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)->perform());
    EXPECT_EQ (MixDefineCommand::create (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)->getMixNumber(), 1);
}

TEST_F (MixCommands, ADefinedMixKeepsItsNameAndIdentityOverUndoAndRedo)
{
    pad (0).setVolume (0.4f);
    sequencer().setPadMuted (5, true);

    auto command = define();
    EXPECT_EQ (command->getMixNumber(), 1);
    EXPECT_FALSE (command->undo()); // nothing made yet
    auto* defined = command.get();
    ASSERT_TRUE (history().perform (command.release(), -1, "Define Mix"));
    EXPECT_EQ (changes, 1);

    const auto mix = defined->getMix();
    EXPECT_EQ (mix[ids::mixName].toString(), "Mix 1");
    const auto id = static_cast<int> (mix[ids::mixId]);
    // Comparing ValueTrees with == asks for the same shared node, not for equal content, so the
    // pool must hold the very mix the command made.
    EXPECT_EQ (pool().findMix (id), mix);
    EXPECT_EQ (pool().nextMixId, id + 1);
    EXPECT_EQ (history().getUndoManager().getUndoDescription(), "Define Mix");
    EXPECT_GE (defined->getSizeInUnits(), 512);

    // What the mixer held is what the mix holds.
    const auto pad0 = state::findChildWithKey (mix, ids::padMix, ids::index, 0);
    // The volume was a float and is read back as a double, hence the small tolerance.
    EXPECT_NEAR (static_cast<double> (pad0[ids::volume]), 0.4, 1.0e-6);
    EXPECT_TRUE (static_cast<bool> (state::findChildWithKey (mix, ids::padMix, ids::index, 5)[ids::padMuted]));

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (pool().getNumMixes(), 0);
    EXPECT_FALSE (pool().findMix (id).isValid());

    ASSERT_TRUE (history().redo());
    EXPECT_EQ (pool().getNumMixes(), 1);
    const auto again = pool().findMix (id);
    // Redo puts the same node back instead of building a new mix, so the name, the identity and
    // any handle to it stay good.
    EXPECT_EQ (again, mix);
    EXPECT_EQ (again[ids::mixName].toString(), "Mix 1");
    EXPECT_EQ (static_cast<int> (again[ids::index]), 0);
}

//==============================================================================
TEST_F (MixCommands, RecallingAMixIsHeardAndUndoBringsTheMixerBack)
{
    const auto plain = struckLevel();
    // Guards the ratios below: with a silent tone the upper limits and the quotients would mean
    // nothing.
    ASSERT_GT (plain, 0.01f);

    auto mix = addMix (1);
    padMix (mix, 0).setProperty (ids::volume, 0.5, nullptr);

    ASSERT_TRUE (history().perform (apply (1).release(), -1, "Apply Mix"));
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.5f);
    const auto recalled = struckLevel();
    // The limits are wide on purpose of the check, which asks for a clear drop without fixing how
    // a volume of 0.5 maps to a level.
    EXPECT_LT (recalled, plain * 0.75f);
    EXPECT_GT (recalled, plain * 0.2f);

    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 1.0f);
    EXPECT_NEAR (struckLevel() / plain, 1.0f, 0.02f);

    // A mix that mutes pad 0, or solos another pad, silences it; undo gives it back.
    state::findChildWithKey (mix, ids::padMix, ids::index, 0).setProperty (ids::padMuted, true, nullptr);
    // A new command is made because the stored mix has changed since the last recall.
    ASSERT_TRUE (history().perform (apply (1).release(), -1, "Apply Mix"));
    EXPECT_TRUE (sequencer().isPadMuted (0));
    EXPECT_LT (struckLevel(), plain * 0.001f);
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (sequencer().isPadMuted (0));
    EXPECT_NEAR (struckLevel() / plain, 1.0f, 0.02f);

    auto soloOther = addMix (2);
    // Pad 0 is not mentioned in this mix and is not muted by it; it falls silent because another
    // pad is soloed.
    padMix (soloOther, 7).setProperty (ids::padSoloed, true, nullptr);
    ASSERT_TRUE (history().perform (apply (2).release(), -1, "Apply Mix"));
    EXPECT_TRUE (sequencer().isPadSoloed (7));
    EXPECT_LT (struckLevel(), plain * 0.001f);
    ASSERT_TRUE (history().undo());
    EXPECT_NEAR (struckLevel() / plain, 1.0f, 0.02f);
}

TEST_F (MixCommands, AbsentValuesRecallTheirDefaultsAndUnsafeOnesAreKeptInRange)
{
    // Moves the pads away from their defaults first, so that a recalled default can be told from a
    // value left alone.
    for (int index = 0; index < numPads; ++index)
    {
        pad (index).setDecayTime (10);
        pad (index).setVolume (0.3f);
    }
    auto mix = addMix (1);
    for (int index = 0; index < numPads; ++index)
        padMix (mix, index).setProperty (ids::attackTime, 4, nullptr); // every value but one absent
    // Three bad values on three pads: a volume below zero, a cutoff that is not a number, and a
    // decay time far too large for a 32-bit integer.
    state::findChildWithKey (mix, ids::padMix, ids::index, 3).setProperty (ids::volume, -2.0, nullptr);
    state::findChildWithKey (mix, ids::padMix, ids::index, 4).setProperty (ids::filterCutoff, std::numeric_limits<double>::quiet_NaN(), nullptr);
    state::findChildWithKey (mix, ids::padMix, ids::index, 5).setProperty (ids::decayTime, 1.0e30, nullptr);

    ASSERT_TRUE (history().perform (apply (1).release(), -1, "Apply Mix"));
    for (int index = 0; index < numPads; ++index)
    {
        const auto& live = pad (index).getLiveSnapshot();
        // Pad 5 holds a stored decay time of its own and is checked after the loop. The other pads
        // lack one and fall back to 31 from the live 10.
        if (index != 5)
        {
            EXPECT_EQ (live.decayTime.get(), 31) << index;
        }
        EXPECT_EQ (live.attackTime.get(), 4) << index;
        // Pad 3's stored -2 is raised to 0. The others have no stored volume and get the default
        // of 1, not the 0.3 they had.
        EXPECT_FLOAT_EQ (live.volume.get(), index == 3 ? 0.0f : 1.0f) << index;
    }
    // Not a number cannot be limited to a range, so the cutoff becomes 500; the decay time of 1e30
    // is held at the largest 32-bit value on the next line.
    EXPECT_FLOAT_EQ (pad (4).getLiveSnapshot().filterCutoff.get(), 500.0f);
    EXPECT_EQ (pad (5).getLiveSnapshot().decayTime.get(), std::numeric_limits<std::int32_t>::max());

    ASSERT_TRUE (history().undo());
    for (int index = 0; index < numPads; ++index)
    {
        EXPECT_EQ (pad (index).getLiveSnapshot().decayTime.get(), 10) << index;
        EXPECT_FLOAT_EQ (pad (index).getLiveSnapshot().volume.get(), 0.3f) << index;
    }
}

TEST_F (MixCommands, GroupAndMasterStripsAreRecalledAndPutBack)
{
    // Group 2 gets a live value that the mix says nothing about, to show that a recall resets it
    // and an undo returns it.
    groups().setGroupStripParam (2, 1, 4.0f);
    auto mix = addMix (1);
    juce::ValueTree group (ids::groupMix);
    group.setProperty (ids::index, 5, nullptr);
    group.setProperty (ids::stripFader, 0.5, nullptr);
    group.setProperty (ids::stripGain, 6.0, nullptr);
    mix.appendChild (group, nullptr);
    juce::ValueTree masterMix (ids::masterMix);
    masterMix.setProperty (ids::stripEqHi, 3.0, nullptr);
    masterMix.setProperty (ids::stripFader, 0.7, nullptr);
    mix.appendChild (masterMix, nullptr);
    // A deep copy, because the recall changes the live tree in place and a second handle would
    // change with it.
    const auto groupsBefore = groups().getGroupsTree().createCopy();

    ASSERT_TRUE (history().perform (apply (1).release(), -1, "Apply Mix"));
    // Strip values are read by number: 0 is the gain, 1 the high EQ and 6 the fader, for groups
    // and master alike.
    EXPECT_FLOAT_EQ (groups().getGroupStripParam (5, 6), 0.5f);
    EXPECT_FLOAT_EQ (groups().getGroupStripParam (5, 0), 6.0f);
    EXPECT_FLOAT_EQ (groups().getGroupStripParam (2, 1), 0.0f); // the mix holds group 2 neutral
    EXPECT_FLOAT_EQ (master().getStripValue (1), 3.0f);
    EXPECT_NEAR (master().getStripValue (6), 0.7f, 1.0e-6f);

    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (groups().getGroupsTree().isEquivalentTo (groupsBefore));
    // The master strip was untouched before the recall, so undo returns it to 0 for the EQ and 1
    // for the fader.
    EXPECT_FLOAT_EQ (master().getStripValue (1), 0.0f);
    EXPECT_FLOAT_EQ (master().getStripValue (6), 1.0f);
}

//==============================================================================
TEST_F (MixCommands, AChainlessMixEmptiesALivePadChainAudiblyAndUndoRestoresIt)
{
    const auto plain = struckLevel();
    // Adding the gain and setting its parameter make one undo step each. Both are undone near the
    // end of the test to get an empty chain again.
    const auto id = fx().addEffect (EffectChainTarget::pad, 0, EffectType::gain, -1);
    ASSERT_GT (id, 0);
    fx().setParam (EffectChainTarget::pad, 0, id, "gain", halfGainDb);
    ASSERT_NEAR (struckLevel() / plain, 0.5f, 0.02f);
    // Copied before the recall so that the recorded chain and the restored one can be compared
    // with it by content.
    const auto liveChain = fx().chainTree (EffectChainTarget::pad, 0).createCopy();

    addMix (1);
    auto command = apply (1);
    ASSERT_NE (command, nullptr);
    // The changes are worked out when the command is made, so they can be read before perform.
    ASSERT_EQ (command->getChainChanges().size(), 1u); // the empty chains are left alone
    const auto& change = command->getChainChanges().front();
    EXPECT_EQ (change.targetKind, 0);
    EXPECT_EQ (change.index, 0);
    // The new state is an empty chain node and not an invalid tree, so perform has something
    // definite to put in place.
    EXPECT_TRUE (change.after.isEquivalentTo (juce::ValueTree (ids::effectChain)));
    EXPECT_TRUE (change.before.isEquivalentTo (liveChain));
    // The size is a fixed 7168 plus the length of both chains as XML text, so long chains weigh
    // more in the history.
    EXPECT_EQ (command->getSizeInUnits(), 7168 + change.before.toXmlString().length() + change.after.toXmlString().length());

    ASSERT_TRUE (history().perform (command.release(), -1, "Apply Mix"));
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::pad, 0)));
    EXPECT_NEAR (struckLevel() / plain, 1.0f, 0.02f);

    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (fx().chainTree (EffectChainTarget::pad, 0).isEquivalentTo (liveChain));
    EXPECT_NEAR (struckLevel() / plain, 0.5f, 0.02f);

    // Over chains that are all empty, a chainless mix changes none.
    ASSERT_TRUE (history().undo()); // the gain's parameter
    ASSERT_TRUE (history().undo()); // the gain itself
    auto quiet = apply (1);
    ASSERT_NE (quiet, nullptr);
    EXPECT_TRUE (quiet->getChainChanges().empty());
    EXPECT_EQ (quiet->getSizeInUnits(), 7168);
}

TEST_F (MixCommands, StoredChainsWithBadTargetsAreIgnoredAndAReverbComesBackFullyWet)
{
    auto mix = addMix (1);
    // Three entries that must be skipped: channel 0, master with an index other than 0, and a
    // target kind that does not exist. The pad entry after them is good.
    addMixFx (mix, "channel", 0, makeSlot (EffectType::gain, 41, 0));
    addMixFx (mix, "master", 1, makeSlot (EffectType::gain, 42, 0));
    addMixFx (mix, "strip", 2, makeSlot (EffectType::gain, 43, 0));
    addMixFx (mix, "pad", 3, makeSlot (EffectType::gain, 44, 0));
    addMixFx (mix, "pad", 3, makeSlot (EffectType::gain, 45, 0)); // the first of a target counts
    auto reverb = makeSlot (EffectType::reverb, 600, 0);
    reverb.setProperty (ids::wetDry, 0.3, nullptr);
    addMixFx (mix, "channel", 7, reverb);
    ASSERT_GT (fx().addEffect (EffectChainTarget::group, 9, EffectType::gain, -1), 0); // live, not in the mix

    auto command = apply (1);
    ASSERT_NE (command, nullptr);
    // Stored slots bring their identities with them. The highest here is 600, so the counter is
    // moved up when the command is made, before anything is performed.
    EXPECT_GE (fx().getNextInstanceId(), 600); // later effects never take a stored identity

    const auto& recorded = command->getChainChanges();
    // Live channels first, then those only the mix has, then the pads.
    ASSERT_EQ (recorded.size(), 3u);
    // Kind 1 is a channel and kind 0 a pad. Group 9 is recorded because its live effect has to go,
    // though the mix does not mention it.
    EXPECT_EQ (recorded[0].targetKind, 1);
    EXPECT_EQ (recorded[0].index, 9);
    EXPECT_EQ (recorded[1].targetKind, 1);
    EXPECT_EQ (recorded[1].index, 7);
    EXPECT_EQ (recorded[2].targetKind, 0);
    EXPECT_EQ (recorded[2].index, 3);

    ASSERT_TRUE (history().perform (command.release(), -1, "Apply Mix"));
    const auto padChain = fx().chainTree (EffectChainTarget::pad, 3);
    ASSERT_EQ (padChain.getNumChildren(), 1);
    // Identity 44 and not 45 shows that the second entry for pad 3 was passed over.
    EXPECT_EQ (static_cast<juce::int64> (padChain.getChild (0)[ids::effectInstanceId]), 44);
    const auto channelChain = fx().chainTree (EffectChainTarget::group, 7);
    ASSERT_EQ (channelChain.getNumChildren(), 1);
    // Stored at 0.3 but recalled at 1, the change being made on the way into the live chain.
    EXPECT_DOUBLE_EQ (static_cast<double> (channelChain.getChild (0)[ids::wetDry]), 1.0);
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::group, 9)));
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::master, 0)));
    // This handle still points at the slot inside the stored mix, so it would show a change made
    // there by mistake.
    EXPECT_DOUBLE_EQ (static_cast<double> (reverb[ids::wetDry]), 0.3); // the stored mix is left as it was

    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::pad, 3)));
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::group, 7)));
    // Undo works both ways: it empties the chains the recall filled and refills the one it
    // emptied.
    EXPECT_TRUE (mixSnapshot::hasEffectSlots (fx().chainTree (EffectChainTarget::group, 9)));
}

TEST_F (MixCommands, ARecallIsRefusedWithoutItsServicesOrItsMix)
{
    addMix (1);
    // Tagged as an alternate instead of a stored mix, yet with an identity by which it can be
    // looked up.
    juce::ValueTree scratch (ids::mixScratch);
    scratch.setProperty (ids::mixId, 2, nullptr);
    pool().appendMix (scratch);

    EXPECT_NE (apply (1), nullptr);
    EXPECT_NE (apply (2), nullptr); // the alternate can be recalled too
    EXPECT_EQ (apply (3), nullptr);
    // The pool, the pads and the sequencer are required; leaving out any one of them gives no
    // command.
    EXPECT_EQ (MixApplyCommand::create (nullptr, &p().getPadManager(), &sequencer(), 1, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ (MixApplyCommand::create (&pool(), nullptr, &sequencer(), 1, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ (MixApplyCommand::create (&pool(), &p().getPadManager(), nullptr, 1, nullptr, nullptr, nullptr), nullptr);

    // Without the optional services only the pads are recalled.
    auto padsOnly = MixApplyCommand::create (&pool(), &p().getPadManager(), &sequencer(), 1, nullptr, nullptr, nullptr);
    ASSERT_NE (padsOnly, nullptr);
    // Performed without a history and with no change callback set, so the command must cope with
    // an empty callback.
    EXPECT_TRUE (padsOnly->perform());
    EXPECT_TRUE (padsOnly->undo());
}

//==============================================================================
TEST_F (MixCommands, ABSwapsKeepTheLiveMixerInAnAlternateTaggedWithTheComparedMix)
{
    // Two bare mixes take identities 1 and 2, so the two defined next get 3 and 4.
    addMix (1);
    addMix (2);
    pad (0).setVolume (0.8f);
    const auto verse = defineThroughHistory();
    ASSERT_EQ (verse, 3);
    pad (0).setVolume (0.6f);
    const auto chorus = defineThroughHistory();
    ASSERT_EQ (chorus, 4);
    pad (0).setVolume (0.3f); // the live mixer, unlike either
    const auto plain = struckLevel();
    // The two defines above were counted as well. From here on the count covers the swaps and
    // their undos alone.
    changes = 0;

    EXPECT_EQ (swap (verse, true), nullptr); // nothing to swap back to yet
    // No mix has this identity, so there is nothing to compare with.
    EXPECT_EQ (swap (77, false), nullptr);

    auto first = swap (verse, false);
    ASSERT_NE (first, nullptr);
    EXPECT_GE (first->getSizeInUnits(), 512);
    ASSERT_TRUE (history().perform (first.release(), -1, "A/B Mix"));
    EXPECT_EQ (changes, 1);
    // The live 0.3 has moved into the alternate, tagged with the compared mix, and the mix's 0.8
    // is now live.
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.8f);
    auto alternate = pool().firstScratch();
    ASSERT_TRUE (alternate.isValid());
    const auto alternateId = static_cast<int> (alternate[ids::mixId]);
    // The alternate draws an identity of its own, so a lookup cannot confuse it with a stored mix.
    EXPECT_NE (alternateId, verse);
    EXPECT_NE (alternateId, chorus);
    EXPECT_EQ (static_cast<int> (alternate[ids::abTargetMixId]), verse);
    EXPECT_NEAR (static_cast<double> (state::findChildWithKey (alternate, ids::padMix, ids::index, 0)[ids::volume]), 0.3, 1.0e-6);
    EXPECT_EQ (pool().getNumMixes(), 4); // the alternate is no stored mix
    EXPECT_EQ (swap (alternateId, false), nullptr); // and never a compare target

    EXPECT_EQ (swap (chorus, false), nullptr) << "comparing another mix would overwrite the one held";

    ASSERT_TRUE (history().perform (swap (verse, true).release(), -1, "A/B Mix"));
    // The volume comes from the alternate, which is dropped in the same step.
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.3f);
    EXPECT_NEAR (struckLevel() / plain, 1.0f, 0.02f);
    EXPECT_FALSE (pool().firstScratch().isValid()) << "back on the own mixer, nothing is held";
    EXPECT_EQ (swap (verse, true), nullptr);

    // Another mix compared keeps the mixer in a new alternate.
    ASSERT_TRUE (history().perform (swap (chorus, false).release(), -1, "A/B Mix"));
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.6f);
    alternate = pool().firstScratch();
    // The identity of the dropped alternate is not handed out again, so undoing the earlier swaps
    // can bring that one back without a clash.
    EXPECT_NE (static_cast<int> (alternate[ids::mixId]), alternateId);
    EXPECT_EQ (static_cast<int> (alternate[ids::abTargetMixId]), chorus);
    EXPECT_NEAR (static_cast<double> (state::findChildWithKey (alternate, ids::padMix, ids::index, 0)[ids::volume]), 0.3, 1.0e-6);
    // Three swaps performed since the count was set to zero.
    EXPECT_EQ (changes, 3);

    ASSERT_TRUE (history().undo());
    // Undoing the chorus comparison gives the live mixer its 0.3 back and removes the alternate
    // made for it.
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.3f);
    EXPECT_FALSE (pool().firstScratch().isValid());
    ASSERT_TRUE (history().undo());
    // Undoing the swap back returns to the comparison with the verse: 0.8 is live again and the
    // 0.3 is held.
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.8f);
    EXPECT_EQ (static_cast<int> (pool().firstScratch()[ids::mixId]), alternateId) << "the undone swap back holds the mixer again";
    EXPECT_EQ (static_cast<int> (pool().firstScratch()[ids::abTargetMixId]), verse);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.3f);
    EXPECT_FALSE (pool().firstScratch().isValid()); // made by the first press, gone with it
    // Three performs and three undos, one report each.
    EXPECT_EQ (changes, 6);
}

TEST_F (MixCommands, ARedoAfterTheAlternateWasDiscardedMakesItAgain)
{
    pad (0).setVolume (0.8f);
    const auto mixId = defineThroughHistory();
    pad (0).setVolume (0.3f);

    ASSERT_TRUE (history().perform (swap (mixId, false).release(), -1, "A/B Mix"));
    // A deep copy including the identity and the tag, to compare with the alternates made again
    // below.
    const auto alternate = pool().firstScratch().createCopy();
    // Done outside the history, so the swap step is not told that its alternate has gone.
    pool().discardAlternate(); // as a plain recall does
    EXPECT_FALSE (pool().firstScratch().isValid());

    ASSERT_TRUE (history().undo());
    // Undo finds no alternate in the pool and still restores 0.3, so the command must carry the
    // old mixer itself.
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.3f);
    EXPECT_FALSE (pool().firstScratch().isValid());

    ASSERT_TRUE (history().redo());
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.8f);
    // Redo builds the alternate with equal content, down to its identity, and not with a newly
    // drawn one.
    EXPECT_TRUE (pool().firstScratch().isEquivalentTo (alternate));

    // A swap back whose alternate is gone by the time of its undo brings it back as it was.
    ASSERT_TRUE (history().perform (swap (mixId, true).release(), -1, "A/B Mix"));
    pool().discardAlternate();
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.8f);
    // The undone swap back restores the alternate from its own record, since the pool no longer
    // holds one.
    EXPECT_TRUE (pool().firstScratch().isEquivalentTo (alternate));
}
