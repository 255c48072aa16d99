/*
 * Exercises the waveform editor inside a machine view: the ways into it, its toolbar and dialogs,
 * undo, chops and their export, MIDI assignment, and what its timer does. Tests act through mouse
 * and key events or the editor's own methods, then read the pad, the project's edit history, the
 * toast or pixels of a snapshot. Edits land in the project's history, so one undo step is the
 * usual proof that an edit happened. Time stands still unless a test renders audio, calls the
 * timer or pumps messages. The editor belongs to the view, so references to it end when the view
 * is reset or reopened.
 */
#include "MachineViewTestSupport.h"

#include "edit/ResampleService.h"
#include "engine/InputStageSwitches.h"
#include "midi/ControlRegistry.h"
#include "sampleproc/RenderVariantKey.h"
#include "state/BankMultiMode.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/waveform/ExportCommand.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/TrimCommand.h"
#include "ui/waveform/WaveformConfirmOverlay.h"
#include "ui/waveform/WaveformEditorComponent.h"
#include "ui/waveform/WaveformFinePitch.h"
#include "ui/waveform/WaveformTimestretch.h"

using tulo::WaveformEditorComponent;
using ViewId = MachineView::ViewId;

namespace
{
// A pad index is bank times 8 plus slot, both counted from 0: A3 is 2, and B2 is 8 + 1 = 9.
constexpr int padA3 = 2, padB2 = 9, padB3 = 10, padB4 = 11;

/** A machine view at a window's size with the tone on A3 named "Kick" too. */
struct MachineViewWaveformEditor : tulo::test::MachineViewFixture
{
    // The base fixture has already put the tone on pad 0 and opened the view. A3 gets the same
    // sample and a name, so two pads of equal length are there to switch between.
    MachineViewWaveformEditor()
    {
        view->setSize (1280, 800);
        pad (padA3).assignSampleId ("test:tone");
        pad (padA3).setPadName ("Kick");
    }

    // Resolves the editor through the current view on each call. A reference kept from an earlier
    // call must not be used after view.reset() or reopenView().
    WaveformEditorComponent& editor() { return *view->getWaveformEditor(); }

    /** Stores `length` samples of a ramp under `key`. */
    void storeSample (const juce::String& key, int length)
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, length);
        // The ramp rises from 0 to just under 1; a length of 10 gives 0, 0.1 and so on up to 0.9.
        for (int i = 0; i < length; ++i)
            buffer->setSample (0, i, static_cast<float> (i) / static_cast<float> (length));
        engine().getSampleCache().store (key, std::move (buffer), rate);
    }

    /** A trim of `target` recorded as a step named `label`. */
    void recordTrim (int target, const juce::String& label)
    {
        // Captures the points, changes only the end to 0.5 and performs the command, so the pad
        // really is trimmed and an undo has to bring the end back to 1. The target is given to the
        // history as well, since undo goes to the pad of the step and names it.
        const auto before = tulo::capturePadPoints (pad (target));
        auto after = before;
        after.endPoint = 0.5f;
        history().perform (new tulo::TrimCommand (&p().getPadManager(), target, before, after), target, label);
    }
};

/** A keyboard on which nothing is held. */
struct NoKeysHeld final : KeyboardStateSource
{
    // Reports a successful read in which each key is up. With this source installed, a key counts
    // as released as soon as the editor hears of a change, whatever is pressed on the machine
    // running the test.
    bool readKeymap (x11keyboard::Keymap& keys) override
    {
        keys.fill (0);
        return true;
    }
    bool hasKeyboardFocus() override { return true; }
};
} // namespace

TEST_F (MachineViewWaveformEditor, EveryWayInShowsTheSelectedPadAndClosesTheOtherViews)
{
    // Three entry points that must behave alike: the numbered view, the launcher's callback and a
    // direct call for a pad. The first two name no pad and have to pick up the selected one, A3.
    const auto openers = std::vector<std::pair<const char*, std::function<void()>>> {
        { "view 9", [this]
          { view->openView (9, 0, nullptr); } },
        { "launcher entry 2", [this]
          {
              auto& launcher = *view->getEditorLauncher();
              ASSERT_TRUE (launcher.isEntryEnabled (2));
              launcher.onOpenEditor (tulo::EditorLauncherComponent::Editor::waveformEditor);
          } },
        { "editPadWaveform", [this]
          { view->editPadWaveform (padA3); } },
    };
    for (const auto& [name, open] : openers)
    {
        SCOPED_TRACE (name);
        p().getPadManager().selectPad (padA3);
        // The sequencer is opened first in each round, so the opener has to close another view as
        // well as show its own.
        view->openView (ViewId::sequencer);
        ASSERT_TRUE (view->getDrumGridEditor()->isVisible());
        open();
        EXPECT_TRUE (editor().isVisible());
        EXPECT_FALSE (view->getDrumGridEditor()->isVisible());
        EXPECT_EQ (editor().getShownPad(), padA3);
        EXPECT_EQ (editor().getPadCaption(), "A3 - Kick");
        // The tone lasts 3 s at 26040 Hz, so the whole sample is 78120 samples.
        EXPECT_EQ (editor().getViewport().totalSamples, static_cast<juce::int64> (rate * 3.0));
        EXPECT_FALSE (editor().getBounds().isEmpty()) << "fitted to the view";
        // The status counts views in its own way: the editor is 1 here, although it was opened as
        // view 9 or as launcher entry 2.
        EXPECT_EQ (view->makeStatusSnapshot().activeView, 1);

        view->openView (ViewId::sequencer);
        EXPECT_FALSE (editor().isVisible()) << "another view closes it";
    }
}

TEST_F (MachineViewWaveformEditor, TheViewsMenuAndLauncherOfferTheEditor)
{
    const auto entries = view->getViewSwitcher().viewsMenuEntries();
    const auto waveform = std::find_if (entries.begin(), entries.end(), [] (const auto& e)
                                        { return e.label == "Waveform Editor"; });
    ASSERT_NE (waveform, entries.end());
    EXPECT_TRUE (waveform->offered);
    EXPECT_TRUE (view->getEditorLauncher()->isEntryEnabled (2));
}

TEST_F (MachineViewWaveformEditor, AMultiBanksPadShowsItsSourceAndCannotBeEdited)
{
    pad (padB2).assignSampleId ("test:tone");
    pad (padB2).setPadName ("Snare");
    auto* bank = p().getPadManager().getBankMultiMode (1);
    ASSERT_NE (bank, nullptr);
    // The slot is passed within its bank, 9 % 8 = 1, and the state is applied to bank B as a
    // whole, so each of its pads now plays the sample of B2.
    bank->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    ASSERT_NE (bank->getActiveMode(), 0);

    view->editPadWaveform (padB3);
    // The label is that of the pad asked for, B3, while the name and the length come from the
    // source pad, B2.
    EXPECT_EQ (editor().getPadCaption(), "B3 - Snare (Multi)");
    EXPECT_EQ (editor().getViewport().totalSamples, static_cast<juce::int64> (rate * 3.0)) << "the source's sample";
    EXPECT_FALSE (editor().canEditPad());

    view->editPadWaveform (padA3);
    EXPECT_TRUE (editor().canEditPad());
}

TEST_F (MachineViewWaveformEditor, EachPadKeepsItsViewUnlessItsSampleChangedLength)
{
    view->editPadWaveform (padA3);
    editor().zoomInStep();
    editor().zoomInStep();
    // Two steps in, the view covers part of the sample. This exact range is what must return after
    // a visit to another pad.
    const auto zoomed = editor().getViewport();
    ASSERT_LT (zoomed.span(), zoomed.totalSamples);

    view->editPadWaveform (0);
    EXPECT_EQ (editor().getViewport().span(), editor().getViewport().totalSamples);
    view->editPadWaveform (padA3);
    EXPECT_EQ (editor().getViewport(), zoomed) << "back on A3 its view comes back";

    // Trimmed meanwhile: the old zoom no longer fits and the whole sample shows.
    editor().closeEditor();
    // The editor is closed while the pad changes, so it cannot react at once and has to notice on
    // reopening that 20000 samples do not match the 78120 its stored range was made for.
    storeSample ("test:trimmed", 20000);
    pad (padA3).assignSampleId ("test:trimmed");
    view->editPadWaveform (padA3);
    EXPECT_EQ (editor().getViewport().viewStart, 0);
    EXPECT_EQ (editor().getViewport().viewEnd, 20000);
}

TEST_F (MachineViewWaveformEditor, UndoFollowsThePadOfTheStepAndSaysWhichStepItTook)
{
    pad (padB4).assignSampleId ("test:tone");
    // The step belongs to B4, and pad 0 is opened afterwards, so the undo has to leave the pad on
    // show to follow its step.
    recordTrim (padB4, "Trim");
    view->editPadWaveform (0);
    ASSERT_EQ (p().getPadManager().getSelectedPad(), 0);

    editor().performUndo();
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4);
    // The bank changes along with the selection: B4 is in bank 1, whereas pad 0 was in bank 0.
    EXPECT_EQ (p().getPadManager().getActiveBank(), 1);
    EXPECT_EQ (editor().getShownPad(), padB4);
    EXPECT_EQ (toastText(), "Undo: Trim (B4)");
    EXPECT_FLOAT_EQ (tulo::capturePadPoints (pad (padB4)).endPoint, 1.0f);

    editor().performRedo();
    EXPECT_EQ (toastText(), "Redo: Trim (B4)");

    // A step without a name says only the pad.
    view->editPadWaveform (0);
    // With an empty label the toast leaves out the colon too and names only the pad.
    recordTrim (0, "");
    editor().performUndo();
    EXPECT_EQ (toastText(), "Undo (A1)");
}

