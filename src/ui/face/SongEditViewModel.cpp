/*
 * Turns key presses into edits of the active song and renders the result as fixed-width text. The
 * cursor, prompt values and typed digits are held here, while the steps are read from the song's
 * tree at each query, so an undo leaves no stale copy behind. An edit copies the step's record,
 * changes one field and hands a command to the edit history; without a history no step changes.
 * Listeners are told after the state has settled and then fetch the lines, in which an open prompt
 * takes precedence over the notices.
 */
#include "ui/face/SongEditViewModel.h"

#include "edit/EditHistory.h"
#include "edit/SongStepCommands.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/StateTree.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Stands in when no tempo reader is set, and when the tempo prompt opens on a value that is
    // not finite.
    constexpr double defaultTempo = 90.0;
    constexpr int columns = 20;

    juce::String twoDigits (int value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }

    /** The whole part, "." and two digits of hundredths, the rounding carried. */
    juce::String tempoText (double bpm)
    {
        // Rounding happens on the hundredths before the split, so 89.999 becomes 9000 and reads
        // "90.00", not "89.100". A value that is not finite reads "0.00".
        const auto hundredths = std::isfinite (bpm) ? static_cast<long long> (std::llround (bpm * 100.0)) : 0LL;
        return juce::String (hundredths / 100) + "." + juce::String (static_cast<int> (std::abs (hundredths % 100))).paddedLeft ('0', 2);
    }
} // namespace

SongEditViewModel::SongEditViewModel (SongModel* songModel, SequencerModel* sequencerModel, MixesModel* mixesModel)
    : songs (songModel), sequencer (sequencerModel), mixes (mixesModel)
{
}

SongEditViewModel::~SongEditViewModel()
{
    // Leaves the history's listener list, so the history cannot call a destroyed object.
    setEditHistory (nullptr);
}

void SongEditViewModel::setEditHistory (EditHistory* newHistory)
{
    if (history == newHistory)
        return;
    // The old history is left before the pointer changes; afterwards there would be no way to
    // reach it.
    if (history != nullptr)
        history->removeChangeListener (this);
    history = newHistory;
    if (history != nullptr)
        history->addChangeListener (this);
}

void SongEditViewModel::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.push_back (listener);
}

void SongEditViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SongEditViewModel::notify()
{
    // A copy: a listener may leave while it is told.
    const auto current = listeners;
    // The lookup in the live list skips a listener that an earlier one removed during this round,
    // as its pointer may already dangle. One added during the round is first told at the next.
    for (auto* listener : current)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->songEditChanged();
}

//==============================================================================
// The steps of the active song, read without creating the song.

int SongEditViewModel::activeSong() const
{
    return songs != nullptr ? juce::jlimit (0, SongModel::numSongs - 1, readActiveSong (*songs)) : 0;
}

juce::ValueTree SongEditViewModel::stepsTree() const
{
    if (songs == nullptr)
        return {};
    // A song that has no node yet gives an invalid tree, which has no children, so it reads as a
    // song of zero steps.
    return state::findChildWithKey (songs->getSongsTree(), ids::song, ids::index, activeSong()).getChildWithName (ids::steps);
}

int SongEditViewModel::stepCount() const
{
    return stepsTree().getNumChildren();
}

std::optional<SongStep> SongEditViewModel::stepAt (int position) const
{
    const auto steps = stepsTree();
    if (! juce::isPositiveAndBelow (position, steps.getNumChildren()))
        return std::nullopt;
    return readSongStep (steps.getChild (position));
}

std::optional<SongStep> SongEditViewModel::currentStepRecord() const
{
    // The cursor counts from 1 and the tree from 0. One past the last step this yields no record,
    // which is how the other methods recognise the append position.
    return stepAt (currentStep - 1);
}

bool SongEditViewModel::isCurrentStepValid() const
{
    const auto step = currentStepRecord();
    // A step can exist and still not be valid: insertStep creates it with segment -1, and it stays
    // so until a segment is assigned.
    return step.has_value() && step->segmentRef >= 0;
}

int SongEditViewModel::currentSegment() const
{
    const auto step = currentStepRecord();
    return step.has_value() && step->segmentRef >= 0 ? step->segmentRef : -1;
}

int SongEditViewModel::currentRepeat() const
{
    const auto step = currentStepRecord();
    return step.has_value() ? step->repeatCount : 1;
}

double SongEditViewModel::projectTempo() const
{
    return readTempo ? readTempo() : defaultTempo;
}

