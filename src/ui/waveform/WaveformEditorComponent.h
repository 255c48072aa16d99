#pragma once

#include "edit/EditHistory.h"
#include "edit/IResampleEditor.h"
#include "midi/ControlRegistration.h"
#include "state/BankSwitchListener.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/waveform/ChopExporter.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformAnalysisHost.h"
#include "ui/waveform/WaveformCanvasChrome.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformEditGeometry.h"
#include "ui/waveform/WaveformEditorControls.h"
#include "ui/waveform/WaveformEditorKeys.h"
#include "ui/waveform/WaveformGestures.h"
#include "ui/waveform/WaveformOverviewComponent.h"
#include "ui/waveform/WaveformPadDialogHost.h"
#include "ui/waveform/WaveformPadSelectorLookAndFeel.h"
#include "ui/waveform/WaveformSampleEditsHost.h"
#include "ui/waveform/WaveformSelectionHost.h"
#include "ui/waveform/WaveformViewRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class IEditorPlayback;
class ISampleCommitter;
class PadAnalysisController;
class PadDerivedRenderer;
class PadParameters;
class IPadManager;
class SampleCache;
class ScaledArtCache;
class WaveformChops;
class WaveformConfirmOverlay;
struct WaveformEditorFace;
class WaveformEditorPainter;
class WaveformFinePitch;
class WaveformSampleEdits;
class WaveformSelection;
class WaveformTempoKey;
class WaveformTimestretch;
class WaveformZoom;

/** The view in which the user edits the sample of the selected pad: a canvas over the sample
    with an overview strip below it. It follows the pad manager's selected pad. Its undo and
    redo are the machine's: they run the active history whether the editor shows or not,
    follow the pad of the step and say which step they took. Message thread. */
class WaveformEditorComponent : public juce::Component, public BankSwitchListener, public juce::ChangeListener, public IResampleEditor, public help::HelpTargetProvider, private WaveformSelectionHost, private WaveformSampleEditsHost, private WaveformAnalysisHost, private WaveformPadDialogHost, private juce::Timer
{
public:
    WaveformEditorComponent();
    ~WaveformEditorComponent() override;

    // Services, each owned by the caller and outliving the editor while set.
    /** Null means the editor's own history. */
    void setEditHistory (EditHistory* history);
    void setPadManager (IPadManager* manager);
    void setSampleCache (SampleCache* cache) noexcept { sampleCache = cache; }
    void setEditorPlayback (IEditorPlayback* playback) noexcept { editorPlayback = playback; }
    void setDerivedRenderer (PadDerivedRenderer* renderer) noexcept { derivedRenderer = renderer; }
    void setSampleCommitter (ISampleCommitter* committer) noexcept { sampleCommitter = committer; }
    /** The editor listens to it for tempo and key results. */
    void setAnalysisController (PadAnalysisController* controller);
    void setHelpModeViewModel (help::HelpModeViewModel* model) { helpButton.setHelpModeViewModel (model); }
    /** The editor's actions are registered there while it shows a pad; null takes them out. */
    void setControlRegistry (ControlRegistry* registry);
    /** Assign mode arms the toolbar's actions and the input gain knob for learning. */
    void setMidiAssignController (MidiAssignController* controller);

    using CheckpointCapture = std::function<std::optional<int> (const juce::String&)>;
    /** Stores a labelled project checkpoint before a destructive edit. */
    void setCheckpointCapture (CheckpointCapture capture) { captureCheckpoint = std::move (capture); }
    /** The pad's region allowance in engine samples; 0 or less: no limit. The editor counts it
        in the frames of the pad's stored sample, at that sample's own rate. */
    void setRegionAllowance (std::function<juce::int64 (int pad)> allowance) { regionAllowance = std::move (allowance); }
    bool hasCheckpointCapture() const noexcept { return static_cast<bool> (captureCheckpoint); }
    bool hasRegionAllowance() const noexcept { return static_cast<bool> (regionAllowance); }
    /** Shows a short notice outside the editor. */
    void setOnNotice (std::function<void (const juce::String&)> handler) { onNotice = std::move (handler); }
    /** Lets the face refresh after the editor reloaded a resampled pad. */
    void setOnResampleReloaded (std::function<void()> handler) { onResampleReloaded = std::move (handler); }
    /** The project tempo, which the time-stretch dialog matches. */
    void setProjectBpmSource (std::function<double()> source) { getProjectBpm = std::move (source); }
    /** Deletes a pad's sample, settings and effects; without it Delete Pad is not offered. */
    void setOnDeletePad (std::function<void (int pad)> handler) { onDeletePad = std::move (handler); }
    /** Whether the input gain section is offered; empty offers it. */
    void setInputGainAvailability (std::function<bool()> available) { isInputGainAvailable = std::move (available); }

