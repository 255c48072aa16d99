#include "MachineViewTestSupport.h"

#include "state/BankMultiMode.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/machine/MachineViewFirstForms.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/TrimCommand.h"
#include "ui/waveform/WaveformEditorComponent.h"

using tulo::WaveformEditorComponent;
using ViewId = MachineView::ViewId;

namespace
{
constexpr int padA3 = 2, padB2 = 9, padB3 = 10, padB4 = 11;

/** A machine view at a window's size with the tone on A3 named "Kick" too. */
struct MachineViewWaveformEditor : tulo::test::MachineViewFixture
{
    MachineViewWaveformEditor()
    {
        view->setSize (1280, 800);
        pad (padA3).assignSampleId ("test:tone");
        pad (padA3).setPadName ("Kick");
    }

    WaveformEditorComponent& editor() { return *view->getWaveformEditor(); }

    /** Stores `length` samples of a ramp under `key`. */
    void storeSample (const juce::String& key, int length)
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, length);
        for (int i = 0; i < length; ++i)
            buffer->setSample (0, i, static_cast<float> (i) / static_cast<float> (length));
        engine().getSampleCache().store (key, std::move (buffer), rate);
    }

    /** A trim of `target` recorded as a step named `label`. */
    void recordTrim (int target, const juce::String& label)
    {
        const auto before = tulo::capturePadPoints (pad (target));
        auto after = before;
        after.endPoint = 0.5f;
        history().perform (new tulo::TrimCommand (&p().getPadManager(), target, before, after), target, label);
    }
};

/** A keyboard on which nothing is held. */
struct NoKeysHeld final : KeyboardStateSource
{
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
    tulo::test::buildFirstForms (*view);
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
        view->openView (ViewId::sequencer);
        ASSERT_TRUE (view->getDrumGridEditor()->isVisible());
        open();
        EXPECT_TRUE (editor().isVisible());
        EXPECT_FALSE (view->getDrumGridEditor()->isVisible());
        EXPECT_EQ (editor().getShownPad(), padA3);
        EXPECT_EQ (editor().getPadCaption(), "A3 - Kick");
        EXPECT_EQ (editor().getViewport().totalSamples, static_cast<juce::int64> (rate * 3.0));
        EXPECT_FALSE (editor().getBounds().isEmpty()) << "fitted to the view";
        EXPECT_EQ (view->makeStatusSnapshot().activeView, 1);

        view->openView (ViewId::sequencer);
        EXPECT_FALSE (editor().isVisible()) << "another view closes it";
    }
}

TEST_F (MachineViewWaveformEditor, TheViewsMenuAndLauncherOfferTheEditor)
{
    const auto entries = view->viewsMenuEntries();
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
    bank->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    ASSERT_NE (bank->getActiveMode(), 0);

    view->editPadWaveform (padB3);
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
    const auto zoomed = editor().getViewport();
    ASSERT_LT (zoomed.span(), zoomed.totalSamples);

    view->editPadWaveform (0);
    EXPECT_EQ (editor().getViewport().span(), editor().getViewport().totalSamples);
    view->editPadWaveform (padA3);
    EXPECT_EQ (editor().getViewport(), zoomed) << "back on A3 its view comes back";

    // Trimmed meanwhile: the old zoom no longer fits and the whole sample shows.
    editor().closeEditor();
    storeSample ("test:trimmed", 20000);
    pad (padA3).assignSampleId ("test:trimmed");
    view->editPadWaveform (padA3);
    EXPECT_EQ (editor().getViewport().viewStart, 0);
    EXPECT_EQ (editor().getViewport().viewEnd, 20000);
}

TEST_F (MachineViewWaveformEditor, UndoFollowsThePadOfTheStepAndSaysWhichStepItTook)
{
    pad (padB4).assignSampleId ("test:tone");
    recordTrim (padB4, "Trim");
    view->editPadWaveform (0);
    ASSERT_EQ (p().getPadManager().getSelectedPad(), 0);

    editor().performUndo();
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4);
    EXPECT_EQ (p().getPadManager().getActiveBank(), 1);
    EXPECT_EQ (editor().getShownPad(), padB4);
    EXPECT_EQ (toastText(), "Undo: Trim (B4)");
    EXPECT_FLOAT_EQ (tulo::capturePadPoints (pad (padB4)).endPoint, 1.0f);

    editor().performRedo();
    EXPECT_EQ (toastText(), "Redo: Trim (B4)");

    // A step without a name says only the pad.
    view->editPadWaveform (0);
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
    const auto ways = std::vector<Way> {
        { "header", [this]
          { view->getHeader().onUndo(); } },
        { "MachineView::performUndo", [this]
          { view->performUndo(); } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        recordTrim (padA3, "Trim");
        view->getToast().show ("");
        way.undo();
        EXPECT_FLOAT_EQ (tulo::capturePadPoints (pad (padA3)).endPoint, 1.0f);
        EXPECT_EQ (toastText(), "Undo: Trim (A3)");
    }
    EXPECT_FALSE (editor().isVisible());
}

