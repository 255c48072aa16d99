/*
 * Exercises the commands that copy or swap pads, clear banks and clear the sequencer, on a full
 * processor with its own history and project tree. Tests put tones, fake instruments and chains on
 * pads, run a command through the history, and then check both the tree and the rendered sound.
 * Measuring the sound matters because the engine's samples, instruments and chains have to follow
 * the tree after an undo. Transfers also depend on pads not being busy, which is checked when a
 * command is made, performed, undone and redone.
 */
#include "FakeInstrumentPlugin.h"
#include "UndoRoundTrip.h"
#include "edit/ChainTrees.h"
#include "edit/ClearBankCommand.h"
#include "edit/ClearSequencerCommand.h"
#include "edit/InstrumentController.h"
#include "edit/PadTransferCommand.h"
#include "effects/ChainTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/SignalAnalysis.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double rate = 26040.0;
constexpr int blockSize = 128;

/** A processor whose engine runs at the engine rate with fake tone instruments, with an
    instrument controller and the chain trees over it. */
struct PadTransferCommands : ::testing::Test, ProcessorFixture
{
    PadTransferCommands()
    {
        engine().prepare (rate, blockSize);
        engine().instrumentHost().setInstrumentFactory ([this]
                                                        { return std::make_unique<FakePluginInstrument> (world); });
        controller = std::make_unique<InstrumentController> (pads(), engine(), history());
    }

    PadManager& pads() { return p().getPadManager(); }
    EditHistory& history() { return p().getEditHistory(); }
    juce::ValueTree& root() { return p().getProjectState(); }
    PadParameters& pad (int index) { return *pads().getPadParametersByIndex (index); }

    void loadTone (int index, double frequency, float level = 0.5f)
    {
        const auto buffer = makeToneBuffer (2, frequency, rate, (int) rate, level);
        // The key is made from pad and frequency, so loading the same tone on the same pad again
        // names the same cache entry.
        const auto key = "test:tone:" + juce::String (index) + ":" + juce::String (frequency);
        engine().getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (buffer), rate);
        pad (index).assignSampleId (key);
    }

    /** Hits the pad alone and renders 0.2 s; the left side. */
    juce::AudioBuffer<float> hit (int index)
    {
        // Voices are stopped and one block is rendered and thrown away, so that the end of an
        // earlier hit does not leak into this measurement.
        engine().stopAllVoices();
        juce::AudioBuffer<float> piece (2, blockSize);
        piece.clear();
        engine().renderPadBlock (piece, blockSize);
        engine().triggerPad (index, 1.0f);
        const auto total = (int) (rate * 0.2);
        juce::AudioBuffer<float> out (1, total);
        for (int done = 0; done < total; done += blockSize)
        {
            // 0.2 s at 26040 Hz is 5208 samples, which is 40 blocks of 128 and a last one of 88.
            // Without the limit the final copy would run past the end of `out`.
            const auto n = juce::jmin (blockSize, total - done);
            piece.clear();
            engine().renderPadBlock (piece, n);
            out.copyFrom (0, done, piece, 0, 0, n);
        }
        engine().releasePad (index);
        return out;
    }

    float levelDb (int index) { return toDecibels (rms (hit (index), 0)); }

    /** The pitch of the pad's sound, from its rate of upward zero crossings. */
    double pitchOf (int index)
    {
        const auto out = hit (index);
        return estimateFrequency (out, rate);
    }

    // Counts upward crossings and scales them to a second. For hit()'s 5208 samples one crossing
    // is worth 26040 / 5208 = 5 Hz, so a 200 Hz tone gives about 40 crossings and a tolerance of
    // 20 Hz allows four miscounted ones. Silence has no crossings and gives 0.
    static double estimateFrequency (const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        int crossings = 0;
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i - 1) < 0.0f && buffer.getSample (0, i) >= 0.0f)
                ++crossings;
        return crossings * sampleRate / buffer.getNumSamples();
    }

    FakeInstrumentWorld world;
    std::unique_ptr<InstrumentController> controller;
    ChainTrees chains { p().getProjectState(), &p().getPadManager(), &p().getAudioEngine() };
};
} // namespace

