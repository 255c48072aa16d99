/*
 * Drives the undoable commands for multi modes, filter bypass, truncation and Chebyshev settings
 * through an EditHistory, and compares the project tree or live snapshots before and after. The
 * commands take old and new values at construction, so a test captures the old state before it
 * performs anything. Sizes are read and callbacks set before the command is released or moved into
 * the history, because the local pointer is empty afterwards. Commands aimed at a missing bank,
 * slot or pad must succeed and leave the tree as it was.
 */
#include "edit/PadModeCommands.h"
#include "UndoRoundTrip.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
struct PadModeCommands : ::testing::Test
{
    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }
    const PadLiveSnapshot& live (int index) { return pad (index).getLiveSnapshot(); }

    void enterMultiPitch (int bank)
    {
        auto* mode = pads.getBankMultiMode (bank);
        // The bank's first pad is the source, so bank 1 would take pad 8. The mode is applied
        // directly, not through the history, which leaves no extra undo step behind.
        mode->applyState (BankMultiMode::makeMultiPitchState (pad (bank * 8), 0, 0));
    }

    // All nine values differ from one another, so a command that wrote one field into another's
    // place would fail the comparison.
    static TruncationValues truncated()
    {
        TruncationValues values;
        values.startPoint = 0.1f;
        values.endPoint = 0.6f;
        values.loopPoint = 0.3f;
        values.coarseStartFader = 12;
        values.fineStartFader = 5;
        values.coarseEndFader = 90;
        values.fineEndFader = 80;
        values.loopFader = 40;
        values.fineLoopFader = 3;
        return values;
    }

    // Members are built in this order, and `pads` is constructed from `project`, so the tree must
    // stay declared first.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    EditHistory history;
    int changes = 0;
};
} // namespace

TEST_F (PadModeCommands, MultiModeSwapsTheBanksWholeStateAndCallsOnChanged)
{
    auto* mode = pads.getBankMultiMode (1);
    // Both states are made before the command runs. `off` is what undo has to return to, so
    // capturing it later would record the multi mode itself.
    const auto off = mode->captureState();
    const auto on = BankMultiMode::makeMultiPitchState (pad (8), 0, 0);
    auto command = std::make_unique<MultiModeCommand> (&pads, 1, off, on);
    command->onChanged = [this]
    { ++changes; };
    EXPECT_EQ (command->getSizeInUnits(), 1000);

    // Leaving a multi mode keeps its instances in the tree, so the state is what compares.
    ASSERT_TRUE (history.perform (command.release(), -1, "Multi-Pitch"));
    EXPECT_EQ (pads.getBankMultiMode (1)->captureState(), on);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (pads.getBankMultiMode (1)->captureState().activeMode, off.activeMode);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (pads.getBankMultiMode (1)->captureState(), on);
    ASSERT_TRUE (history.undo());
    // The callback runs once for perform, undo, redo and the second undo, which makes 4. Undo has
    // to notify as well, or a listener would go on showing the mode that was left.
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (pads.getBankMultiMode (1)->getActiveMode(), 0);
}