    /** Selects the pad (0..31; others leave the selection) and shows the editor for it. */
    void openForPad (int pad);
    void closeEditor();
    /** Reloads everything from the selected pad. */
    void refreshFromPad() override;

    /** Undoes one step of the active history and says "Undo: <step> (<pad>)"; nothing when
        there is none. */
    void performUndo();
    void performRedo();
    /** Raise the editable pad's sample to full scale; says why when there is nothing to do. */
    void normalizePad();
    void reversePad();

    /** Performs the action on the active history, tagged with the shown pad. */
    bool performEdit (juce::UndoableAction* action, const juce::String& label) override;

    /** The active history; a resample of a pad is recorded in it. */
    EditHistory& getEditHistory() override { return *editHistory; }
    /** Reloads when the resampled pad is the one shown. */
    void padResampled (int pad) override;

    void refreshInputGainKnob();
    KnobComponent& getInputGainKnob() noexcept { return inputGainKnob; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }

    /** The time-stretch and fine pitch dialogs of the editable pad: their parts run them. */
    void openTimestretchDialog();
    void openFinePitchDialog();
    WaveformTimestretch& getTimestretch() noexcept { return *timestretch; }
    WaveformFinePitch& getFinePitch() noexcept { return *finePitch; }

    /** Asks whether to delete the editable pad; YES (or Return) deletes it. */
    void askToDeletePad();
    /** The question asked before a delete or an export, open or not. */
    const WaveformConfirmOverlay& getConfirmOverlay() const noexcept { return *confirm; }
    /** The bank menu of "Export to Bank": "Bank A".."Bank D", the active one marked. */
    juce::PopupMenu buildExportBankMenu() const;
    /** The bank menu's answer: 1..4 asks to export to bank r - 1; nothing once the editor is gone. */
    static void exportBankChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result);
    /** Asks whether to export the shown pad's chops to the bank (0..3). */
    void openExportConfirm (int bank);
    juce::String exportConfirmText() const;
    void confirmOverlay();
    void cancelOverlay();

    // The painted controls: placed by `resized`, hidden when empty.
    juce::Rectangle<int> getControlBounds (WaveformControl control) const noexcept { return controlBounds[static_cast<size_t> (control)]; }
    juce::Rectangle<int> getLightBounds (WaveformLight light) const noexcept { return lightBounds[static_cast<size_t> (light)]; }
    bool isControlEnabled (WaveformControl control) const;
    bool isControlHovered (WaveformControl control) const noexcept { return controlHovered[static_cast<size_t> (control)]; }
    /** What a click on the control does; a disabled control does nothing. */
    void clickControl (WaveformControl control);
    /** True when the shown pad has at least two regions in a bank without a multi mode. */
    bool canExportChops() const;

    /** The 23 assignable controls, in the order they are registered. */
    std::vector<ControlDescriptor> buildAssignDescriptors();
    const AssignableHotspots& getAssignHotspots() const noexcept { return hotspots; }
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    /** Every 16 ms while a pad shows: playhead, loop restart, boxes, play light and notice. */
    void timerCallback() override;

    /** "A1" for pad 0 ... "D8" for pad 31; a question mark for a bank beyond D. */
    static juce::String padLabel (int pad);

    int getShownPad() const noexcept override { return shownPad; }
    const juce::String& getPadCaption() const noexcept { return padCaption; }
    const WaveformViewRange& getViewport() const noexcept { return viewport; }
    WaveformViewRange& getViewport() noexcept { return viewport; }
    /** The selected pad is the shown one and its bank plays no multi mode. */
    bool canEditPad() const override;
    bool isUndoAvailable() const noexcept { return undoAvailable; }

    WaveformDisplayComponent& getDisplay() noexcept { return display; }
    WaveformOverviewComponent& getOverview() noexcept { return overview; }

    // View range: the canvas and the overview follow it.
    /** Zooms about pixel x of a canvas `width` wide; factor clamped to 0.2..5, below 1 in. */
    void zoomAt (double x, int width, double factor);
    void zoomInStep();
    void zoomOutStep();
    void zoomToFit();
    /** Pushes the range to the canvas and overview and remembers it for the shown pad. */
    void viewChanged() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;

    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The pad menu: a sub-menu "Bank A".."Bank D" for each bank with a loaded pad, one entry
        (id pad + 1) for each loaded pad, the selected one ticked. */
    juce::PopupMenu buildPadMenu();
    /** The pad menu's answer: 1..32 selects pad r - 1, then its bank; others change nothing.
        Nothing once the editor is gone. */
    static void padMenuChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result);

    /** Whether the editor's playback of the shown pad runs (Space toggles it). */
    bool isPlaying() const noexcept override { return playing; }
    /** The notice drawn over the canvas, empty when none. */
    const juce::String& getNoticeText() const noexcept { return noticeText; }
    /** Posts a notice for 120 ticks. */
    void showNotice (const juce::String& text) override;

    //==============================================================================
    // Regions (chops) of the selected pad, the selection (its start and end points) and the
    // loop: the selection model owns them.
    WaveformSelection& getSelection() noexcept;
    void selectRegion (int index);
    void addRegionAfterLast();
    void deleteSelectedRegion();
    bool canAddRegion() const;
    void applyChops (int pad, const std::vector<waveformEdit::SampleRange>& ranges, const juce::String& label);
    void syncSelectedRegionFromPoints();
    void setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b, juce::int64 length);
    juce::TextEditor& getRegionNameEditor() noexcept;
    bool canEdit() const;
    bool canTrim() const;
    bool isFullRange (int pad) const;
    bool hasSelection() const;
    void setInsertPoint (juce::int64 p);
    void toggleSetLoopMode();
    void clearLoop();
    void toggleLoopPlayback();
    void syncSelectionFromPad();

    //==============================================================================
    // Audio edits: the sample edits carry them out.
    bool canPaste() const;
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void trimToSelection();
    void trimSilence();
    bool commitEditedBuffer (int pad, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& label, juce::int64 a, juce::int64 b);

    //==============================================================================
    // Auto-Chop, Grid-Chop and the grid lines: the chops carry them out.
    WaveformChops& getChops() noexcept { return *chops; }
    void requestAutoChopAsync();
    void requestGridChop();
    void gridChop (int pad, int division);
    juce::int64 gridOrigin (const PadParameters& params);
    void updateGridLines() override;
    void setGridDivision (int id);

    // The BPM and KEY fields: the tempo and key part carries them out.
    WaveformTempoKey& getTempoKey() noexcept { return *tempoKey; }
    void beginTempoEntry (juce::Rectangle<int> at);
    void commitTempoEntry();
    juce::String bpmText() const;
    juce::String keyText() const;

    /** The canvas gestures, which the canvas's presses, drags and releases reach. */
    WaveformGestures& getGestures() noexcept { return gestures; }

