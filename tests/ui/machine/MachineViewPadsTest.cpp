/*
 * Checks what the machine view does to pads: copying and swapping them, filling them from library
 * rows and changing their MIDI values. The fixture puts a processor over a project document, so a
 * copy or swap can be followed in the document's checkpoints, the undo history and the pad state.
 * Library loads run in the background, so those tests pump messages until the pads report that
 * they are loaded.
 */
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/PadMidiCommand.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachinePads.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** A processor over a project document (so copies and swaps leave checkpoints) and a machine
    view over it. */
struct MachineViewPads : ::testing::Test, DocumentFixture
{
    MachineViewPads()
    {
        // Document jobs run inside the call that starts them, so a checkpoint can be read as soon
        // as copyPad or swapPads returns.
        doc().setRunJobsInline (true);
        giveSample (0, "test:a1", 0.25f);
        giveSample (18, "test:c3", 0.75f);
        // Built last, so the view starts with both samples already in place.
        view = std::make_unique<MachineView> (p());
    }

    // The view refers to the processor and document held by the base class, so it has to go before
    // they do.
    ~MachineViewPads() override { view.reset(); }

    EditHistory& history() { return p().getEditHistory(); }
    // JUCE returns one description per transaction that can be undone, so this counts steps and
    // not single actions. Undone steps no longer count.
    int undoSteps() { return history().getUndoManager().getUndoDescriptions().size(); }
    juce::String undoLabel() { return history().getUndoManager().getUndoDescription(); }
    juce::StringArray checkpoints()
    {
        juce::StringArray labels;
        for (const auto& row : doc().listCheckpoints())
            labels.add (row.label);
        return labels;
    }

    std::unique_ptr<MachineView> view;
};

// With eight pads to a bank, C3 is 2 * 8 + 2 = 18.
constexpr int a1 = 0;
constexpr int c3 = 18;
} // namespace

//==============================================================================
TEST_F (MachineViewPads, CopyingLeavesACheckpointAndOneStepThatUndoTakesBack)
{
    view->copyPad (a1, c3);
    EXPECT_TRUE (checkpoints().contains ("Copy C3"));
    EXPECT_EQ (undoLabel(), "Copy Pad");
    // The step is filed under the pad that was changed, not the one copied from.
    EXPECT_EQ (history().getCurrentPad(), c3);
    EXPECT_EQ (pad (c3).getSampleId(), "test:a1");
    EXPECT_EQ (pad (a1).getSampleId(), "test:a1");

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (pad (c3).getSampleId(), "test:c3");
}

TEST_F (MachineViewPads, SwappingIsUndoneForBothPads)
{
    view->swapPads (a1, c3);
    // The label names the second pad passed in, although both change.
    EXPECT_TRUE (checkpoints().contains ("Swap C3"));
    EXPECT_EQ (undoLabel(), "Swap Pads");
    EXPECT_EQ (pad (a1).getSampleId(), "test:c3");
    EXPECT_EQ (pad (c3).getSampleId(), "test:a1");

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (pad (a1).getSampleId(), "test:a1");
    EXPECT_EQ (pad (c3).getSampleId(), "test:c3");
}

TEST_F (MachineViewPads, ACopyOntoALoadingPadLeavesOnlyTheCheckpoint)
{
    // The flag stands in for a load in progress. The checkpoint is still left, but the copy is
    // refused, so C3 keeps its sound and no undo step appears.
    pad (c3).setLoading (true);
    view->copyPad (a1, c3);
    pad (c3).setLoading (false);
    EXPECT_TRUE (checkpoints().contains ("Copy C3"));
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (pad (c3).getSampleId(), "test:c3");

    view->copyPad (a1, a1); // onto itself
    EXPECT_EQ (undoSteps(), 0);
}

//==============================================================================
TEST_F (MachineViewPads, LibrarySamplesFillTheDropPadAndTheNextEmptyOnes)
{
    // createTempFile only picks an unused name, so the folder still has to be created.
    const auto folder = juce::File::createTempFile ("library");
    ASSERT_TRUE (folder.createDirectory());
    std::vector<library::LibraryStore::Record> rows;
    for (int i = 0; i < 5; ++i)
    {
        const auto file = folder.getChildFile ("sound" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeWav (file, makeToneBuffer (1, 200.0 + 50.0 * i, 44100.0, 4410, 0.5f), 44100.0));
        library::LibraryStore::Record row;
        row.id = 100 + i;
        row.path = file.getFullPathName();
        // Only the second row has a hash, so finding it on a pad shows which row landed there.
        if (i == 1)
            row.hash = 0x1234abcd;
        rows.push_back (row);
    }
    library::LibraryStore::Record noPath;
    noPath.id = 99;
    EXPECT_FALSE (view->getPads().loadLibraryRowsOntoPads (6, { noPath }));

    // Pad 7 is filled before the drop on pad 6, so the three rows have to go to 6, 8 and 9.
    giveSample (7, "test:held", 0.5f);
    ASSERT_TRUE (view->getPads().loadLibraryRowsOntoPads (6, { rows[0], rows[1], rows[2] }));
    // A sample id alone is not enough, so the loading flag must be down as well.
    const auto loaded = [this] (int index)
    { return pad (index).getSampleId().isNotEmpty() && ! pad (index).getLiveSnapshot().loading.get(); };
    EXPECT_TRUE (pumpUntil ([&]
                            { return loaded (6) && loaded (8) && loaded (9); }));
    EXPECT_EQ (pad (7).getSampleId(), "test:held");
    EXPECT_EQ (pad (8).getPadContentHash(), std::optional<juce::int64> (0x1234abcd)) << "the second row's hash lands on its pad";

    // Five rows dropped on pad 30 fill 30 and 31, the last pad. The call still returns true
    // although three rows are left over.
    ASSERT_TRUE (view->getPads().loadLibraryRowsOntoPads (30, rows));
    EXPECT_TRUE (pumpUntil ([&]
                            { return loaded (30) && loaded (31); }));
    EXPECT_EQ (pad (31).getPadContentHash(), std::optional<juce::int64> (0x1234abcd)) << "the other three find no pad";

    folder.deleteRecursively();
}