double SongEditViewModel::currentTempo() const
{
    const auto step = currentStepRecord();
    return step.has_value() && step->bpmOverride.has_value() ? *step->bpmOverride : projectTempo();
}

bool SongEditViewModel::currentHasTempoOverride() const
{
    const auto step = currentStepRecord();
    return step.has_value() && step->bpmOverride.has_value();
}

bool SongEditViewModel::currentHasMix() const
{
    const auto step = currentStepRecord();
    return step.has_value() && step->mixRef.has_value();
}

int SongEditViewModel::currentMixPosition() const
{
    const auto step = currentStepRecord();
    if (! step.has_value() || ! step->mixRef.has_value())
        return 0;
    // The step stores a mix id, not a place in the list, so the place is searched for. With ids 4,
    // 7 and 9, a reference to 7 gives 2; an id no longer in the list gives 0, the same as no mix.
    for (int i = 0; i < mixCount(); ++i)
        if (mixId (i) == *step->mixRef)
            return i + 1;
    return 0;
}

bool SongEditViewModel::isSegmentEmpty (int segment) const
{
    // Without a sequencer, and outside 0..99, a segment counts as empty, so assignSegment refuses
    // it.
    return sequencer == nullptr || segment < 0 || segment > 99 || ! sequencer->segmentHasEvents (segment);
}

juce::ValueTree SongEditViewModel::mixNode (int index) const
{
    if (mixes == nullptr || index < 0)
        return {};
    int position = 0;
    // The position advances only on mix children, because the type test comes first; other
    // children do not shift the index.
    for (const auto& child : mixes->getMixesTree())
        if (child.hasType (ids::mix) && position++ == index)
            return child;
    return {};
}

int SongEditViewModel::mixCount() const
{
    return mixes != nullptr ? countMixes (mixes->getMixesTree()) : 0;
}

juce::String SongEditViewModel::mixName (int index) const
{
    const auto node = mixNode (index);
    return node.isValid() ? MixesModel::mixDisplayName (node, index) : juce::String();
}

int SongEditViewModel::mixId (int index) const
{
    // An index without a node gives 0, which setStepMix takes as no mix.
    return static_cast<int> (mixNode (index).getProperty (ids::mixId, 0));
}

int SongEditViewModel::clampTempo (int bpm) const
{
    if (readSp1200Mode && readSp1200Mode() != 0)
        return juce::jlimit (40, 240, bpm);
    return juce::jlimit (30, 400, bpm);
}

//==============================================================================
// Editing state.

void SongEditViewModel::clampCurrentStep()
{
    // The range is 1 to one past the last step, capped at maxSteps: an empty song allows only 1,
    // five steps allow 1..6, and 99 steps allow 1..99, with no append position left.
    currentStep = juce::jlimit (1, juce::jmax (1, juce::jmin (stepCount() + 1, maxSteps)), currentStep);
}

void SongEditViewModel::clearEntry()
{
    // Resetting the count is enough: the digits array is read only up to digitCount.
    digitCount = 0;
    typedSegment = -1;
    hostTempoNotice = false;
}

void SongEditViewModel::closePrompts()
{
    // Listeners are not told here, so that callers can finish their other changes and notify once.
    repeatPromptOpen = false;
    tempoPromptOpen = false;
    mixPromptOpen = false;
}

void SongEditViewModel::beginEditing()
{
    editing = true;
    closePrompts();
    clearEntry();
    currentStep = 1;
    clampCurrentStep();
    notify();
}

void SongEditViewModel::endEditing()
{
    editing = false;
    closePrompts();
    clearEntry();
    notify();
}

void SongEditViewModel::goToStep (int index)
{
    if (! editing || index < 0)
        return;
    // With three steps, index 9 asks for step 10 and lands on 4, the append position.
    const auto target = juce::jmin (index + 1, juce::jmax (1, juce::jmin (stepCount() + 1, maxSteps)));
    // Choosing the step already under the cursor keeps an open prompt and a half-typed number.
    if (target == currentStep)
        return;
    currentStep = target;
    closePrompts();
    clearEntry();
    notify();
}

void SongEditViewModel::stepForward()
{
    if (! editing)
        return;
    // An open prompt takes the key for its value, and the cursor stays where it is.
    if (repeatPromptOpen)
        repeatValue = juce::jlimit (repeatMinimum, 99, repeatValue + 1);
    else if (tempoPromptOpen)
        tempoValue = clampTempo (tempoValue + 1);
    else if (mixPromptOpen)
        mixValue = juce::jlimit (0, mixCount(), mixValue + 1);
    else
    {
        // The cursor moves on only from a step that has a segment, so it stops at the append
        // position and at an inserted step still waiting for its number.
        if (isCurrentStepValid() && currentStep < maxSteps)
            ++currentStep;
        clearEntry();
        clampCurrentStep();
    }
    notify();
}

