#pragma once

#include "ui/sequencer/SongStepEditor.h"

#include <vector>

namespace tulo
{
/** One step of the active song as the timeline draws it. */
struct TimelineBlock
{
    int stepId = 0;
    int segment = -1; // as stored
    int segmentIndex = 0; // 0 for a step without a segment
    bool hasSegment = false;
    bool playable = false;
    int repeat = 1;
    std::int64_t lengthTicks = 0;
    bool hasTempo = false;
    bool hasSwing = false;
    bool hasTranspose = false;
    bool hasMix = false;
    double tempo = 90.0;
    double swing = 50.0;
    int transpose = 0;
    int mixId = 0;
    juce::String mixName;
};

/** The song timeline's model: which step is selected (by identity, so the selection follows
    a moved step), whether the next segment choice appends, and every step edit as one
    labelled undo step. A refused edit changes nothing and notifies nobody. Message thread
    only. */
class SongTimelineViewModel : public SongStepEditor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void timelineChanged() = 0;
    };

    SongTimelineViewModel() = default;
    ~SongTimelineViewModel() override = default;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int selectedStepIndex() const;
    int getSelectedStepId() const noexcept { return selectedStepId; }
    bool getSelectedStep (SongStep& step) const;
    bool isEditingSelectedStep() const;
    bool isAddArmed() const noexcept { return addArmed; }

    std::vector<TimelineBlock> buildBlocks() const;

    void selectStep (int stepId);
    void clearSelection();
    void armAddStep();

    void addStep();
    void insertStep();
    void assignSegment (int segment);
    void cycleSegment (int delta);
    void setRepeat (int repeat);
    void setStepTempo (double bpm);
    void clearStepTempo();
    void setStepSwing (double percent);
    void nudgeStepSwing (int delta);
    void setStepTranspose (int semitones);
    void clearStepTranspose();
    void changeStepMix (int delta);
    void moveSelectedStep (int target);
    void deleteSelectedStep();
    void applyStepEdit (const SongStep& step, const juce::String& label);

private:
    void historyChanged() override;
    void notify();
    /** The selected step, when an edit may act on it. */
    std::optional<SongStep> editableStep() const;

    int selectedStepId = 0;
    bool addArmed = false;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTimelineViewModel)
};
} // namespace tulo