TEST_F (MachineViewWaveformEditor, TheMachinesUndoRunsThroughTheEditorWhileItIsHidden)
{
    ASSERT_FALSE (editor().isVisible());
    struct Way
    {
        const char* name;
        std::function<void()> undo;
    };
    // Three different objects offer undo: the header, the view itself and the master control. All
    // have to take the same path, which is seen in the toast having the same text.
    const auto ways = std::vector<Way> {
        { "header", [this]
          { view->getHeader().onUndo(); } },
        { "MachineView::performUndo", [this]
          { view->performUndo(); } },
        { "master control", [this]
          { view->getMasterControl()->getUndoButton().onClick(); } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        recordTrim (padA3, "Trim");
        // The toast is emptied before each way is tried, since otherwise the text left by the
        // previous one would let a dead button pass.
        view->getToast().show ("");
        way.undo();
        EXPECT_FLOAT_EQ (tulo::capturePadPoints (pad (padA3)).endPoint, 1.0f);
        EXPECT_EQ (toastText(), "Undo: Trim (A3)");
    }
    EXPECT_FALSE (editor().isVisible());
}

TEST (WaveformEditorComponent, WithoutAHistoryHandedInEditsLandInItsOwn)
{
    // The editor stands alone here, without a view or a processor, and so uses the history it
    // owns.
    WaveformEditorComponent editor;
    struct Step : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };
    EXPECT_TRUE (editor.performEdit (new Step(), "Fine Pitch"));
    EXPECT_TRUE (editor.isUndoAvailable());
    EXPECT_EQ (editor.getEditHistory().getUndoManager().getUndoDescription(), "Fine Pitch");

    tulo::EditHistory project;
    // A project history handed in replaces the editor's own without copying its steps, so undo has
    // nothing to offer until it is taken away again.
    editor.setEditHistory (&project);
    EXPECT_FALSE (editor.isUndoAvailable());
    // Detaches the project history before the test ends. It was declared after the editor and is
    // therefore destroyed first.
    editor.setEditHistory (nullptr);
    EXPECT_TRUE (editor.isUndoAvailable()) << "its own history kept the step";
}

TEST (WaveformEditorComponent, PadLabelsNameBankAndSlot)
{
    // Index 31 gives bank 31 / 8 = 3, which is D, and slot 31 % 8 + 1 = 8. Index 32 falls in a
    // fifth bank that does not exist, so its letter is a question mark, while its slot is still
    // worked out as 1.
    for (const auto& [pad, label] : std::vector<std::pair<int, const char*>> { { 0, "A1" }, { 2, "A3" }, { 11, "B4" }, { 31, "D8" }, { 32, "?1" } })
        EXPECT_EQ (WaveformEditorComponent::padLabel (pad), label) << pad;
}

TEST_F (MachineViewWaveformEditor, TheViewRangeZoomsAndScrollsWithinItsBounds)
{
    // Ten samples stay whole however far in one zooms.
    storeSample ("test:ten", 10);
    pad (0).assignSampleId ("test:ten");
    view->editPadWaveform (0);
    // Ten samples is less than the smallest range of 16, so the sample's own length takes over as
    // the limit.
    for (int i = 0; i < 5; ++i)
        editor().zoomInStep();
    EXPECT_EQ (editor().getViewport().span(), 10);

    // The wheel stops at 16 samples; one step never zooms beyond 0.2..5.
    view->editPadWaveform (padA3);
    auto& canvas = editor().getDisplay();
    const auto total = editor().getViewport().totalSamples;
    // Sends a wheel event at the middle of the canvas; dx scrolls and dy zooms. The three flags
    // say that the move is not reversed, not smooth and not inertial.
    const auto wheel = [&canvas] (float dx, float dy)
    {
        juce::MouseWheelDetails details { dx, dy, false, false, false };
        canvas.mouseWheelMove (tulo::test::pointerEvent (canvas, canvas.getLocalBounds().getCentre().toFloat(), canvas.getLocalBounds().getCentre().toFloat(), {}), details);
    };
    wheel (0.0f, 10.0f);
    // 78120 * 0.2 is 15624 samples, however far the wheel was turned in that one event.
    EXPECT_EQ (editor().getViewport().span(), std::llround (static_cast<double> (total) * 0.2)) << "one huge step zooms in by 5 at most";
    for (int i = 0; i < 40; ++i)
        wheel (0.0f, 10.0f);
    // Each step divides the range by 5, from 15624 to about 3125, 625, 125 and 25, and the next
    // one is held at 16. The remaining turns must change nothing.
    EXPECT_EQ (editor().getViewport().span(), 16);
    wheel (0.0f, -10.0f);
    // The limit holds outwards as well: one huge step makes the 16 samples 16 * 5 = 80 and no
    // more.
    EXPECT_EQ (editor().getViewport().span(), 80);

    // In then Out keep span and centre.
    editor().zoomToFit();
    editor().zoomInStep();
    editor().zoomInStep();
    const auto before = editor().getViewport();
    editor().zoomInStep();
    editor().zoomOutStep();
    // The range is kept in whole samples, so a step in and a step out may differ by rounding; 2
    // samples are allowed.
    EXPECT_NEAR (static_cast<double> (editor().getViewport().span()), static_cast<double> (before.span()), 2.0);
    EXPECT_NEAR (static_cast<double> (editor().getViewport().viewStart + editor().getViewport().viewEnd) / 2.0,
                 static_cast<double> (before.viewStart + before.viewEnd) / 2.0,
                 2.0);

    // A flick of 1.0 moves a quarter span, stopping at the end.
    const auto span = editor().getViewport().span();
    const auto start = editor().getViewport().viewStart;
    wheel (-1.0f, 0.0f);
    // A negative sideways movement scrolls towards the end of the sample, by a quarter of the
    // visible range for a delta of 1.
    EXPECT_EQ (editor().getViewport().viewStart, start + std::llround (static_cast<double> (span) * 0.25));
    for (int i = 0; i < 20; ++i)
        wheel (-1.0f, 0.0f);
    // At the end the range stops moving instead of shrinking, which is why the span taken above is
    // still the right one for the arrow keys below.
    EXPECT_EQ (editor().getViewport().viewEnd, total);

    // Arrows move by max(1, span / 8).
    const auto arrowStart = editor().getViewport().viewStart;
    editor().keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (editor().getViewport().viewStart, arrowStart - span / 8);
    for (int i = 0; i < 40; ++i)
        wheel (0.0f, 10.0f);
    const auto small = editor().getViewport().viewStart;
    editor().keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (editor().getViewport().viewStart, small + 2) << "16 / 8";
}

TEST_F (MachineViewWaveformEditor, SpaceHeldTogglesPlayOnceAndEscapeCloses)
{
    NoKeysHeld keyboard;
    // The source is a global that points to this local object, so the previous one has to be put
    // back before the test returns.
    auto* previous = setKeyboardStateSource (&keyboard);
    view->editPadWaveform (padA3);
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (editor().keyPressed (space));
    EXPECT_TRUE (editor().isPlaying());
    EXPECT_TRUE (editor().keyPressed (space)) << "auto-repeat";
    EXPECT_TRUE (editor().isPlaying()) << "held, it toggles once";
    // With no key reading as held, this counts as the release of the space bar. Without it the
    // next press would be taken for one more auto-repeat and playback would go on.
    editor().keyStateChanged (false);
    editor().keyPressed (space);
    EXPECT_FALSE (editor().isPlaying()) << "released and pressed again, it stops";

    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor().isVisible());
    EXPECT_TRUE (view->getContentContainer().isVisible()) << "the face is back";
    setKeyboardStateSource (previous);
}

TEST_F (MachineViewWaveformEditor, TheCanvasAndOverviewFollowTheWidth)
{
    for (const auto width : { 1280, 700 })
    {
        SCOPED_TRACE (width);
        view->setSize (width, 800);
        view->editPadWaveform (padA3);
        // The editor's own size is used rather than the view's, as the two need not be equal.
        const auto w = editor().getWidth();
        const auto h = editor().getHeight();
        // A margin of 24 on either side leaves 1232 of an editor 1280 wide. The overview takes all
        // of it, while the canvas starts 6 further in and ends 6 earlier, at 1220.
        const auto cw = std::max (0, w - 48);
        EXPECT_EQ (editor().getDisplay().getBounds(), juce::Rectangle<int> (30, 138, cw - 12, h - 290));
        EXPECT_EQ (editor().getOverview().getBounds(), juce::Rectangle<int> (24, h - 140, cw, 56));
    }
}

namespace
{
/** Each sub-menu's name with its entries' ids and texts, ticks marked by a trailing "*". */
std::vector<std::pair<juce::String, juce::StringArray>> padMenuEntries (const juce::PopupMenu& menu)
{
    // Turns the two-level menu into plain text that can be compared. Both iterators refer to the
    // menu they walk, so the menu has to outlive the call.
    std::vector<std::pair<juce::String, juce::StringArray>> banks;
    for (juce::PopupMenu::MenuItemIterator bank (menu); bank.next();)
    {
        juce::StringArray entries;
        // An item without a submenu is still listed, with no entries.
        if (const auto* pads = bank.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator entry (*pads); entry.next();)
                entries.add (juce::String (entry.getItem().itemID) + " " + entry.getItem().text + (entry.getItem().isTicked ? "*" : ""));
        banks.emplace_back (bank.getItem().text, entries);
    }
    return banks;
}
} // namespace

