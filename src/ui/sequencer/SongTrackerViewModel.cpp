/*
 * Turns cursor moves, typed characters and nudges into edits of the active song's steps. The
 * cursor holds a step id instead of an index, so it stays on its step when others move; the steps
 * are read anew for each operation. Typed text gathers in editBuffer until commitOrAdvance passes
 * it to commitEdit, which picks the setter for the cursor's column. The setters change a copy from
 * editableStep and hand it to applyStepEdit, which writes it under an undo label and notifies the
 * listeners. historyChanged repairs the cursor when its step has gone.
 */
#include "ui/sequencer/SongTrackerViewModel.h"

#include "state/SongModel.h"

#include <algorithm>
#include <limits>

namespace tulo
{
namespace
{
    constexpr int lastColumn = SongTrackerViewModel::mixColumn;

    /** The leading sign and digits of the text and, when wanted, the fraction after a point. */
    double leadingNumber (const juce::String& text, bool withFraction)
    {
        auto* p = text.toRawUTF8();
        const auto negative = *p == '-';
        if (negative)
            ++p;

        double value = 0.0;
        for (; *p >= '0' && *p <= '9'; ++p)
            value = value * 10.0 + (*p - '0');

        if (withFraction && *p == '.')
            for (double scale = 0.1; *++p >= '0' && *p <= '9'; scale *= 0.1)
                value += (*p - '0') * scale;

        return negative ? -value : value;
    }
} // namespace

// Keeps the bare pointer, so a listener has to remove itself before it is destroyed. Duplicates
// are not filtered: one added twice is called twice, and removeListener drops both entries.
void SongTrackerViewModel::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void SongTrackerViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SongTrackerViewModel::notify()
{
    // Walks the live vector, so trackerChanged must not add or remove listeners.
    for (auto* listener : listeners)
        listener->trackerChanged();
}

//==============================================================================
int SongTrackerViewModel::currentStepIndex() const
{
    return atEndRow ? -1 : indexOfStep (cursorStepId);
}

// Leaves the argument untouched when it returns false. The index test ensures that readStep has a
// step to give before it is dereferenced.
bool SongTrackerViewModel::getCurrentStep (SongStep& step) const
{
    if (currentStepIndex() < 0)
        return false;
    step = *readStep (cursorStepId);
    return true;
}

// Gives a copy, so changes to it have no effect until applyStepEdit writes them back.
std::optional<SongStep> SongTrackerViewModel::editableStep() const
{
    if (! canEdit() || currentStepIndex() < 0)
        return std::nullopt;
    return readStep (cursorStepId);
}

bool SongTrackerViewModel::isColumnEditable() const
{
    return cursorColumn != tempoColumn || isTempoEditable();
}

std::vector<TrackerRow> SongTrackerViewModel::buildRows() const
{
    std::vector<TrackerRow> rows;

    for (const auto& step : readSteps())
    {
        TrackerRow row;
        row.stepId = step.stepId;
        row.segmentRaw = step.segmentRef;
        // segment, repeat and the values below are made fit for display, while segmentRaw keeps
        // what is stored. The flags tell an override from a fallback: without bpmOverride in a 90
        // BPM project, tempo is 90 and hasTempo is false.
        row.segment = juce::jmax (0, step.segmentRef);
        row.hasSegment = step.segmentRef >= 0;
        row.repeat = juce::jmax (1, step.repeatCount);
        row.hasTempo = step.bpmOverride.has_value();
        row.hasSwing = step.swingOverride.has_value();
        row.hasTranspose = step.transposeOverride.has_value();
        row.hasMix = step.mixRef.has_value();
        row.tempo = step.bpmOverride.value_or (projectBpm());
        row.swing = effectiveSwing (step);
        row.transpose = step.transposeOverride.value_or (0);
        row.mixRef = step.mixRef.value_or (0);
        row.mixName = mixNameOf (step);
        rows.push_back (row);
    }

    return rows;
}

//==============================================================================
void SongTrackerViewModel::dropTypedText()
{
    editBuffer.clear();
    typed = false;
}

void SongTrackerViewModel::moveRow (int delta)
{
    cancelEdit();

    const auto steps = readSteps();
    const auto count = static_cast<int> (steps.size());
    const auto index = currentStepIndex();
    // The end row counts as the index after the last step, and so does a cursor whose step is
    // gone. From the end row of a 4-step song, a delta of -1 gives 4 - 1 = 3, the last step.
    const auto current = index < 0 ? count : index;
    const auto target = juce::jlimit (0, count, current + delta);

    if (target == count)
    {
        atEndRow = true;
        cursorStepId = 0;
        cursorColumn = segmentColumn;
    }
    else
    {
        const auto& step = steps[static_cast<size_t> (target)];
        atEndRow = false;
        cursorStepId = step.stepId;
        // A step without a segment pulls the cursor back to the segment column, the cell to fill
        // first.
        if (step.segmentRef < 0)
            cursorColumn = segmentColumn;
    }
    notify();
}

void SongTrackerViewModel::moveColumn (int delta)
{
    cancelEdit();
    cursorColumn = juce::jlimit (0, lastColumn, cursorColumn + delta);
    notify();
}

void SongTrackerViewModel::setCursor (int stepId, int column)
{
    dropTypedText();
    atEndRow = false;
    editing = false;
    cursorStepId = stepId;
    cursorColumn = column;
    notify();
}

void SongTrackerViewModel::moveToEndRow()
{
    dropTypedText();
    atEndRow = true;
    editing = false;
    cursorStepId = 0;
    cursorColumn = segmentColumn;
    notify();
}

void SongTrackerViewModel::selectSongByDelta (int delta)
{
    if (songModel == nullptr || delta == 0)
        return;
    // selectSong clamps the sum, so stepping past the first or last song stays on it.
    selectSong (activeSongIndex() + delta);
}

void SongTrackerViewModel::selectSong (int index)
{
    if (songModel == nullptr)
        return;

    editing = false;
    dropTypedText();
    // The active song must be written before the cursor is reset, because readSteps works on the
    // active song and would otherwise yield a step id of the previous one.
    writeActiveSong (*songModel, juce::jlimit (0, SongModel::numSongs - 1, index));
    resetCursorToFirstStep();
    notify();
}

// Does not notify, and leaves the column as it was. An empty song puts the cursor on the end row.
void SongTrackerViewModel::resetCursorToFirstStep()
{
    const auto steps = readSteps();
    atEndRow = steps.empty();
    cursorStepId = steps.empty() ? 0 : steps.front().stepId;
}

//==============================================================================
void SongTrackerViewModel::beginEdit()
{
    if (! isColumnEditable())
        return;
    editing = true;
    notify();
}

void SongTrackerViewModel::cancelEdit()
{
    dropTypedText();
    if (editing)
    {
        editing = false;
        notify();
    }
}

// Typing enters edit mode by itself, without beginEdit. Characters other than digits, minus and
// point are ignored, as is anything beyond maxTypedLength.
void SongTrackerViewModel::typeCharacter (juce::juce_wchar character)
{
    const auto accepted = (character >= '0' && character <= '9') || character == '-' || character == '.';
    if (! accepted || ! isColumnEditable() || editBuffer.length() >= maxTypedLength)
        return;

    editing = true;
    typed = true;
    editBuffer += juce::String::charToString (character);
    notify();
}

void SongTrackerViewModel::eraseLastCharacter()
{
    if (! typed)
        return;

    editBuffer = editBuffer.dropLastCharacters (1);
    // Once the last character is erased, typed turns false but editing stays on, so a following
    // commitOrAdvance leaves the stored value alone.
    typed = editBuffer.isNotEmpty();
    notify();
}

void SongTrackerViewModel::commitOrAdvance()
{
    if (! editing)
    {
        if (atEndRow)
            appendStep();
        else
            beginEdit();
        return;
    }

    // The edit is written only if something was typed. The notify below is still needed, as
    // commitEdit may change nothing and editing is cleared after any notification it sends.
    if (typed)
        commitEdit();
    editing = false;
    notify();
}

int SongTrackerViewModel::typedInteger (const juce::String& text)
{
    const auto value = leadingNumber (text, false);
    // Converting a double outside the int range is undefined in C++, so the limit is applied
    // before the cast. "12.7" gives 12.
    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()),
                                           value));
}