TEST_F (PadModeCommands, MultiModeOnAMissingBankChangesNothingAndSucceeds)
{
    const auto before = project.createCopy();
    // Pads 0..31 fill banks 0 to 3, so 7 names no bank. The next command has no pad manager at
    // all; both count as performed.
    EXPECT_TRUE (history.perform (new MultiModeCommand (&pads, 7, {}, {}), -1, "Multi-Level"));
    EXPECT_TRUE (history.perform (new MultiModeCommand (nullptr, 0, {}, {}), -1, "Multi-Level"));
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST_F (PadModeCommands, FilterBypassWritesItsFilterAndNumberThreeNothing)
{
    struct Case
    {
        int filter;
        const char* label;
        // A pointer, so that filter 3 can say it has no property. It is compared by address with
        // the ids in the loop below.
        const juce::Identifier* property;
    };
    const Case cases[] = { { 0, "SSM2044 Bypass", &ids::ssm2044Bypass },
                           { 1, "Chebyshev Bypass", &ids::chebyshevBypass },
                           { 2, "Multi Filter Bypass", &ids::multiFilterBypass },
                           { 3, "Bypass", nullptr } };

    for (const auto& c : cases)
    {
        // All three bypasses start on, so switching one off stands out against the other two.
        pad (2).setSsm2044Bypass (true);
        pad (2).setChebyshevBypass (true);
        pad (2).setMultiFilterBypass (true);
        const auto before = pad (2).getTree().createCopy();
        auto command = std::make_unique<FilterBypassCommand> (&pads, 2, c.filter, true, false);
        EXPECT_EQ (command->getSizeInUnits(), 96);
        ASSERT_TRUE (history.perform (command.release(), 2, c.label));

        // The bypass that was written is expected to be off and the others on. For filter 1 the
        // Chebyshev id equals c.property, giving false, and the other two give true. For filter 3
        // the pointer is null and matches no id, so all three must still be on.
        for (const auto* id : { &ids::ssm2044Bypass, &ids::chebyshevBypass, &ids::multiFilterBypass })
            EXPECT_EQ ((bool) pad (2).getTree().getProperty (*id), id != c.property) << c.filter << " " << id->toString();

        ASSERT_TRUE (history.undo());
        EXPECT_TRUE (pad (2).getTree().isEquivalentTo (before));
    }
}

TEST_F (PadModeCommands, TruncateByPadWritesAllNineValues)
{
    const auto old = TruncationValues::capture (pad (5));
    const auto values = truncated();
    auto command = std::make_unique<TruncateCommand> (&pads, 5, old, values);
    command->onChanged = [this]
    { ++changes; };
    EXPECT_EQ (command->getSizeInUnits(), 168);
    expectUndoRoundTrip (
        history, project, std::move (command), 5, "Truncate",
        [&]
        {
            const auto now = TruncationValues::capture (pad (5));
            EXPECT_FLOAT_EQ (now.startPoint, 0.1f);
            EXPECT_FLOAT_EQ (now.endPoint, 0.6f);
            EXPECT_FLOAT_EQ (now.loopPoint, 0.3f);
            EXPECT_EQ (now.coarseStartFader, 12);
            EXPECT_EQ (now.fineStartFader, 5);
            EXPECT_EQ (now.coarseEndFader, 90);
            EXPECT_EQ (now.fineEndFader, 80);
            EXPECT_EQ (now.loopFader, 40);
            EXPECT_EQ (now.fineLoopFader, 3);
        },
        &changes);
}

TEST_F (PadModeCommands, TruncateBySlotEditsTheMultiInstanceOnlyWhileTheModeIsOn)
{
    // Multi mode off, slot 8, bank 9, a negative slot: nothing happens, and it succeeds.
    const auto before = project.createCopy();
    for (const auto& [bank, slot] : { std::pair { 0, 2 }, { 0, 8 }, { 9, 0 }, { 0, -1 } })
        EXPECT_TRUE (history.perform (new TruncateCommand (&pads, bank, slot, {}, truncated()), -1, "Truncate"));
    EXPECT_TRUE (project.isEquivalentTo (before));
    history.clear();

    enterMultiPitch (0);
    auto* instance = pads.getBankMultiMode (0)->getInstance (2);
    ASSERT_NE (instance, nullptr);
    // Slot 2 of bank 0 is also pad 2, so a command that resolved the slot to the ordinary pad
    // would change this tree.
    const auto pad2 = pad (2).getTree().createCopy();
    const auto old = TruncationValues::capture (*instance);
    // With a bank and a slot the command addresses the multi-mode instance; the form with a single
    // index, used in the test above, addresses a pad.
    ASSERT_TRUE (history.perform (new TruncateCommand (&pads, 0, 2, old, truncated()), -1, "Set Loop"));
    EXPECT_FLOAT_EQ (instance->getLiveSnapshot().endPoint, 0.6f);
    EXPECT_TRUE (pad (2).getTree().isEquivalentTo (pad2)) << "the bank's own pad is not the instance";
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (instance->getLiveSnapshot().endPoint, old.endPoint);
}

TEST_F (PadModeCommands, ChebyshevSeedWritesPresetAndBrightnessTogether)
{
    pad (1).setChebyshevPreset (1);
    pad (1).setChebyshevBrightness (1.0f);
    // The old pair is read back from the pad after both setters, so undo has the values the pad
    // really holds, preset and brightness together.
    const ChebyshevSeed old { live (1).chebyshevPreset, live (1).chebyshevBrightness };
    auto command = std::make_unique<ChebyshevSeedCommand> (&pads, 1, old, ChebyshevSeed { 3, 1.4f });
    EXPECT_EQ (command->getSizeInUnits(), 112);
    expectUndoRoundTrip (history, project, std::move (command), 1, "Chebyshev",
                         [&]
                         {
                             EXPECT_EQ (live (1).chebyshevPreset.get(), 3);
                             EXPECT_FLOAT_EQ (live (1).chebyshevBrightness, 1.4f);
                         });

    const auto before = project.createCopy();
    EXPECT_TRUE (history.perform (new ChebyshevSeedCommand (&pads, 40, old, { 2, 1.2f }), 40, "Chebyshev"));
    EXPECT_TRUE (project.isEquivalentTo (before)) << "a pad outside 0..31 is left alone";
}