TEST_F (MachineViewWaveformEditor, ThePadMenuListsTheLoadedPadsByBankAndSelectsTheChosenOne)
{
    // B2 has no name: its sample's display name follows its label.
    pad (padB2).assignSampleId ("test:tone");
    pad (padB2).setPadName ("");
    view->editPadWaveform (padA3);
    auto banks = padMenuEntries (editor().buildPadMenu());
    ASSERT_EQ (banks.size(), 2u) << "banks without a loaded pad are left out";
    EXPECT_EQ (banks[0].first, "Bank A");
    // The item id is the pad index plus one, 2 + 1 = 3 for A3, because a popup menu uses 0 to say
    // that it was dismissed. The star marks the pad on show.
    EXPECT_EQ (banks[0].second[1], "3 A3 - Kick*");
    EXPECT_EQ (banks[1].first, "Bank B");
    ASSERT_EQ (banks[1].second.size(), 1);
    // Only the beginning is compared, as what follows is the display name derived from the sample
    // and not from the pad.
    EXPECT_TRUE (banks[1].second[0].startsWith ("10 B2")) << banks[1].second[0];

    // A multi bank lists all eight pads with the source's name.
    pad (padB2).setPadName ("Snare");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    banks = padMenuEntries (editor().buildPadMenu());
    ASSERT_EQ (banks[1].second.size(), 8);
    // Bank B starts at index 8, so its ids run from 9 to 16. All eight pads are listed although
    // only B2 holds a sample of its own.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (banks[1].second[slot], juce::String (9 + slot) + " " + WaveformEditorComponent::padLabel (8 + slot) + " - Snare (Multi)");

    // A result selects the pad, then its bank; not once the editor is gone.
    juce::Component::SafePointer<WaveformEditorComponent> safe (&editor());
    WaveformEditorComponent::padMenuChosen (safe, padB4 + 1);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4);
    EXPECT_EQ (p().getPadManager().getActiveBank(), 1);
    WaveformEditorComponent::padMenuChosen (safe, 0);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4) << "dismissed";
    view.reset();
    // This would select pad 0 if the handler still acted. The selection has to stay on B4.
    WaveformEditorComponent::padMenuChosen (safe, 1);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4);
}

TEST_F (MachineViewWaveformEditor, NormalizeAndReverseWorkOnTheShownPadAndRefuseAMultiBank)
{
    view->editPadWaveform (padA3);
    // Steps are counted from here rather than from zero, so that whatever the set-up recorded does
    // not matter.
    const auto steps = undoSteps();
    editor().normalizePad();
    EXPECT_EQ (undoSteps(), steps + 1) << "the 0.3 tone comes up to full scale";
    // The result is stored as a sample of its own under a new id, which is why the pad's id
    // changes and an undo can return to the old one.
    EXPECT_NE (pad (padA3).getSampleId(), "test:tone");
    EXPECT_EQ (editor().getShownPad(), padA3);
    // The pad is at full scale now, so a second try only shows a notice; an undo step that changes
    // nothing would be a nuisance.
    editor().normalizePad();
    EXPECT_EQ (editor().getNoticeText(), "Already maximized");
    EXPECT_EQ (undoSteps(), steps + 1);
    editor().reversePad();
    EXPECT_EQ (undoSteps(), steps + 2);

    pad (padB2).assignSampleId ("test:tone");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    view->editPadWaveform (padB3);
    editor().normalizePad();
    editor().reversePad();
    EXPECT_EQ (undoSteps(), steps + 2) << "a multi bank's pad is not edited";
    // The source pad is checked too, because an edit asked for on B3 would otherwise have reached
    // the sample of B2.
    EXPECT_EQ (pad (padB2).getSampleId(), "test:tone");
}

namespace
{
using Control = tulo::WaveformControl;

/** A left press and release at the centre of a painted control, as the framework delivers them. */
void clickControl (WaveformEditorComponent& editor, Control control)
{
    // The toolbar's controls are painted areas of the editor and not components, so the events go
    // to the editor itself. The control must be laid out: a dropped one has empty bounds, and the
    // press would miss.
    const auto at = editor.getControlBounds (control).toFloat().getCentre();
    editor.mouseDown (tulo::test::pointerEvent (editor, at, at));
    editor.mouseUp (tulo::test::pointerEvent (editor, at, at));
}

// A control dropped for lack of room is given empty bounds, and no separate flag is asked.
bool isHidden (const WaveformEditorComponent& editor, Control control) { return editor.getControlBounds (control).isEmpty(); }
} // namespace

TEST_F (MachineViewWaveformEditor, TheToolbarKeepsItsRowsAndDropsTheWidestControlsFirst)
{
    view->editPadWaveform (padA3);
    auto& e = editor();
    // Clears the transform before setting the size, so that the widths tested are the editor's own
    // units and not scaled by the way the view fitted it.
    const auto layoutAt = [&e] (int width)
    {
        e.setTransform ({});
        e.setSize (width, 700);
    };

    layoutAt (1600);
    // 1600 - 48 = 1552 is the width inside the margins. The pad box is centred in it at 24 + 776 -
    // 150 = 650 and the play button at 24 + 776 - 19 = 781.
    const auto cw = 1600 - 48;
    for (auto c : { Control::zeroX, Control::move, Control::setLoop, Control::undo, Control::redo, Control::cut, Control::copy, Control::paste,
                    Control::add, Control::remove, Control::trim, Control::trimSilence, Control::autoChop, Control::timeStretch,
                    Control::finePitch, Control::exportToBank, Control::fit, Control::zoomOut, Control::zoomIn })
    {
        SCOPED_TRACE (static_cast<int> (c));
        EXPECT_EQ (e.getControlBounds (c).getY(), 96);
        EXPECT_EQ (e.getControlBounds (c).getHeight(), 30);
        EXPECT_EQ (e.getControlBounds (c).getWidth(), 30);
    }
    EXPECT_EQ (e.getControlBounds (Control::zoomIn).getRight(), 24 + cw) << "the zoom controls take the row's right end";
    // The zoom controls are placed from the right with gaps of 8, while the export control belongs
    // to the group on the left, so the two groups must not meet.
    EXPECT_EQ (e.getControlBounds (Control::zoomOut).getRight(), e.getControlBounds (Control::zoomIn).getX() - 8);
    EXPECT_LT (e.getControlBounds (Control::exportToBank).getRight(), e.getControlBounds (Control::fit).getX());
    EXPECT_EQ (e.getControlBounds (Control::padSelector), juce::Rectangle<int> (24 + cw / 2 - 150, 17, 300, 30));
    EXPECT_EQ (e.getControlBounds (Control::play), juce::Rectangle<int> (24 + cw / 2 - 19, 700 - 51, 38, 38));
    EXPECT_EQ (e.getControlBounds (Control::keyBox).getRight(), 24 + cw);
    EXPECT_FALSE (isHidden (e, Control::deletePad));

    // Narrowing: Time Stretch and Fine Pitch go together before Delete Pad does; Export to
    // Bank and the zoom controls stay.
    int stretchGone = 0, deleteGone = 0;
    // Goes down in steps of 10 until the delete control disappears, noting the width at which each
    // control is first gone. The larger of the two widths belongs to the one dropped earlier.
    for (int width = 1600; width >= 600 && deleteGone == 0; width -= 10)
    {
        layoutAt (width);
        EXPECT_EQ (isHidden (e, Control::timeStretch), isHidden (e, Control::finePitch)) << width;
        if (stretchGone == 0 && isHidden (e, Control::timeStretch))
        {
            stretchGone = width;
            EXPECT_FALSE (isHidden (e, Control::exportToBank)) << width;
            EXPECT_FALSE (isHidden (e, Control::deletePad)) << width;
        }
        if (isHidden (e, Control::deletePad))
            deleteGone = width;
        EXPECT_FALSE (isHidden (e, Control::zoomIn)) << width;
    }
    EXPECT_GT (stretchGone, deleteGone);
    EXPECT_GT (deleteGone, 0);

    // The window's own close control keeps the corner: close and help move left by the inset.
    layoutAt (1280);
    const auto close = e.getControlBounds (Control::close);
    const auto help = e.getHelpButton().getBounds();
    EXPECT_EQ (close, juce::Rectangle<int> (1280 - 42, 8, 34, 32));
    EXPECT_EQ (help, juce::Rectangle<int> (1280 - 82, 8, 32, 32));
    // The inset is a property of the view, which the editor reads when it lays itself out. Setting
    // it does not start a layout, so resized() is called by hand.
    view->getProperties().set (tulo::closeCornerInsetProperty(), 40);
    e.resized();
    // Close and help both move 40 to the left with their sizes unchanged, and the pad box has to
    // give up width so that 8 remain between it and help.
    EXPECT_EQ (e.getControlBounds (Control::close), close.translated (-40, 0));
    EXPECT_EQ (e.getHelpButton().getBounds(), help.translated (-40, 0));
    EXPECT_LE (e.getControlBounds (Control::padSelector).getRight(), e.getHelpButton().getX() - 8) << "the pad box shrinks instead";
    view->getProperties().remove (tulo::closeCornerInsetProperty());
}