private:
    /** The pad's input gain set from the knob, as one step. */
    void applyInputGain();
    void showExportBankMenu();
    void toggleSameChannel();
    /** Opens the pad menu at the area (editor coordinates); a second call while it is open
        dismisses it. */
    void showPadMenu (juce::Rectangle<int> at);
    void selectRegionAndAudition (int index);
    void toggleZeroCrossingSnap();
    void toggleMakeupGain();
    void showGridMenu (juce::Rectangle<int> at);
    void onAnalysisChanged();
    void cancelPendingGridChop();
    void showKeyMenu (juce::Rectangle<int> at);
    void hideTempoEntry();
    void requestAnalysisIfVisible();

    void performHistoryStep (bool redo);
    void layoutToolbar (int cw);
    void layoutBottomRow (int cw, int cx);
    WaveformEditorFace currentFace() const;
    void buildAssignHotspots();
    void attachAssignControls();
    help::HelpTarget canvasHelpTargetAt (juce::Point<int> position);
    bool inputGainOffered() const { return ! isInputGainAvailable || isInputGainAvailable(); }
    void setChildrenTakeClicks (bool take);
    void exportChops (int bank, bool sameChannel);
    bool isPlayTarget() const;
    // What the selection reads of the shown pad.
    IPadManager* pads() const override { return padManager; }
    SampleCache* cache() const override { return sampleCache; }
    juce::int64 regionAllowanceInFrames (int pad) const override;
    bool isQuestionOpen() const override;
    bool isLoopDragActive() const override { return gestures.isLoopDragActive(); }
    bool hasShownSample() const override { return sampleBuffer != nullptr; }
    juce::int64 shownLength() const override { return sampleLength; }
    double shownRate() const override { return sampleRate; }
    const juce::String& shownSampleId() const override { return sampleId; }
    void clearNotice() override;
    // What the sample edits ask besides.
    ISampleCommitter* committer() const override { return sampleCommitter; }
    IEditorPlayback* playback() const override { return editorPlayback; }
    void setShownPad (int pad) noexcept override { shownPad = pad; }
    juce::String storedSampleIdOf (int pad) const override;
    bool isGestureOpen() const override { return gestures.isEditOpen(); }
    void checkpointBefore (const juce::String& label, int pad) override;
    void repaintEditor() override { repaint(); }
    juce::int64 toSample (double fraction) const noexcept { return fractionToSample (fraction, sampleLength); }
    // What the chops and the tempo and key fields ask besides.
    PadAnalysisController* analysis() const override { return analysisController; }
    void showLastingNotice (const juce::String& text) override;
    void clearLastingNotice() override;
    // What the time-stretch and fine pitch dialogs ask besides.
    PadDerivedRenderer* renderer() const override { return derivedRenderer; }
    double projectBpm() const override { return getProjectBpm ? getProjectBpm() : 0.0; }
    bool performEditOn (int pad, juce::UndoableAction* action, const juce::String& label) override;
    void takeFocusBack() override;

    /** The pad whose data shows for `pad`: itself, or its bank's multi source. */
    int dataPadFor (int pad) const;
    bool isMultiBank (int pad) const override;
    juce::String effectiveSampleIdOf (int pad) const override;
    void updateUndoRedoState();
    void showWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    void togglePlay() override;

    CheckpointCapture captureCheckpoint;
    std::function<juce::int64 (int pad)> regionAllowance;
    std::function<void (const juce::String&)> onNotice;
    std::function<void()> onResampleReloaded;
    std::function<double()> getProjectBpm;
    std::function<void (int pad)> onDeletePad;
    std::function<bool()> isInputGainAvailable;

    WaveformDisplayComponent display;
    WaveformOverviewComponent overview;
    std::unique_ptr<WaveformZoom> zoom;
    WaveformViewRange& viewport;
    WaveformCanvasChrome chrome { display, overview };
    std::unique_ptr<WaveformSelection> selection;
    WaveformGestures gestures;
    std::unique_ptr<WaveformSampleEdits> edits;
    help::HelpToggleButton helpButton;
    KnobComponent inputGainKnob;

    std::array<juce::Rectangle<int>, numWaveformControls> controlBounds {};
    std::array<bool, numWaveformControls> controlHovered {};
    std::array<juce::Rectangle<int>, numWaveformLights> lightBounds {};
    std::unique_ptr<WaveformConfirmOverlay> confirm;
    ChopExporter chopExporter;

    std::unique_ptr<ScaledArtCache> art;
    std::unique_ptr<WaveformEditorPainter> painter;

    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration controlRegistration;
    AssignableHotspots hotspots;
    bool hotspotsBuilt = false;

    // What the timer last saw of the preview.
    bool playStartedFromButton = false;
    float cachedStart = -1.0f, cachedEnd = -1.0f, cachedLoop = -1.0f;
    double cachedTranspose = 0.0;
    juce::int64 shownPlayhead = 0;
    bool playheadShown = false;

    EditHistory localHistory;
    EditHistory* editHistory = &localHistory;

    IPadManager* padManager = nullptr;
    SampleCache* sampleCache = nullptr;
    IEditorPlayback* editorPlayback = nullptr;
    PadDerivedRenderer* derivedRenderer = nullptr;
    ISampleCommitter* sampleCommitter = nullptr;
    PadAnalysisController* analysisController = nullptr;

    int shownPad = -1;
    const juce::AudioBuffer<float>* sampleBuffer = nullptr;
    juce::int64 sampleLength = 0;
    double sampleRate = 0.0;
    juce::String sampleId;

    bool undoAvailable = false, redoAvailable = false;
    bool padMenuOpen = false;
    WaveformPadSelectorLookAndFeel padSelectorLookAndFeel;
    WaveformEditorKeys keys;
    bool playing = false;
    juce::String noticeText;
    int noticeTicks = 0;
    PadMenuLookAndFeel menuLookAndFeel { false };
    std::unique_ptr<WaveformChops> chops;
    std::unique_ptr<WaveformTempoKey> tempoKey;
    std::unique_ptr<WaveformTimestretch> timestretch;
    std::unique_ptr<WaveformFinePitch> finePitch;
    // Declared after the selection, which holds it, and the chops it may redraw: it goes
    // first, while a focus loss on the way out can still commit a rename.
    juce::TextEditor regionNameEditor;
    juce::String title { "Edit Waveform" };
    juce::String padCaption { "--" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformEditorComponent)
};
} // namespace tulo
