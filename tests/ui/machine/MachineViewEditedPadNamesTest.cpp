/*
 * Checks that pad A4 reads the same on its face pad, its drum grid row and the turntable through
 * destructive edits, undo and redo, a save and reopen, and a host restore. The fixture drops a
 * generated wav on the pad, and editEveryWay then runs the edits in a fixed order, copying the
 * pad's tree before and after each one. The undo test walks those copies backwards and then
 * forwards. Names are read through one function that takes a processor and a view, so a second,
 * restored instance is read in the same way.
 */
#include "MachineViewTestSupport.h"

#include "edit/ResampleService.h"
#include "project/document/ProjectDocument.h"
#include "sampleproc/AudioEdit.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/ProjectVerbs.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/turntable/TurntableViewModel.h"
#include "ui/waveform/WaveformEditorComponent.h"
#include "ui/waveform/WaveformSelection.h"

namespace tulo::test
{
namespace
{
    // Pads count from 0 across the banks, eight to a bank: 3 is A4, and 8 is B1.
    constexpr int padA4 = 3;

    /** What the user reads for pad A4: on its face pad, as its drum grid row and on the
        turntable's label. */
    struct ShownNames
    {
        juce::String face, gridRow, turntable;

        bool operator== (const ShownNames& other) const
        {
            return face == other.face && gridRow == other.gridRow && turntable == other.turntable;
        }
    };

    std::ostream& operator<< (std::ostream& out, const ShownNames& names)
    {
        return out << "face \"" << names.face << "\", grid row \"" << names.gridRow << "\", turntable \"" << names.turntable << "\"";
    }

    ShownNames everywhere (const juce::String& name) { return { name, name, name }; }

    /** Two pad trees alike, properties in any order, but for the detected key, which the
        analysis writes whenever it ends, and for the defaults a resample's undo writes out. */
    bool sameEdit (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        const auto ignored = [] (const juce::Identifier& name)
        {
            for (const auto* other : { &ids::padKey, &ids::padKeyManual, &ids::turntableBaseRpm, &ids::turntablePitch, &ids::multiFilterBypass,
                                       &ids::multiFilterMode, &ids::multiFilterCutoff, &ids::multiFilterResonance })
                if (name == *other)
                    return true;
            return false;
        };
        // One-way check: a property that counts must be in the second tree with the same value.
        // One that only the second tree has goes unnoticed, so the check is run in both directions
        // below.
        const auto within = [&ignored] (const juce::ValueTree& from, const juce::ValueTree& to)
        {
            for (int i = 0; i < from.getNumProperties(); ++i)
                if (const auto name = from.getPropertyName (i); ! ignored (name) && (! to.hasProperty (name) || to[name] != from[name]))
                    return false;
            return true;
        };
        // An empty node (the effect chain a resample asks for) holds nothing.
        const auto held = [] (const juce::ValueTree& tree)
        {
            std::vector<juce::ValueTree> children;
            for (const auto& child : tree)
                if (child.getNumProperties() > 0 || child.getNumChildren() > 0)
                    children.push_back (child);
            return children;
        };
        const auto childrenOfA = held (a);
        const auto childrenOfB = held (b);
        if (! within (a, b) || ! within (b, a) || childrenOfA.size() != childrenOfB.size())
            return false;
        // Children are matched by position and compared whole, so the ignored names are let off
        // only on the pad's own node.
        for (size_t i = 0; i < childrenOfA.size(); ++i)
            if (! childrenOfA[i].isEquivalentTo (childrenOfB[i]))
                return false;
        return true;
    }