TEST (WaveformEditorComponent, WithoutAHistoryHandedInEditsLandInItsOwn)
{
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
    editor.setEditHistory (&project);
    EXPECT_FALSE (editor.isUndoAvailable());
    editor.setEditHistory (nullptr);
    EXPECT_TRUE (editor.isUndoAvailable()) << "its own history kept the step";
}

TEST (WaveformEditorComponent, PadLabelsNameBankAndSlot)
{
    for (const auto& [pad, label] : std::vector<std::pair<int, const char*>> { { 0, "A1" }, { 2, "A3" }, { 11, "B4" }, { 31, "D8" }, { 32, "?1" } })
        EXPECT_EQ (WaveformEditorComponent::padLabel (pad), label) << pad;
}

TEST_F (MachineViewWaveformEditor, TheViewRangeZoomsAndScrollsWithinItsBounds)
{
    // Ten samples stay whole however far in one zooms.
    storeSample ("test:ten", 10);
    pad (0).assignSampleId ("test:ten");
    view->editPadWaveform (0);
    for (int i = 0; i < 5; ++i)
        editor().zoomInStep();
    EXPECT_EQ (editor().getViewport().span(), 10);

    // The wheel stops at 16 samples; one step never zooms beyond 0.2..5.
    view->editPadWaveform (padA3);
    auto& canvas = editor().getDisplay();
    const auto total = editor().getViewport().totalSamples;
    const auto wheel = [&canvas] (float dx, float dy)
    {
        juce::MouseWheelDetails details { dx, dy, false, false, false };
        canvas.onWheel (tulo::test::pointerEvent (canvas, canvas.getLocalBounds().getCentre().toFloat(), canvas.getLocalBounds().getCentre().toFloat(), {}), details);
    };
    wheel (0.0f, 10.0f);
    EXPECT_EQ (editor().getViewport().span(), std::llround (static_cast<double> (total) * 0.2)) << "one huge step zooms in by 5 at most";
    for (int i = 0; i < 40; ++i)
        wheel (0.0f, 10.0f);
    EXPECT_EQ (editor().getViewport().span(), 16);
    wheel (0.0f, -10.0f);
    EXPECT_EQ (editor().getViewport().span(), 80);

    // In then Out keep span and centre.
    editor().zoomToFit();
    editor().zoomInStep();
    editor().zoomInStep();
    const auto before = editor().getViewport();
    editor().zoomInStep();
    editor().zoomOutStep();
    EXPECT_NEAR (static_cast<double> (editor().getViewport().span()), static_cast<double> (before.span()), 2.0);
    EXPECT_NEAR (static_cast<double> (editor().getViewport().viewStart + editor().getViewport().viewEnd) / 2.0,
                 static_cast<double> (before.viewStart + before.viewEnd) / 2.0,
                 2.0);

    // A flick of 1.0 moves a quarter span, stopping at the end.
    const auto span = editor().getViewport().span();
    const auto start = editor().getViewport().viewStart;
    wheel (-1.0f, 0.0f);
    EXPECT_EQ (editor().getViewport().viewStart, start + std::llround (static_cast<double> (span) * 0.25));
    for (int i = 0; i < 20; ++i)
        wheel (-1.0f, 0.0f);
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
    auto* previous = setKeyboardStateSource (&keyboard);
    view->editPadWaveform (padA3);
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (editor().keyPressed (space));
    EXPECT_TRUE (editor().isPlaying());
    EXPECT_TRUE (editor().keyPressed (space)) << "auto-repeat";
    EXPECT_TRUE (editor().isPlaying()) << "held, it toggles once";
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
        const auto w = editor().getWidth();
        const auto h = editor().getHeight();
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
    std::vector<std::pair<juce::String, juce::StringArray>> banks;
    for (juce::PopupMenu::MenuItemIterator bank (menu); bank.next();)
    {
        juce::StringArray entries;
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
    EXPECT_EQ (banks[0].second[1], "3 A3 - Kick*");
    EXPECT_EQ (banks[1].first, "Bank B");
    ASSERT_EQ (banks[1].second.size(), 1);
    EXPECT_TRUE (banks[1].second[0].startsWith ("10 B2")) << banks[1].second[0];

    // A multi bank lists all eight pads with the source's name.
    pad (padB2).setPadName ("Snare");
    p().getPadManager().getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (pad (padB2), padB2 % 8, 0));
    banks = padMenuEntries (editor().buildPadMenu());
    ASSERT_EQ (banks[1].second.size(), 8);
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
    WaveformEditorComponent::padMenuChosen (safe, 1);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padB4);
}

TEST_F (MachineViewWaveformEditor, NormalizeAndReverseWorkOnTheShownPadAndRefuseAMultiBank)
{
    view->editPadWaveform (padA3);
    const auto steps = undoSteps();
    editor().normalizePad();
    EXPECT_EQ (undoSteps(), steps + 1) << "the 0.3 tone comes up to full scale";
    EXPECT_NE (pad (padA3).getSampleId(), "test:tone");
    EXPECT_EQ (editor().getShownPad(), padA3);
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
    EXPECT_EQ (pad (padB2).getSampleId(), "test:tone");
}