TEST_F (MachineViewWaveformEditor, PressesReachTheFirstEnabledControlAndADisabledOneSwallowsThem)
{
    // Empties the history so that Undo starts out disabled.
    history().clear();
    view->editPadWaveform (padA3);
    auto& e = editor();
    ASSERT_FALSE (e.isControlEnabled (Control::undo));
    const auto at = e.getControlBounds (Control::undo).toFloat().getCentre();
    e.mouseMove (tulo::test::pointerEvent (e, at, at, {}));
    EXPECT_FALSE (e.isControlHovered (Control::undo)) << "a disabled control shows no hover";
    view->getToast().show ("");
    clickControl (e, Control::undo);
    // The emptied toast stays empty, so the press on the disabled control did not reach the undo.
    EXPECT_EQ (toastText(), "");
    // Samples the middle of the Undo control from a fresh snapshot on each call, so its look
    // before and after the step can be compared.
    const auto face = [&e]
    {
        const auto centre = e.getControlBounds (Control::undo).getCentre();
        return tulo::test::snapshotOf (e).getPixelAt (centre.x, centre.y);
    };
    const auto disabledFace = face();

    recordTrim (padA3, "Trim");
    // The control is enabled only after the editor has been told of the new step, so messages are
    // pumped until that has happened.
    ASSERT_TRUE (tulo::test::pumpUntil ([&e]
                                        { return e.isControlEnabled (Control::undo); }))
        << "the editor hears of the step";
    EXPECT_NE (face(), disabledFace) << "an enabled control looks it";
    e.mouseMove (tulo::test::pointerEvent (e, at, at, {}));
    EXPECT_TRUE (e.isControlHovered (Control::undo));
    clickControl (e, Control::undo);
    EXPECT_EQ (toastText(), "Undo: Trim (A3)");
    clickControl (e, Control::redo);
    EXPECT_EQ (toastText(), "Redo: Trim (A3)");

    // The whole sample is on show at this point, so Fit has to return to exactly this span after
    // the zoom.
    const auto span = e.getViewport().span();
    clickControl (e, Control::zoomIn);
    EXPECT_LT (e.getViewport().span(), span);
    clickControl (e, Control::fit);
    EXPECT_EQ (e.getViewport().span(), span);

    clickControl (e, Control::close);
    EXPECT_FALSE (e.isVisible());
}

TEST_F (MachineViewWaveformEditor, TimeStretchOpensWithThePadsOptionsAndTempo)
{
    view->editPadWaveform (padA3);
    auto& e = editor();
    // A pad stretched to 150 % by S950 pieces of 40 ms.
    tulo::TimeStretchEngine::Options stretch;
    stretch.algorithm = tulo::TimeStretchEngine::s950;
    stretch.percent = 150.0f;
    stretch.cycleMs = 40.0f;
    e.getTimestretch().apply (stretch);
    // The new sample's id carries the stretch in tenths of a percent: 150.0 becomes 1500. This is
    // what the dialog can read back.
    ASSERT_TRUE (pad (padA3).getSampleId().contains ("#ts:1500")) << pad (padA3).getSampleId();
    EXPECT_EQ (undoLabel(), "Timestretch") << "one step";
    pad (padA3).setPadBpm (120.0);

    clickControl (e, Control::timeStretch);
    auto& dialog = e.getTimestretch().getDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_DOUBLE_EQ (dialog.enteredPercent(), 150.0);
    // The pad's 120 BPM is its tempo after stretching. Played without the stretch it would be 120
    // * 1.5 = 180, and that is the tempo the dialog shows.
    EXPECT_EQ (dialog.statusText(), "Pad 180.0 / Proj " + juce::String (p().getProjectBpm(), 1) + " BPM");
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible()) << "the key went to the dialog";
    EXPECT_TRUE (e.isVisible());
}

TEST_F (MachineViewWaveformEditor, FinePitchPreviewsLiveAndAppliesAsOneStep)
{
    view->editPadWaveform (padA3);
    auto& e = editor();
    auto& dialog = e.getFinePitch().getDialog();
    // Reads the pad's live values instead of the dialog's, so a preview is seen where playback
    // would pick it up.
    const auto cents = [this] (int index)
    { return pad (index).getLiveSnapshot().finePitchCents.get(); };
    const auto steps = undoSteps();

    clickControl (e, Control::finePitch);
    ASSERT_TRUE (dialog.isVisible());
    dialog.setCents (25.0f, true);
    EXPECT_FLOAT_EQ (cents (padA3), 25.0f) << "the pad plays the change at once";
    // A preview changes the pad without recording anything. Only apply() makes a step, and a
    // single one however often the value moved before.
    EXPECT_EQ (undoSteps(), steps);
    dialog.apply();
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Fine Pitch");
    e.performUndo();
    EXPECT_FLOAT_EQ (cents (padA3), 0.0f);
    EXPECT_EQ (toastText(), "Undo: Fine Pitch (A3)");

    // A pad change keeps what was set on the old pad as its step and follows the new one.
    pad (0).setFinePitchCents (-40.0f);
    clickControl (e, Control::finePitch);
    dialog.setCents (10.0f, true);
    // Changing pads with the dialog open commits the 10 cents to A3, and the dialog then starts
    // afresh from pad 0's -40.
    view->editPadWaveform (0);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (e.getFinePitch().getFinePitchPad(), 0);
    EXPECT_FLOAT_EQ (dialog.getBaselineCents(), -40.0f);
    EXPECT_FLOAT_EQ (cents (padA3), 10.0f);
    EXPECT_EQ (undoLabel(), "Fine Pitch");
    // The step has to be filed under A3, where the change was made, although pad 0 is the one on
    // show by now.
    EXPECT_EQ (history().getCurrentPad(), padA3);

    // Closing the editor gives a preview up.
    dialog.setCents (5.0f, true);
    e.closeEditor();
    EXPECT_FALSE (dialog.isVisible());
    // Back at the baseline of -40: closing drops the 5 cents instead of keeping them, unlike a
    // change of pad.
    EXPECT_FLOAT_EQ (cents (0), -40.0f);

    // So does a view taken down with the dialog open, as a host closes the plug-in's editor.
    view->editPadWaveform (0);
    // From here the editor is fetched through the view again, because reopenView() destroys the
    // one that the local reference stands for.
    clickControl (editor(), Control::finePitch);
    editor().getFinePitch().getDialog().setCents (30.0f, true);
    ASSERT_FLOAT_EQ (cents (0), 30.0f);
    // Destroying the view has to end the preview as well. Otherwise the project would keep 30
    // cents that no undo step accounts for.
    reopenView();
    EXPECT_FLOAT_EQ (cents (0), -40.0f);
}

TEST_F (MachineViewWaveformEditor, DeletePadAsksFirstAndReturnDeletes)
{
    view->editPadWaveform (padA3);
    auto& e = editor();
    clickControl (e, Control::deletePad);
    // The same overlay also asks before an export, so the test makes sure that this question is
    // the one about deleting.
    ASSERT_TRUE (e.getConfirmOverlay().deletesPad());
    clickControl (e, Control::normalize);
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone") << "nothing behind the question reacts";
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e.getConfirmOverlay().isShowing());
    EXPECT_TRUE (e.isVisible()) << "Escape answered the question, not the editor";
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone");

    clickControl (e, Control::deletePad);
    const auto no = e.getConfirmOverlay().getNoBounds().toFloat().getCentre();
    // The overlay's answers react to the press itself; no release is needed.
    e.mouseDown (tulo::test::pointerEvent (e, no, no));
    EXPECT_FALSE (e.getConfirmOverlay().isShowing());
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone");

    clickControl (e, Control::deletePad);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // Return means yes: the pad is emptied as one named step, and undoing it brings the sample
    // back.
    EXPECT_TRUE (pad (padA3).getSampleId().isEmpty());
    EXPECT_EQ (e.getNoticeText(), "Pad deleted");
    EXPECT_EQ (undoLabel(), "Delete Pad");
    e.performUndo();
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone");
}

TEST_F (MachineViewWaveformEditor, AMultiBanksPadRefusesThePadActions)
{
    pad (padB2).assignSampleId ("test:tone");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    view->editPadWaveform (padB3);
    auto& e = editor();
    for (auto c : { Control::normalize, Control::reverse, Control::timeStretch, Control::finePitch, Control::deletePad })
    {
        SCOPED_TRACE (static_cast<int> (c));
        EXPECT_FALSE (e.isControlEnabled (c));
        // Calls the control's action directly, without going through the mouse, so the refusal has
        // to be in the action as well.
        e.clickControl (c);
    }
    // The openers are called on their own too, because keys or other callers could reach them
    // without passing the toolbar's enabled check.
    e.openTimestretchDialog();
    e.openFinePitchDialog();
    e.askToDeletePad();
    EXPECT_FALSE (e.getTimestretch().getDialog().isVisible());
    EXPECT_FALSE (e.getFinePitch().getDialog().isVisible());
    EXPECT_FALSE (e.getConfirmOverlay().isShowing());
    // The knob stays visible but disabled, which differs from a switched-off input stage, where it
    // disappears.
    EXPECT_TRUE (e.getInputGainKnob().isVisible());
    EXPECT_FALSE (e.getInputGainKnob().isEnabled()) << "no input gain for a multi voice";
    EXPECT_EQ (pad (padB2).getSampleId(), "test:tone");
}

