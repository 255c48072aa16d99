/*
 * Translates requests from the machine view's parts into calls on the view or on another part, so
 * that the parts depend on small host interfaces and not on the view class. Each adapter holds a
 * reference to the view and no other state. It reads the view's members at the time of the call,
 * which lets the adapters be built while those members are still empty. Where a member is used
 * without a check, the part behind it must exist before the request is made. Document notices take
 * a similar path through a listener.
 */
#pragma once

#include "edit/ResampleService.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineFaceServices.h"
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachinePads.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/MachineVerbsHost.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/machine/ProjectVerbs.h"
#include "ui/mixer/MixerDeskComponent.h"

/** What each part asks of the machine view, one adapter per part, and the document's notices.
    The view makes them before any part and keeps them until its last member goes, so no part
    outlives its host. */
struct MachineView::Hosts
{
    /** What the project verbs ask of the view. */
    struct ProjectVerbsHost final : public tulo::ProjectVerbs::Host
    {
        // Storing the reference is all that happens here. The view may still be under
        // construction, so it must not be called yet.
        explicit ProjectVerbsHost (MachineView& v) : view (v) {}
        MachinePrompts& getPrompts() override { return *view.prompts; }
        tulo::IProjectLcd* getProjectLcd() override { return view.projectLcd; }
        tulo::MasterControlComponent* getMasterControl() override { return view.getMasterControl(); }
        // Goes straight to the dialogs part, which must exist by now; the load dialogs below pass
        // through the view's own forwarding methods.
        void showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit) override { view.dialogs->showNameDialog (title, text, std::move (commit)); }
        void showLoadDialogProgress (int kind, const juce::String& name) override { view.showLoadDialogProgress (kind, name); }
        void showLoadDialogReport (const tulo::project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress) override
        {
            view.showLoadDialogReport (result, kind, name, reportLines, skipWhileProgress);
        }
        void advanceLoadDialogImport (int kind) override { view.advanceLoadDialogImport (kind); }
        MachineView& view;
    };

    /** What the export verbs ask of the view. */
    struct ExportVerbsHost final : public tulo::ExportVerbs::Host
    {
        explicit ExportVerbsHost (MachineView& v) : view (v) {}
        MachinePrompts& getPrompts() override { return *view.prompts; }
        tulo::IProjectLcd* getProjectLcd() override { return view.projectLcd; }

        void uncoverLcd() override
        {
            // With no switcher yet, or no editor open, there is nothing to close and the focus is
            // left alone.
            if (view.switcher == nullptr || ! view.switcher->isAnyEditorShowing())
                return;
            // Passing null leaves no editor showing, so the face with its LCD comes back into
            // sight.
            view.switcher->showOnly (nullptr);
            // The keys the page names ("0=Cancel", Play) reach the face, not the closed view.
            view.takeFocusIfShowing();
        }

        MachineView& view;
    };

    /** What the sampling asks of the machine view. */
    struct SamplingHost final : public tulo::MachineSampling::Host
    {
        explicit SamplingHost (MachineView& v) : view (v) {}
        void showMemoryFull() override { view.showMemoryFull(); }

        // Unlike uncoverLcd above, this does not test for a switcher, so the sampling must not ask
        // before there is one.
        void closeEditorViews() override { view.switcher->closeEditorViewsButMixer(); }

        void refreshFaceAfterResample() override { view.refreshFaceAfterResample(); }
        MachinePrompts& getPrompts() override { return *view.prompts; }
        // The load UI comes from the pad verbs, so the sampling reaches it through the view
        // instead of knowing that part.
        tulo::ISampleLoadUI* getSampleLoadUI() override { return view.padVerbs->getSampleLoadUI(); }
        MachineView& view;
    };

    /** What the dialogs ask of the machine view. */
    struct DialogsHost final : public tulo::MachineDialogs::Host
    {
        explicit DialogsHost (MachineView& v) : view (v) {}
        // The host interface takes a reference where the view takes a pointer, so the view gets a
        // real dialog here and not null.
        void fitDialogToView (juce::Component& dialog) override { view.fitDialogToView (&dialog); }
        tulo::project::ProjectDocument* document() override { return view.document(); }
        tulo::MasterControlComponent* getMasterControl() override { return view.getMasterControl(); }
        void openSampleLibrary() override { view.openView (ViewId::library); }
        void takeFocusIfShowing() override { view.takeFocusIfShowing(); }
        void copyPad (int fromPad, int toPad) override { view.copyPad (fromPad, toPad); }
        void swapPads (int fromPad, int toPad) override { view.swapPads (fromPad, toPad); }
        // Both the old and the new values are passed on, which gives the view the two sides of the
        // change.
        void applyPadMidiValues (int pad, const tulo::PadMidiValues& before, const tulo::PadMidiValues& values) override { view.applyPadMidiValues (pad, before, values); }
        // The notice carries neither pad nor name, so the whole view is repainted.
        void padRenamed() override { view.repaint(); }
        MachineView& view;
    };

    /** What the memory readout and the clears ask of the machine view. */
    struct MemoryHost final : public tulo::MachineMemory::Host
    {
        explicit MemoryHost (MachineView& v) : view (v) {}
        tulo::project::ProjectDocument* document() override { return view.document(); }
        void showLcdLines (const juce::StringArray& lines, int durationMs) override { view.showLcdLines (lines, durationMs); }
        // The project verbs know whether the prompt is running, while a new one is started through
        // the view; a caller can ask here first to avoid a second prompt.
        bool isFreshProjectPromptRunning() override { return view.projectVerbs->isFreshProjectPromptRunning(); }
        void beginFreshProjectWithPrompt (int variant) override { view.beginFreshProjectWithPrompt (variant); }
        MachineView& view;
    };

    /** What the pad verbs ask of the machine view. */
    struct PadsHost final : public tulo::MachinePads::Host
    {
        explicit PadsHost (MachineView& v) : view (v) {}
        // The view keeps ownership of the browser; the pointer is null while there is none.
        tulo::LibraryBrowserComponent* getLibraryBrowser() override { return view.libraryBrowser.get(); }

        void showPicker (juce::Component& picker) override
        {
            // The picker is made the one open view first and fitted second, the order showSettings
            // also uses.
            view.showOnly (&picker);
            view.fitEditorToView (&picker);
        }

        MachineView& view;
    };

    /** What the view switching asks of the machine view. */
    struct SwitcherHost final : public tulo::MachineViewSwitcher::Host
    {
        explicit SwitcherHost (MachineView& v) : view (v) {}
        void fitEditorToView (juce::Component& editor) override { view.fitEditorToView (&editor); }

        // Drops what the LCD still had pending before the cover goes up, so it is not left waiting
        // behind the covering view.
        void faceAboutToBeCovered() override
        {
            if (auto* panel = view.getMasterControl())
                panel->dropPendingLcdState();
        }

        void faceShownAgain() override
        {
            // Its Metronome and Mix Volume knobs may have been set meanwhile.
            if (auto* panel = view.getMasterControl())
            {
                panel->syncMetronomeKnob();
                // The gain is read from the engine at this moment, so the knob takes the value in
                // use and not the one it last showed.
                panel->setMixVolumeKnob (view.processor.getAudioEngine().getMasterFaderGain());
            }
        }

        void bringMidiAssignToggleToFront() override { view.bringMidiAssignToggleToFront(); }
        void sidePanelsChanged() override { view.resized(); }

        void launcherChanged() override
        {
            // Calling resized() directly lays the children out anew although the size is
            // unchanged. It does not redraw the view by itself, so the repaint follows.
            view.resized();
            view.repaint();
        }

        bool isStandaloneHost() const override { return view.isStandaloneHost(); }

        void adoptView (juce::Component& editor) override
        {
            // addChildComponent does not make the view visible, which leaves its showing to a
            // later step. A view that already has a parent stays where it is, so a second call
            // changes nothing.
            if (editor.getParentComponent() == nullptr)
                view.addChildComponent (editor);
        }

        void watchView (juce::Component& editor, bool watch) override
        {
            // The editor keeps a bare pointer to the machine view as its listener. An editor that
            // outlives the machine view must therefore be unwatched first, or it would call a
            // listener that is gone.
            if (watch)
                editor.addComponentListener (&view);
            else
                editor.removeComponentListener (&view);
        }

        // The binder must exist, since it is used unchecked. Its desk is handed out as const, so
        // the switcher can compare or inspect it but not change it.
        const juce::Component* mixerDesk() const override { return view.mixerDeskBinder->getDesk(); }
        MachineView& view;
    };

    /** What the face's services ask of the machine view. */
    struct FaceServicesHost final : public tulo::MachineFaceServices::Host
    {
        explicit FaceServicesHost (MachineView& v) : view (v) {}
        void editPadWaveform (int pad) override { view.editPadWaveform (pad); }
        void openEffectPicker (int pad) override { view.openEffectPicker (pad); }
        void openPadInstrumentEditor (int pad) override { view.openPadInstrumentEditor (pad); }
        void renamePad (int pad) override { view.renamePadFlow (pad); }
        void editPadMidi (int pad) override { view.openPadMidiDialog (pad); }
        // Choosing a file is the project verbs' work, even for a single pad, so this does not go
        // to the pad verbs.
        void chooseSampleFileForPad (int pad) override { view.projectVerbs->chooseSampleFileForPad (pad); }

        void requestResample (int pad) override
        {
            // Without a resample service the request is dropped and the caller is not told.
            if (auto* service = view.getResampleService())
                service->startResample (pad);
        }

        void openEffectsRackFor (int pad, juce::int64 instanceId) override { view.openEffectsRackFor (pad, instanceId); }
        void offerPadCopySwap (int fromPad, int toPad) override { view.offerPadCopySwap (fromPad, toPad); }
        bool loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds) override { return view.loadLibrarySamplesOntoPads (pad, sampleIds); }
        bool isPadReachedByMidi (int pad) override { return view.isPadReachedByMidi (pad); }
        // Both mapping calls go to the controller watch, which must exist by then. onChosen is
        // moved on, so what it captures has to stay valid until the watch lets it go.
        void chooseMappingFile (const MachinePrompts::Chooser& request, std::function<void (const juce::File&)> onChosen) override { view.controllerWatch->chooseMappingFile (request, std::move (onChosen)); }
        void importMidiMapping (const juce::String& device) override { view.controllerWatch->importMidiMappingFromFile (device); }
        MachineView& view;
    };

    /** What the controller watch asks of the machine view. */
    struct ControllerWatchHost final : public tulo::ControllerWatch::Host
    {
        explicit ControllerWatchHost (MachineView& v) : view (v) {}

        bool holdsConnectPrompts() const override
        {
            // The null test lets the watch ask before the dialogs are made; until then an open
            // editor alone holds the prompts back.
            return view.isAnyEditorShowing() || (view.dialogs != nullptr && view.dialogs->holdsConnectPrompts());
        }

        void fitDialogToView (juce::Component& dialog) override { view.fitDialogToView (&dialog); }
        MachinePrompts& getPrompts() override { return *view.prompts; }

        void showLcdNotice (const juce::String& text) override
        {
            // The notice is lost when there is no master control; it is not kept for later.
            if (auto* panel = view.getMasterControl())
                panel->showLcdMessage (text);
        }

        void takeFocusIfShowing() override { view.takeFocusIfShowing(); }

        MachineView& view;
    };

    /** Hands the document's notices to the machine view; the view lists itself while it lives. */
    struct DocumentListener final : public tulo::project::ProjectDocument::Listener
    {
        explicit DocumentListener (MachineView& v) : view (v) {}
        // Each notice runs its view method inside the document's call, so the document goes on
        // only after the view has handled it.
        void stateChanged() override { view.documentChanged(); }
        void loadFinished (const tulo::project::LoadResult& result) override { view.loadFinished (result); }
        void saveStarted() override { view.saveStarted(); }
        void saveFinished (const tulo::project::LoadResult& result) override { view.saveFinished (result); }
        void exportStarted (const juce::String& title, const juce::String& subtitle) override { view.exportStarted (title, subtitle); }
        void exportFinished (const tulo::project::ExportOutcome& outcome) override { view.exportFinished (outcome); }
        MachineView& view;
    };

    // Every adapter receives the same view and none refers to another, so the order in which they
    // are made does not matter.
    explicit Hosts (MachineView& view) : projectVerbs (view), exportVerbs (view), sampling (view), dialogs (view), memory (view), pads (view), switcher (view), faceServices (view), controllerWatch (view), documentListener (view) {}

    // Several names match those of the view's parts: here dialogs is the adapter, while
    // view.dialogs is the part that asks through it.
    ProjectVerbsHost projectVerbs;
    ExportVerbsHost exportVerbs;
    SamplingHost sampling;
    DialogsHost dialogs;
    MemoryHost memory;
    PadsHost pads;
    SwitcherHost switcher;
    FaceServicesHost faceServices;
    ControllerWatchHost controllerWatch;
    DocumentListener documentListener;
};