TEST_F (PadTransferCommands, CanTransferRefusesTheSamePadInstrumentsLoadingPadsAndBadIndices)
{
    EXPECT_TRUE (PadTransferCommand::canTransfer (&pads(), 0, 1));
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), 3, 3));
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), -1, 3));
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), 3, 32));
    EXPECT_FALSE (PadTransferCommand::canTransfer (nullptr, 0, 1));

    ASSERT_TRUE (controller->setInstrument (4, fakeInstrumentDescription()));
    // An instrument on either side rules the transfer out, whether the pad would be read or
    // overwritten. The create functions apply the same test and return null, so a caller has to
    // check the pointer before using it.
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), 4, 5));
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), 5, 4));
    EXPECT_EQ (PadTransferCommand::createCopy (&pads(), 4, 5), nullptr);

    pad (6).setLoading (true);
    // A loading pad is refused as the source here and as the second pad of a swap below.
    EXPECT_FALSE (PadTransferCommand::canTransfer (&pads(), 6, 7));
    EXPECT_EQ (PadTransferCommand::createSwap (&pads(), 7, 6), nullptr);

    EXPECT_EQ (PadTransferCommand::labelFor (PadTransferCommand::copy), "Copy Pad");
    EXPECT_EQ (PadTransferCommand::labelFor (PadTransferCommand::swap), "Swap Pads");
}

TEST_F (PadTransferCommands, CopyAndSwapRestoreTheWholeTreeAndThePadsPlayTheirOwnSoundsAgain)
{
    loadTone (2, 200.0);
    loadTone (3, 800.0);
    // Pads 2 and 3 now differ in more than their sample, so the copy has a mix group to overwrite
    // and the undo has one to bring back.
    pad (3).setMixGroup (12);
    pad (2).setVolume (0.5f);
    ASSERT_NEAR (pitchOf (2), 200.0, 20.0);
    ASSERT_NEAR (pitchOf (3), 800.0, 20.0);

    auto copy = PadTransferCommand::createCopy (&pads(), 2, 3);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getSizeInUnits(), 504);
    expectUndoRoundTrip (history(), root(), std::move (copy), 3, "Copy Pad",
                         [&]
                         {
                             EXPECT_EQ (pad (3).getSampleId(), pad (2).getSampleId());
                             EXPECT_EQ (pad (3).getLiveSnapshot().mixGroup.get(), pad (2).getLiveSnapshot().mixGroup.get());
                         });
    // The copy replaced this group with pad 2's, so 12 can only come from what the command saved
    // of pad 3.
    EXPECT_EQ (pad (3).getLiveSnapshot().mixGroup.get(), 12);
    EXPECT_NEAR (pitchOf (3), 800.0, 20.0) << "pad b plays its own sound again";

    expectUndoRoundTrip (history(), root(), PadTransferCommand::createSwap (&pads(), 2, 3), 2, "Swap Pads",
                         [&]
                         { EXPECT_NEAR (pitchOf (2), 800.0, 20.0); });
    EXPECT_NEAR (pitchOf (2), 200.0, 20.0);
    EXPECT_NEAR (pitchOf (3), 800.0, 20.0);
}

TEST_F (PadTransferCommands, ATransferThatCanNoLongerRunFailsWithoutChange)
{
    auto copy = PadTransferCommand::createCopy (&pads(), 0, 1);
    ASSERT_NE (copy, nullptr);
    // The command was made while both pads were free. Loading starts afterwards, so perform has to
    // test the pads again and cannot rely on the check made at creation.
    pad (1).setLoading (true);
    const auto before = root().createCopy();
    EXPECT_FALSE (history().perform (copy.release(), 1, "Copy Pad"));
    // A perform that returns false must leave no undo step, or a later undo would revert a copy
    // that never took place.
    EXPECT_FALSE (history().getUndoManager().canUndo());
    EXPECT_TRUE (root().isEquivalentTo (before));
}

