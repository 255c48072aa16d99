#pragma once

#include "midi/ControlAddress.h"
#include "state/BankSwitchListener.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class PadMenuLookAndFeel;

namespace tulo
{
class AssignableHotspots;
class ControlRegistration;
class ControlRegistry;
class DrumGridAssign;
class DrumGridGeometry;
class DrumGridGestures;
class DrumGridHitEdits;
class DrumGridHitWaveforms;
class DrumGridPainter;
class DrumGridPlaybackRecompile;
class DrumGridSelection;
class DrumGridTempoSwing;
class IPadManager;
class LaneZoomSliderLookAndFeel;
class MidiAssignController;
class PadParameters;
struct DrumGridEditorServices;
struct DrumGridTrimPlacement;
struct DrumGridViewState;
struct SequencerEvent;

namespace help
{
    class HelpToggleButton;
}

/** The full-screen editor of the active segment: a step grid with one row per pad, or a
    piano roll of the current pad with one row per semitone. It owns no project data: hits
    are read from the active segment whenever they are needed, and every edit is one command
    performed through the edit history. The machine view sets the services once after
    construction; each may be absent. The work is done by its parts (geometry, selection, hit
    edits, gestures, tempo and swing, assignable actions, painting); the operations here are
    the editor's face to its owner and its tests. Message thread only. */
class DrumGridEditorComponent : public juce::Component, public BankSwitchListener, private juce::Timer, private juce::ScrollBar::Listener, public help::HelpTargetProvider
{
public:
    DrumGridEditorComponent();
    ~DrumGridEditorComponent() override;

    //==============================================================================
    // Wiring, by the builder; none of the references is owned.
    /** Replaces every service; the pad manager follows through `setPadManager`. */
    void setServices (DrumGridEditorServices newServices);
    const DrumGridEditorServices& getServices() const noexcept;
    void setPadManager (IPadManager* manager);
    /** Registers the editor's actions there while it is shown. */
    void setControlRegistry (ControlRegistry* registry);
    void setMidiAssignController (MidiAssignController* controller);

    //==============================================================================
    // Opening, closing and modes.
    void open();
    /** Hides the editor; a gesture under way is put back as it was at its press. */
    void close();
    void setMode (int newMode);
    void toggleMode();
    /** From a segment quantize code. */
    void setDivision (int quantizeCode);
    void setDivisionIndex (int index);
    void setMinimumRowHeights (int grid, int piano);
    /** The editor window's Run/Stop key. */
    void runStopPressed() { togglePlayStop(); }
    void toggleRecording();

    int getMode() const noexcept;
    int getPlayheadTick() const noexcept { return playheadTick; }
    int getCopiedSegment() const noexcept { return copiedSegment; }

    //==============================================================================
    // The parts, read-only where a caller only looks: the mode, division, zooms, scrolls and
    // layout rectangles; the geometry; the hit and row selection; the tempo and swing fields.
    const DrumGridViewState& getViewState() const noexcept { return *viewState; }
    const DrumGridGeometry& getGeometry() const noexcept { return *geometry; }
    const DrumGridSelection& getSelection() const noexcept { return *selection; }
    DrumGridTempoSwing& getTempoSwing() noexcept { return *tempoSwing; }

    //==============================================================================
    // Geometry.
    int segmentTicks() const;
    int divisionTicks() const;
    static juce::String divisionLabel (int index);
    float tickToX (int tick) const;
    int xToTick (int x) const;
    int snapDown (int tick) const;
    int rowCount() const;
    int padForRow (int row) const;
    int rowForHit (const SequencerEvent& hit) const;
    int rowTop (int row) const;
    int rowHeight (int row) const;
    int rowAtOffset (int offset) const;
    int rowAtY (int y) const;
    int rowAtYClamped (int y) const;
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<float> hitRect (const SequencerEvent& hit, int row) const;
    int maxRowScroll() const;
    int contentWidth() const;
    int visibleWidth() const;
    int maxTimeScroll() const;
    int baseRowHeight() const;
    bool hasCustomRowHeights() const;
    float laneScale (int row) const;

    int currentPad() const;
    float currentPadPitch() const;
    bool currentPadHasInstrument() const;
    float basePitch (const SequencerEvent& hit) const;
    int pitchClassOfRow (int row) const;
    bool isPitchWindowActive() const;
    bool isRowInPitchWindow (int row) const;
    int clampPianoRow (int row, int keepRow) const;
    double ticksPerSecond() const;
    double pitchRatio (float base, const SequencerEvent& hit) const;

    int hitAtRowX (int row, int x) const;
    int newestShownHitRow() const;
    bool isTrimHandleAt (const SequencerEvent& hit, int x) const;
    juce::Rectangle<int> deleteBadgeBounds() const;
    int laneDividerAt (int x, int y) const;
    bool padUsesGate (int pad) const;
    bool isGestureActive() const;

    //==============================================================================
    // View state.
    void zoomTime (int direction);
    void setTimeScroll (int px);
    void setRowScroll (int px);
    void scrollToRow (int row);
    void setLaneZoom (float zoom);
    void setLaneScale (int index, float value);
    void relayout();

    void selectRow (int row, juce::ModifierKeys modifiers);
    void selectAllRows();
    void clearRowSelection();
    bool hasRowSelection() const;
    void setRowSelected (int row, bool selected);
    bool isRowSelected (int row) const;

    //==============================================================================
    // Menus, labels and row headers.
    void openDivisionMenu();
    void openBankMenu();
    void openPadMenu();
    juce::PopupMenu buildDivisionMenu() const;
    juce::PopupMenu buildBankMenu() const;
    juce::PopupMenu buildPadMenu() const;
    void handleDivisionMenuResult (int result);
    void handleBankMenuResult (int result);
    void handlePadMenuResult (int result);