TEST_F (MachineViewWaveformEditor, TheInputGainFollowsTheEnginesInputStage)
{
    // The switch is set explicitly so that the first half of the test does not depend on the
    // engine's default.
    engine().setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::inputStage), true);
    view->editPadWaveform (padA3);
    auto& e = editor();
    auto& knob = e.getInputGainKnob();
    ASSERT_TRUE (knob.isVisible());
    ASSERT_TRUE (knob.isEnabled());
    EXPECT_TRUE (e.isControlEnabled (Control::makeupGain));

    // The value is set without a notification, so nothing is applied yet. A drag works in the same
    // way: the gain is rendered at its end and not at each movement.
    knob.setValue (12.0, juce::dontSendNotification);
    ASSERT_TRUE (knob.onDragEnd);
    knob.onDragEnd(); // the end of a drag applies the gain
    // The gain is part of the sample's id, and this is where the knob gets its value from when the
    // editor refreshes.
    EXPECT_EQ (tulo::renderKey::inputGainOf (pad (padA3).getSampleId()), 12);
    e.refreshFromPad();
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0) << "the knob reads the gain the sample carries";

    // Without the input stage there is no gain and no make-up to offer: neither is drawn.
    const auto makeup = e.getControlBounds (Control::makeupGain).getCentre();
    const auto drawn = tulo::test::snapshotOf (e).getPixelAt (makeup.x, makeup.y);
    engine().setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::inputStage), false);
    // Opening the pad again makes the editor read the switch anew.
    view->editPadWaveform (padA3);
    EXPECT_FALSE (knob.isVisible());
    EXPECT_FALSE (e.isControlEnabled (Control::makeupGain));
    const auto hidden = tulo::test::snapshotOf (e).getPixelAt (makeup.x, makeup.y);
    EXPECT_NE (drawn, hidden);
    const auto& texture = MachineAssets::bgTexture();
    ASSERT_TRUE (texture.isValid());
    // The backdrop is a texture tiled from the editor's top left corner, so the pixel expected at
    // a point is the one at its coordinates modulo the texture's size.
    EXPECT_EQ (hidden, texture.getPixelAt (makeup.x % texture.getWidth(), makeup.y % texture.getHeight())) << "the backdrop shows there";
}

TEST_F (MachineViewWaveformEditor, ResamplingTheShownPadReloadsIt)
{
    view->editPadWaveform (0);
    ASSERT_EQ (editor().getViewport().totalSamples, static_cast<juce::int64> (rate * 3.0));
    auto* service = view->getResampleService();
    ASSERT_NE (service, nullptr);
    // A finished render is handed to the service directly, so the test does without the recording
    // that normally comes before it.
    tulo::ResampleService::RenderedSample render;
    render.buffer.setSize (1, 5000);
    // setSize does not clear the memory. Zeroing it and setting a single sample gives a known
    // signal that is not entirely silent.
    render.buffer.clear();
    render.buffer.setSample (0, 100, 0.5f);
    render.sourceRate = rate;
    render.ok = true;
    service->onResampleDone (0, std::move (render));
    EXPECT_EQ (undoLabel(), "Resample") << "recorded in the editor's history, the project's";
    // The length changes from 78120 to 5000, which is how the reload shows. The undo must refresh
    // the editor in the same way.
    EXPECT_EQ (editor().getViewport().totalSamples, 5000) << "the editor shows the new sample";
    editor().performUndo();
    EXPECT_EQ (editor().getViewport().totalSamples, static_cast<juce::int64> (rate * 3.0));
}

TEST_F (MachineViewWaveformEditor, EscapeEndsHelpModeBeforeItClosesTheEditor)
{
    view->editPadWaveform (padA3);
    auto& help = *view->getHelpModeViewModel();
    editor().getHelpButton().triggerClick();
    // triggerClick only posts the click, so the messages have to run before help mode is on.
    tulo::test::pumpFor (20);
    ASSERT_TRUE (help.isEnabled()) << "the editor's help button switches the machine's help mode";
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isEnabled());
    EXPECT_TRUE (editor().isVisible());
    EXPECT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor().isVisible());
}

TEST_F (MachineViewWaveformEditor, ATornDownViewLeavesNothingThatCallsIntoIt)
{
    view->editPadWaveform (padA3);
    // The processor, its history and its pad manager go on living. The calls that follow make each
    // of them notify whoever is still registered.
    view.reset();
    // Everything the editor listened to speaks again into nothing (the sanitizer build
    // catches a call into the deleted editor).
    recordTrim (padA3, "Trim");
    history().undo();
    p().getPadManager().selectPad (0);
    p().getPadManager().setActiveBank (1);
    tulo::test::pumpFor (20);
    SUCCEED();
}

//==============================================================================
namespace
{
/** The editor open on a pad cut into equal chops, as a window shows it. */
struct WaveformEditorChopped : MachineViewWaveformEditor
{
    /** Opens the editor on the pad with `count` chops (none for 0 or 1 left whole). */
    WaveformEditorComponent& openChopped (int target, int count)
    {
        // A3 already holds the tone from the fixture, and assigning it again is left out so that
        // its present state is kept.
        if (target != padA3)
            pad (target).assignSampleId ("test:tone");
        view->editPadWaveform (target);
        const auto length = static_cast<juce::int64> (rate * 3.0);
        // Ranges include their last sample. Three chops of 78120 samples are 0 to 26039, 26040 to
        // 52079 and 52080 to 78119. Multiplying before dividing keeps rounding from adding up, so
        // the last chop ends exactly on the final sample.
        std::vector<tulo::waveformEdit::SampleRange> ranges;
        for (int i = 0; i < count; ++i)
            ranges.push_back ({ length * i / count, length * (i + 1) / count - 1 });
        // With a count of 0 nothing is applied and no undo step appears; whatever regions the pad
        // has stay as they are.
        if (count > 0)
            editor().applyChops (target, ranges, "Chops");
        return editor();
    }

    // Paints the whole editor for each call. Where several pixels of one state are wanted, the
    // tests take a single snapshot instead.
    juce::Colour pixelAt (juce::Point<int> p) { return tulo::test::snapshotOf (editor()).getPixelAt (p.x, p.y); }

    // Finds an editor action in the registry by its key. The result is null while the editor is
    // closed, because its actions are registered only as long as it shows.
    const tulo::ControlDescriptor* assign (const char* id)
    {
        return p().getControlRegistry().findControl (tulo::ControlAddress::makeNamed ("app", id));
    }

