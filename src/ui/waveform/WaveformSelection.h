#pragma once

#include "state/PadRegion.h"
#include "ui/waveform/PadPoints.h"
#include "ui/waveform/WaveformEditGeometry.h"
#include "ui/waveform/WaveformGestures.h"
#include "ui/waveform/WaveformSelectionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tulo
{
class IPadManager;
class PadParameters;
class WaveformDisplayComponent;
class WaveformViewRange;

/** The waveform editor's selection and markers: the pad's start, end and loop points, the
    insert point, the selected region and the regions (chops), their snapping to zero crossings
    and their clamping to the pad's region allowance. It writes the selected pad's values and
    shows them on the canvas; every edit is one step of the editor's history. The canvas
    gestures work on it. Message thread. */
class WaveformSelection : public WaveformGestures::Editor
{
public:
    /** The views the selection shows itself in, each outliving it. */
    struct Views
    {
        WaveformDisplayComponent& display;
        WaveformViewRange& view;
        juce::TextEditor& regionName;
    };

    WaveformSelection (WaveformSelectionHost& host, Views views) noexcept;

    /** The selected pad's parameters; null without one. */
    PadParameters* selectedParams() const;
    /** The parameters a start, end or loop edit writes: the multi-mode instance in a multi bank. */
    PadParameters* pointParamsFor (int pad) const override;

    //==============================================================================
    // Regions (chops).
    int getSelectedRegion() const noexcept override { return selectedRegion; }
    /** Selects a region and makes it the pad's play range; an index outside the list selects none. */
    void selectRegion (int index) override;
    void markSelectedRegion (int index) override { selectedRegion = index; }
    /** "Add Region": an eighth of the sample from where the furthest region ends. */
    void addRegionAfterLast();
    /** "Delete Region"; generated names are numbered again. */
    void deleteSelectedRegion();
    bool canAddRegion() const;
    /** Replaces the pad's regions by the ranges (at most 8) in one step named `label`. */
    void applyChops (int pad, const std::vector<waveformEdit::SampleRange>& ranges, const juce::String& label);
    void syncSelectedRegionFromPoints();
    int findRegionMatchingPoints() const override;
    std::vector<waveformEdit::SampleRange> regionRangesInSamples (const PadParameters& params) const;
    /** Edges within 5.8 ms snap to zero crossings while the pad manager asks for it. */
    waveformEdit::SampleRange snapRegionRange (waveformEdit::SampleRange range, int mode) const override;
    void pushRegionsToDisplay() override;
    void updateRegionNameEditor() override;
    /** The name field changed: the label is written live, one step when the rename commits. */
    void onRegionNameChanged();
    void commitRegionRename();
    void cancelRegionRename();

    //==============================================================================
    // The selection (the pad's start and end points), the insert point and the loop.
    bool canEdit() const;
    bool canTrim() const;
    bool isFullRange (int pad) const override;
    bool hasSelection() const override;
    std::optional<waveformEdit::SampleRange> getSelectionRange() const;
    bool hasSampleLoaded() const;
    /** Makes [a, b] the pad's play range, the end cut to the pad's region allowance; no step. */
    void setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b, juce::int64 length);
    void setPointsFromRange (PadParameters& params, juce::int64 a, juce::int64 b) override;
    PadPoints defaultPointsFor (int pad, juce::int64 length) const;
    void applyDefaultPoints (PadParameters& params, juce::int64 length) override;
    juce::int64 getInsertPoint() const noexcept { return insertPoint; }
    void setInsertPoint (juce::int64 p) override;
    /** Drops the insert point without drawing, as when the shown sample goes. */
    void forgetInsertPoint() noexcept { insertPoint = -1; }
    void syncSelectionFromPad() override;
    void showSelection (juce::int64 start, juce::int64 end) override;
    void showLoopMarker() override;
    void clearLoop();
    bool isMoveMode() const noexcept override { return moveMode; }
    bool isSetLoopMode() const noexcept override { return setLoopMode; }
    bool isLoopPlayback() const noexcept { return loopPlayback; }
    void toggleSetLoopMode();
    void toggleMoveMode();
    void toggleLoopPlayback();
    /** A pad opens with Move on and Set Loop off. */
    void resetModes();

private:
    IPadManager* pads() const { return host.pads(); }
    // What the gestures read besides the selection.
    IPadManager* gesturePads() const override { return host.pads(); }
    bool isQuestionOpen() const override { return host.isQuestionOpen(); }
    bool hasShownSample() const override { return host.hasShownSample(); }
    juce::int64 shownLength() const override { return host.shownLength(); }
    double shownRate() const override { return host.shownRate(); }
    const juce::AudioBuffer<float>* snapSource (int pad) const override;
    bool isMultiBank (int pad) const override { return host.isMultiBank (pad); }
    bool performEdit (juce::UndoableAction* action, const juce::String& label) override { return host.performEdit (action, label); }
    void repaintEditor() override { host.repaintEditor(); }

    juce::int64 toSample (double fraction) const noexcept { return fractionToSample (fraction, host.shownLength()); }
    float toFraction (juce::int64 index) const noexcept { return sampleToFraction (index, host.shownLength()); }
    int selectedPad() const;
    void performRegionCommand (int pad, std::vector<PadRegion> before, PadPoints pointsBefore, const juce::String& label);

    WaveformSelectionHost& host;
    Views views;

    int selectedRegion = -1;
    juce::int64 insertPoint = -1;
    bool loopPlayback = false;
    bool moveMode = true;
    bool setLoopMode = false;

    // A rename writes the label live; the step is made when it commits.
    bool renameOpen = false;
    int renamePad = -1;
    std::vector<PadRegion> regionsBeforeRename;
    PadPoints pointsBeforeRename;
};
} // namespace tulo