void SongEditViewModel::stepBack()
{
    if (! editing)
        return;
    if (repeatPromptOpen)
        repeatValue = juce::jlimit (repeatMinimum, 99, repeatValue - 1);
    else if (tempoPromptOpen)
        tempoValue = clampTempo (tempoValue - 1);
    else if (mixPromptOpen)
        mixValue = juce::jlimit (0, mixCount(), mixValue - 1);
    else
    {
        // Going back has no such condition: a step without a segment can be left this way.
        if (currentStep > 1)
            --currentStep;
        clearEntry();
        clampCurrentStep();
    }
    notify();
}

void SongEditViewModel::numpadDigit (int digit)
{
    if (! editing || digit < 0 || digit > 9)
        return;
    // While a prompt is open the digits serve as answers; those other than 9 and 7 are dropped, so
    // none of them reaches the segment entry.
    if (isAnyPromptOpen())
    {
        if (digit == 9)
            confirmPrompt();
        else if (digit == 7)
        {
            closePrompts();
            notify();
        }
        return;
    }
    typedSegment = -1;
    hostTempoNotice = false;
    if (digitCount >= static_cast<int> (digits.size()))
        return;
    digits[static_cast<size_t> (digitCount++)] = digit;
    // The second digit assigns at once without Enter: 4 then 7 gives segment 47. assignSegment
    // resets the count and notifies, so only the first digit needs a notify here.
    if (digitCount == 2)
        assignSegment (digits[0] * 10 + digits[1]);
    else
        notify();
}

// Enter also accepts a single digit, so 5 alone assigns segment 5. The prompt setters and
// assignSegment notify themselves; the last branch covers the case with nothing to confirm.
void SongEditViewModel::confirmPrompt()
{
    if (! editing)
        return;
    if (repeatPromptOpen)
        setRepeat();
    else if (tempoPromptOpen)
        setStepTempo();
    else if (mixPromptOpen)
        setStepMix();
    else if (digitCount == 1)
        assignSegment (digits[0]);
    else if (digitCount == 2)
        assignSegment (digits[0] * 10 + digits[1]);
    else
        notify();
}

void SongEditViewModel::toggleRepeatPrompt()
{
    if (! editing)
        return;
    // A second press closes the prompt and discards its value.
    if (repeatPromptOpen)
        closePrompts();
    else if (isCurrentStepValid())
    {
        typedSegment = -1;
        hostTempoNotice = false;
        tempoPromptOpen = false;
        const auto repeat = currentRepeat();
        // A step played once opens at 2 and cannot go lower, since confirming 1 would change
        // nothing. A step with repeat 4 opens at 4 and may go down to 1, which removes the repeat.
        repeatValue = juce::jmax (2, repeat);
        repeatMinimum = repeat < 2 ? 2 : 1;
        repeatPromptOpen = true;
    }
    notify();
}

void SongEditViewModel::toggleTempoPrompt()
{
    if (! editing)
        return;
    // With the tempo not editable the key raises a notice instead of a prompt; promptLines shows
    // it until the next digit, cursor move or similar reset.
    if (! tempoEditable)
        hostTempoNotice = true;
    else if (tempoPromptOpen)
        closePrompts();
    else if (isCurrentStepValid())
    {
        typedSegment = -1;
        hostTempoNotice = false;
        repeatPromptOpen = false;
        const auto tempo = currentTempo();
        // The prompt works in whole BPM, so a tempo of 92.6 opens at 93, and the result is then
        // held to the range of the current mode.
        tempoValue = clampTempo (std::isfinite (tempo) ? static_cast<int> (std::lround (tempo)) : static_cast<int> (defaultTempo));
        tempoPromptOpen = true;
    }
    notify();
}

void SongEditViewModel::toggleMixPrompt()
{
    if (! editing)
        return;
    if (mixPromptOpen)
        closePrompts();
    else if (isCurrentStepValid())
    {
        typedSegment = -1;
        hostTempoNotice = false;
        repeatPromptOpen = false;
        tempoPromptOpen = false;
        // The value is a place in the mix list counted from 1, with 0 for none; the id is looked
        // up only on confirming.
        mixValue = currentMixPosition();
        mixPromptOpen = true;
    }
    notify();
}