    ShownNames shownNamesOfA4 (PluginProcessor& processor, MachineView& view)
    {
        // Reading the names changes the processor: bank A and pad A4 stay selected afterwards. The
        // bank has to be set because the face's getPad counts within the bank on show, so index 3
        // is A4 only with bank 0 active.
        processor.getPadManager().setActiveBank (0);
        processor.getPadManager().selectPad (padA4);
        // The face and the turntable hear of the bank and the selection on the message loop.
        pumpFor (20);
        auto& facePad = *view.getFaceplate()->getBottom().getPadGrid().getPad (padA4);
        const auto& parameters = *processor.getPadManager().getPadParametersByIndex (padA4);
        // The face may break a name over two lines, and "Rim" above "Shot" has to read as "Rim
        // Shot" here. The lane label is made from the pad's parameters, so no grid has to be open.
        return { facePad.getDisplayText().replaceCharacters ("\n", " "), DrumGridEditorComponent::laneLabel (parameters),
                 view.getTurntableModel()->selectedPadName() };
    }

    /** A sine that stops halfway, so that a silence trim has something to take. */
    juce::AudioBuffer<float> snareTake (double rate)
    {
        // One second of frames: at a rate of 44100 the sine fills 22050 and the other 22050 stay
        // silent.
        const auto length = static_cast<int> (rate);
        const auto sine = makeSine (200.0, rate, length / 2, 0.4f);
        juce::AudioBuffer<float> take (1, length);
        // A new AudioBuffer does not start out zeroed, so the silent half has to be written.
        take.clear();
        take.copyFrom (0, 0, sine.data(), length / 2);
        return take;
    }

    /** MySnare.wav dropped on pad A4 of a machine view, and that view's waveform editor. */
    struct MachineViewEditedPadNames : MachineViewFixture
    {
        MachineViewEditedPadNames()
        {
            view->setSize (1280, 800);
            p().getPadManager().setZeroCrossingSnapEnabled (false);
            // The clipboard is one object shared by the whole process, so a cut from an earlier
            // test could otherwise be pasted here; the destructor empties it too.
            AudioClipboard::instance().set ({}, 0.0);
            EXPECT_TRUE (writeWav (folder.getChildFile ("MySnare.wav"), snareTake (rate), rate));
            prompts = scriptPrompts (*view);

            auto& facePad = *view->getFaceplate()->getBottom().getPadGrid().getPad (padA4);
            facePad.filesDropped ({ folder.getChildFile ("MySnare.wav").getFullPathName() }, 10, 10);
            // Not loading is also true before a load has begun, so the wait asks for a sample id
            // as well.
            EXPECT_TRUE (pumpUntil ([this]
                                    { return a4().getSampleId().isNotEmpty() && ! a4().getTree().getProperty (ids::loading, false); },
                                    10000));
        }

        ~MachineViewEditedPadNames() override
        {
            AudioClipboard::instance().set ({}, 0.0);
            folder.deleteRecursively();
        }

        PadParameters& a4() { return pad (padA4); }

        void openEditor()
        {
            // The null test comes first because editor() dereferences the pointer. Leaving early
            // keeps the editor as a step's prepare() left it, so the click that follows acts on
            // the points or insert point just set.
            if (view->getWaveformEditor() != nullptr && editor().isVisible() && editor().getShownPad() == padA4)
                return;
            view->editPadWaveform (padA4);
            pumpFor (20);
        }
        WaveformEditorComponent& editor() { return *view->getWaveformEditor(); }
        ShownNames shown() { return shownNamesOfA4 (p(), *view); }

        void click (WaveformControl control)
        {
            openEditor();
            const auto at = editor().getControlBounds (control).toFloat().getCentre();
            // A control with no area cannot be clicked. The assertion then leaves click() before
            // an event is sent, but does not end the test itself.
            ASSERT_FALSE (editor().getControlBounds (control).isEmpty());
            editor().mouseDown (pointerEvent (editor(), at, at));
            editor().mouseUp (pointerEvent (editor(), at, at));
        }

        /** Writes the range as A4's points, as a drag over the canvas would. */
        void select (juce::int64 a, juce::int64 b)
        {
            openEditor();
            // The points go to the pad first and the editor then takes its selection from there,
            // so the order matters.
            editor().getSelection().setPointsFromRange (a4(), a, b);
            editor().syncSelectionFromPad();
        }