TEST_F (MachineViewPads, ADropOutlivesTheEditorThatStartedIt)
{
    const auto folder = juce::File::createTempFile ("library");
    ASSERT_TRUE (folder.createDirectory());
    std::vector<library::LibraryStore::Record> rows;
    for (int i = 0; i < 3; ++i)
    {
        const auto file = folder.getChildFile ("long" + juce::String (i) + ".wav");
        // Each file holds 44100 * 4 = 176400 stereo frames, four seconds, so that the loads are
        // still busy when the view is destroyed.
        ASSERT_TRUE (writeWav (file, makeToneBuffer (2, 300.0 + 100.0 * i, 44100.0, 44100 * 4, 0.5f), 44100.0));
        library::LibraryStore::Record row;
        row.id = 200 + i;
        row.path = file.getFullPathName();
        row.hash = 0x5000 + i;
        rows.push_back (row);
    }
    const auto loaded = [this] (int index)
    { return pad (index).getSampleId().isNotEmpty() && ! pad (index).getLiveSnapshot().loading.get(); };
    const auto allLoaded = [&]
    { return loaded (6) && loaded (7) && loaded (8); };

    ASSERT_TRUE (view->getPads().loadLibraryRowsOntoPads (6, rows));
    // Guards the premise: had the loads already finished, closing the editor would test nothing.
    ASSERT_FALSE (allLoaded()) << "the loads are still running when the editor closes";
    view.reset(); // its face, and the LCD the drop reports on, with it

    // The hashes checked below have to be written by completions that run with no view left.
    EXPECT_TRUE (pumpUntil (allLoaded, 10000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pad (6 + i).getPadContentHash(), std::optional<juce::int64> (0x5000 + i)) << "each pad is linked to its row";
    // A late message that still reached for the destroyed view would be delivered here, within the
    // test that caused it.
    pumpFor (50); // anything the last completion posted

    folder.deleteRecursively();
}

TEST_F (MachineViewPads, WithoutALibraryNothingLoads)
{
    // The check needs a processor with no library store, so it is skipped where there is one.
    if (p().getLibraryStore() != nullptr)
        GTEST_SKIP() << "this processor has its library";
    EXPECT_FALSE (view->loadLibrarySamplesOntoPads (6, { 1, 2 }));
}

//==============================================================================
TEST_F (MachineViewPads, PadMidiValuesChangeOneStepPerField)
{
    constexpr int padIndex = 10;
    const auto unchanged = view->getDialogs().readPadMidiValues (padIndex);
    EXPECT_EQ (unchanged, (PadMidiValues { -1, 1, -1 })) << "no values stored";
    // Before and after are equal, so no field differs and no step may be made.
    view->applyPadMidiValues (padIndex, unchanged, unchanged);
    EXPECT_EQ (undoSteps(), 0);

    // Set straight on the pad, outside the history, so the step count is still 0.
    pad (padIndex).setPadMidiNote (40);
    const auto withNote = view->getDialogs().readPadMidiValues (padIndex);
    view->applyPadMidiValues (padIndex, withNote, { -1, 1, -1 });
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "MIDI Note");
    // Setting the note to -1 removes the property instead of storing -1, and the undo puts 40
    // back.
    EXPECT_FALSE (pad (padIndex).getTree().hasProperty (ids::padMidiNote));
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (static_cast<int> (pad (padIndex).getTree()[ids::padMidiNote]), 40);

    // The pad now reads 40, 1, -1, so the note and the velocity differ and the middle value does
    // not. That makes two steps, and with the earlier one undone the count is 2 and not 3. The
    // velocity step comes last, so it is the first to be undone.
    view->applyPadMidiValues (padIndex, view->getDialogs().readPadMidiValues (padIndex), { 50, 1, 90 });
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_EQ (undoLabel(), "MIDI Velocity");
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (view->getDialogs().readPadMidiValues (padIndex), (PadMidiValues { 50, 1, -1 })) << "one undo takes back the velocity only";
    EXPECT_EQ (undoLabel(), "MIDI Note");
}