double SongTrackerViewModel::typedDecimal (const juce::String& text)
{
    return leadingNumber (text, true);
}

void SongTrackerViewModel::commitEdit()
{
    // Copied before dropTypedText clears the buffer. Dropping first means that listeners notified
    // by the setters no longer see the typed text.
    const auto text = editBuffer.trim();
    dropTypedText();

    switch (cursorColumn)
    {
        case segmentColumn:
            // Stricter than the other columns: "1.5" or "-3" is ignored, where the parser would
            // have read 1 or -3. The number is used as it is, so "07" assigns segment 7.
            if (text.isNotEmpty() && text.containsOnly ("0123456789"))
                assignSegment (typedInteger (text));
            break;
        case repeatsColumn:
            setRepeat (typedInteger (text));
            break;
        case tempoColumn:
            setStepTempo (typedDecimal (text));
            break;
        case swingColumn:
            setStepSwing (typedDecimal (text));
            break;
        case transposeColumn:
            setStepTranspose (typedInteger (text));
            break;
        case mixColumn:
            setStepMix (typedInteger (text));
            break;
        default:
            break;
    }
}

// Typed text is thrown away and the nudge starts from the stored value: with 3 repeats stored and
// "8" typed, a delta of 1 asks for 4.
void SongTrackerViewModel::adjustCell (int delta)
{
    if (typed)
    {
        dropTypedText();
        notify();
    }

    if (cursorColumn == segmentColumn)
    {
        // Handled before editableStep because cycling also works on the end row, where there is no
        // step to edit.
        cycleSegment (delta);
        return;
    }

    auto step = editableStep();
    if (! step.has_value())
        return;

    switch (cursorColumn)
    {
        case repeatsColumn:
            setRepeat (juce::jmax (step->repeatCount, 1) + delta);
            break;
        case tempoColumn:
            setStepTempo (step->bpmOverride.value_or (projectBpm()) + delta);
            break;
        case swingColumn:
            setStepSwing (nudgedSwing (*step, delta));
            break;
        case transposeColumn:
            setStepTranspose (step->transposeOverride.value_or (0) + delta);
            break;
        case mixColumn:
            changeStepMix (delta);
            break;
        default:
            break;
    }
}