        /** A finished resample render of A4 handed to the editor, as the engine hands it. */
        void resample()
        {
            // No render runs: the callback gets a fresh take instead of the pad's edited audio,
            // which is enough to check the name, the sample id and the undo step.
            ResampleService::RenderedSample render;
            render.buffer = snareTake (rate);
            render.sourceRate = rate;
            render.ok = true;
            view->getResampleService()->onResampleDone (padA4, std::move (render));
        }

        /** Every destructive edit the editor offers, in turn, each one undo step, after each of
            which the pad shows `name`. */
        void editEveryWay (const juce::String& name = "MySnare")
        {
            struct Step
            {
                const char* label;
                std::function<void()> prepare, act;
            };
            const auto nothing = [] {};
            // The order matters: the clipboard starts empty, so Paste depends on the Cut before
            // it. Frame numbers count in the audio the earlier steps left.
            const std::vector<Step> steps {
                { "Cut", [this]
                  { select (1000, 1999); },
                  [this]
                  { click (WaveformControl::cut); } },
                { "Paste", [this]
                  {
                      openEditor();
                      editor().setInsertPoint (500); },
                  [this]
                  { click (WaveformControl::paste); } },
                { "Trim", [this]
                  { select (100, 20000); },
                  [this]
                  { click (WaveformControl::trim); } },
                { "Trim Silence", nothing, [this]
                  { click (WaveformControl::trimSilence); } },
                { "Reverse", nothing, [this]
                  { click (WaveformControl::reverse); } },
                { "Normalize", nothing, [this]
                  { click (WaveformControl::normalize); } },
                { "Resample", nothing, [this]
                  { resample(); } },
            };
            for (const auto& step : steps)
            {
                SCOPED_TRACE (step.label);
                step.prepare();
                const auto before = a4().getSampleId();
                // Taken after prepare(), so points written by a selection belong to the state undo
                // returns to. A ValueTree is a handle to shared data: without createCopy the
                // stored entries would change along with the pad.
                treesBefore.push_back (a4().getTree().createCopy());
                step.act();
                EXPECT_EQ (undoLabel(), step.label);
                EXPECT_NE (a4().getSampleId(), before) << "the edit gave the pad a sample of its own";
                EXPECT_EQ (shown(), everywhere (name));
                // Copied after shown() has run the message loop and before the next prepare()
                // moves any points, so this is the state redo must give back.
                treesAfter.push_back (a4().getTree().createCopy());
            }
        }

        void waitForDocument()
        {
            auto& document = *p().getProjectDocument();
            EXPECT_TRUE (pumpUntil ([this, &document]
                                    { return ! document.isSaving() && ! document.isLoading() && ! view->getMasterControl()->isLoading(); },
                                    10000));
            pumpFor (20);
        }

        /** Saves the project to a file, starts a new one and opens the file again, as the
            machine's project verbs do. */
        void saveAndReopen()
        {
            const auto file = folder.getChildFile ("Beat.tulo");
            auto& document = *p().getProjectDocument();
            ASSERT_TRUE (document.saveAsNamed (file, "Beat").ok);
            waitForDocument();
            document.newProject (false);
            // The pad must be empty here, or the names read after the reopen could be left over
            // from before and prove nothing about the file.
            ASSERT_TRUE (a4().getSampleId().isEmpty());
            view->getProjectVerbs().openProjectFile (file);
            waitForDocument();
            ASSERT_TRUE (a4().getSampleId().isNotEmpty()) << "the project came back";
        }

