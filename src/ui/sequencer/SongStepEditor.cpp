/*
 * Reads the active song's steps, works out the segment, tempo, swing and mix an edit should give
 * them, and carries out step changes as commands in the edit history. The models and the history
 * are raw pointers that it does not own and that may be null; the reading methods then give
 * neutral answers such as 0, -1 or an empty tree. The perform methods and makeStep do not check
 * them, so canEdit must hold before they are called. Change messages from the history are passed
 * on to historyChanged.
 */
#include "ui/sequencer/SongStepEditor.h"

#include "edit/EditHistory.h"
#include "edit/SongStepCommands.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MixesModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/StateTree.h"

#include <cmath>

namespace tulo
{
namespace
{
    // nudgedSwingFrom caps its index at 5, the last entry here.
    constexpr int swingSettings[] = { 50, 54, 58, 63, 67, 71 };
    constexpr int fallbackPpq = 960;
} // namespace

SongStepEditor::~SongStepEditor()
{
    // Without this a history that outlives the editor would call a destroyed listener.
    if (editHistory != nullptr)
        editHistory->removeChangeListener (this);
}

void SongStepEditor::setModels (SongModel* songs, SequencerModel* sequencer, MixesModel* mixes)
{
    songModel = songs;
    sequencerModel = sequencer;
    mixList = mixes;
}

void SongStepEditor::setEditHistory (EditHistory* history)
{
    // The old history must lose its listener before the pointer is replaced, since afterwards it
    // could no longer be reached.
    if (history == editHistory)
        return;

    if (editHistory != nullptr)
        editHistory->removeChangeListener (this);

    editHistory = history;

    if (editHistory != nullptr)
        editHistory->addChangeListener (this);
}

void SongStepEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == editHistory)
        historyChanged();
}

//==============================================================================
int SongStepEditor::activeSongIndex() const
{
    return songModel != nullptr ? juce::jlimit (0, SongModel::numSongs - 1, readActiveSong (*songModel)) : 0;
}

juce::ValueTree SongStepEditor::stepsNode() const
{
    if (songModel == nullptr)
        return {};

    // A song that is not found gives an invalid tree, whose children count as none, so callers
    // need no check of their own.
    const auto song = state::findChildWithKey (songModel->getSongsTree(), ids::song, ids::index, activeSongIndex());
    return song.getChildWithName (ids::steps);
}

int SongStepEditor::stepCount() const
{
    return stepsNode().getNumChildren();
}

std::vector<SongStep> SongStepEditor::readSteps() const
{
    std::vector<SongStep> steps;
    for (const auto& node : stepsNode())
        steps.push_back (readSongStep (node));
    return steps;
}

int SongStepEditor::indexOfStep (int stepId) const
{
    // 0 is also the default read below for a node without an id, so a search for it would match
    // such a node.
    if (stepId == 0)
        return -1;

    const auto steps = stepsNode();
    for (int i = 0; i < steps.getNumChildren(); ++i)
        if (static_cast<int> (steps.getChild (i).getProperty (ids::stepId, 0)) == stepId)
            return i;
    return -1;
}

std::optional<SongStep> SongStepEditor::readStep (int stepId) const
{
    const auto index = indexOfStep (stepId);
    if (index < 0)
        return std::nullopt;
    return readSongStep (stepsNode().getChild (index));
}

double SongStepEditor::projectBpm() const
{
    return projectBpmProvider ? projectBpmProvider() : 90.0;
}

bool SongStepEditor::isSp1200Mode() const
{
    return sp1200ModeProvider && sp1200ModeProvider() != 0;
}

//==============================================================================
bool SongStepEditor::isSegmentEmpty (int segment) const
{
    // The range and existence tests must come before the question about events; a segment failing
    // any of them counts as empty.
    return sequencerModel == nullptr || ! juce::isPositiveAndBelow (segment, numSegments)
           || ! sequencerModel->hasSegment (segment) || ! sequencerModel->segmentHasEvents (segment);
}

std::vector<int> SongStepEditor::usedSegments() const
{
    std::vector<int> used;
    for (int s = 0; s < numSegments; ++s)
        if (! isSegmentEmpty (s))
            used.push_back (s);
    return used;
}

int SongStepEditor::nextUsedSegment (int segment) const
{
    // The search starts after the given segment and then wraps to the beginning. With 2 and 5 in
    // use, 5 leads to 2; with only 5 in use, 5 leads back to itself. Passing -1 finds the first
    // one in use.
    for (int s = juce::jmax (0, segment + 1); s < numSegments; ++s)
        if (! isSegmentEmpty (s))
            return s;
    for (int s = 0; s < numSegments; ++s)
        if (! isSegmentEmpty (s))
            return s;
    return -1;
}

