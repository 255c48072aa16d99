/*
 * Checks that setting, replacing, clearing and capturing a pad's instrument keep three things in
 * step: the project tree, the undo history and the instruments the engine owns. Most tests copy
 * the project, act through the controller, then undo and compare the tree with the copy. The fake
 * instrument shows what reached the engine, through its identity, its state bytes and its sound.
 * GoogleTest builds a new fixture for each test, so pad numbers and history do not carry over.
 */
#include "PadEditFixture.h"
#include "UndoRoundTrip.h"
#include "edit/PadInstrumentCommand.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
struct InstrumentControllerTest : ::testing::Test, PadEditFixture
{
    // Reads the mode from the pad's live snapshot rather than from the tree, so the tests see what
    // the pad actually uses.
    int triggerMode (int index) { return pad (index).getLiveSnapshot().triggerMode; }
};
} // namespace

TEST_F (InstrumentControllerTest, SettingOnAnEmptyPadSwitchesToGateAndUndoRestoresModeAndRemovesTheChild)
{
    // Starting from mode 0 makes the later switch to 1 a real change, which undo then has to take
    // back. The copy is taken after this line so that it holds the 0.
    pad (3).setTriggerMode (0);
    const auto before = project.createCopy();

    ASSERT_TRUE (controller->setInstrument (3, fakeInstrumentDescription()));
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Set Instrument Tone Synth");
    ASSERT_TRUE (instrumentOf (3).isValid());
    EXPECT_EQ ((int) instrumentOf (3).getProperty (ids::rootNote), 60);
    const auto plugin = instrumentOf (3).getChildWithName (ids::hostedPlugin);
    EXPECT_EQ ((int) plugin.getProperty (ids::pluginUid), 77);
    EXPECT_EQ ((int) plugin.getProperty (ids::hostedFormatVersion), 1);
    EXPECT_EQ (triggerMode (3), 1) << "an instrument pad plays while held";
    EXPECT_TRUE (engine.instrumentHost().hasOwnedInstrument (3));

    ASSERT_TRUE (history.undo());
    EXPECT_FALSE (instrumentOf (3).isValid());
    EXPECT_EQ (triggerMode (3), 0);
    EXPECT_FALSE (engine.instrumentHost().hasOwnedInstrument (3));
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST_F (InstrumentControllerTest, ReplacingKeepsTheRootNoteAndTriggerModeAndUndoBringsTheFirstBackWithItsState)
{
    ASSERT_TRUE (controller->setInstrument (4, fakeInstrumentDescription (1, "First")));
    auto first = instrumentOf (4);
    // The node is a handle onto the project's own data, so these edits land in the project. The
    // null undo manager keeps them out of the history, and the single undo below reverses just the
    // second set.
    first.setProperty (ids::rootNote, 48, nullptr);
    first.setProperty (ids::opaqueState, juce::MemoryBlock ("abc", 3).toBase64Encoding(), nullptr);
    // Setting the first instrument switched the pad to 1. Going back to 0 here shows whether the
    // replacement switches it again.
    pad (4).setTriggerMode (0);
    const auto firstCopy = first.createCopy();

    ASSERT_TRUE (controller->setInstrument (4, fakeInstrumentDescription (2, "Second")));
    EXPECT_EQ ((int) instrumentOf (4).getProperty (ids::rootNote), 48);
    EXPECT_EQ ((int) instrumentOf (4).getChildWithName (ids::hostedPlugin).getProperty (ids::pluginUid), 2);
    EXPECT_EQ (triggerMode (4), 0) << "an instrument swap leaves the trigger mode alone";

    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (instrumentOf (4).isEquivalentTo (firstCopy));
    ASSERT_NE (lastInstrument, nullptr);
    // The uid comes from the instrument the engine holds, so the undo must have loaded the first
    // description there as well as into the tree.
    EXPECT_EQ (engine.instrumentHost().ownedInstrument (4)->identity().pluginUid, 1);
}

TEST_F (InstrumentControllerTest, NamelessPluginsAreLabelledPlugin)
{
    ASSERT_TRUE (controller->setInstrument (0, fakeInstrumentDescription (9, "")));
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Set Instrument Plugin");
}

TEST_F (InstrumentControllerTest, RefusalsRecordNothing)
{
    loadTone (5);
    auto effect = fakeInstrumentDescription();
    effect.isInstrument = false;
    // Copied after the sample is loaded, so the comparison at the end covers the refused calls and
    // not the setup.
    const auto before = project.createCopy();

    EXPECT_FALSE (controller->setInstrument (5, fakeInstrumentDescription())) << "the pad holds a sample";
    EXPECT_FALSE (controller->setInstrument (6, effect)) << "no instrument";
    pad (8).setLoading (true);
    EXPECT_FALSE (controller->setInstrument (8, fakeInstrumentDescription())) << "a sample is on its way";
    pad (8).setLoading (false);
    // Both sides of the pad range are tried: -1 just below it, and 32, which is refused as too
    // high.
    EXPECT_FALSE (controller->setInstrument (-1, fakeInstrumentDescription()));
    EXPECT_FALSE (controller->setInstrument (32, fakeInstrumentDescription()));
    EXPECT_FALSE (controller->clearInstrument (6)) << "nothing to clear";
    EXPECT_FALSE (controller->clearInstrument (99));

    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST_F (InstrumentControllerTest, GeneratorIdentifiersCountAsInstruments)
{
    // The instrument flag is off, as in the refused effect of the test above, so the identifier
    // string must be what gets this one accepted.
    auto generator = fakeInstrumentDescription();
    generator.isInstrument = false;
    generator.fileOrIdentifier = "AudioUnit:Generators/aumu,tone,tulo";
    EXPECT_TRUE (controller->setInstrument (1, generator));
}

TEST_F (InstrumentControllerTest, ClearRoundTripsThroughTheHistory)
{
    ASSERT_TRUE (controller->setInstrument (7, fakeInstrumentDescription()));
    // Forgets the set, so that the undo below can reach nothing but the clear.
    history.clear();
    const auto before = project.createCopy();

    ASSERT_TRUE (controller->clearInstrument (7));
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Clear Instrument");
    EXPECT_FALSE (instrumentOf (7).isValid());
    EXPECT_FALSE (engine.instrumentHost().hasOwnedInstrument (7));

    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (project.isEquivalentTo (before));
    EXPECT_TRUE (engine.instrumentHost().hasOwnedInstrument (7));
}

TEST_F (InstrumentControllerTest, AssignByIdentifierLooksTheListUp)
{
    juce::KnownPluginList list;
    const auto description = fakeInstrumentDescription();
    list.addType (description);

    // An empty or unknown identifier is refused and leaves the pad free, which the successful call
    // after them relies on.
    EXPECT_FALSE (controller->assignInstrumentById (list, 2, {}));
    EXPECT_FALSE (controller->assignInstrumentById (list, 2, "VST3-Missing-1-2"));
    EXPECT_TRUE (controller->assignInstrumentById (list, 2, description.createIdentifierString()));
    EXPECT_TRUE (controller->hasInstrumentState (2));
    // Assigning by identifier does not replace, unlike setInstrument, which swaps an instrument
    // that is already there.
    EXPECT_FALSE (controller->assignInstrumentById (list, 2, description.createIdentifierString())) << "already has one";
}

TEST_F (InstrumentControllerTest, CaptureWritesTheLiveStateOrTheKeptBytesAndLeavesStatelessPadsAlone)
{
    ASSERT_TRUE (controller->setInstrument (0, fakeInstrumentDescription()));
    // Must come before the next setInstrument, since lastInstrument follows the newest one. The
    // bytes exist in the plug-in alone until the capture writes them to the tree.
    lastInstrument->tone()->state = juce::MemoryBlock ("live!", 5);

    // A plug-in that fails to load keeps the bytes of its last restore.
    world.instancesLoad = false;
    auto stored = fakeInstrumentDescription (5, "Broken");
    ASSERT_TRUE (controller->setInstrument (1, stored));
    auto broken = instrumentOf (1);
    // The bytes go into the tree after the instrument was built, so it has not seen them. Applying
    // to the engine loads the node again, and the instrument then keeps them although it has no
    // instance.
    broken.setProperty (ids::opaqueState, juce::MemoryBlock ("kept", 4).toBase64Encoding(), nullptr);
    controller->applyAllToEngine();
    ASSERT_EQ (engine.instrumentHost().ownedInstrument (1)->pluginInstance(), nullptr);

    // Loading is still switched off, so this pad has neither an instance nor stored bytes. The
    // capture must add no property at all, not an empty one.
    ASSERT_TRUE (controller->setInstrument (2, fakeInstrumentDescription (6, "Empty")));

    controller->captureInstrumentStates();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (instrumentOf (0).getProperty (ids::opaqueState).toString()));
    EXPECT_EQ (bytes.toString(), "live!");
    ASSERT_TRUE (bytes.fromBase64Encoding (instrumentOf (1).getProperty (ids::opaqueState).toString()));
    EXPECT_EQ (bytes.toString(), "kept");
    EXPECT_FALSE (instrumentOf (2).hasProperty (ids::opaqueState)) << "no instance and no kept bytes";
}

TEST_F (InstrumentControllerTest, TheFakeInstrumentSoundsThroughThePadAfterApplyAllToEngine)
{
    auto node = juce::ValueTree (ids::padInstrument);
    node.setProperty (ids::rootNote, 60, nullptr);
    hosted::writeHostedPluginState (node, fakeInstrumentDescription());
    // Appending straight to the tree goes round the controller, much as a freshly read project
    // would, so the engine hears of it at applyAllToEngine.
    padTree (9).appendChild (node, nullptr);
    EXPECT_FALSE (engine.instrumentHost().hasOwnedInstrument (9)) << "the tree alone builds nothing";
    EXPECT_LT (hitAndMeasure (9), 1.0e-4f);

    controller->applyAllToEngine();
    ASSERT_TRUE (engine.instrumentHost().hasOwnedInstrument (9));
    pad (9).setTriggerMode (1);
    const auto level = hitAndMeasure (9);
    // A sine with peak 0.3 has an RMS of 0.3 / sqrt (2), about 0.212 or -13.5 dB. The 6 dB margin
    // accepts roughly -19.5 to -7.5 dB.
    EXPECT_NEAR (toDecibels (level), toDecibels (FakeTonePlugin::level / std::sqrt (2.0f)), 6.0) << "the tone plays at about its level";
}

TEST_F (InstrumentControllerTest, TheCommandHoldsSixtyFourUnitsAndRoundTrips)
{
    const auto before = project.createCopy();
    juce::ValueTree fresh (ids::padInstrument);
    hosted::writeHostedPluginState (fresh, fakeInstrumentDescription());
    // The invalid tree stands for a pad that had no instrument. The size is checked before the
    // command is moved into the round trip, because the pointer is null afterwards.
    auto command = std::make_unique<PadInstrumentCommand> (controller.get(), &pads, 10, juce::ValueTree(), fresh, 0, 1);
    EXPECT_EQ (command->getSizeInUnits(), 64);
    expectUndoRoundTrip (history, project, std::move (command), 10, "Set Instrument Tone Synth",
                         [&]
                         { EXPECT_TRUE (instrumentOf (10).isValid()); });
    EXPECT_TRUE (project.isEquivalentTo (before));
}