void SongTrackerViewModel::cursorUp()
{
    // Ignored while editing, so the edited cell cannot change under the user; left and right nudge
    // its value instead.
    if (! editing)
        moveRow (-1);
}

void SongTrackerViewModel::cursorDown()
{
    if (! editing)
        moveRow (1);
}

void SongTrackerViewModel::cursorLeft()
{
    if (editing)
        adjustCell (-1);
    else
        moveColumn (-1);
}

void SongTrackerViewModel::cursorRight()
{
    if (editing)
        adjustCell (1);
    else
        moveColumn (1);
}

//==============================================================================
void SongTrackerViewModel::insertStep()
{
    if (! canEdit() || stepCount() >= maxSteps)
        return;

    const auto index = currentStepIndex();
    // Inserts behind the cursor's step, or at the end without one: index 2 of 5 steps gives
    // position 3, the end row gives 5.
    const auto position = index >= 0 ? index + 1 : stepCount();
    const auto step = makeStep (segmentForInsertAt (position));

    // The cursor moves to the new step only if the insert succeeded.
    if (performInsert (position, step, "Insert Step"))
    {
        atEndRow = false;
        cursorStepId = step.stepId;
        cursorColumn = segmentColumn;
    }
    notify();
}

void SongTrackerViewModel::appendStep()
{
    // insertStep makes the same test, but it is needed here too so that a refused append does not
    // move the cursor.
    if (! canEdit() || stepCount() >= maxSteps)
        return;

    dropTypedText();
    // On the end row currentStepIndex is -1, which makes insertStep choose the position after the
    // last step.
    atEndRow = true;
    editing = false;
    cursorStepId = 0;
    cursorColumn = segmentColumn;
    notify();
    insertStep();
}

void SongTrackerViewModel::deleteStep()
{
    const auto index = currentStepIndex();
    if (! canEdit() || index < 0)
        return;

    performDelete (cursorStepId, "Delete Step");
    editing = false;

    const auto steps = readSteps();
    const auto left = static_cast<int> (steps.size());
    atEndRow = left == 0;
    // The old index now holds the step that followed, so the cursor lands there, or on the new
    // last step. Deleting index 4 of 5 leaves 4 steps and selects index 3.
    cursorStepId = left > 0 ? steps[static_cast<size_t> (juce::jmin (left - 1, index))].stepId : 0;
    notify();
}