TEST_F (PadTransferCommands, ClearBankEmptiesPadsInstrumentsAndChainsAndUndoBringsThemBackAudibly)
{
    loadTone (8, 300.0);
    ASSERT_TRUE (controller->setInstrument (9, fakeInstrumentDescription()));
    loadTone (10, 300.0);
    juce::ValueTree chain (ids::effectChain);
    // Pad 10 carries the same 300 Hz tone as pad 8 and a gain of -12 dB, so the 12 dB between them
    // shows whether the chain is at work, both before the clear and after the undo.
    chain.appendChild (makeSlot (EffectType::gain, 21, 0, { { "gain", -12.0f } }), nullptr);
    chains.replaceChainTree (ChainTrees::padKind, 10, chain);
    // A ValueTree is a handle to a shared node, and child 1 holds pads 8 to 15. The checks below
    // go on using this handle, so they also require the command to edit the bank's node in place
    // instead of putting a new one there.
    auto bank = root().getChildWithName (ids::pads).getChild (1);
    // A property on the bank itself, not on a pad: clearing must remove it and undo must restore
    // it.
    bank.setProperty ("bankNote", "kept", nullptr);

    const auto plain = levelDb (8);
    const auto chained = levelDb (10);
    ASSERT_NEAR (chained, plain - 12.0f, 1.0f);
    ASSERT_GT (levelDb (9), -30.0f);
    history().clear();
    const auto before = root().createCopy();

    auto command = std::make_unique<ClearBankCommand> (p(), std::vector<int> { 1 });
    // Both helpers are set before the command first runs. Pad 9's instrument and pad 10's chain
    // are checked in the engine as well, where restored tree data alone would not show that they
    // play again.
    command->setInstrumentApplier (controller.get());
    command->setChainTrees (&chains);
    EXPECT_EQ (ClearBankCommand::labelFor ({ 1 }), "Clear Bank B");
    EXPECT_EQ (ClearBankCommand::labelFor ({ 0, 1, 2, 3 }), "Clear All Banks");
    // The size follows the saved data: it is the length of the bank's XML text, with a lower limit
    // of 512 that the next test reaches.
    EXPECT_EQ (command->getSizeInUnits(), before.getChildWithName (ids::pads).getChild (1).toXmlString().length());

    expectUndoRoundTrip (history(), root(), std::move (command), -1, "Clear Bank B",
                         [&]
                         {
                             for (int index = 8; index < 16; ++index)
                                 EXPECT_TRUE (pad (index).getSampleId().isEmpty()) << index;
                             EXPECT_FALSE (engine().instrumentHost().hasOwnedInstrument (9));
                             EXPECT_FALSE (bank.hasProperty ("bankNote"));
                             EXPECT_LT (levelDb (8), -80.0f);
                         });

    EXPECT_EQ (bank.getProperty ("bankNote").toString(), "kept");
    EXPECT_TRUE (engine().instrumentHost().hasOwnedInstrument (9)) << "the instrument is reloaded";
    EXPECT_GT (levelDb (9), -30.0f) << "and sounds";
    EXPECT_NEAR (levelDb (8), plain, 0.5f);
    EXPECT_NEAR (levelDb (10), chained, 0.5f) << "the chain is rebuilt from the saved tree";
}

TEST_F (PadTransferCommands, ClearBankSizesAreAtLeast512AndBadBanksAreSkipped)
{
    auto bank = root().getChildWithName (ids::pads).getChild (3);
    const auto saved = bank.createCopy();
    // A bank without pads gives a very short XML text, which brings the size down to the limit.
    // The saved copy is put back right after, so the rest of the test sees a complete project.
    bank.removeAllChildren (nullptr);
    EXPECT_EQ (ClearBankCommand (p(), { 3 }).getSizeInUnits(), 512);
    bank.copyPropertiesAndChildrenFrom (saved, nullptr);

    const auto before = root().createCopy();
    // Neither index names a bank. With nothing saved, the command still has the minimum size, and
    // both directions succeed without touching the tree.
    ClearBankCommand outside (p(), { 7, -1 });
    EXPECT_EQ (outside.getSizeInUnits(), 512);
    EXPECT_TRUE (outside.perform());
    EXPECT_TRUE (outside.undo());
    EXPECT_TRUE (root().isEquivalentTo (before));
}

TEST_F (PadTransferCommands, ClearSequencerEmptiesSegmentsAndSongsAndUndoRestoresThemExactly)
{
    auto& sequencer = p().getSequencerModel();
    SequencerEvent hit;
    hit.eventPad = 3;
    hit.tick = 480;
    hit.eventId = 1;
    sequencer.getSegment (0).addEvent (hit);
    sequencer.getSegment (4).setSwing (62.0);
    SongStep step;
    step.segmentRef = 4;
    step.repeatCount = 2;
    step.stepId = 1;
    p().getSongModel().getOrCreateSong (2).insertStep (0, step);
    auto sequencerNode = root().getChildWithName (ids::sequencer);
    // The active segment and song are moved away from 1, the value that clearing sets, so the
    // reset can be seen and undo has something else to restore.
    sequencerNode.setProperty (ids::activeSegment, 4, nullptr);
    root().getChildWithName (ids::songs).setProperty (ids::activeSong, 2, nullptr);

    auto& transport = engine().getInternalTransport();
    // The transport lives in the engine, not in the project tree, so the command has to stop it
    // and rewind from 12 quarter notes to 0 separately.
    transport.playing = true;
    transport.positionQuarterNotes = 12.0;

    expectUndoRoundTrip (history(), root(), std::make_unique<ClearSequencerCommand> (p()), -1, "Clear Seg+Songs",
                         [&]
                         {
                             EXPECT_EQ (root().getChildWithName (ids::sequencer).getChildWithName (ids::segments).getNumChildren(), 0);
                             EXPECT_EQ (root().getChildWithName (ids::songs).getNumChildren(), 0);
                             EXPECT_EQ ((int) root().getChildWithName (ids::sequencer).getProperty (ids::activeSegment), 1);
                             EXPECT_EQ ((int) root().getChildWithName (ids::songs).getProperty (ids::activeSong), 1);
                             EXPECT_FALSE (transport.playing.load());
                             EXPECT_EQ (transport.positionQuarterNotes.load(), 0.0);
                         });
    // Read through the model and not the tree, which shows that a segment asked for after the undo
    // finds the restored event.
    EXPECT_EQ (sequencer.getSegment (0).getEvent (0).tick, 480);
}