        /** The names a new instance shows once a host hands it this one's state. */
        ShownNames shownAfterAHostRestore()
        {
            juce::MemoryBlock chunk;
            p().getStateInformation (chunk);
            ProcessorFixture restored;
            restored.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
            restored.p().prepareToPlay (rate, block);
            restored.p().setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            // Built after the state is in place, so the view has to find the names in what was
            // restored.
            auto restoredView = std::make_unique<MachineView> (restored.p());
            restoredView->setSize (1280, 800);
            const auto names = shownNamesOfA4 (restored.p(), *restoredView);
            // The view was built on this processor, so it goes first; the names are copies and
            // outlive both.
            restoredView.reset();
            restored.p().releaseResources();
            return names;
        }

        juce::File folder = createUniqueTemporaryFolder ("tulo-edited-names");
        std::shared_ptr<ScriptedMachinePrompts::Shared> prompts;
        // Entry n of each list belongs to step n of editEveryWay: the pad just before that edit
        // and just after it.
        std::vector<juce::ValueTree> treesBefore, treesAfter;
    };
} // namespace

TEST_F (MachineViewEditedPadNames, AFilesNameStaysThroughEveryEditASaveAndReopenAndAHostRestore)
{
    ASSERT_EQ (shown(), everywhere ("MySnare"));
    ASSERT_TRUE (a4().getPadName().isEmpty()) << "a file names its pad without a name of the pad's own";

    editEveryWay();
    EXPECT_EQ (shownAfterAHostRestore(), everywhere ("MySnare"));
    saveAndReopen();
    EXPECT_EQ (shown(), everywhere ("MySnare"));
    EXPECT_EQ (shownAfterAHostRestore(), everywhere ("MySnare"));

    // A chop takes its name from the sample, which the reopened project still names after the file.
    click (WaveformControl::add);
    click (WaveformControl::add);
    ASSERT_EQ (undoLabel(), "Add Region");
    // Banks count from 0, so 1 is Bank B, whose first pads are 8 and 9. The two regions added
    // above land there, each with a pad name of its own, unlike A4.
    editor().openExportConfirm (1);
    ASSERT_TRUE (editor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (editor().getNoticeText(), "Exported 2 chops to Bank B");
    EXPECT_EQ (pad (8).getPadName(), "MySnare-1");
    EXPECT_EQ (pad (9).getPadName(), "MySnare-2");
}

TEST_F (MachineViewEditedPadNames, UndoAndRedoPutBackExactlyThePadEachStepFoundAndLeft)
{
    editEveryWay();
    const auto count = static_cast<int> (treesBefore.size());
    // Seven edits give a count of 7; the decrement in the condition makes the first pass step 6
    // and the last step 0, newest edit first.
    for (int step = count; --step >= 0;)
    {
        SCOPED_TRACE (step);
        editor().performUndo();
        EXPECT_TRUE (sameEdit (a4().getTree(), treesBefore[(size_t) step])) << a4().getTree().toXmlString() << "\n----\n"
                                                                            << treesBefore[(size_t) step].toXmlString();
        EXPECT_EQ (shown(), everywhere ("MySnare"));
    }
    EXPECT_TRUE (a4().getPadName().isEmpty()) << "the pad reads its name off its file again";

    for (int step = 0; step < count; ++step)
    {
        SCOPED_TRACE (step);
        editor().performRedo();
        EXPECT_TRUE (sameEdit (a4().getTree(), treesAfter[(size_t) step])) << a4().getTree().toXmlString() << "\n----\n"
                                                                           << treesAfter[(size_t) step].toXmlString();
        EXPECT_EQ (shown(), everywhere ("MySnare"));
    }
}

TEST_F (MachineViewEditedPadNames, APadTheUserNamedKeepsThatName)
{
    // A name set on the pad wins over the file's. It is set before the edits, so each of them has
    // to carry it over.
    a4().setPadName ("Rim Shot");
    editEveryWay ("Rim Shot");
    saveAndReopen();
    EXPECT_EQ (shown(), everywhere ("Rim Shot"));
    EXPECT_EQ (shownAfterAHostRestore(), everywhere ("Rim Shot"));
}
} // namespace tulo::test
