/*
 * Checks the two undoable edits of the waveform editor: RegionCommand writes a pad's region list
 * together with its play range, TrimCommand the play range alone. Both take the state before and
 * after the edit, write the second on perform and the first on undo, and address their target by
 * index through the PadManager. Some tests run them through EditHistory as the editor does, others
 * call perform and undo directly. A command without a target still has to report success.
 */
#include "ui/waveform/RegionCommand.h"
#include "ui/waveform/TrimCommand.h"

#include "edit/EditHistory.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

struct RegionFixture
{
    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }

    // The order of these members matters: the manager is built on the project tree, and the
    // history, whose commands point to the manager, is destroyed first.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    EditHistory history;
};

// Six different values, so that two fields swapped on the way into or out of a pad would show up
// in a comparison.
const PadPoints trimmed { 0.25f, 0.75f, 32, 5, 96, 100 };

TEST (RegionCommand, AddRegionUndoesAndRedoesListAndPoints)
{
    RegionFixture f;
    auto& pad = f.pad (4);
    const std::vector<PadRegion> before { { 0.1f, 0.2f, 0, "Chop 1" } };
    pad.setRegions (before);
    // Taken before the live edit below. Taken later, it would already hold the trimmed range and
    // undo would have nothing to go back to.
    const auto pointsBefore = capturePadPoints (pad);

    auto after = before;
    after.push_back ({ 0.5f, 0.9f, 5, "Snare" });
    // The editor applies the gesture live, then records it.
    pad.setRegions (after);
    applyPadPoints (pad, trimmed);
    ASSERT_TRUE (f.history.perform (new RegionCommand (&f.pads, 4, before, after, pointsBefore, trimmed), 4, "Add Region"));
    // The list was already in place when the command ran, so perform must replace it and not
    // append to it, or the Snare region would appear twice.
    EXPECT_EQ (pad.getRegions(), after);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Add Region");

    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (pad.getRegions(), before);
    EXPECT_EQ (capturePadPoints (pad), pointsBefore);

    ASSERT_TRUE (f.history.redo());
    EXPECT_EQ (pad.getRegions(), after) << "same colour index and label";
    EXPECT_EQ (capturePadPoints (pad), trimmed);
}

TEST (RegionCommand, WritesTheFirstEightRecordsAndEmptiesOnAnEmptyList)
{
    RegionFixture f;
    std::vector<PadRegion> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back ({ 0.1f * (float) i, 0.1f * (float) i + 0.05f, i, "Chop " + juce::String (i + 1) });

    RegionCommand command (&f.pads, 2, {}, nine, {}, {});
    EXPECT_TRUE (command.perform());
    const auto written = f.pad (2).getRegions();
    ASSERT_EQ (written.size(), 8u);
    // The records keep their order, so the last one written is the eighth, at index 7, and the
    // ninth is left out.
    EXPECT_EQ (written.back(), nine[7]);
    EXPECT_TRUE (command.undo());
    // Undo writes the empty list it was given, which clears the pad instead of being taken as
    // nothing to do.
    EXPECT_TRUE (f.pad (2).getRegions().empty());
    EXPECT_EQ (command.getSizeInUnits(), 120);
}

TEST (RegionCommand, PadsOutsideTheMachineChangeNothingButStillSucceed)
{
    RegionFixture f;
    const auto untouched = f.project.createCopy();
    // The values just outside pads 0 to 31. JUCE's UndoManager drops its whole history when an
    // undo reports failure, so a command with no target returns true and writes nothing.
    for (const auto pad : { -1, 32 })
    {
        RegionCommand region (&f.pads, pad, {}, { { 0.1f, 0.2f, 0, {} } }, {}, trimmed);
        EXPECT_TRUE (region.perform());
        EXPECT_TRUE (region.undo());
        TrimCommand trim (&f.pads, pad, {}, trimmed);
        EXPECT_TRUE (trim.perform());
        EXPECT_EQ (trim.targetParameters(), nullptr);
    }
    RegionCommand unmanaged (nullptr, 0, {}, {}, {}, trimmed);
    EXPECT_TRUE (unmanaged.perform());
    EXPECT_TRUE (f.project.isEquivalentTo (untouched));
}

TEST (TrimCommand, WritesThePlayRangeOnlyAndFollowsTheMultiMode)
{
    RegionFixture f;
    auto& pad = f.pad (9);
    const std::vector<PadRegion> regions { { 0.1f, 0.2f, 1, "Kick" } };
    pad.setRegions (regions);
    const auto before = capturePadPoints (pad);

    ASSERT_TRUE (f.history.perform (new TrimCommand (&f.pads, 9, before, trimmed), 9, "Trim Start"));
    EXPECT_EQ (capturePadPoints (pad), trimmed);
    EXPECT_EQ (pad.getRegions(), regions);
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (capturePadPoints (pad), before);

    // The multi-mode form writes the slot's instance while the bank is in its mode.
    auto* multi = f.pads.getBankMultiMode (1);
    ASSERT_NE (multi, nullptr);
    // In this mode the slots play through instances of their own, so a trim must land on instance
    // 3 and leave the pads alone.
    multi->applyState ({ static_cast<int> (MultiModeKind::multiPitch), 0, {} });
    TrimCommand slotForm (&f.pads, 1, 3, before, trimmed);
    ASSERT_NE (slotForm.targetParameters(), nullptr);
    EXPECT_EQ (slotForm.targetParameters(), multi->getInstance (3));
    EXPECT_TRUE (slotForm.perform());
    EXPECT_FLOAT_EQ (static_cast<float> (multi->getInstance (3)->getTree()[ids::startPoint]), 0.25f);
    EXPECT_TRUE (slotForm.undo());

    multi->applyState ({ static_cast<int> (MultiModeKind::off), 0, {} });
    const auto untouched = f.project.createCopy();
    // The same command object now finds no target. It looks the target up on each call instead of
    // keeping a pointer, so a mode change between edit and undo cannot send the write to an
    // instance no longer in use.
    EXPECT_EQ (slotForm.targetParameters(), nullptr);
    EXPECT_TRUE (slotForm.perform()) << "the step exists and changes nothing";
    EXPECT_TRUE (slotForm.undo());
    EXPECT_TRUE (f.project.isEquivalentTo (untouched));
    // Slot 8 is one past the last slot of a bank, and the step again succeeds without a write.
    EXPECT_TRUE (TrimCommand (&f.pads, 1, 8, before, trimmed).perform());
    EXPECT_TRUE (f.project.isEquivalentTo (untouched));
    EXPECT_EQ (slotForm.getSizeInUnits(), 80);
}
} // namespace