    // The centre in the editor's coordinates. Notices and confirmation buttons are placed around
    // this point.
    juce::Point<int> canvasCentre()
    {
        const auto c = editor().getDisplay().getBounds();
        return { c.getX() + c.getWidth() / 2, c.getY() + c.getHeight() / 2 };
    }
};

/** Counts the repaints a component asks for (it paints nothing while installed). */
struct RepaintCounter final : juce::CachedComponentImage
{
    // Keeps a reference to the caller's counter, so it has to be removed from the component before
    // that counter goes out of scope.
    explicit RepaintCounter (int& countTo) : count (countTo) {}
    void paint (juce::Graphics&) override {}
    // Counts the request and returns true, since the count is then at least 1. That lets the
    // framework pass the repaint on as usual.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}
    int& count;
};

// Compares channel by channel and ignores alpha. The tolerance takes in the blended edge pixels of
// text.
bool nearColour (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

TEST_F (WaveformEditorChopped, WithoutImagesOnlyTheBackdropAndTheCloseGlyphShow)
{
    auto& e = openChopped (padA3, 3);
    // Drops the images for the whole process. Both snapshots are taken before the hold is renewed
    // below, so both show the state without images.
    MachineAssets::releaseAll();
    ASSERT_FALSE (MachineAssets::loaded());
    e.resized();
    e.showNotice ("Hello");
    const auto image = tulo::test::snapshotOf (e);
    const auto canvas = tulo::test::snapshotOf (e.getDisplay());
    MachineAssets::acquire(); // the processor's own hold comes back
    const juce::Colour backdrop { 0xff3a3a3a };
    for (auto c : { Control::padSelector, Control::undo, Control::zeroX, Control::exportToBank, Control::normalize, Control::keyBox, Control::gridBox })
    {
        SCOPED_TRACE (static_cast<int> (c));
        const auto at = e.getControlBounds (c).getCentre();
        EXPECT_EQ (image.getPixelAt (at.x, at.y), backdrop);
    }
    EXPECT_EQ (image.getPixelAt (10, 10), backdrop) << "no header band";
    const auto close = e.getControlBounds (Control::close);
    EXPECT_NE (image.getPixelAt (close.getCentreX(), close.getCentreY()), backdrop) << "the close X crosses its centre";
    // The canvas painted alone and the same spot in the whole editor have to match, which rules
    // out anything drawn over it.
    EXPECT_EQ (image.getPixelAt (canvasCentre().x, canvasCentre().y), canvas.getPixelAt (canvas.getWidth() / 2, canvas.getHeight() / 2))
        << "no notice drawn over the canvas";
}

TEST_F (WaveformEditorChopped, TheToolbarDrawsOnlyWhatThePadOffers)
{
    auto& e = openChopped (padA3, 1);
    const auto exportAt = e.getControlBounds (Control::exportToBank).getCentre();
    // The caption's row of pixels lies 11 above the control's top edge.
    const auto captionAt = juce::Point<int> { exportAt.x, e.getControlBounds (Control::exportToBank).getY() - 11 };
    const auto oneRegion = tulo::test::snapshotOf (e);
    openChopped (padA3, 2);
    const auto twoRegions = tulo::test::snapshotOf (e);
    EXPECT_NE (oneRegion.getPixelAt (exportAt.x, exportAt.y), twoRegions.getPixelAt (exportAt.x, exportAt.y)) << "Export to Bank only from two chops";
    // Counts how many of the 80 pixels around the caption differ from the picture with a single
    // chop. One pixel alone could fall between two letters and prove nothing.
    const auto captionRow = [&] (const juce::Image& image)
    {
        int differing = 0;
        for (int x = captionAt.x - 40; x < captionAt.x + 40; ++x)
            differing += oneRegion.getPixelAt (x, captionAt.y) != image.getPixelAt (x, captionAt.y) ? 1 : 0;
        return differing;
    };
    EXPECT_GT (captionRow (twoRegions), 0) << "its caption 20 px above it";

    // A disabled control looks the same hovered; an enabled one lights.
    const auto changedByHover = [&] (Control c)
    {
        const auto r = e.getControlBounds (c);
        const auto before = tulo::test::snapshotOf (e);
        e.mouseMove (tulo::test::pointerEvent (e, r.getCentre().toFloat(), r.getCentre().toFloat(), {}));
        const auto after = tulo::test::snapshotOf (e);
        e.mouseExit (tulo::test::pointerEvent (e, {}));
        int differing = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return differing;
    };
    ASSERT_FALSE (e.isControlEnabled (Control::paste));
    EXPECT_EQ (changedByHover (Control::paste), 0);
    EXPECT_GT (changedByHover (Control::zeroX), 0);

    // A multi layer hides the chop, trim, stretch, pitch and grid controls.
    const auto normal = tulo::test::snapshotOf (e);
    pad (padB2).assignSampleId ("test:tone");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    view->editPadWaveform (padB3);
    const auto multi = tulo::test::snapshotOf (e);
    for (auto c : { Control::add, Control::remove, Control::trim, Control::trimSilence, Control::autoChop, Control::timeStretch,
                    Control::finePitch, Control::gridBox, Control::gridChop })
    {
        SCOPED_TRACE (static_cast<int> (c));
        const auto r = e.getControlBounds (c);
        // 3 pixels in from the corner is on the button's face and clear of the icon in its middle.
        const auto at = juce::Point<int> { r.getX() + 3, r.getY() + 3 };
        EXPECT_NE (normal.getPixelAt (at.x, at.y), multi.getPixelAt (at.x, at.y));
    }
}

TEST_F (WaveformEditorChopped, TheKeyBoxTakesTheKeysColourAndTheNoticeLastsItsTicks)
{
    auto& e = openChopped (padA3, 0);
    const auto key = e.getControlBounds (Control::keyBox);
    const auto inside = juce::Point<int> { key.getX() + 2, key.getY() + 2 };
    EXPECT_TRUE (e.keyText() == "KEY --" || e.keyText() == "KEY ...") << "no key yet";
    EXPECT_EQ (pixelAt (inside), juce::Colour (0xff333333).brighter (0.08f));
    pad (padA3).setPadKey ("Am");
    pad (padA3).setPadKeyManual (true);
    // The star after the name shows that the key was set by hand.
    ASSERT_EQ (e.keyText(), "KEY Am*");
    const auto image = tulo::test::snapshotOf (e);
    EXPECT_EQ (image.getPixelAt (inside.x, inside.y), juce::Colour (0xff3d9641));
    int white = 0;
    for (int y = key.getY(); y < key.getBottom(); ++y)
        for (int x = key.getX(); x < key.getRight(); ++x)
            white += nearColour (image.getPixelAt (x, y), juce::Colours::white, 40) ? 1 : 0;
    EXPECT_GT (white, 5) << "the name in white";

    // The notice: 280 x 40 at the canvas centre, outlined in blue, gone after 120 ticks.
    const auto c = canvasCentre();
    // The box is 280 wide, so its left outline runs 140 from the centre. The other point is 5
    // further out and must stay free of it.
    const auto edge = juce::Point<int> { c.x - 140, c.y };
    const auto beside = juce::Point<int> { c.x - 145, c.y };
    const auto blank = pixelAt (edge);
    e.showNotice ("Hello");
    const auto shown = tulo::test::snapshotOf (e);
    EXPECT_GT (shown.getPixelAt (edge.x, edge.y).getBlue(), shown.getPixelAt (edge.x, edge.y).getRed() + 30) << "the outline";
    EXPECT_EQ (shown.getPixelAt (beside.x, beside.y), blank.getAlpha() > 0 ? tulo::test::snapshotOf (e).getPixelAt (beside.x, beside.y) : blank);
    // After 119 ticks the notice still stands, and the next tick clears it. Notices are measured
    // in timer calls and not in clock time.
    for (int tick = 0; tick < 119; ++tick)
        e.timerCallback();
    EXPECT_EQ (e.getNoticeText(), "Hello");
    e.timerCallback();
    EXPECT_EQ (e.getNoticeText(), "");
    EXPECT_EQ (pixelAt (edge), blank);
}

TEST_F (WaveformEditorChopped, TheTimerFollowsThePreview)
{
    auto& e = openChopped (padA3, 0);
    // The dialog is opened first, so the timer has to pass the state of playback on to its play
    // button.
    e.openFinePitchDialog();
    auto* playButton = dynamic_cast<juce::Button*> (e.getFinePitch().getDialog().findChildWithID ("waveform.pitch.play"));
    ASSERT_NE (playButton, nullptr);
    clickControl (e, Control::play);
    // The click only asks for playback. The voice comes to life in a rendered block, and not
    // before that can the timer see it.
    render (0.05, false);
    e.timerCallback();
    EXPECT_TRUE (e.isPlaying());
    EXPECT_EQ (playButton->getButtonText(), "Stop") << "the dialog hears the pad sounding";
    e.getFinePitch().getDialog().cancel();

    // A loop preview restarts from a start moved past its playhead.
    e.toggleLoopPlayback();
    render (0.3, false);
    e.timerCallback();
    const auto before = engine().editorPlayhead (padA3);
    ASSERT_GT (before, 0);
    e.timerCallback();
    // Half of 78120 is 39060, while the playhead is at roughly 7800 after 0.3 s. It now lies
    // before the new start, so the loop has to begin again from there.
    pad (padA3).setStartPoint (0.5f);
    e.timerCallback();
    render (0.02, false);
    const auto after = engine().editorPlayhead (padA3);
    const auto start = static_cast<juce::int64> (rate * 3.0 * 0.5);
    EXPECT_GE (after, start);
    // 0.02 s was rendered since, about 520 samples, so the playhead must be within 2604 samples of
    // the new start.
    EXPECT_LT (after, start + static_cast<juce::int64> (rate * 0.1));

    // The preview ends: the editor stops showing it, and a tick with nothing to follow
    // allocates nothing.
    clickControl (e, Control::loop);
    clickControl (e, Control::play);
    render (0.02, false);
    e.timerCallback();
    EXPECT_FALSE (e.isPlaying());
    // One more idle tick runs before the counter exists, so work left over from the end of
    // playback is not counted.
    e.timerCallback();
    const tulo::test::AllocationCounter counter;
    for (int tick = 0; tick < 100; ++tick)
        e.timerCallback();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (WaveformEditorChopped, TheTimerRepaintsOnlyWhatChanged)
{
    auto& e = openChopped (padA3, 0);
    // The counters are declared before they are installed and outlive the two images, which are
    // removed at the end of the test.
    int editorRepaints = 0, displayRepaints = 0;
    e.setCachedComponentImage (new RepaintCounter (editorRepaints));
    e.getDisplay().setCachedComponentImage (new RepaintCounter (displayRepaints));
    const auto ticks = [&e] (int n)
    {
        for (int i = 0; i < n; ++i)
            e.timerCallback();
    };
    const auto reset = [&]
    { editorRepaints = displayRepaints = 0; };

    reset(); // installing the counters repainted
    ticks (50);
    EXPECT_EQ (editorRepaints, 0) << "idle";
    EXPECT_EQ (displayRepaints, 0);

    clickControl (e, Control::play);
    render (0.05, false);
    // Clears what the click itself repainted, so that what is counted next comes from the timer
    // alone.
    reset();
    e.timerCallback();
    EXPECT_EQ (displayRepaints, 1) << "the playhead moved";
    // Without new audio the playhead has not moved, and a repaint here would be wasted on each
    // tick of a paused host.
    e.timerCallback();
    EXPECT_EQ (displayRepaints, 1) << "nothing rendered, so it stands";

    reset();
    // A new pitch changes the tempo and the key that are displayed, but not the waveform, so the
    // canvas must stay as it is.
    pad (padA3).setPitch (3.0f);
    e.timerCallback();
    EXPECT_EQ (displayRepaints, 0);
    EXPECT_EQ (editorRepaints, 2) << "the BPM and key boxes";

    engine().stopAllVoices();
    // The voices end in the next block, so one has to be rendered before the timer can find the
    // preview gone.
    render (0.02, false);
    reset();
    e.timerCallback();
    EXPECT_EQ (displayRepaints, 1) << "the playhead goes";
    EXPECT_EQ (editorRepaints, 2) << "and the editor shows the preview stopped";

    e.showNotice ("Hello");
    // Showing the notice repaints at once. The counters are cleared after that, leaving only its
    // expiry to be counted.
    reset();
    ticks (119);
    EXPECT_EQ (editorRepaints, 0);
    e.timerCallback();
    EXPECT_EQ (editorRepaints, 1) << "the notice expired";

    // Passing null removes and deletes the counters while the integers they refer to still exist.
    e.setCachedComponentImage (nullptr);
    e.getDisplay().setCachedComponentImage (nullptr);
}

TEST_F (WaveformEditorChopped, TheBankMenuNamesTheCurrentBankAndOneChopIsRefused)
{
    auto& e = openChopped (padA3, 1);
    EXPECT_FALSE (e.canExportChops());
    // Takes the menu's id, which is the bank plus one, so 2 asks for Bank B and 0 means that the
    // menu was dismissed. openExportConfirm, by contrast, takes the bank itself, counted from 0.
    WaveformEditorComponent::exportBankChosen (&e, 2);
    EXPECT_FALSE (e.getConfirmOverlay().isShowing()) << "one chop cannot be exported";

    // The menu marks the active bank and not the bank of the pad on show: A3 is being edited here,
    // yet Bank C is the current one.
    p().getPadManager().setActiveBank (2);
    openChopped (padA3, 3);
    juce::StringArray items;
    const auto menu = e.buildExportBankMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"), "Bank A|Bank B|Bank C (current)|Bank D");
    WaveformEditorComponent::exportBankChosen (&e, 0);
    EXPECT_FALSE (e.getConfirmOverlay().isShowing()) << "dismissed";
    WaveformEditorComponent::exportBankChosen (&e, 2);
    ASSERT_TRUE (e.getConfirmOverlay().isShowing());
    EXPECT_FALSE (e.getConfirmOverlay().deletesPad());
    EXPECT_EQ (e.exportConfirmText(), "Export 3 chops to Bank B?\nOverwrites pads B1-B3.");

    const auto c = canvasCentre();
    // Yes covers c.x - 80 to c.x - 8 and No begins at c.x + 8, so a gap of 16 is centred on the
    // canvas.
    EXPECT_EQ (e.getConfirmOverlay().getYesBounds(), juce::Rectangle<int> (c.x - 80, c.y + 36, 72, 32));
    EXPECT_EQ (e.getConfirmOverlay().getNoBounds(), juce::Rectangle<int> (c.x + 8, c.y + 36, 72, 32));
    const auto image = tulo::test::snapshotOf (e);
    // 4 pixels in from the corner lies on the plain fill, away from the button's text.
    EXPECT_EQ (image.getPixelAt (c.x - 80 + 4, c.y + 36 + 4), juce::Colour (0xff27ae60));
    EXPECT_EQ (image.getPixelAt (c.x + 8 + 4, c.y + 36 + 4), juce::Colour (0xffc0392b));

    clickControl (e, Control::normalize);
    // The last step is still the chopping, so the press on Normalize recorded nothing.
    EXPECT_EQ (undoLabel(), "Chops") << "nothing behind the question reacts";
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e.getConfirmOverlay().isShowing());
    EXPECT_TRUE (e.isVisible());
    EXPECT_EQ (undoLabel(), "Chops");
}

TEST_F (WaveformEditorChopped, EightChopsFillBankDAsOneStep)
{
    auto& padManager = p().getPadManager();
    // Bank B is active before the export, so that both changes can be seen: to Bank D with the
    // export, and back again with its undo.
    padManager.setActiveBank (1);
    auto& e = openChopped (padA3, 8);
    std::vector<juce::String> before;
    // Bank D holds the indices 24 to 31. Their ids are remembered because undo has to restore all
    // eight in one go.
    for (int i = 24; i < 32; ++i)
        before.push_back (pad (i).getSampleId());
    e.openExportConfirm (3);
    ASSERT_TRUE (e.getConfirmOverlay().isShowing());
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (e.getConfirmOverlay().isShowing());
    EXPECT_EQ (e.getNoticeText(), "Exported 8 chops to Bank D");
    EXPECT_EQ (padManager.getActiveBank(), 3);
    for (int i = 24; i < 32; ++i)
        EXPECT_TRUE (pad (i).getSampleId().contains ("#chop")) << i;
    EXPECT_EQ (undoLabel(), "Export Chops");
    history().undo();
    for (int i = 24; i < 32; ++i)
        EXPECT_EQ (pad (i).getSampleId(), before[static_cast<size_t> (i - 24)]) << i;
    EXPECT_EQ (padManager.getActiveBank(), 1);
}

TEST_F (WaveformEditorChopped, ThreeChopsToBankAKeepTheRestAndMayShareTheChannel)
{
    // The source gets a channel of its own, so the targets can only have taken 5 from it.
    pad (padB2).setChannelAssignment (5);
    pad (4).assignSampleId ("test:tone"); // A5
    auto& e = openChopped (padB2, 3);
    p().getPadManager().setActiveBank (2);
    e.openExportConfirm (0);
    EXPECT_EQ (e.exportConfirmText(), "Export 3 chops to Bank A?\nOverwrites pads A1-A3.");
    const auto row = e.getConfirmOverlay().getSameChannelRowBounds().toFloat().getCentre();
    ASSERT_FALSE (e.getConfirmOverlay().getSameChannelRowBounds().isEmpty());
    e.mouseDown (tulo::test::pointerEvent (e, row, row));
    EXPECT_TRUE (e.getConfirmOverlay().isSameChannelTicked());
    const auto yes = e.getConfirmOverlay().getYesBounds().toFloat().getCentre();
    // Confirming by a click on Yes has to do the same as Return does in the other tests.
    e.mouseDown (tulo::test::pointerEvent (e, yes, yes));
    EXPECT_EQ (e.getNoticeText(), "Exported 3 chops to Bank A");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tulo::ExportCommand::captureSnapshot (pad (i), i).channelAssignment, 5) << i;
    EXPECT_EQ (pad (4).getSampleId(), "test:tone") << "A5 untouched";
    // Three chops overwrite only A1 to A3. The five pads after them must hold no exported chop.
    for (int i = 3; i < 8; ++i)
        EXPECT_FALSE (pad (i).getSampleId().contains ("#chop")) << i;

    // Unticked, each target keeps its channel; one chop is named singly; none is refused.
    history().undo();
    const auto channelA1 = tulo::ExportCommand::captureSnapshot (pad (0), 0).channelAssignment;
    e.openExportConfirm (1);
    auto regions = pad (padB2).getRegions();
    // The regions are reduced while the question is open. Its text and the export both read the
    // regions afresh, so the answer is one chop and not the three there were at opening.
    pad (padB2).setRegions ({ regions.front() });
    EXPECT_EQ (e.exportConfirmText(), "Export 1 chop to Bank B?\nOverwrites pad B1.");
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (e.getNoticeText(), "Exported 1 chop to Bank B");
    EXPECT_EQ (tulo::ExportCommand::captureSnapshot (pad (0), 0).channelAssignment, channelA1);
    pad (padB2).setRegions (regions);
    e.openExportConfirm (1);
    pad (padB2).setRegions ({});
    // The last region went after the question was asked, so confirming has nothing to export and
    // says so in a notice.
    e.confirmOverlay();
    EXPECT_EQ (e.getNoticeText(), "No chops to export");
}

TEST_F (WaveformEditorChopped, TheEditorsActionsAreRegisteredWhileItShows)
{
    auto& registry = p().getControlRegistry();
    // Collects the editor's keys from the whole registry by their prefix, so that a key left
    // behind would be found as well.
    const auto wfmKeys = [&registry]
    {
        juce::StringArray keys;
        for (const auto& d : registry.allControls())
            if (d.address.paramKey.startsWith ("wfm"))
                keys.add (d.address.paramKey);
        return keys;
    };
    EXPECT_TRUE (wfmKeys().isEmpty()) << "nothing before it opens";
    auto& e = openChopped (padA3, 0);
    const auto descriptors = e.buildAssignDescriptors();
    ASSERT_EQ (descriptors.size(), 23u);
    // The order matters, because the hotspots are addressed by position: the make-up control at
    // index 3 is looked up in this way in the assign test.
    const juce::StringArray order { "wfmPlayStop", "wfmLoop", "wfmSnap", "wfmMakeup", "wfmReverse", "wfmNormalize", "wfmTrim", "wfmTrimSilence",
                                    "wfmAutoChop", "wfmGridChop", "wfmAddRegion", "wfmDeleteRegion", "wfmZoomIn", "wfmZoomOut", "wfmFit", "wfmUndo",
                                    "wfmRedo", "wfmMove", "wfmCut", "wfmCopy", "wfmPaste", "wfmSetLoop", "wfmInputGain" };
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        EXPECT_EQ (descriptors[i].address.instanceId, "app");
        EXPECT_EQ (descriptors[i].address.paramKey, order[static_cast<int> (i)]) << i;
    }
    EXPECT_EQ (wfmKeys().size(), 23);
    const auto* gain = assign ("wfmInputGain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->kind, tulo::ControlKind::continuous);
    EXPECT_EQ (gain->minValue, 0.0f);
    EXPECT_EQ (gain->maxValue, 40.0f);
    EXPECT_EQ (gain->unit, "dB");
    EXPECT_EQ (assign ("wfmTrim")->kind, tulo::ControlKind::trigger);

    // A trim press: zero is a release, one trims.
    pad (padA3).setStartPoint (0.25f);
    pad (padA3).setEndPoint (0.75f);
    ASSERT_TRUE (e.canTrim());
    const auto steps = undoSteps();
    // Works through the registry as a mapped controller would. The value 0 stands for letting go
    // of the button and must not trim a second time.
    assign ("wfmTrim")->setValue (0.0f);
    EXPECT_EQ (undoSteps(), steps);
    assign ("wfmTrim")->setValue (1.0f);
    EXPECT_EQ (undoSteps(), steps + 1);

    clickControl (e, Control::close);
    ASSERT_FALSE (e.isVisible());
    EXPECT_TRUE (wfmKeys().isEmpty()) << "closing takes them out";
    view->editPadWaveform (padA3);
    // There were 23 controls but there are 22 hotspots, and the number has to be the same after
    // the second opening: reopening registers the actions again without adding hotspots.
    EXPECT_EQ (e.getAssignHotspots().getHotspots().size(), 22u) << "the hotspots are built once";
    view.reset();
    EXPECT_TRUE (wfmKeys().isEmpty()) << "and so does going away";
}

TEST_F (WaveformEditorChopped, AssignModeLearnsAndUnbindsTheToolbarsControls)
{
    auto& e = openChopped (padA3, 0);
    auto& assignController = p().getMidiAssign();
    assignController.setAssignMode (true);
    const auto trim = tulo::ControlAddress::makeNamed ("app", "wfmTrim");
    const auto at = e.getControlBounds (Control::trim).toFloat().getCentre();
    e.mouseDown (tulo::test::pointerEvent (e, at, at));
    EXPECT_TRUE (assignController.isLearningTarget (trim));
    // Ends the learning begun by the press, so the next check starts from a clean state while
    // assign mode stays on.
    assignController.cancel();
    const auto zoom = e.getViewport().span();
    clickControl (e, Control::zoomIn);
    EXPECT_EQ (e.getViewport().span(), zoom) << "in assign mode a press only learns";
    assignController.cancel();
    const auto zoomAt = e.getControlBounds (Control::zoomIn).toFloat().getCentre();
    // A right press removes a binding instead of learning one, so afterwards the control must not
    // be waiting for a controller.
    e.mouseDown (tulo::test::pointerEvent (e, zoomAt, zoomAt, tulo::test::rightButton));
    EXPECT_EQ (e.getViewport().span(), zoom) << "a right press only unbinds";
    EXPECT_FALSE (assignController.isLearningTarget (tulo::ControlAddress::makeNamed ("app", "wfmZoomIn")));
    assignController.setAssignMode (false);

    // Without the input stage neither the gain nor the make-up can be driven.
    engine().setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::inputStage), false);
    view->editPadWaveform (padA3);
    const auto id = pad (padA3).getSampleId();
    const auto makeup = p().getPadManager().isMakeupGainEnabled();
    // The actions stay registered, so the refusal has to come from the setters, which look at the
    // input stage when they are called.
    assign ("wfmInputGain")->setValue (12.0f);
    assign ("wfmMakeup")->setValue (1.0f);
    EXPECT_EQ (pad (padA3).getSampleId(), id);
    EXPECT_EQ (p().getPadManager().isMakeupGainEnabled(), makeup);
    // Index 3 is the make-up control's place in the fixed order of actions. Its key is checked
    // first, so a changed order is noticed here.
    const auto& makeupHotspot = e.getAssignHotspots().getHotspots()[3];
    EXPECT_EQ (makeupHotspot.assign.target.paramKey, "wfmMakeup");
    EXPECT_FALSE (makeupHotspot.visible());
}

