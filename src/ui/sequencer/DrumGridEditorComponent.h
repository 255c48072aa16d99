#pragma once

#include "midi/ControlRegistration.h"
#include "state/BankSwitchListener.h"
#include "state/SegmentModel.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/sequencer/DrumGridHitWaveforms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class PadMenuLookAndFeel;

namespace tulo
{
class ControlRegistry;
class EditHistory;
class IPadManager;
class MidiAssignController;
class IPadTrigger;
class InternalTransportSource;
class PadParameters;
class SampleCache;
class SequenceEditCommand;
class SequencerModel;
class SegmentModel;

namespace help
{
    class HelpToggleButton;
}

/** The thumb and track of the grid's lane height slider, with a mark at the normal height. */
class LaneZoomSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

/** The full-screen editor of the active segment: a step grid with one row per pad, or a
    piano roll of the current pad with one row per semitone. It owns no project data: hits
    are read from the active segment whenever they are needed, and every edit is one command
    performed through the edit history. The machine view sets the references and callbacks
    after construction; each may be absent. Message thread only. */
class DrumGridEditorComponent : public juce::Component, public BankSwitchListener, private juce::Timer, private juce::ScrollBar::Listener, public help::HelpTargetProvider
{
public:
    DrumGridEditorComponent();
    ~DrumGridEditorComponent() override;

    //==============================================================================
    // References, set by the owner; none is owned.
    void setPadManager (IPadManager* manager);
    /** Registers the editor's actions there while it is shown. */
    void setControlRegistry (ControlRegistry* registry);
    void setMidiAssignController (MidiAssignController* controller);
    SequencerModel* sequencerModel = nullptr;
    EditHistory* editHistory = nullptr;
    InternalTransportSource* internalTransport = nullptr;
    IPadTrigger* padTrigger = nullptr;
    SampleCache* sampleCache = nullptr;

    // Callbacks, bound by the owner.
    std::function<std::optional<int> (const juce::String&)> captureCheckpoint;
    std::function<void()> recompilePlayback;
    std::function<bool()> isRecording;
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    std::function<void (const juce::String&)> showStatus;
    std::function<int()> sp1200Mode;
    std::function<bool()> isTransportPlaying;
    std::function<double()> transportPosition;
    std::function<bool()> isExternalClock;
    std::function<double()> transportTempo;
    std::function<int()> playingSongStep;
    std::function<int (int)> segmentOfSongStep;
    std::function<void()> onMuteSoloChanged;
    std::function<double()> getProjectTempo;
    std::function<void (double)> setProjectTempo;

    //==============================================================================
    // Opening, closing and modes.
    void open();
    /** Hides the editor; a gesture under way is put back as it was at its press. */
    void close();
    void setMode (int newMode);
    void toggleMode();
    /** From a segment quantize code. */
    void setDivision (int quantizeCode);
    void setMinimumRowHeights (int grid, int piano);
    /** The editor window's Run/Stop key. */
    void runStopPressed() { togglePlayStop(); }
    void toggleRecording();

    int getMode() const noexcept { return mode; }
    int getDivision() const noexcept { return division; }
    void setDivisionIndex (int index);
    int getBankFilter() const noexcept { return bankFilter; }
    bool isShowingAllPads() const noexcept { return showAllPads; }
    double getTimeZoom() const noexcept { return timeZoom; }
    int getTimeScroll() const noexcept { return timeScroll; }
    int getRowScroll() const noexcept { return rowScroll; }
    float getLaneZoom() const noexcept { return laneZoom; }
    bool isSelectMode() const noexcept { return selectMode; }
    bool isFollowingPlayhead() const noexcept { return followPlayhead; }
    int getPlayheadTick() const noexcept { return playheadTick; }
    int getPrimaryHitId() const noexcept { return primaryHitId; }
    const std::vector<int>& getSelectedHitIds() const noexcept { return selectedHitIds; }
    int getCopiedSegment() const noexcept { return copiedSegment; }

    //==============================================================================
    // Geometry.
    int segmentTicks() const;
    int divisionTicks() const;
    static int divisionTicksFor (int index, int ppq, int gridPpq);
    static juce::String divisionLabel (int index);
    float tickToX (int tick) const;
    int xToTick (int x) const;
    int snapDown (int tick) const;
    int snapNearest (int tick) const;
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
    /** The hit that takes a click at this step of the row: in the piano roll of a pad without
        an instrument any hit of the pad at that step (it plays one note a step), else the row's
        own; -1 when a click there adds one. */
    int hitInPlace (int row, int stepTick) const;
    /** The pixel columns [start, end) whose clicks land on that step, within the lane. */
    juce::Range<int> stepColumns (int stepTick) const;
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
    // Hit edits.
    SequencerEvent makeNewHit (int row, int tick);
    int addHitAt (int row, int tick);
    void deleteHit (int eventId);
    void clearPadRow (int row);
    void drawAt (int row, int tick);
    void eraseAt (int row, int x);
    struct TrimPlacement
    {
        int tick = 0;
        int gateLength = 0;
        std::optional<float> startOverride;
    };
    TrimPlacement trimStartPlacement (const SequencerEvent& hit, int tick) const;