std::int64_t SongStepEditor::segmentLengthTicks (int segment) const
{
    // A segment that does not exist has length 0 here, whereas segmentLengthTicksOrBar gives it
    // one bar.
    if (sequencerModel == nullptr || ! juce::isPositiveAndBelow (segment, numSegments) || ! sequencerModel->hasSegment (segment))
        return 0;

    auto& model = sequencerModel->getSegment (segment);
    return static_cast<std::int64_t> (model.ticksPerBar (sequencerModel->getPpqResolution())) * model.getLengthBars();
}

std::int64_t SongStepEditor::segmentLengthTicksOrBar (int segment) const
{
    if (sequencerModel == nullptr || ! juce::isPositiveAndBelow (segment, numSegments) || ! sequencerModel->hasSegment (segment))
        return 4 * static_cast<std::int64_t> (sequencerModel != nullptr ? sequencerModel->getPpqResolution() : fallbackPpq);

    auto& model = sequencerModel->getSegment (segment);
    // Both factors are at least 1, so the length is never zero. The cast comes before the
    // multiplication to keep it in 64 bits.
    return static_cast<std::int64_t> (juce::jmax (1, model.ticksPerBar (sequencerModel->getPpqResolution())))
           * juce::jmax (1, model.getLengthBars());
}

std::int64_t SongStepEditor::stepLengthTicks (int segment, int repeat) const
{
    // A repeat count of 0 or less is measured as one pass.
    return juce::jmax (1, repeat) * segmentLengthTicksOrBar (segment);
}

double SongStepEditor::effectiveSwing (const SongStep& step) const
{
    // The step's own override wins, then the swing of its segment, then 50.
    if (step.swingOverride.has_value())
        return *step.swingOverride;

    if (step.segmentRef >= 0 && sequencerModel != nullptr && step.segmentRef < numSegments && sequencerModel->hasSegment (step.segmentRef))
        return sequencerModel->getSegment (step.segmentRef).getSwing();

    return 50.0;
}

//==============================================================================
int SongStepEditor::mixCount() const
{
    return mixList != nullptr ? mixList->getNumMixes() : 0;
}

int SongStepEditor::mixIdAt (int position) const
{
    int mixId = 0;
    juce::String name;
    if (mixList == nullptr || position < 0 || ! mixList->selectMixAt (position, mixId, name))
        return 0;
    return mixId;
}

int SongStepEditor::mixPosition (int mixId) const
{
    // Positions counted from 1 leave 0 free to mean no mix. mixIdAt and mixDisplayName count from
    // 0, so callers subtract one.
    return mixList != nullptr ? mixList->indexOfMix (mixId) + 1 : 0;
}

juce::String SongStepEditor::mixDisplayName (int position) const
{
    int mixId = 0;
    juce::String name;
    if (mixList == nullptr || position < 0 || ! mixList->selectMixAt (position, mixId, name))
        return {};
    return name;
}

juce::String SongStepEditor::mixNameOf (const SongStep& step) const
{
    if (! step.mixRef.has_value())
        return {};

    const auto position = mixPosition (*step.mixRef);
    return position > 0 ? mixDisplayName (position - 1) : juce::String();
}

bool SongStepEditor::canUndo() const
{
    return editHistory != nullptr && editHistory->getUndoManager().canUndo();
}

bool SongStepEditor::canRedo() const
{
    return editHistory != nullptr && editHistory->getUndoManager().canRedo();
}

void SongStepEditor::undo()
{
    if (editHistory != nullptr)
        editHistory->undo();
}

void SongStepEditor::redo()
{
    if (editHistory != nullptr)
        editHistory->redo();
}

//==============================================================================
std::optional<double> SongStepEditor::tempoOverrideFor (double bpm) const
{
    const auto clamped = isSp1200Mode() ? juce::jlimit (40.0, 240.0, bpm) : juce::jlimit (30.0, 400.0, bpm);
    // Two decimals are kept: 92.456 becomes 92.46.
    const auto rounded = std::round (clamped * 100.0) / 100.0;

    // A tempo that matches the project's gives no override, so the step goes on following the
    // project. With the project at 90, an entry of 90.004 rounds to 90 and clears the override.
    if (std::abs (rounded - projectBpm()) < 0.005)
        return std::nullopt;
    return rounded;
}

std::optional<double> SongStepEditor::swingOverrideFor (double percent) const
{
    // A negative percent is the request to drop the override and follow the segment again.
    if (percent < 0.0)
        return std::nullopt;

    const auto capped = juce::jmin (percent, 100.0);
    if (! isSp1200Mode())
        return capped;

    return static_cast<double> (swingSettings[swingIndexFromPercent (std::round (capped))]);
}

double SongStepEditor::nudgedSwing (const SongStep& step, int delta) const
{
    return nudgedSwingFrom (effectiveSwing (step), delta);
}

