#pragma once

#include "state/SongStepList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class MixesModel;
class SequencerModel;
class SongModel;

/** What the song timeline and the song tracker share: their collaborators, the reads of the
    active song (which never create it: only an edit does), and the value rules of every step
    edit (clamps, tempo rounding, swing snapping, the mix walk, the segment cycle), so the two
    editors cannot drift apart. Each edit goes through the history as one labelled step.
    Message thread only. */
class SongStepEditor : public juce::ChangeListener
{
public:
    static constexpr int maxSteps = 99;

    SongStepEditor() = default;
    ~SongStepEditor() override;

    //==============================================================================
    // Wiring: any collaborator may be absent, which turns the edits needing it into no-ops.
    void setModels (SongModel* songs, SequencerModel* sequencer, MixesModel* mixes);
    /** Moves the change-listener registration from the old history to the new one. */
    void setEditHistory (EditHistory* history);
    void setProjectBpmProvider (std::function<double()> provider) { projectBpmProvider = std::move (provider); }
    void setSp1200ModeProvider (std::function<int()> provider) { sp1200ModeProvider = std::move (provider); }
    /** True in the standalone program; the host owns the tempo in the plug-in. */
    void setTempoEditable (bool editable) noexcept { tempoEditable = editable; }
    bool isTempoEditable() const noexcept { return tempoEditable; }

    //==============================================================================
    int activeSongIndex() const;
    int stepCount() const;
    /** The steps of the active song in play order; empty when it does not exist. */
    std::vector<SongStep> readSteps() const;
    /** -1 for id 0 or an id no step of the active song carries. */
    int indexOfStep (int stepId) const;
    std::optional<SongStep> readStep (int stepId) const;

    double projectBpm() const;
    bool isSp1200Mode() const;

    bool isSegmentEmpty (int segment) const;
    /** The segments 0..99 holding at least one event, ascending. */
    std::vector<int> usedSegments() const;
    /** The first used segment after the one given, else the first from 0; -1 when none. */
    int nextUsedSegment (int segment) const;
    std::int64_t segmentLengthTicks (int segment) const;
    std::int64_t segmentLengthTicksOrBar (int segment) const;
    std::int64_t stepLengthTicks (int segment, int repeat) const;
    /** The swing the step plays: its override, else its segment's, else 50. */
    double effectiveSwing (const SongStep& step) const;

    int mixCount() const;
    int mixIdAt (int position) const;
    /** 1-based; 0 when no stored mix has the identity. */
    int mixPosition (int mixId) const;
    juce::String mixDisplayName (int position) const;
    /** The display name of the mix a step refers to; empty without a mix or a match. */
    juce::String mixNameOf (const SongStep& step) const;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    //==============================================================================
    // The value rules, the same in both editors.
    static int clampRepeat (int repeat) { return juce::jlimit (1, 99, repeat); }
    static int clampTranspose (int semitones) { return juce::jlimit (-24, 24, semitones); }
    /** Clamped to the mode's range and rounded to hundredths; none when within 0.005 of the
        project tempo, so the step follows the project. */
    std::optional<double> tempoOverrideFor (double bpm) const;
    /** None for a negative percent; else capped at 100 and snapped in SP-1200 mode. */
    std::optional<double> swingOverrideFor (double percent) const;
    /** A one-step nudge of the step's swing: by one percent, or by one setting in SP-1200
        mode (a nudge that snapped back to the same setting would never move). */
    double nudgedSwing (const SongStep& step, int delta) const;
    /** The same nudge from a given swing. */
    double nudgedSwingFrom (double percent, int delta) const;
    /** The mix reference of an absolute position (capped at the count; 0 or below, none). */
    std::optional<int> mixRefAtPosition (int position) const;
    /** The position the walk reaches from the step's mix, clamped at both ends. */
    int walkedMixPosition (const SongStep& step, int delta) const;
    /** The used segment a cycle reaches from the step (or from nothing, for null); -1 when
        nothing should change. */
    int cycledSegment (const SongStep* step, int delta) const;
    /** The segment a step inserted at the position starts with. */
    int segmentForInsertAt (int position) const;

protected:
    bool canEdit() const noexcept;
    /** A new step with the segment and the next free identity. */
    SongStep makeStep (int segment);

    bool performUpdate (const SongStep& step, const juce::String& label);
    bool performInsert (int index, const SongStep& step, const juce::String& label);
    bool performDelete (int stepId, const juce::String& label);
    bool performMove (int stepId, int target, const juce::String& label);

    /** Called for the edit history's own change broadcasts. */
    virtual void historyChanged() = 0;

    SongModel* songModel = nullptr;
    SequencerModel* sequencerModel = nullptr;
    MixesModel* mixList = nullptr;
    EditHistory* editHistory = nullptr;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::ValueTree stepsNode() const;

    std::function<double()> projectBpmProvider;
    std::function<int()> sp1200ModeProvider;
    bool tempoEditable = true;

    JUCE_DECLARE_NON_COPYABLE (SongStepEditor)
};
} // namespace tulo