    // Selection.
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
    void clearHitSelection();

    // Velocity lane.
    void paintLaneVelocity (float x0, float x1, float value);
    float velocityAtLaneY (float y) const;

    //==============================================================================
    // Segment operations and transport.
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
    void toggleMixerState (int kind, int pad, bool newState);
    void undo();
    void redo();
    void historyStep (bool redo);
    void togglePlayStop();
    bool isPlaying() const;
    void stopAudition();
    void auditionPianoKey (int row);
    void auditionLane (int row);
    int getAuditionPad() const noexcept { return auditionPad; }

    juce::TextEditor& getTempoEditor() noexcept { return tempoEditor; }
    juce::TextEditor& getSwingEditor() noexcept { return swingEditor; }
    juce::Slider& getLaneZoomSlider() noexcept { return laneZoomSlider; }
    help::HelpToggleButton& getHelpButton() noexcept { return *helpButton; }

    //==============================================================================
    // Layout rectangles, computed by resized.
    struct Areas
    {
        juce::Rectangle<int> background, closeButton, modeSwitch, playButton, recordButton, playLed, recordLed, divisionButton,
            bankButton, segmentPrev, segmentDisplay, segmentNext, lengthPrev, lengthDisplay, lengthNext, zoomIn, zoomOut, follow,
            clear, copy, paste, select, swing, tempo, undo, redo, rowHeader, lane, velocityLane, timeScrollStrip;
    };
    const Areas& getAreas() const noexcept { return areas; }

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
    AssignableHotspots& getAssignHotspots() noexcept { return assignHotspots; }
    const ControlRegistration& getControlRegistration() const noexcept { return controlRegistration; }
    DrumGridHitWaveforms& getHitWaveforms() noexcept { return hitWaveforms; }
    void drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect, juce::Colour colour, float opacity,
                          double ticksPerSecond);

    /** One timer step, for tests that cannot wait for the clock. */
    void timerCallback() override;

private:
    enum class DragMode
    {
        none,
        moveHit,
        hitVelocity,
        gateLength,
        trimStart,
        laneVelocity,
        drawNotes,
        marquee,
        moveSelection
    };

    enum class SelectionGesture
    {
        none,
        marqueePending,
        movePending,
        handled
    };

    struct GestureOrigin
    {
        float velocity = 1.0f;
        int tick = 0;
        int grabOffset = 0;
        int gateLength = 0;
        float pitchOffset = 0.0f;
        std::optional<float> startOverride;
    };

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    /** The assign-mode press: true when it took the press. */
    bool handleAssignPress (const juce::MouseEvent&);
    bool isHovered (juce::Rectangle<int> area) const;
    void paintHeader (juce::Graphics&);
    void paintToolbar (juce::Graphics&);
    void paintCaptions (juce::Graphics&);
    void paintPianoKeys (juce::Graphics&);
    void paintPadRowHeaders (juce::Graphics&);
    void paintRowSeparators (juce::Graphics&);
    void paintGridLines (juce::Graphics&);
    void paintHits (juce::Graphics&);
    void paintLaneOverlays (juce::Graphics&);
    void paintPlayhead (juce::Graphics&);
    juce::Rectangle<int> playheadColumn (int tick) const;
    void paintHitShadow (juce::Graphics&, juce::Rectangle<float> hit, float opacity);
    void openSwingMenu();

    SegmentModel* activeSegment() const;
    int activeSegmentIndex() const;
    std::vector<SequencerEvent> segmentHits() const;
    std::optional<SequencerEvent> findHit (int eventId) const;
    PadParameters* padParameters (int pad) const;
    int ppq() const;
    bool isPiano() const noexcept { return mode == 1; }
    void markPlayheadStale() { playheadX = -2; }
    /** Focus goes only to what is on screen: the machine view may hold the editor off it. */
    static void takeFocus (juce::Component& component)
    {
        if (component.isShowing())
            component.grabKeyboardFocus();
    }
    void clampTimeZoomAndScroll();
    void updateTimeScrollBar();
    void updateRowScrollBar();
    void revealPendingRow();
    void showMenu (juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void (int)> handler);
    int selectionIndexOfRow (int row) const;
    int pianoRowOf (const SequencerEvent& hit, float pitch) const;
    void buttonMetrics (int row, int& size, int& lamp, int& top) const;
    double laneDivisionWidth() const;

    void performEdit (std::unique_ptr<SequenceEditCommand> command);
    void performCommand (std::unique_ptr<juce::UndoableAction> command, int padTag, const juce::String& label);
    void notifyHitsChanged();
    void say (const juce::String& text);

