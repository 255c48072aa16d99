#pragma once

#include "edit/PadModeCommands.h"
#include "state/PadRegion.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformEditGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo
{
class IPadManager;
class PadParameters;

/** The waveform editor's gesture machine: a press on the canvas moves a selection handle,
    draws a new selection, moves the selection or a region, drags a region's edge or the loop
    marker; an alternative press draws a new region. Values are written live while the pointer
    moves; the release makes one undoable step of them, a cancel puts them back. Message thread. */
class WaveformGestures
{
public:
    /** What the gestures read and change in the editor that owns them. */
    class Editor
    {
    public:
        virtual ~Editor() = default;
        virtual IPadManager* gesturePads() const = 0;
        /** A question over the canvas takes every press. */
        virtual bool isQuestionOpen() const = 0;
        virtual bool hasShownSample() const = 0;
        /** Frames of the shown sample. */
        virtual juce::int64 shownLength() const = 0;
        /** The shown sample as the zero-crossing snap reads it; null while the snap is off. */
        virtual const juce::AudioBuffer<float>* snapSource (int pad) const = 0;
        virtual double shownRate() const = 0;
        /** The parameters a start, end or loop edit writes: the multi-mode instance in a multi bank. */
        virtual PadParameters* pointParamsFor (int pad) const = 0;
        virtual bool isMultiBank (int pad) const = 0;
        virtual bool isSetLoopMode() const noexcept = 0;
        virtual bool isMoveMode() const noexcept = 0;
        virtual bool hasSelection() const = 0;
        virtual bool isFullRange (int pad) const = 0;
        virtual int getSelectedRegion() const noexcept = 0;
        /** Selects a region and makes it the pad's play range. */
        virtual void selectRegion (int index) = 0;
        /** Marks the region selected without touching the pad's points. */
        virtual void markSelectedRegion (int index) = 0;
        virtual int findRegionMatchingPoints() const = 0;
        virtual waveformEdit::SampleRange snapRegionRange (waveformEdit::SampleRange range, int mode) const = 0;
        virtual void setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b) = 0;
        virtual void applyDefaultPoints (PadParameters& params, juce::int64 length) = 0;
        virtual void setInsertPoint (juce::int64 p) = 0;
        virtual bool performEdit (juce::UndoableAction* action, const juce::String& label) = 0;
        /** Shows a selection the drag made before the pad's points change with it. */
        virtual void showSelection (juce::int64 start, juce::int64 end) = 0;
        virtual void syncSelectionFromPad() = 0;
        virtual void pushRegionsToDisplay() = 0;
        virtual void updateRegionNameEditor() = 0;
        virtual void showLoopMarker() = 0;
        virtual void repaintEditor() = 0;
    };

    /** The canvas, whose width and view range turn a pointer x into a sample. */
    WaveformGestures (Editor& editor, const juce::Component& canvas, const WaveformViewRange& view) noexcept;

    void primaryDown (double x);
    void primaryDrag (double x);
    void primaryUp (double x);
    void primaryCancel();
    void secondaryDown (double x);
    void secondaryDrag (double x);
    void secondaryUp (double x);
    void secondaryCancel();
    /** Drops any gesture without writing anything back, as when the shown sample goes. */
    void forget() noexcept;

    /** A selection or region gesture is open; no other edit may run meanwhile. */
    bool isEditOpen() const noexcept { return selectionDragMode != 0 || regionDragMode != 0 || regionDrawing; }
    bool isLoopDragActive() const noexcept { return loopDragActive; }

    /** The first colour index (0..7) no region of the pad uses; 7 when all are taken. */
    static int nextFreeColour (const PadParameters& params);
    /** The step that moves the loop values of the pad (of its multi-mode instance in a multi bank). */
    static juce::UndoableAction* makeLoopCommand (IPadManager* pads, int pad, bool multi, const TruncationValues& before, const TruncationValues& after);

private:
    juce::int64 toSample (double fraction) const noexcept { return fractionToSample (fraction, editor.shownLength()); }
    float toFraction (juce::int64 index) const noexcept { return sampleToFraction (index, editor.shownLength()); }
    juce::int64 pointerSample (double x) const;
    int selectedPad() const;
    PadParameters* dragParams() const;
    std::vector<waveformEdit::SampleRange> rangesOf (const std::vector<PadRegion>& regions) const;
    void beginRegionDrag (int pad, int index, int mode, juce::int64 pointer, const PadParameters& params, const PadPoints& points);
    void beginSelectionDrag (int pad, int mode, bool multi, juce::int64 pointer, const PadPoints& points);
    /** Where the region under a move or an edge drag lies with the pointer at `pointer`. */
    waveformEdit::SampleRange draggedRegion (int mode, juce::int64 pointer, const PadRegion& current) const;
    void endRegionGesture (double x);
    void cancelRegionGesture();
    void cancelSelectionGesture();
    void beginLoopDrag (double x);
    void endLoopDrag (double x);
    void cancelLoopDrag();
    juce::int64 clampLoopPosition (const PadParameters& params, juce::int64 p) const;
    void setLoopFromSample (PadParameters& params, juce::int64 p) const;
    void restoreLoop (PadParameters& params) const;
    void performTrim (PadParameters& params, const PadPoints& before, const juce::String& label);

    Editor& editor;
    const juce::Component& canvas;
    const WaveformViewRange& view;

    int dragPad = -1;
    bool dragOnMultiMode = false;
    // A region moved, resized or drawn: its mode is a RegionHit kind.
    int regionDragMode = 0;
    bool regionDrawing = false;
    int regionDragIndex = -1;
    juce::int64 regionDragAnchor = 0;
    bool regionDragMoved = false;
    std::vector<PadRegion> regionsBeforeGesture;
    PadPoints pointsBeforeGesture;
    // The selection: its mode is a SelectionDrag.
    int selectionDragMode = 0;
    juce::int64 selectionAnchor = 0;
    bool selectionMoved = false;
    PadPoints pointsBeforeSelection;
    bool loopDragActive = false;
    TruncationValues loopBeforeDrag;
};
} // namespace tulo
