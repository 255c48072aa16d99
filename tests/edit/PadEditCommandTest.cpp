/*
 * Applies pad edits through the undo history and checks that perform, undo and redo each put the
 * pad into the recorded state. A command holds a snapshot from before and one from after the edit;
 * the tests capture the first from the pad, change a few fields for the second and hand the
 * command to the history. Options such as the instrument controller have to be set before that
 * handover, because the test gives up ownership with release().
 */
#include "edit/PadEditCommand.h"
#include "PadEditFixture.h"
#include "UndoRoundTrip.h"
#include "edit/PadParamResetCommand.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
struct PadEditCommandTest : ::testing::Test, PadEditFixture
{
    std::unique_ptr<PadEditCommand> command (int index, PadEditSnapshot before, PadEditSnapshot after)
    {
        return std::make_unique<PadEditCommand> (&pads, &engine, index, std::move (before), std::move (after));
    }
};
} // namespace

TEST_F (PadEditCommandTest, ASnapshotWithoutTempoOrKeyRemovesTheFourProperties)
{
    loadTone (2);
    auto& p = pad (2);
    p.setPadBpm (96.0);
    p.setPadBpmManual (true);
    p.setPadKey ("Am");
    p.setPadKeyManual (true);
    p.setPadName ("Kick");
    const auto before = PadEditCommand::captureSnapshot (p);
    EXPECT_EQ (before.padBpm, 96.0);
    EXPECT_EQ (before.padKey, "Am");

    // Only the two values are emptied here, yet the marks that they were set by hand have to go as
    // well, since a mark without its value would mean nothing.
    PadEditSnapshot after = before;
    after.padBpm = 0.0;
    after.padKey = {};
    after.padName = {};
    after.startPoint = 0.25f;

    expectUndoRoundTrip (history, project, command (2, before, after), 2, "Normalize",
                         [&]
                         {
                             const auto tree = padTree (2);
                             // The name follows the same rule: an empty one removes the property
                             // and is not stored as empty text.
                             for (const auto& id : { ids::padBpm, ids::padBpmManual, ids::padKey, ids::padKeyManual, ids::padName })
                                 EXPECT_FALSE (tree.hasProperty (id)) << id.toString();
                             EXPECT_FLOAT_EQ (p.getLiveSnapshot().startPoint, 0.25f);
                         });
}

TEST_F (PadEditCommandTest, RefreshRedoOnUndoBringsALaterChangeBackOnRedo)
{
    for (const auto refresh : { false, true })
    {
        const auto before = PadEditCommand::captureSnapshot (pad (0));
        auto after = before;
        after.sampleId = "stock:kick";
        auto edit = command (0, before, after);
        // With refresh on, undo takes the pad's state at that moment as the new redo state, so
        // redo gives the snare. With it off, redo returns to the kick recorded at the start.
        edit->setRefreshRedoOnUndo (refresh);
        ASSERT_TRUE (history.perform (edit.release(), 0, "Load Sample"));

        pad (0).assignSampleId ("stock:snare"); // the load completed after the step was recorded
        ASSERT_TRUE (history.undo());
        EXPECT_TRUE (pad (0).getSampleId().isEmpty());
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (pad (0).getSampleId(), refresh ? "stock:snare" : "stock:kick") << refresh;
        history.clear();
        // Empties the pad again so that the second round starts from the same state as the first.
        pad (0).assignSampleId ({});
    }
}

TEST_F (PadEditCommandTest, EquivalentInstrumentsAreNotReloadedAndWithoutAControllerNeverTouched)
{
    ASSERT_TRUE (controller->setInstrument (4, fakeInstrumentDescription()));
    // The pointer and the count of instances are checked together, as a new instance could happen
    // to get the old one's address.
    auto* live = engine.instrumentHost().ownedInstrument (4);
    const auto made = world.instancesMade;

    const auto before = PadEditCommand::captureSnapshot (pad (4));
    auto after = before;
    after.endPoint = 0.5f;
    // Instruments are compared by content. A check for the same node would reload the plugin on an
    // edit that only moves the end point.
    after.instrument = before.instrument.createCopy(); // equal, not the same node
    auto edit = command (4, before, after);
    edit->setInstrumentController (controller.get());
    ASSERT_TRUE (history.perform (edit.release(), 4, "Truncate"));
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (engine.instrumentHost().ownedInstrument (4), live);
    EXPECT_EQ (world.instancesMade, made) << "no reload";

    // The same snapshot without an instrument is used twice, so the controller alone decides
    // whether the instrument goes.
    auto removes = PadEditCommand::captureSnapshot (pad (4));
    removes.instrument = {};
    auto withoutController = command (4, PadEditCommand::captureSnapshot (pad (4)), removes);
    ASSERT_TRUE (history.perform (withoutController.release(), 4, "Delete Pad"));
    EXPECT_TRUE (instrumentOf (4).isValid()) << "no controller, no instrument change";

    auto withController = command (4, PadEditCommand::captureSnapshot (pad (4)), removes);
    withController->setInstrumentController (controller.get());
    ASSERT_TRUE (history.perform (withController.release(), 4, "Delete Pad"));
    EXPECT_FALSE (instrumentOf (4).isValid());
    EXPECT_FALSE (engine.instrumentHost().hasOwnedInstrument (4));
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (engine.instrumentHost().hasOwnedInstrument (4)) << "undo puts the instrument back";
}