double SongStepEditor::nudgedSwingFrom (double percent, int delta) const
{
    // Whole percents are the starting point, so 54.6 nudged by 1 gives 56. That result is not
    // limited here; swingOverrideFor caps it at 100 and takes a negative one as no override.
    const auto base = std::round (percent);
    if (! isSp1200Mode())
        return base + delta;

    // In this mode the delta moves through the table instead of adding percent: from index 2, one
    // step up gives 63. Going below the first entry stays at 50 and beyond the last at 71.
    const auto setting = swingIndexFromPercent (base) + delta;
    return setting < 0 ? 50.0 : static_cast<double> (swingSettings[juce::jmin (setting, 5)]);
}

std::optional<int> SongStepEditor::mixRefAtPosition (int position) const
{
    // A position past the end takes the last mix, and 0 or less means none.
    const auto capped = juce::jmin (position, mixCount());
    if (capped <= 0)
        return std::nullopt;

    const auto mixId = mixIdAt (capped - 1);
    if (mixId <= 0)
        return std::nullopt;
    return mixId;
}

int SongStepEditor::walkedMixPosition (const SongStep& step, int delta) const
{
    const auto from = step.mixRef.has_value() ? mixPosition (*step.mixRef) : 0;
    // The walk stops at both ends rather than wrapping: with three mixes, 3 plus 1 stays 3, and 1
    // minus 1 gives 0, which is no mix.
    return juce::jlimit (0, mixCount(), from + delta);
}

int SongStepEditor::cycledSegment (const SongStep* step, int delta) const
{
    const auto used = usedSegments();
    const auto count = static_cast<int> (used.size());
    if (count == 0)
        return -1;

    // Without a segment in use to start from, a backward walk enters at the last one and a forward
    // walk at the first.
    const auto fromEnd = delta <= 0 ? count - 1 : 0;
    if (step == nullptr || step->segmentRef < 0)
        return used[static_cast<size_t> (fromEnd)];

    int found = -1;
    for (int i = 0; i < count; ++i)
        if (used[static_cast<size_t> (i)] == step->segmentRef)
            found = i;

    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again: index 0 with delta -1 and count 3 gives -1, then 2.
    const auto target = found >= 0 ? ((found + delta) % count + count) % count : fromEnd;
    const auto segment = used[static_cast<size_t> (target)];
    // -1 tells the caller there is nothing to change, as when the only segment in use is already
    // the step's.
    return segment == step->segmentRef ? -1 : segment;
}

int SongStepEditor::segmentForInsertAt (int position) const
{
    const auto steps = stepsNode();
    // The step before the insert position decides: inserting at 2 looks at step 1 and takes the
    // next segment in use after its own. Without such a step, or when it has no segment, the first
    // one in use is taken.
    if (position > 0 && position - 1 < steps.getNumChildren())
    {
        const auto before = readSongStep (steps.getChild (position - 1)).segmentRef;
        if (before >= 0)
            return nextUsedSegment (before);
    }
    return nextUsedSegment (-1);
}

//==============================================================================
bool SongStepEditor::canEdit() const noexcept
{
    return songModel != nullptr && editHistory != nullptr;
}

SongStep SongStepEditor::makeStep (int segment)
{
    SongStep step;
    step.segmentRef = segment;
    step.repeatCount = 1;
    // Each call uses up an id from the model's counter, so two steps made here do not share one.
    step.stepId = songModel->nextStepId++;
    return step;
}

bool SongStepEditor::performUpdate (const SongStep& step, const juce::String& label)
{
    auto command = SongUpdateStepCommand::create (songModel, activeSongIndex(), step.stepId, step);
    // When no command could be created, the history stays untouched and the result is false.
    // release gives up ownership as the command is handed over.
    return command != nullptr && editHistory->perform (command.release(), -1, label);
}

bool SongStepEditor::performInsert (int index, const SongStep& step, const juce::String& label)
{
    auto command = SongInsertStepCommand::create (songModel, activeSongIndex(), index, step);
    return command != nullptr && editHistory->perform (command.release(), -1, label);
}

bool SongStepEditor::performDelete (int stepId, const juce::String& label)
{
    auto command = SongDeleteStepCommand::create (songModel, activeSongIndex(), stepId);
    return command != nullptr && editHistory->perform (command.release(), -1, label);
}

bool SongStepEditor::performMove (int stepId, int target, const juce::String& label)
{
    // The step is named by its id, which stays the same when its index changes; the song is the
    // one active at the moment of the call.
    auto command = SongMoveStepCommand::create (songModel, activeSongIndex(), stepId, target);
    return command != nullptr && editHistory->perform (command.release(), -1, label);
}
} // namespace tulo
