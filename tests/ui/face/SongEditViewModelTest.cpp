/*
 * Drives the editing of a song's steps from the buttons and checks it on the LCD, in the song
 * model and in the undo history. SongEditFixture builds the face top over a test processor, puts
 * it in song mode on song 3 and offers helpers that click keys and read LCD cells. A test normally
 * adds its steps to the model first, then calls startEditing, then presses keys. Navigation keys
 * move the cursor or, while a prompt is open, change its value; a digit completes a segment number
 * or answers the prompt. Step positions in the model count from 0, the cursor and the LCD from 1.
 */
#include "ui/face/FaceTopComponent.h"

#include "edit/EditHistory.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/MasterControlTempoPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tulo::MasterControlComponent;
using tulo::SongStep;

/** The face top over a real processor in song mode, read on its LCD and played with clicks. */
struct SongEditFixture : tulo::test::ProcessorFixture
{
    // Indices of the programming buttons that act on the step during editing. Buttons 0, 2 and 3
    // have no name here because they must do nothing then.
    enum Key
    {
        repeatKey = 1,
        insertKey = 4,
        deleteKey = 5,
        tempoKey = 6,
        mixKey = 7
    };

    SongEditFixture()
    {
        top = std::make_unique<tulo::FaceTopComponent> (tulo::FaceServices::of (p()));
        top->setBounds (0, 0, 1053, 500);
        // The face starts in segment mode, where step editing is refused, so the mode is switched
        // before the song is chosen.
        top->getScreenModeManager().toggleMode();
        // The helpers below read and write song 3 by number, so this must stay the same song or
        // they would look at steps the LCD does not show.
        top->getScreenModeManager().setSong (3);
    }

    MasterControlComponent& master() { return top->getMasterControl(); }
    tulo::SongEditViewModel& songEdit() { return top->getSongEditViewModel(); }
    tulo::SongModel& songs() { return p().getSongModel(); }
    tulo::EditHistory& history() { return p().getEditHistory(); }

    // Pass false for trimmed to compare all the columns: the marks and fields have fixed places,
    // and a trimmed line would hide a shift.
    juce::String lcdLine (int line, bool trimmed = true)
    {
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        // Lines are centred: the trimmed text is what reads.
        return trimmed ? text.trim() : text;
    }

    juce::juce_wchar cell (int column, int line) { return master().getLcd().cell (column, line); }

    // A press needs both halves, down and then up, as from a real pointer.
    static void click (tulo::ButtonComponent& button)
    {
        button.mouseDown (tulo::test::pointerEvent (button));
        button.mouseUp (tulo::test::pointerEvent (button));
    }

    void nav (int key) { click (master().getNavButton (key)); }
    void digits (std::initializer_list<int> typed)
    {
        for (const auto digit : typed)
            click (master().getNumpadButton (digit));
    }
    void programmingKey (int key) { click (top->getProgramming().getButton (key)); }

    /** A segment that holds a hit, so it may be put on a step. */
    void fillSegment (int segment)
    {
        auto& sequencer = p().getSequencerModel();
        tulo::SequencerEvent hit;
        hit.eventPad = 0;
        // Taking the id from the sequencer's own counter keeps it distinct from the events added
        // before.
        hit.eventId = sequencer.nextEventId++;
        sequencer.getSegment (segment).addEvent (hit);
    }

    // Appends directly to the model, without the check for hits that typed digits go through. A
    // test can therefore use segments it never filled.
    void addStep (SongStep step)
    {
        auto& list = songs().getOrCreateSong (3);
        step.stepId = songs().nextStepId++;
        list.insertStep (list.stepCount(), step);
    }

    static SongStep step (int segment, int repeat = 1)
    {
        SongStep s;
        s.segmentRef = segment;
        s.repeatCount = repeat;
        return s;
    }

    SongStep stepAt (int position) { return songs().getOrCreateSong (3).getStep (position); }
    int stepCount() { return songs().getOrCreateSong (3).stepCount(); }
    // Tests compare this count before and after an edit: one more means that the whole edit undoes
    // as one step.
    int undoSteps() { return history().getUndoManager().getUndoDescriptions().size(); }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run afterwards.
    void startEditing()
    {
        ASSERT_TRUE (master().toggleSongStepEdit());
        ASSERT_TRUE (songEdit().isEditing());
    }

    // Declared in the derived fixture, so it is destroyed before the processor in the base that it
    // refers to.
    std::unique_ptr<tulo::FaceTopComponent> top;
};