    static juce::String padLabel (int pad);
    static juce::String laneLabel (const PadParameters& pad);
    static bool padHostsInstrument (const PadParameters& pad);

    juce::Rectangle<int> padButtonBounds (int row) const;
    juce::Rectangle<int> muteButtonBounds (int row) const;
    juce::Rectangle<int> soloButtonBounds (int row) const;
    juce::Rectangle<int> clearButtonBounds (int row) const;
    juce::Rectangle<int> muteLampBounds (int row) const;
    juce::Rectangle<int> soloLampBounds (int row) const;

    //==============================================================================
    // Hit edits and the selection.
    SequencerEvent makeNewHit (int row, int tick);
    int addHitAt (int row, int tick);
    void deleteHit (int eventId);
    void clearPadRow (int row);
    void drawAt (int row, int tick);
    void eraseAt (int row, int x);
    DrumGridTrimPlacement trimStartPlacement (const SequencerEvent& hit, int tick) const;

    void normalizePrimaryHit (int wanted);
    void deselectHit (int eventId);
    void pruneSelection();
    std::vector<SequencerEvent> selectedHits() const;
    void selectAll();
    void deleteSelectedNotes();
    void nudgeSelection (int ticks);
    void transposeSelection (int rows);
    void nudgePrimaryHit (int ticks);
    void transposePrimaryHit (int rows);

    void paintLaneVelocity (float x0, float x1, float value);
    float velocityAtLaneY (float y) const;

    //==============================================================================
    // Segment operations, tempo and swing, and the transport.
    void copySegment();
    void pasteSegment();
    void clearSegment();
    void stepLength (int delta);
    void stepSegment (int delta);
    void setSwingFromUi (double percent);
    double currentSwing() const;
    juce::PopupMenu buildSwingMenu() const;
    void handleSwingMenuResult (int result);
    void openSwingEditor();
    void commitSwingEditor();
    void setTempoFromUi (double bpm);
    double currentTempo() const;
    void openTempoEditor();
    void commitTempoEditor();
    void toggleMute (int pad);
    void toggleSolo (int pad);
    void undo();
    void redo();
    void togglePlayStop();
    bool isPlaying() const;
    void stopAudition();
    void auditionPianoKey (int row);
    void auditionLane (int row);
    int getAuditionPad() const noexcept { return auditionPad; }

    juce::Slider& getLaneZoomSlider() noexcept { return laneZoomSlider; }
    help::HelpToggleButton& getHelpButton() noexcept { return *helpButton; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    //==============================================================================
    // Assignable actions, hotspots and hit waveforms.
    /** One descriptor per action, the tempo last; built afresh for every registration. */
    std::vector<ControlDescriptor> buildAssignDescriptors();
    /** Adds the hotspots once; later calls return at once. */
    void buildAssignHotspots();
    AssignableHotspots& getAssignHotspots() noexcept;
    const ControlRegistration& getControlRegistration() const noexcept;
    DrumGridHitWaveforms& getHitWaveforms() noexcept { return *hitWaveforms; }
    void drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Colour colour, float opacity,
                          double ticksPerSecond);

    /** One timer step, for tests that cannot wait for the clock. */
    void timerCallback() override;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    bool isPiano() const noexcept;
    void markPlayheadStale() { playheadX = -2; }
    void clampTimeZoomAndScroll();
    void updateTimeScrollBar();
    void updateRowScrollBar();
    void revealPendingRow();
    void showMenu (juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void (int)> handler);
    void openSwingMenu();
    /** A press on a toolbar control runs its action; true when it was on one. */
    bool pressToolbar (juce::Point<int> point);
    /** A press on a grid row's pad, mute, solo or clear button; true when it was on one. */
    bool pressRowButton (const juce::MouseEvent& event);
    void refreshAfterSegmentChange();
    void clearHitSelection();
    void toggleMixerState (int kind, int pad, bool newState);
    void historyStep (bool redo);

    std::unique_ptr<DrumGridEditorServices> services;
    std::unique_ptr<DrumGridViewState> viewState;
    std::unique_ptr<DrumGridHitWaveforms> hitWaveforms;
    std::unique_ptr<DrumGridGeometry> geometry;
    std::unique_ptr<DrumGridSelection> selection;
    std::unique_ptr<DrumGridHitEdits> edits;
    std::unique_ptr<DrumGridTempoSwing> tempoSwing;
    std::unique_ptr<DrumGridPlaybackRecompile> playbackRecompile;
    std::unique_ptr<DrumGridGestures> gestures;
    std::unique_ptr<DrumGridAssign> assign;
    std::unique_ptr<DrumGridPainter> painter;

    std::unique_ptr<help::HelpToggleButton> helpButton;
    juce::ScrollBar rowScrollBar { true }, timeScrollBar { false };
    std::unique_ptr<PadMenuLookAndFeel> menuLookAndFeel;
    juce::Slider laneZoomSlider;
    std::unique_ptr<LaneZoomSliderLookAndFeel> laneZoomLook;
    std::optional<juce::Point<int>> hoverPoint;

    int copiedSegment = -1;
    int pendingRevealRow = -1;
    bool timeZoomedAtLayout = false;
    bool inLayout = false;
    bool updatingRowScrollBar = false;
    bool updatingTimeScrollBar = false;
    int playheadTick = -1;
    int playheadX = -1;
    double lastShownTempo = -1.0;
    int auditionRow = -1;
    bool auditionIsNote = false;
    int auditionPad = -1;
    bool spaceHeld = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrumGridEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGridEditorComponent)
};
} // namespace tulo