TEST_F (PadTransferCommands, ClearSequencerOnAnEmptyProjectIs512UnitsAndLeavesAHostTransportRunning)
{
    auto segments = root().getChildWithName (ids::sequencer).getChildWithName (ids::segments);
    segments.removeAllChildren (nullptr);
    root().getChildWithName (ids::songs).removeAllChildren (nullptr);
    EXPECT_EQ (ClearSequencerCommand (p()).getSizeInUnits(), 512);

    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    position.setBpm (100.0);
    // The engine is now led by the host, which is the one difference that matters from the test
    // before: there the same command stops a playing transport, here it must leave it running.
    engine().useHostTransport (position);
    auto& transport = engine().getInternalTransport();
    transport.playing = true;
    transport.positionQuarterNotes = 8.0;

    expectUndoRoundTrip (history(), root(), std::make_unique<ClearSequencerCommand> (p()), -1, "Clear Seg+Songs",
                         [&]
                         {
                             EXPECT_TRUE (transport.playing.load()) << "the host's transport is not ours to stop";
                             EXPECT_EQ ((int) root().getChildWithName (ids::songs).getProperty (ids::activeSong), 1);
                         });
}

TEST_F (PadTransferCommands, UndoAndRedoWaitForALoadingPadAndKeepTheHistory)
{
    // Copy and swap are each tried with either pad loading. In a copy pad 2 is just the source,
    // yet its loading must hold up undo and redo too.
    for (const auto mode : { PadTransferCommand::copy, PadTransferCommand::swap })
        for (const auto loadingPad : { 2, 3 })
        {
            history().clear();
            // The pass before ended with the transfer redone, so both tones are assigned again to
            // give a known start.
            loadTone (2, 200.0);
            loadTone (3, 800.0);
            // An unrelated step goes in first. With two steps on the stack, a refused undo that
            // dropped its step or moved on to the one below would change the count or the
            // description.
            ASSERT_TRUE (history().perform (PadTransferCommand::createCopy (&pads(), 0, 1).release(), 1, "Copy Pad"));
            auto transfer = mode == PadTransferCommand::copy ? PadTransferCommand::createCopy (&pads(), 2, 3)
                                                             : PadTransferCommand::createSwap (&pads(), 2, 3);
            ASSERT_TRUE (history().perform (transfer.release(), 3, PadTransferCommand::labelFor (mode)));
            const auto& steps = history().getUndoManager();
            ASSERT_EQ (steps.getUndoDescriptions().size(), 2);

            pad (loadingPad).setLoading (true);
            // Taken after loading began, so that whatever the flag itself may change in the tree
            // is not mistaken for an effect of the undo.
            const auto during = root().createCopy();
            EXPECT_FALSE (history().undo()) << mode << " " << loadingPad;
            EXPECT_EQ (history().getRefusal(), "pad busy");
            EXPECT_EQ (steps.getUndoDescriptions().size(), 2) << "the history is kept";
            EXPECT_EQ (steps.getUndoDescription(), PadTransferCommand::labelFor (mode));
            EXPECT_TRUE (root().isEquivalentTo (during));

            pad (loadingPad).setLoading (false);
            // The same step that was refused now runs, and a success must also clear the refusal
            // text, or a stale "pad busy" would remain.
            ASSERT_TRUE (history().undo());
            EXPECT_TRUE (history().getRefusal().isEmpty());
            EXPECT_NEAR (pitchOf (2), 200.0, 20.0);
            EXPECT_NEAR (pitchOf (3), 800.0, 20.0);

            pad (loadingPad).setLoading (true);
            // Redo is held back in the same way. The undone transfer has to stay available, with
            // just the first copy left on the undo side.
            EXPECT_FALSE (history().redo());
            EXPECT_EQ (history().getRefusal(), "pad busy");
            EXPECT_TRUE (steps.canRedo());
            EXPECT_EQ (steps.getUndoDescriptions().size(), 1);
            pad (loadingPad).setLoading (false);
            EXPECT_TRUE (history().redo());
            // Pad 3 plays pad 2's 200 Hz after either kind of transfer, so one check serves both
            // modes. Pad 2 would not do: it keeps 200 Hz after a copy but has 800 Hz after a swap.
            EXPECT_NEAR (pitchOf (3), 200.0, 20.0);
            EXPECT_EQ (steps.getUndoDescriptions().size(), 2);
        }
}
