#pragma once

#include "state/SongStepList.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class MixesModel;
class SequencerModel;
class SongModel;

/** Song step editing on the LCD: walks the steps of the active song, takes a typed segment
    number for the step under the cursor and opens the yes/no prompts for its repeat count,
    tempo and mix; every confirmed change is one undoable song-step command. It holds the
    editing state and builds the LCD lines; the master control draws them. The step cursor
    is 1-based and may stand one past the last step, where a typed segment appends a step.
    Message thread only. */
class SongEditViewModel final : public juce::ChangeListener
{
public:
    static constexpr int maxSteps = 99;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void songEditChanged() = 0;
    };

    /** The three texts of the step page and the cursor of the step line. */
    struct LcdLines
    {
        juce::String title, blank, step, prompt;
        bool cursorVisible = false;
        int cursorColumn = 0;
        int cursorWidth = 2;
    };

    /** Any link may be null: what needs it then changes nothing. */
    SongEditViewModel (SongModel* songs, SequencerModel* sequencer, MixesModel* mixes);
    ~SongEditViewModel() override;

    /** The project tempo in BPM; 90 without it. */
    std::function<double()> readTempo;
    /** The SP-1200 mode setting; non-zero narrows the tempo to 40..240 BPM. */
    std::function<int()> readSp1200Mode;
    /** False in the plug-in, where the host sets the tempo. */
    bool tempoEditable = true;

    void setEditHistory (EditHistory* history);
    /** Null is ignored. */
    void addListener (Listener* listener);
    /** Removes every occurrence. */
    void removeListener (Listener* listener);

    void beginEditing();
    void endEditing();
    bool isEditing() const noexcept { return editing; }

    // The key operations; each does nothing while editing is off.
    /** Moves the cursor to the 0-based step (one past the last at most). */
    void goToStep (int index);
    /** Right and Left: the open prompt's value, else the cursor. */
    void stepForward();
    void stepBack();
    /** With a prompt open, 9 confirms and 7 closes; otherwise two digits assign a segment. */
    void numpadDigit (int digit);
    /** Enter: the open prompt's edit, else the typed segment. */
    void confirmPrompt();
    void toggleRepeatPrompt();
    void toggleTempoPrompt();
    void toggleMixPrompt();
    void closePrompts();

    // The edits ("Set Repeat", "Set Step Tempo", "Set Step Mix", "Assign Segment", "Insert
    // Step", "Delete Step").
    void setRepeat();
    void setStepTempo();
    void setStepMix();
    void assignSegment (int segment);
    void insertStep();
    void deleteStep();

    LcdLines lcdLines() const;
    juce::String titleLine() const;
    /** The step line and, through the arguments, its cursor. */
    juce::String stepLines (bool* cursorVisible = nullptr, int* cursorColumn = nullptr) const;
    juce::String promptLines() const;

    // Queries.
    int stepCount() const;
    int getCurrentStep() const noexcept { return currentStep; }
    bool isCurrentStepValid() const;
    int currentSegment() const;
    int currentRepeat() const;
    double currentTempo() const;
    bool currentHasTempoOverride() const;
    bool currentHasMix() const;
    /** The 1-based place of the step's mix among the defined mixes; 0 for none. */
    int currentMixPosition() const;
    bool isSegmentEmpty (int segment) const;
    int mixCount() const;
    juce::String mixName (int index) const;
    int mixId (int index) const;
    /** The active song's number 0..99. */
    int activeSong() const;

    bool isRepeatPromptOpen() const noexcept { return repeatPromptOpen; }
    bool isTempoPromptOpen() const noexcept { return tempoPromptOpen; }
    bool isMixPromptOpen() const noexcept { return mixPromptOpen; }
    bool isAnyPromptOpen() const noexcept { return repeatPromptOpen || tempoPromptOpen || mixPromptOpen; }
    int getRepeatValue() const noexcept { return repeatValue; }
    int getRepeatMinimum() const noexcept { return repeatMinimum; }
    int getTempoValue() const noexcept { return tempoValue; }
    int getMixValue() const noexcept { return mixValue; }
    int getTypedSegment() const noexcept { return typedSegment; }
    int getDigitCount() const noexcept { return digitCount; }
    bool isHostTempoNoticeShown() const noexcept { return hostTempoNotice; }

    /** 40..240 BPM in the SP-1200 mode, else 30..400. */
    int clampTempo (int bpm) const;
    double projectTempo() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    std::optional<SongStep> stepAt (int position) const;
    std::optional<SongStep> currentStepRecord() const;
    juce::ValueTree stepsTree() const;
    juce::ValueTree mixNode (int index) const;
    void clampCurrentStep();
    void clearEntry();
    void notify();
    /** Performs a song-step edit under the label; false when nothing could be recorded. */
    bool perform (std::unique_ptr<juce::UndoableAction> action, const juce::String& label);
    bool updateCurrentStep (const SongStep& record, const juce::String& label);

    SongModel* songs;
    SequencerModel* sequencer;
    MixesModel* mixes;
    EditHistory* history = nullptr;

    bool editing = false;
    int currentStep = 1;
    bool repeatPromptOpen = false;
    int repeatValue = 2;
    int repeatMinimum = 2;
    bool tempoPromptOpen = false;
    int tempoValue = 90;
    bool mixPromptOpen = false;
    int mixValue = 0;
    std::array<int, 2> digits {};
    int digitCount = 0;
    int typedSegment = -1;
    bool hostTempoNotice = false;

    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEditViewModel)
};
} // namespace tulo