const juce::String note = juce::String::charToString (static_cast<juce::juce_wchar> (0x266A));
} // namespace

//==============================================================================

TEST (SongStepEditing, TheStepPageShowsSongTempoStepRepeatSegmentAndItsMarks)
{
    SongEditFixture f;
    // The first step has no override and shows this tempo; the second has its own 100 and must
    // show that instead.
    f.p().setProjectBpm (120.0);
    auto withTempo = SongEditFixture::step (1);
    withTempo.bpmOverride = 100.0;
    auto withMix = SongEditFixture::step (2);
    withMix.mixRef = 4;
    f.addStep (SongEditFixture::step (5, 2));
    f.addStep (withTempo);
    f.addStep (withMix);
    f.startEditing();

    EXPECT_EQ (f.lcdLine (0, false), "Song 03   " + note + " = 120.00");
    EXPECT_EQ (f.lcdLine (1), "");
    // Column 8 is kept for the mix mark and column 19 for the tempo mark; both are blank on this
    // step. The repeat count appears only above 1, as the blank field of step 4 further down
    // shows.
    EXPECT_EQ (f.lcdLine (2, false), "Step 01: x2  Seg 05 ");
    EXPECT_EQ (f.lcdLine (3), "<     >     (numpad)");
    EXPECT_FALSE (f.master().getLcd().cursorShown()) << "a step with a segment has no cursor";

    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (0, false), "Song 03   " + note + " = 100.00") << "the step's own tempo";
    EXPECT_EQ (f.cell (19, 2), '*');
    EXPECT_EQ (f.cell (8, 2), ' ');

    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.cell (8, 2), 'M');
    EXPECT_EQ (f.cell (19, 2), ' ');

    // Three steps: the cursor goes on to 4, where a segment would be appended, and no further.
    f.nav (MasterControlComponent::right);
    // The second press from the append position must change nothing.
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.songEdit().getCurrentStep(), 4);
    EXPECT_EQ (f.lcdLine (2, false), "Step 04:     Seg    ");
    EXPECT_TRUE (f.master().getLcd().cursorShown()) << "the empty segment field waits for digits";

    f.nav (MasterControlComponent::left);
    EXPECT_EQ (f.songEdit().getCurrentStep(), 3);
}

TEST (SongStepEditing, TheCursorStopsAtStepNinetyNine)
{
    SongEditFixture f;
    // Each step gets a segment from 0 to 9, since the cursor does not pass a step without one and
    // would stop too early.
    for (int i = 0; i < tulo::SongEditViewModel::maxSteps; ++i)
        f.addStep (SongEditFixture::step (i % 10));
    f.startEditing();
    // Without a limit, 120 presses from step 1 would end at 121.
    for (int i = 0; i < 120; ++i)
        f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.songEdit().getCurrentStep(), 99);
    EXPECT_TRUE (f.lcdLine (2).startsWith ("Step 99:"));
}

TEST (SongStepEditing, TwoDigitsAssignASegmentWithHitsAsOneStepAndAnEmptyOneOnlyShows)
{
    SongEditFixture f;
    f.fillSegment (7);
    f.startEditing();
    const auto before = f.undoSteps();

    // One digit is only a pending entry: it shows in the segment field, and the song still has no
    // step until the second digit arrives.
    f.digits ({ 0 });
    EXPECT_EQ (f.lcdLine (2, false), "Step 01:     Seg 0  ");
    f.digits ({ 7 });
    ASSERT_EQ (f.stepCount(), 1);
    EXPECT_EQ (f.stepAt (0).segmentRef, 7);
    EXPECT_EQ (f.stepAt (0).repeatCount, 1);
    // Two key presses and a newly created step still make a single undo step.
    EXPECT_EQ (f.undoSteps(), before + 1);
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Assign Segment");
    EXPECT_EQ (f.lcdLine (2, false), "Step 01:     Seg 07 ");

    // Segment 42 holds nothing: the prompt says so and the step keeps segment 7.
    f.digits ({ 4, 2 });
    EXPECT_EQ (f.lcdLine (3), "<     > Seg 42 empty");
    EXPECT_EQ (f.stepCount(), 1);
    EXPECT_EQ (f.stepAt (0).segmentRef, 7);
    // The refused segment must leave no entry in the history either.
    EXPECT_EQ (f.undoSteps(), before + 1);

    // On an existing step the typed segment replaces its own.
    f.fillSegment (12);
    f.digits ({ 1, 2 });
    EXPECT_EQ (f.stepCount(), 1);
    EXPECT_EQ (f.stepAt (0).segmentRef, 12);
    EXPECT_EQ (f.lcdLine (3), "<     >     (numpad)");
}