TEST_F (PadEditCommandTest, SizeIs384PlusTheInstrumentsXmlText)
{
    PadEditSnapshot empty;
    EXPECT_EQ (command (0, empty, empty)->getSizeInUnits(), 384);

    PadEditSnapshot withInstrument;
    withInstrument.instrument = juce::ValueTree (ids::padInstrument);
    hosted::writeHostedPluginState (withInstrument.instrument, fakeInstrumentDescription());
    const auto text = withInstrument.instrument.toXmlString();
    // Makes sure that the text has two-byte line ends, which must be part of the size as well.
    ASSERT_TRUE (text.contains ("\r\n"));
    EXPECT_EQ (command (0, empty, withInstrument)->getSizeInUnits(), 384 + (int) text.getNumBytesAsUTF8());
}

TEST_F (PadEditCommandTest, OutOfRangePadsAreRefusedAndLeaveNoStep)
{
    const auto before = project.createCopy();
    PadEditSnapshot after;
    after.sampleId = "stock:kick";
    // 32 is the first index past the last pad. Both kinds of command must refuse it, and a refused
    // command must not become an undo step.
    for (const auto index : { -1, 32, 1000 })
    {
        EXPECT_FALSE (history.perform (command (index, {}, after).release(), index, "Load Sample"));
        EXPECT_FALSE (history.perform (new PadParamResetCommand (&pads, index, {}, {}), index, "Delete Pad"));
    }
    // Missing pads are refused in the same way, even for an index that would be valid.
    EXPECT_FALSE (history.perform (new PadEditCommand (nullptr, nullptr, 0, {}, after), 0, "Load Sample"));
    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST_F (PadEditCommandTest, TheEditCutsThePadsSoundingVoice)
{
    loadTone (6);
    const auto snapshot = PadEditCommand::captureSnapshot (pad (6));
    engine.triggerPad (6, 1.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    engine.renderPadBlock (block, blockSize);
    ASSERT_GT (block.getMagnitude (0, 0, blockSize), 0.1f);

    // Both snapshots are equal, so the cut does not depend on the edit changing anything.
    ASSERT_TRUE (history.perform (command (6, snapshot, snapshot).release(), 6, "Truncate"));
    // Only the level of the fourth block counts, which leaves the voice time to fade out. The
    // block is cleared each time so that no earlier sound is measured.
    for (int i = 0; i < 4; ++i)
    {
        block.clear();
        engine.renderPadBlock (block, blockSize);
    }
    EXPECT_LT (block.getMagnitude (0, 0, blockSize), 1.0e-4f) << "the voice was cut";
}

TEST_F (PadEditCommandTest, ParamResetRestoresTheRecordedGroupWhenTheChannelChangesInTheSameStep)
{
    auto& p = pad (1);
    p.setChannelAssignment (3);
    p.setMixGroup (3);
    p.setVolume (0.4f);
    p.setStripFader (2.0f);
    p.setTriggerMode (1);
    const auto old = PadParamValues::capture (p);

    // Group 7 differs on purpose from channel 1. If setting the channel also moved the group, and
    // the recorded group were not written after it, the check would find another number.
    auto fresh = PadParamValues();
    fresh.channelAssignment = 1;
    fresh.mixGroup = 7;
    auto command = std::make_unique<PadParamResetCommand> (&pads, 1, old, fresh);
    EXPECT_EQ (command->getSizeInUnits(), 264);

    const auto check = [&] (const PadParamValues& expected)
    {
        const auto now = PadParamValues::capture (p);
        EXPECT_EQ (now.channelAssignment, expected.channelAssignment);
        EXPECT_EQ (now.mixGroup, expected.mixGroup) << "the record's group wins over the channel's";
        EXPECT_FLOAT_EQ (now.volume, expected.volume);
        EXPECT_FLOAT_EQ (now.stripFader, expected.stripFader);
        EXPECT_EQ (now.triggerMode, expected.triggerMode);
    };
    ASSERT_TRUE (history.perform (command.release(), 1, "Delete Pad"));
    check (fresh);
    ASSERT_TRUE (history.undo());
    check (old);
    ASSERT_TRUE (history.redo());
    check (fresh);
    ASSERT_TRUE (history.undo());
    // Reads the live snapshot too, so that the values are checked where they are held as well as
    // through the capture.
    EXPECT_EQ (p.getLiveSnapshot().mixGroup.get(), 3);
    EXPECT_FLOAT_EQ (p.getLiveSnapshot().stripFader, 2.0f);
    EXPECT_EQ (p.getLiveSnapshot().triggerMode.get(), 1);
}

TEST_F (PadEditCommandTest, ALongSampleIdSurvivesTheSnapshotWhole)
{
    // Longer than the 1023 bytes the pad's live snapshot keeps of an id.
    const auto longId = "test:" + juce::String::repeatedString ("long", 300) + "#trim:100-200";
    // The id has 5 + 1200 + 13 = 1218 bytes. A snapshot filled from the shortened live copy would
    // lose the end, including the trim tag.
    auto& p = pad (3);
    p.assignSampleId (longId);
    const auto before = PadEditCommand::captureSnapshot (p);
    EXPECT_EQ (before.sampleId, longId);

    auto after = before;
    after.sampleId = longId + "#rev";
    auto edit = command (3, before, after);
    // Called directly and not through the history, so the test still owns the command. The results
    // are read from the tree, which holds the whole id.
    ASSERT_TRUE (edit->perform());
    EXPECT_EQ (p.getTree()[ids::sampleId].toString(), longId + "#rev");
    ASSERT_TRUE (edit->undo());
    EXPECT_EQ (p.getTree()[ids::sampleId].toString(), longId);
}