//==============================================================================
// Edits.

bool SongEditViewModel::perform (std::unique_ptr<juce::UndoableAction> action, const juce::String& label)
{
    // A null action, such as a create call may return, ends here as a plain false.
    if (history == nullptr || action == nullptr)
        return false;
    // Ownership leaves this class with release, so the action must not be touched after the call.
    return history->perform (action.release(), -1, label);
}

bool SongEditViewModel::updateCurrentStep (const SongStep& record, const juce::String& label)
{
    if (history == nullptr || songs == nullptr)
        return false;
    // The step is named by its id rather than its position. The whole record is passed on, so
    // callers start from the current one to keep the fields they do not change.
    return perform (SongUpdateStepCommand::create (songs, activeSong(), record.stepId, record), label);
}

void SongEditViewModel::setRepeat()
{
    // The step is read again on confirming, as it may have changed or gone since the prompt
    // opened.
    if (auto step = currentStepRecord(); step.has_value() && step->segmentRef >= 0)
    {
        step->repeatCount = juce::jmax (1, repeatValue);
        updateCurrentStep (*step, "Set Repeat");
    }
    closePrompts();
    notify();
}

void SongEditViewModel::setStepTempo()
{
    if (auto step = currentStepRecord(); step.has_value() && step->segmentRef >= 0)
    {
        const auto tempo = clampTempo (tempoValue);
        // The comparison is in whole BPM: with a project at 92.6, confirming 93 clears the
        // override and the step follows 92.6 again.
        const auto project = projectTempo();
        // The machine's own tempo is no override: the step follows the project again.
        if (std::isfinite (project) && tempo == static_cast<int> (std::lround (project)))
            step->bpmOverride.reset();
        else
            step->bpmOverride = static_cast<double> (tempo);
        updateCurrentStep (*step, "Set Step Tempo");
    }
    closePrompts();
    notify();
}

void SongEditViewModel::setStepMix()
{
    if (auto step = currentStepRecord(); step.has_value() && step->segmentRef >= 0)
    {
        // Place 0 means none, and place 1 is index 0 in the list. An id below 1, as from a mix
        // that has since gone, also clears the reference.
        const auto id = mixValue >= 1 ? mixId (mixValue - 1) : 0;
        if (id < 1)
            step->mixRef.reset();
        else
            step->mixRef = id;
        updateCurrentStep (*step, "Set Step Mix");
    }
    closePrompts();
    notify();
}

void SongEditViewModel::assignSegment (int segment)
{
    // The typed digits are spent whatever the outcome, so the next digit starts a new number.
    digitCount = 0;
    if (segment > 99 || segment < 0)
    {
        typedSegment = -1;
        notify();
        return;
    }
    // An empty segment is refused and the step stays as it was; the number is kept only for the
    // "empty" notice in promptLines.
    if (isSegmentEmpty (segment))
    {
        typedSegment = segment;
        notify();
        return;
    }
    typedSegment = -1;
    if (history != nullptr && songs != nullptr)
    {
        const auto count = stepCount();
        // An existing step keeps its repeat, tempo and mix and changes only its segment. Without
        // one the cursor is at the append position, and a step played once is added at the end.
        if (auto step = currentStepRecord(); step.has_value())
        {
            step->segmentRef = segment;
            updateCurrentStep (*step, "Assign Segment");
        }
        else if (count < maxSteps)
        {
            SongStep appended;
            appended.segmentRef = segment;
            appended.repeatCount = 1;
            // The counter moves on with each new step, so ids are not handed out twice.
            appended.stepId = songs->nextStepId++;
            perform (SongInsertStepCommand::create (songs, activeSong(), count, appended), "Assign Segment");
        }
    }
    clampCurrentStep();
    notify();
}

void SongEditViewModel::insertStep()
{
    if (! editing)
        return;
    closePrompts();
    clearEntry();
    const auto count = stepCount();
    if (count < maxSteps && history != nullptr && songs != nullptr)
    {
        SongStep inserted;
        inserted.segmentRef = -1;
        inserted.repeatCount = 1;
        inserted.stepId = songs->nextStepId++;
        // The new step takes the cursor's place and the later ones move down: at step 3 of 5 it
        // goes in at index 2. The cursor then stands on it, ready for a segment number.
        perform (SongInsertStepCommand::create (songs, activeSong(), juce::jlimit (0, count, currentStep - 1), inserted), "Insert Step");
        clampCurrentStep();
    }
    notify();
}