// The prompt never offers a single step the repeat it already has. With repeat 1 it opens at 2 and
// cannot go lower; with repeat 5 it opens at 5 and can go down to 1.
TEST (SongStepEditing, TheRepeatPromptStartsAtTwoForASingleStepAndMayGoToOneFromMore)
{
    struct Case
    {
        int repeat, opensAt, floor;
    };
    for (const auto& c : { Case { 1, 2, 2 }, Case { 5, 5, 1 } })
    {
        SCOPED_TRACE (c.repeat);
        SongEditFixture f;
        f.addStep (SongEditFixture::step (0, c.repeat));
        f.startEditing();
        f.programmingKey (SongEditFixture::repeatKey);
        EXPECT_EQ (f.lcdLine (3), "<Repeat " + juce::String (c.opensAt) + "x?>(yes/no)");
        // Eight presses are more than either case needs to reach its floor: 5 would arrive at -3
        // without the limit.
        for (int i = 0; i < 8; ++i)
            f.nav (MasterControlComponent::left);
        EXPECT_EQ (f.songEdit().getRepeatValue(), c.floor);
        f.nav (MasterControlComponent::right);
        // Digit 9 answers yes to a prompt and 7 answers no; Enter also confirms. From the floor
        // one press right adds one, so the stored repeat is 3 in the first case and 2 in the
        // second.
        f.digits ({ 9 });
        EXPECT_EQ (f.stepAt (0).repeatCount, c.floor + 1);
        EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Set Repeat");
        EXPECT_EQ (f.lcdLine (3), "<     >     (numpad)") << "the prompt closes";
    }
}

TEST (SongStepEditing, ConfirmingTheProjectTempoDropsTheStepsOverride)
{
    SongEditFixture f;
    // The test processor does not count as a standalone program, so the tempo prompt has to be
    // allowed by hand.
    f.songEdit().tempoEditable = true;
    f.p().setProjectBpm (120.0);
    auto own = SongEditFixture::step (0);
    own.bpmOverride = 100.0;
    f.addStep (own);
    f.startEditing();
    ASSERT_EQ (f.cell (19, 2), '*');

    f.programmingKey (SongEditFixture::tempoKey);
    EXPECT_EQ (f.lcdLine (3), "<Tempo 100?>(yes/no)");
    // Each press moves the tempo by 1 BPM, so 20 presses take 100 to the project's 120.
    for (int i = 0; i < 20; ++i)
        f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (3), "<Tempo 120?>(yes/no)");
    f.nav (MasterControlComponent::enter);
    // A value equal to the project tempo is stored as no override at all, rather than as an
    // override of 120.
    EXPECT_FALSE (f.stepAt (0).bpmOverride.has_value());
    EXPECT_EQ (f.cell (19, 2), ' ') << "no override, no mark";
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Set Step Tempo");

    // Another tempo becomes the step's own.
    f.programmingKey (SongEditFixture::tempoKey);
    // With no override left, the prompt opens at the project's 120, and one press left gives 119.
    f.nav (MasterControlComponent::left);
    f.digits ({ 9 });
    EXPECT_EQ (f.stepAt (0).bpmOverride, std::optional<double> (119.0));
}

TEST (SongStepEditing, TheSp1200ModeKeepsTheTempoPromptWithin40To240)
{
    SongEditFixture f;
    f.songEdit().tempoEditable = true;
    f.engine().setSp1200Mode (1);
    // One step lies below the range and one above it, so both ends are tested on opening and again
    // by pressing further outwards.
    for (const auto bpm : { 30.0, 300.0 })
    {
        auto own = SongEditFixture::step (0);
        own.bpmOverride = bpm;
        f.addStep (own);
    }
    f.startEditing();
    f.programmingKey (SongEditFixture::tempoKey);
    EXPECT_EQ (f.songEdit().getTempoValue(), 40);
    f.nav (MasterControlComponent::left);
    EXPECT_EQ (f.lcdLine (3), "<Tempo 40?>(yes/no)");
    // The prompt has to be closed first: while it is open, the right key raises the tempo and does
    // not go to the next step.
    f.digits ({ 7 });

    f.nav (MasterControlComponent::right);
    f.programmingKey (SongEditFixture::tempoKey);
    EXPECT_EQ (f.songEdit().getTempoValue(), 240);
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (3), "<Tempo 240?>(yes/no)");
}