void SongTrackerViewModel::reorderStep (int delta)
{
    const auto index = currentStepIndex();
    const auto target = index + delta;
    // Moves beyond either end are refused, not clamped: index 0 with a delta of -1 gives -1. The
    // cursor needs no update after a move because it follows the id.
    if (! canEdit() || index < 0 || ! juce::isPositiveAndBelow (target, stepCount()) || target == index)
        return;

    performMove (cursorStepId, target, "Reorder Step");
    notify();
}

void SongTrackerViewModel::assignSegment (int segment)
{
    // Accepts 0 to 99, and only segments that are not empty.
    if (! canEdit() || ! juce::isPositiveAndBelow (segment, 100) || isSegmentEmpty (segment))
        return;

    if (auto step = editableStep())
    {
        step->segmentRef = segment;
        applyStepEdit (*step, "Assign Segment");
        return;
    }

    if (stepCount() >= maxSteps)
        return;

    // Without a step under the cursor the segment becomes a new step at the end of the song, and
    // the cursor moves onto it.
    const auto step = makeStep (segment);
    if (performInsert (stepCount(), step, "Assign Segment"))
    {
        atEndRow = false;
        cursorStepId = step.stepId;
    }
    notify();
}

void SongTrackerViewModel::cycleSegment (int delta)
{
    if (songModel == nullptr || delta == 0)
        return;

    const auto step = currentStepIndex() >= 0 ? readStep (cursorStepId) : std::nullopt;
    const auto target = cycledSegment (step.has_value() ? &*step : nullptr, delta);
    // A negative target means there is nothing to switch to, and the step stays as it is.
    if (target >= 0)
        assignSegment (target);
}

void SongTrackerViewModel::setRepeat (int repeat)
{
    if (auto step = editableStep())
    {
        step->repeatCount = clampRepeat (repeat);
        applyStepEdit (*step, "Set Repeat");
    }
}

void SongTrackerViewModel::setStepTempo (double bpm)
{
    if (! isTempoEditable())
        return;

    if (auto step = editableStep())
    {
        step->bpmOverride = tempoOverrideFor (bpm);
        applyStepEdit (*step, "Set Step Tempo");
    }
}

void SongTrackerViewModel::clearStepTempo()
{
    if (! isTempoEditable())
        return;

    if (auto step = editableStep())
    {
        // Without the override buildRows falls back to the project tempo and clears hasTempo.
        step->bpmOverride.reset();
        applyStepEdit (*step, "Clear Step Tempo");
    }
}

void SongTrackerViewModel::setStepSwing (double percent)
{
    if (auto step = editableStep())
    {
        step->swingOverride = swingOverrideFor (percent);
        applyStepEdit (*step, "Set Step Swing");
    }
}

void SongTrackerViewModel::setStepTranspose (int semitones)
{
    if (auto step = editableStep())
    {
        step->transposeOverride = clampTranspose (semitones);
        applyStepEdit (*step, "Set Step Transpose");
    }
}

void SongTrackerViewModel::clearStepTranspose()
{
    if (auto step = editableStep())
    {
        step->transposeOverride.reset();
        applyStepEdit (*step, "Clear Step Transpose");
    }
}

void SongTrackerViewModel::setStepMix (int position)
{
    if (auto step = editableStep())
    {
        // Takes a position in the mix order, which mixRefAtPosition turns into the reference that
        // is stored.
        step->mixRef = mixRefAtPosition (position);
        applyStepEdit (*step, "Set Step Mix");
    }
}

void SongTrackerViewModel::changeStepMix (int delta)
{
    if (auto step = editableStep())
        setStepMix (walkedMixPosition (*step, delta));
}

// Hands over the whole step, so the argument should come from a fresh read with just the wanted
// field changed; an old copy would carry old values along.
void SongTrackerViewModel::applyStepEdit (const SongStep& step, const juce::String& label)
{
    if (! canEdit())
        return;

    performUpdate (step, label);
    notify();
}

void SongTrackerViewModel::historyChanged()
{
    // An undo or redo can remove the cursor's step. Its id is then set to 0, for no step, and the
    // edit is dropped so that typed text cannot end up in another cell.
    if (! atEndRow && cursorStepId != 0 && indexOfStep (cursorStepId) < 0)
    {
        cursorStepId = 0;
        editing = false;
        dropTypedText();
    }
    notify();
}
} // namespace tulo