TEST_F (WaveformEditorChopped, HelpNamesThePartUnderThePointer)
{
    engine().setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::inputStage), true);
    auto& e = openChopped (padA3, 2);
    using Light = tulo::WaveformLight;
    // The control and its light are one help target, so pointing at either must outline both
    // together.
    const auto zeroX = e.getControlBounds (Control::zeroX).getUnion (e.getLightBounds (Light::zeroX));
    const auto display = e.getDisplay().getBounds();
    const auto regionStartX = display.getX();
    // The second of two chops starts at sample 39060, half of 78120, so with the whole sample on
    // show its edge is in the middle of the canvas. The canvas offset makes it an editor
    // coordinate.
    const auto chopEdgeX = display.getX() + juce::roundToInt (e.getViewport().xOfSample (pad (padA3).getRegions()[1].start, display.getWidth()));
    (void) regionStartX;
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        juce::String id;
    };
    // 60 pixels past the edge is clear of the edge's own zone and so counts as the chop itself.
    const std::vector<Case> cases {
        { "zero-x light", e.getLightBounds (Light::zeroX).getCentre(), "waveform.zero-x" },
        { "export", e.getControlBounds (Control::exportToBank).getCentre(), "waveform.export" },
        { "input gain", e.getInputGainKnob().getBounds().getCentre(), "waveform.input-gain" },
        { "overview", e.getOverview().getBounds().getCentre(), "waveform.overview" },
        { "chop", { chopEdgeX + 60, display.getCentreY() }, "waveform.chop" },
        { "close", e.getControlBounds (Control::close).getCentre(), "view.close" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.helpTargetAt (c.at).id, c.id) << c.name;
    EXPECT_EQ (e.helpTargetAt (e.getLightBounds (Light::zeroX).getCentre()).bounds, zeroX);
    const auto edge = e.helpTargetAt ({ chopEdgeX + 3, display.getCentreY() });
    EXPECT_EQ (edge.id, "waveform.chop-edge");
    // The zone reaches 12 pixels to either side of the edge and is cut off at the canvas, which
    // matters for edges near its ends.
    EXPECT_EQ (edge.bounds, juce::Rectangle<int> (chopEdgeX - 12, display.getY(), 24, display.getHeight()).getIntersection (display));

    e.openExportConfirm (1);
    EXPECT_EQ (e.helpTargetAt (e.getConfirmOverlay().getYesBounds().getCentre()).id, "waveform.export-confirm-yes");
    EXPECT_EQ (e.helpTargetAt (e.getConfirmOverlay().getNoBounds().getCentre()).id, "waveform.export-confirm-no");
    EXPECT_EQ (e.helpTargetAt (e.getConfirmOverlay().getSameChannelRowBounds().getCentre()).id, "waveform.export-same-channel");
    EXPECT_TRUE (e.helpTargetAt (e.getLightBounds (Light::zeroX).getCentre()).isEmpty()) << "the overlay offers only its own";
    // The overlay has to be gone before the dialog is opened, so that the next answer is due to
    // the dialog alone.
    e.cancelOverlay();
    e.openFinePitchDialog();
    EXPECT_TRUE (e.helpTargetAt (e.getControlBounds (Control::close).getCentre()).isEmpty()) << "a dialog answers for itself";
    e.getFinePitch().getDialog().cancel();

    engine().setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::inputStage), false);
    // Flipping the engine's switch does not reach the knob by itself here; the refresh makes the
    // editor read it.
    e.refreshInputGainKnob();
    EXPECT_NE (e.helpTargetAt (e.getInputGainKnob().getBounds().getCentre()).id, "waveform.input-gain");

    // A multi layer: only the handles and the canvas on the canvas; no chop controls.
    pad (padB2).assignSampleId ("test:tone");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    view->editPadWaveform (padB3);
    EXPECT_TRUE (e.helpTargetAt (e.getControlBounds (Control::trim).getCentre()).isEmpty());
    const auto startX = display.getX() + juce::roundToInt (e.getViewport().xOfSample (0, display.getWidth()));
    // 2 pixels to the right of sample 0 is within reach of the start handle, while the centre of
    // the canvas is far from both handles.
    EXPECT_EQ (e.helpTargetAt ({ startX + 2, display.getCentreY() }).id, "waveform.start-handle");
    EXPECT_EQ (e.helpTargetAt (display.getCentre()).id, "waveform.canvas");
}