TEST (SongStepEditing, TheMixPromptWalksNoneAndTheDefinedMixes)
{
    SongEditFixture f;
    auto mixed = SongEditFixture::step (0);
    // Mix 9 is not defined yet, so the step refers to a mix that does not exist.
    mixed.mixRef = 9;
    f.addStep (mixed);
    f.startEditing();

    // No mixes: the step's mix is one that is gone, and None removes it.
    f.programmingKey (SongEditFixture::mixKey);
    EXPECT_EQ (f.lcdLine (3), "<None?> no mixes def");
    f.digits ({ 9 });
    EXPECT_FALSE (f.stepAt (0).mixRef.has_value());
    EXPECT_EQ (f.cell (8, 2), ' ');
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Set Step Mix");

    // Id and index are separate on purpose. A step stores the id, while a mix without a name is
    // shown by its index plus one: id 9 at index 1 reads as Mix 2.
    const auto defineMix = [&f] (int id, int index, const juce::String& name)
    {
        juce::ValueTree mix (tulo::ids::mix);
        mix.setProperty (tulo::ids::mixId, id, nullptr);
        mix.setProperty (tulo::ids::index, index, nullptr);
        if (name.isNotEmpty())
            mix.setProperty (tulo::ids::mixName, name, nullptr);
        f.p().getMixesModel().appendMix (mix);
    };
    defineMix (4, 0, "Verse");
    defineMix (9, 1, {});

    // The step's mix was removed above, so the prompt opens at None although mixes now exist.
    f.programmingKey (SongEditFixture::mixKey);
    EXPECT_EQ (f.lcdLine (3), "<None?>   (yes/no)");
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (3), "<Verse?>(yes/no)");
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (3), "<Mix 2?>(yes/no)");
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.lcdLine (3), "<Mix 2?>(yes/no)") << "no further than the last mix";
    f.nav (MasterControlComponent::enter);
    // The stored value is the mix's id 9, not its place in the list or the 2 in its label.
    EXPECT_EQ (f.stepAt (0).mixRef, std::optional<int> (9));
    EXPECT_EQ (f.cell (8, 2), 'M');

    f.programmingKey (SongEditFixture::mixKey);
    EXPECT_EQ (f.lcdLine (3), "<Mix 2?>(yes/no)") << "the prompt opens at the step's mix";
    // No closes the prompt and keeps the mix the step had.
    f.digits ({ 7 });
    EXPECT_EQ (f.lcdLine (3), "<     >     (numpad)");
    EXPECT_EQ (f.stepAt (0).mixRef, std::optional<int> (9));
}

TEST (SongStepEditing, InThePlugInTheTempoKeyOnlySaysTheHostSetsIt)
{
    SongEditFixture f;
    ASSERT_FALSE (f.songEdit().tempoEditable) << "the test processor is no standalone program";
    f.addStep (SongEditFixture::step (0));
    f.startEditing();
    const auto before = f.undoSteps();
    f.programmingKey (SongEditFixture::tempoKey);
    EXPECT_EQ (f.lcdLine (3), "Host sets tempo");
    EXPECT_FALSE (f.songEdit().isTempoPromptOpen());
    // With no prompt open there is nothing to confirm, so Enter must not add a step to the
    // history.
    f.nav (MasterControlComponent::enter);
    EXPECT_EQ (f.undoSteps(), before);
}

TEST (SongStepEditing, InsertAndDeleteStepsAndTheCursorFollowsTheLastStep)
{
    SongEditFixture f;
    // The steps hold segments 1, 2, 3. Deleting the last leaves 1, 2, and inserting at the first
    // gives an empty step, 1, 2.
    for (const auto segment : { 1, 2, 3 })
        f.addStep (SongEditFixture::step (segment));
    f.startEditing();
    f.nav (MasterControlComponent::right);
    f.nav (MasterControlComponent::right);
    ASSERT_EQ (f.songEdit().getCurrentStep(), 3);

    f.programmingKey (SongEditFixture::deleteKey);
    EXPECT_EQ (f.stepCount(), 2);
    EXPECT_EQ (f.songEdit().getCurrentStep(), 2) << "the cursor moves to the new last step";
    EXPECT_EQ (f.lcdLine (2, false), "Step 02:     Seg 02 ");
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Delete Step");

    f.nav (MasterControlComponent::left);
    f.programmingKey (SongEditFixture::insertKey);
    ASSERT_EQ (f.stepCount(), 3);
    // A segmentRef of -1 means that the step has no segment yet. The cursor stays at step 1, which
    // is now the new step, ready for digits.
    EXPECT_EQ (f.stepAt (0).segmentRef, -1) << "an empty step before the cursor's";
    EXPECT_EQ (f.stepAt (1).segmentRef, 1);
    EXPECT_EQ (f.lcdLine (2, false), "Step 01:     Seg    ");
    EXPECT_TRUE (f.master().getLcd().cursorShown());
    EXPECT_EQ (f.history().getUndoManager().getUndoDescription(), "Insert Step");

    // Right does not pass a step without a segment.
    f.nav (MasterControlComponent::right);
    EXPECT_EQ (f.songEdit().getCurrentStep(), 1);
}