    void pressCell (const juce::MouseEvent&, int row);
    void pressSelection (const juce::MouseEvent&, int row);
    void dragSingleHit (const juce::MouseEvent&);
    void dragDraw (const juce::MouseEvent&);
    void dragErase (const juce::MouseEvent&);
    void dragSelection (const juce::MouseEvent&);
    void releaseSelection (const juce::MouseEvent&);
    void releaseCell (const juce::MouseEvent&);
    void commitSingleHit();
    void pressVelocityLane (const juce::MouseEvent&);
    void releaseVelocityLane (bool click);
    void dragLaneResize (const juce::MouseEvent&);
    void updateMarquee (juce::Point<float> position);
    bool autoscrollMarquee();
    void previewSelectionMove (int tickDelta, int rowDelta);
    void resetGesture();
    bool isClick (const juce::MouseEvent&) const;
    bool pastThreshold (const juce::MouseEvent&) const;
    template <typename Step>
    void walk (juce::Point<float> from, juce::Point<float> to, Step step);
    void applyLaneScale (int row, float scale);
    /** Puts the hits of the running erase back where they stood, the last erased first. */
    void restoreErasedHits (SegmentModel& segment);

    //==============================================================================
    IPadManager* padManager = nullptr;
    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration controlRegistration;
    AssignableHotspots assignHotspots;
    bool hotspotsBuilt = false;
    DrumGridHitWaveforms hitWaveforms;
    std::optional<juce::Point<int>> hoverPoint;
    // Hits of one size and opacity share one shadow: six rounded fills drawn once.
    std::map<std::tuple<int, int, int>, juce::Image> shadowSprites;

    std::unique_ptr<help::HelpToggleButton> helpButton;
    juce::TextEditor tempoEditor, swingEditor;
    juce::ScrollBar rowScrollBar { true }, timeScrollBar { false };
    std::unique_ptr<PadMenuLookAndFeel> menuLookAndFeel;
    juce::Slider laneZoomSlider;
    LaneZoomSliderLookAndFeel laneZoomLook;

    int mode = 0;
    int division = 3;
    int bankFilter = 0;
    bool showAllPads = true;
    int primaryHitId = -1;
    std::vector<int> selectedHitIds;
    bool selectMode = false;
    bool followPlayhead = true;
    int copiedSegment = -1;
    int minGridRowHeight = 0;
    int minPianoRowHeight = 0;
    std::array<float, 32> padLaneScale {};
    std::array<float, 128> noteLaneScale {};
    float laneZoom = 1.0f;
    std::array<bool, 32> rowSelected {};
    std::array<bool, 128> keySelected {};
    int rowSelectionAnchor = -1;
    int rowScroll = 0;
    int pendingRevealRow = -1;
    double timeZoom = 1.0;
    int timeScroll = 0;
    bool timeZoomedAtLayout = false;
    bool inLayout = false;
    bool updatingRowScrollBar = false;
    bool updatingTimeScrollBar = false;
    int playheadTick = -1;
    int playheadX = -1;
    double lastShownTempo = -1.0;
    juce::String pendingEditLabel;
    int auditionRow = -1;
    bool auditionIsNote = false;
    int auditionPad = -1;
    Areas areas;

    // Gestures.
    int laneResizeRow = -1;
    int laneResizeStartY = 0;
    int laneResizeStartHeight = 0;
    bool laneResizeAppliesToSelection = false;
    DragMode dragMode = DragMode::none;
    int dragHitId = -1;
    int pressLane = -1;
    int pressTick = 0;
    /** The free step a press landed on within a neighbouring hit's few pixels of grace, -1
        for none: a drag from there still takes the hit, a click adds on the step. */
    int graceStep = -1;
    juce::Point<float> pressPosition;
    juce::Point<int> scrollAtPress;
    GestureOrigin gestureOrigin;
    bool gateEdgeArmed = false;
    bool trimEdgeArmed = false;
    std::vector<SequencerEvent> drawnHits;
    std::pair<int, int> lastDrawnCell { -1, -1 };
    juce::Point<float> lastDrawPosition;
    bool eraseActive = false;
    std::vector<SequencerEvent> erasedHits;
    // Where each erased hit stood when it went, so that it goes back to its own place.
    std::vector<int> erasedAt;
    juce::Point<float> lastErasePosition;
    SelectionGesture selectionGesture = SelectionGesture::none;
    bool marqueeAdditive = false;
    std::vector<int> selectionAtPress;
    std::vector<int> laneSelectionAtPress;
    juce::Rectangle<float> marqueeRect;
    juce::Point<float> lastDragPosition;
    std::vector<SequencerEvent> moveBefore;
    struct MoveAnchor
    {
        int row = 0;
        float pitch = 0.0f;
        int pad = 0;
    } moveAnchor;
    std::pair<int, int> moveDelta { 0, 0 };
    std::vector<SequencerEvent> laneVelocityBefore;
    float lastLaneX = 0.0f;
    bool tempoDragActive = false;
    double tempoAtPress = 0.0;
    bool headerScrollActive = false;
    int headerScrollStartY = 0;
    int headerScrollStartOffset = 0;
    int pendingHeaderLane = -1;
    juce::ModifierKeys pendingHeaderMods;
    bool spaceHeld = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrumGridEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGridEditorComponent)
};
} // namespace tulo
