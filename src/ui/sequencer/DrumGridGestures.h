#pragma once

#include "state/SegmentModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tulo
{
class DrumGridGeometry;
class DrumGridHitEdits;
class DrumGridSelection;
struct DrumGridEditorServices;
struct DrumGridViewState;

/** Where a trimmed gate-mode hit starts, how long it plays and where in its sample it starts. */
struct DrumGridTrimPlacement
{
    int tick = 0;
    int gateLength = 0;
    std::optional<float> startOverride;
};

/** The grid's gesture machine: what a press, a drag and a release do on the lanes, the row
    header column, the velocity lane and the tempo box, and the wheel. Every tool edits the
    active segment live and leaves one undo step on release; `cancel` puts back what a gesture
    under way changed. The editor's press dispatch decides the order; this holds each
    gesture's state from its press to its release. Message thread only. */
class DrumGridGestures
{
public:
    /** What a gesture changes of the view; set once by the editor. */
    struct Hooks
    {
        std::function<void (int)> setRowScroll;
        std::function<void (int)> setTimeScroll;
        std::function<void (int index, float scale)> setLaneScale;
        /** After a row height changed: the view lays itself out again and repaints. */
        std::function<void()> rowHeightsChanged;
        std::function<void (double)> setTempo;
        std::function<void()> openTempoEditor;
        /** After a drag step changed hits: the playback is compiled again soon, not at once;
            without it every step compiles at once. */
        std::function<void()> hitsChangedWhileDragging;
    };

    DrumGridGestures (juce::Component& view, const DrumGridViewState& state, const DrumGridGeometry& geometry, const DrumGridEditorServices& services,
                      DrumGridSelection& selection, DrumGridHitEdits& edits, Hooks hooks);

    bool isGestureActive() const;
    bool isLaneResizing() const noexcept { return laneResizeRow >= 0; }
    /** The marquee while one is drawn, else empty. */
    juce::Rectangle<float> shownMarquee() const;
    /** The delete badge beside the primary hit, empty when it has none in view. */
    juce::Rectangle<int> deleteBadgeBounds() const;
    /** The hit of the row within a few pixels of x: a selected one at once, else the nearest. */
    int hitAtRowX (int row, int x) const;
    DrumGridTrimPlacement trimStartPlacement (const SequencerEvent& hit, int tick) const;

    //==============================================================================
    // The press steps, in the editor's order; each is true when it took the press.
    void beginPress (const juce::MouseEvent& event);
    bool pressLaneDivider (const juce::MouseEvent& event);
    bool pressTempo (const juce::MouseEvent& event);
    bool pressHeaderScroll (const juce::MouseEvent& event);
    bool pressVelocityLane (const juce::MouseEvent& event);
    bool pressDeleteBadge (juce::Point<int> point);
    void pressCell (const juce::MouseEvent& event, int row);

    void drag (const juce::MouseEvent& event);
    void release (const juce::MouseEvent& event);
    /** A double click on a row divider gives the row (and the selected rows with it) its
        normal height; true when it was on one. */
    bool resetLaneHeightAt (juce::Point<int> point);
    void wheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    /** Puts back what the gesture under way changed and returns to idle; no undo step. */
    void cancel();

    //==============================================================================
    // Tool steps.
    void drawAt (int row, int tick);
    void eraseAt (int row, int x);
    void updateMarquee (juce::Point<float> position);
    /** One timer step of the marquee's scroll past the lane's edge; true when it scrolled. */
    bool autoscrollMarquee();
    void previewSelectionMove (int tickDelta, int rowDelta);
    void paintLaneVelocity (float x0, float x1, float value);
    float velocityAtLaneY (float y) const;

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

    struct MoveAnchor
    {
        int row = 0;
        float pitch = 0.0f;
        int pad = 0;
    };

    /** After hits changed: the playback is compiled again, once per message-loop turn while a
        drag step runs. */
    void hitsChanged();
    bool isClick (const juce::MouseEvent&) const;
    bool pastThreshold (const juce::MouseEvent&) const;
    template <typename Step>
    void walk (juce::Point<float> from, juce::Point<float> to, Step step);
    void applyLaneScale (int row, float scale);
    void pressSelection (const juce::MouseEvent&);
    void dragLaneResize (const juce::MouseEvent&);
    void dragErase (const juce::MouseEvent&);
    void dragDraw (const juce::MouseEvent&);
    void dragSingleHit (const juce::MouseEvent&);
    void dragSelection (const juce::MouseEvent&);
    void releaseCell();
    void releaseSelection();
    void releaseVelocityLane (bool click);
    void commitSingleHit();
    void resetGesture();
    /** Puts the hits of the running erase back where they stood, the last erased first. */
    void restoreErasedHits (SegmentModel& segment);

    juce::Component& view;
    const DrumGridViewState& state;
    const DrumGridGeometry& geometry;
    const DrumGridEditorServices& services;
    DrumGridSelection& selection;
    DrumGridHitEdits& edits;
    Hooks hooks;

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
    bool dragging = false; // inside a drag step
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
    MoveAnchor moveAnchor;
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
};
} // namespace tulo