TEST (SongStepEditing, AnUndoOfAStepEditRedrawsTheStepPage)
{
    SongEditFixture f;
    f.addStep (SongEditFixture::step (5));
    f.startEditing();
    f.programmingKey (SongEditFixture::deleteKey);
    ASSERT_EQ (f.stepCount(), 0);
    EXPECT_EQ (f.lcdLine (2, false), "Step 01:     Seg    ");

    // The history tells of its steps from the message loop.
    ASSERT_TRUE (f.history().undo());
    // The model changes at once, while the LCD follows only when messages are handled; hence the
    // wait for the line but not for the count.
    EXPECT_EQ (f.stepCount(), 1);
    EXPECT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return f.lcdLine (2, false) == "Step 01:     Seg 05 "; }));
    ASSERT_TRUE (f.history().redo());
    EXPECT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return f.lcdLine (2, false) == "Step 01:     Seg    "; }));
}

TEST (SongStepEditing, TheEditKeyWorksInSongModeOnlyAndTempoLeavesForTheTempoPage)
{
    SongEditFixture f;
    f.addStep (SongEditFixture::step (0, 1));
    f.startEditing();
    EXPECT_TRUE (f.master().hasActiveLcdPrompt());
    EXPECT_TRUE (f.top->isSongStepEditing());

    // Leaving with the repeat prompt open keeps the prompt's value.
    f.programmingKey (SongEditFixture::repeatKey);
    ASSERT_TRUE (f.master().toggleSongStepEdit());
    EXPECT_FALSE (f.songEdit().isEditing());
    // The prompt opened at 2 for a step with repeat 1, so leaving stores 2 without a yes.
    EXPECT_EQ (f.stepAt (0).repeatCount, 2);
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Song 03"));

    f.startEditing();
    f.nav (MasterControlComponent::tempo);
    EXPECT_FALSE (f.songEdit().isEditing());
    EXPECT_TRUE (f.master().getTempoPage().isTempoEntryActive());
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Song 03")) << "the tempo page sits on the home screen";

    // A menu, a performance mode and the mode key each end the editing.
    f.nav (MasterControlComponent::tempo);
    f.startEditing();
    f.top->getPerformanceModeManager().setMode (tulo::PerformanceModeManager::quantize);
    EXPECT_FALSE (f.songEdit().isEditing());
    // Each mode or menu is put back before editing starts again, so that only the next cause can
    // end it.
    f.top->getPerformanceModeManager().setMode (0);
    f.startEditing();
    f.top->getMenuNavigationManager().openMenu (MenuNavigationManager::setup);
    EXPECT_FALSE (f.songEdit().isEditing());
    f.top->getMenuNavigationManager().closeMenu();
    f.startEditing();
    f.top->getScreenModeManager().toggleMode();
    EXPECT_FALSE (f.songEdit().isEditing());
    // The toggle reports false when it is refused, so a caller can tell that editing did not
    // start.
    EXPECT_FALSE (f.master().toggleSongStepEdit()) << "segment mode has no step editing";
}

TEST (SongStepEditing, WhileEditingTheProgrammingKeysActOnTheStepAndNotOnTheirModes)
{
    SongEditFixture f;
    f.addStep (SongEditFixture::step (0));
    f.startEditing();
    // These buttons have no step action. They must neither switch the performance mode, which
    // stays at 0, nor end the editing.
    for (const auto key : { 0, 2, 3 })
    {
        f.programmingKey (key);
        EXPECT_EQ (f.top->getPerformanceModeManager().getMode(), 0) << key;
        EXPECT_TRUE (f.songEdit().isEditing()) << key;
    }
    const auto before = f.undoSteps();
    f.programmingKey (SongEditFixture::mixKey);
    EXPECT_TRUE (f.songEdit().isMixPromptOpen()) << "Mix, not Undo";
    // Opening the prompt neither undoes an edit nor records one; only an answer may change the
    // step.
    EXPECT_EQ (f.undoSteps(), before);
}