void SongEditViewModel::deleteStep()
{
    if (! editing)
        return;
    closePrompts();
    clearEntry();
    const auto step = currentStepRecord();
    if (! step.has_value())
        return;
    if (history != nullptr && songs != nullptr)
        perform (SongDeleteStepCommand::create (songs, activeSong(), step->stepId), "Delete Step");
    // Deleting the last step would leave the cursor at the append position, so it is pulled back:
    // at step 5 of 5, four remain and it goes to 4. An emptied song gives 1.
    if (stepCount() < currentStep)
        currentStep = juce::jmax (1, stepCount());
    clampCurrentStep();
    notify();
}

//==============================================================================
// The LCD lines.

juce::String SongEditViewModel::titleLine() const
{
    // The tempo is padded to six characters, so " 90.00" and "120.00" keep the line at 20 columns.
    return "Song " + twoDigits (activeSong()) + "   " + juce::String::charToString (static_cast<juce::juce_wchar> (0x266A)) + " = "
           + tempoText (currentTempo()).paddedLeft (' ', 6);
}

juce::String SongEditViewModel::stepLines (bool* cursorVisible, int* cursorColumn) const
{
    const auto step = currentStepRecord();
    const auto valid = step.has_value() && step->segmentRef >= 0;
    // The field is three wide in each case: "x4 " for 4, "x12" for 12 and blanks for a step played
    // once. The columns after it depend on that.
    const auto repeat = valid && step->repeatCount > 1 ? ("x" + juce::String (step->repeatCount)).paddedRight (' ', 3) : juce::String ("   ");

    juce::String segmentField;
    auto cursor = false;
    auto column = 0;
    if (digitCount > 0)
    {
        for (int i = 0; i < digitCount; ++i)
            segmentField << juce::String (digits[static_cast<size_t> (i)]);
        segmentField = segmentField.paddedRight (' ', 2);
        cursor = true;
        // The segment field starts at column 17, so after one digit the cursor stands at 18.
        column = 17 + digitCount;
    }
    else if (valid)
        segmentField = twoDigits (step->segmentRef);
    else
    {
        segmentField = "  ";
        cursor = true;
        column = 17;
    }

    // Step 3 with repeat 4 and segment 12 reads "Step 03: x4  Seg 12 ". Column 8, after the colon,
    // and the last column, 19, are blank here and free for the two marks below.
    auto line = ("Step " + twoDigits (currentStep) + ": " + repeat.substring (0, 3) + " Seg " + segmentField + " ").substring (0, columns).paddedRight (' ', columns);
    // Each mark replaces one character by one, so the width stays at 20.
    if (step.has_value() && step->bpmOverride.has_value())
        line = line.replaceSection (19, 1, "*");
    if (step.has_value() && step->mixRef.has_value())
        line = line.replaceSection (8, 1, "M");

    if (cursorVisible != nullptr)
        *cursorVisible = cursor;
    if (cursorColumn != nullptr)
        *cursorColumn = juce::jmin (column, columns - 1);
    return line;
}

juce::String SongEditViewModel::promptLines() const
{
    if (repeatPromptOpen)
        return "<Repeat " + juce::String (repeatValue) + "x?>(yes/no)";
    if (tempoPromptOpen)
        return "<Tempo " + juce::String (tempoValue) + "?>(yes/no)";
    if (mixPromptOpen)
    {
        if (mixValue == 0)
            return mixCount() > 0 ? "<None?>   (yes/no)" : "<None?> no mixes def";
        // The prompt's value counts from 1 and mixName from 0.
        return "<" + mixName (mixValue - 1) + "?>(yes/no)";
    }
    if (typedSegment >= 0)
        return "<     > Seg " + twoDigits (typedSegment) + " empty";
    if (hostTempoNotice)
        return "Host sets tempo";
    return "<     >     (numpad)";
}

SongEditViewModel::LcdLines SongEditViewModel::lcdLines() const
{
    LcdLines lines;
    lines.title = titleLine();
    // The step line fills the cursor fields too, so text and cursor come from the same state.
    lines.step = stepLines (&lines.cursorVisible, &lines.cursorColumn);
    lines.prompt = promptLines();
    return lines;
}

void SongEditViewModel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes reported by the history, such as an undo, can shorten the song under the cursor, so
    // it is brought back into range before listeners read the lines. While editing is off nothing
    // is needed, as beginEditing resets the cursor.
    if (source != history || history == nullptr || ! editing)
        return;
    clampCurrentStep();
    notify();
}
} // namespace tulo