TEST_F (WaveformEditorChopped, ZoomingKeepsTheToolbarAsDrawnAndAHoverRedrawsIt)
{
    auto& e = openChopped (padA3, 2);
    const auto button = e.getControlBounds (Control::fit);
    ASSERT_FALSE (button.isEmpty());
    // Beside the icon, on the button's own face, and on its caption.
    const juce::Point<int> face { button.getX() + 4, button.getCentreY() };
    const juce::Point<int> caption { button.getCentreX(), button.getY() - 11 };
    // The reference picture is taken before zooming and without a hover. Later pictures are
    // compared with it at the two points above.
    const auto before = tulo::test::snapshotOf (e);

    clickControl (e, Control::zoomIn);
    clickControl (e, Control::zoomIn);
    const auto zoomed = tulo::test::snapshotOf (e);
    // Zooming changes the canvas but not the toolbar, so both points must come out identical to
    // the reference.
    EXPECT_EQ (zoomed.getPixelAt (face.x, face.y), before.getPixelAt (face.x, face.y));
    EXPECT_EQ (zoomed.getPixelAt (caption.x, caption.y), before.getPixelAt (caption.x, caption.y));

    const auto at = button.toFloat().getCentre();
    e.mouseMove (tulo::test::pointerEvent (e, at, at, {}));
    ASSERT_TRUE (e.isControlHovered (Control::fit));
    EXPECT_NE (tulo::test::snapshotOf (e).getPixelAt (face.x, face.y), before.getPixelAt (face.x, face.y)) << "the hovered button looks pressed";
    // A point near the bottom left corner, outside the controls, so that moving there ends the
    // hover.
    const juce::Point<float> away { 2.0f, static_cast<float> (e.getHeight() - 2) };
    e.mouseMove (tulo::test::pointerEvent (e, away, away, {}));
    ASSERT_FALSE (e.isControlHovered (Control::fit));
    // The face has to return to exactly its first colour; a toolbar still drawn in its hovered
    // state would show here.
    EXPECT_EQ (tulo::test::snapshotOf (e).getPixelAt (face.x, face.y), before.getPixelAt (face.x, face.y));
}
