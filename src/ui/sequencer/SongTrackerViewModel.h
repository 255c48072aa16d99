#pragma once

#include "ui/sequencer/SongStepEditor.h"

#include <vector>

namespace tulo
{
/** One step of the active song as the tracker's table shows it. */
struct TrackerRow
{
    int stepId = 0;
    int segmentRaw = -1; // as stored
    int segment = 0; // 0 for a step without a segment
    bool hasSegment = false;
    int repeat = 1;
    bool hasTempo = false;
    bool hasSwing = false;
    bool hasTranspose = false;
    bool hasMix = false;
    double tempo = 90.0;
    double swing = 50.0;
    int transpose = 0;
    int mixRef = 0;
    juce::String mixName;
};

/** The song tracker's model: a cursor (a step by identity and a column, or the end row
    below the last step), the edit mode with its typed text, and every step edit as one
    labelled undo step with the timeline's rules. It keeps no copy of the song. Message
    thread only. */
class SongTrackerViewModel : public SongStepEditor
{
public:
    enum Column
    {
        segmentColumn = 0,
        repeatsColumn,
        tempoColumn,
        swingColumn,
        transposeColumn,
        mixColumn
    };

    /** Longer text is no value any cell takes; it only risks an overflowing parse. */
    static constexpr int maxTypedLength = 7;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void trackerChanged() = 0;
    };

    SongTrackerViewModel() = default;
    ~SongTrackerViewModel() override = default;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    int currentStepIndex() const;
    bool hasCurrentStep() const { return currentStepIndex() >= 0; }
    bool getCurrentStep (SongStep& step) const;
    int getCursorStepId() const noexcept { return cursorStepId; }
    int getCursorColumn() const noexcept { return cursorColumn; }
    bool isAtEndRow() const noexcept { return atEndRow; }
    bool isEditing() const noexcept { return editing; }
    bool hasTypedText() const noexcept { return typed; }
    const juce::String& getEditBuffer() const noexcept { return editBuffer; }
    bool isColumnEditable() const;

    std::vector<TrackerRow> buildRows() const;

    //==============================================================================
    void moveRow (int delta);
    void moveColumn (int delta);
    void setCursor (int stepId, int column);
    void moveToEndRow();
    void selectSongByDelta (int delta);
    void selectSong (int index);
    void resetCursorToFirstStep();

    void beginEdit();
    void cancelEdit();
    void commitOrAdvance();
    void typeCharacter (juce::juce_wchar character);
    void eraseLastCharacter();
    void adjustCell (int delta);
    void cursorUp();
    void cursorDown();
    void cursorLeft();
    void cursorRight();

    //==============================================================================
    void insertStep();
    void appendStep();
    void deleteStep();
    void reorderStep (int delta);
    void assignSegment (int segment);
    void cycleSegment (int delta);
    void setRepeat (int repeat);
    void setStepTempo (double bpm);
    void clearStepTempo();
    void setStepSwing (double percent);
    void setStepTranspose (int semitones);
    void clearStepTranspose();
    void setStepMix (int position);
    void changeStepMix (int delta);
    void applyStepEdit (const SongStep& step, const juce::String& label);

    /** The value of a typed text's leading sign and digits (0 without digits), saturated at
        the int range rather than wrapping back into range; with a fraction for decimals. */
    static int typedInteger (const juce::String& text);
    static double typedDecimal (const juce::String& text);

private:
    void historyChanged() override;
    void notify();
    void commitEdit();
    void dropTypedText();
    std::optional<SongStep> editableStep() const;

    int cursorStepId = 0;
    int cursorColumn = segmentColumn;
    bool atEndRow = false;
    bool editing = false;
    bool typed = false;
    juce::String editBuffer;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTrackerViewModel)
};
} // namespace tulo
