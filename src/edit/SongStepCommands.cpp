#include "edit/SongStepCommands.h"

namespace tulo
{
namespace
{
    /** The step as the song holds it now, without creating a song that is missing. */
    std::optional<SongStep> findStep (SongModel& songs, int song, int stepId)
    {
        // The same clamp the model applies when it fetches a song.
        if (! songs.songHasSteps (juce::jlimit (0, SongModel::numSongs - 1, song)))
            return std::nullopt;

        return songs.getOrCreateSong (song).readStep (stepId);
    }
} // namespace

//==============================================================================
SongMoveStepCommand::SongMoveStepCommand (SongModel* model, int songNumber, int id, int from, int to)
    : songModel (model), song (songNumber), stepId (id), oldIndex (from), newIndex (to)
{
}

std::unique_ptr<SongMoveStepCommand> SongMoveStepCommand::create (SongModel* songModel, int song, int stepId, int toIndex)
{
    // Without its step a move would record an undo that fails and so empties the history.
    if (songModel == nullptr || ! findStep (*songModel, song, stepId))
        return nullptr;

    const auto oldIndex = songModel->getOrCreateSong (song).findStepIndex (stepId);
    return std::unique_ptr<SongMoveStepCommand> (new SongMoveStepCommand (songModel, song, stepId, oldIndex, toIndex));
}

bool SongMoveStepCommand::perform()
{
    if (songModel == nullptr)
        return false;

    songModel->getOrCreateSong (song).moveStep (stepId, newIndex);
    return true;
}

bool SongMoveStepCommand::undo()
{
    if (songModel == nullptr || oldIndex < 0)
        return false;

    songModel->getOrCreateSong (song).moveStep (stepId, oldIndex);
    return true;
}

//==============================================================================
SongDeleteStepCommand::SongDeleteStepCommand (SongModel* model, int songNumber, int position, const SongStep& step)
    : songModel (model), song (songNumber), index (position), deletedStep (step)
{
}

std::unique_ptr<SongDeleteStepCommand> SongDeleteStepCommand::create (SongModel* songModel, int song, int stepId)
{
    if (songModel == nullptr)
        return nullptr;

    // Without its step a delete would remove some other step and record an undo that fails.
    auto step = findStep (*songModel, song, stepId);
    if (! step)
        return nullptr;

    // Perform removes the step asked for, whatever identity its node reads back as.
    step->stepId = stepId;
    const auto index = songModel->getOrCreateSong (song).findStepIndex (stepId);
    return std::unique_ptr<SongDeleteStepCommand> (new SongDeleteStepCommand (songModel, song, index, *step));
}

bool SongDeleteStepCommand::perform()
{
    if (songModel == nullptr)
        return false;

    songModel->getOrCreateSong (song).removeStep (deletedStep.stepId);
    return true;
}

bool SongDeleteStepCommand::undo()
{
    if (songModel == nullptr || index < 0)
        return false;

    songModel->getOrCreateSong (song).insertStep (index, deletedStep);
    return true;
}

//==============================================================================
SongInsertStepCommand::SongInsertStepCommand (SongModel* model, int songNumber, int position, const SongStep& step)
    : songModel (model), song (songNumber), index (position), insertedStep (step)
{
}

std::unique_ptr<SongInsertStepCommand> SongInsertStepCommand::create (SongModel* songModel, int song, int index, const SongStep& step)
{
    return std::unique_ptr<SongInsertStepCommand> (new SongInsertStepCommand (songModel, song, index, step));
}

bool SongInsertStepCommand::perform()
{
    if (songModel == nullptr)
        return false;

    songModel->getOrCreateSong (song).insertStep (index, insertedStep);
    return true;
}

bool SongInsertStepCommand::undo()
{
    if (songModel == nullptr)
        return false;

    auto& steps = songModel->getOrCreateSong (song);

    // The inserted node is where perform put it (the index clamped to the list): remove that
    // one, so that an older step sharing its id by mistake survives.
    const auto position = juce::jlimit (0, juce::jmax (steps.stepCount() - 1, 0), index);
    if (steps.getStep (position).stepId == insertedStep.stepId)
    {
        auto stepsTree = steps.getStepsTree();
        stepsTree.removeChild (position, nullptr);
    }
    else
    {
        steps.removeStep (insertedStep.stepId);
    }

    return true;
}

//==============================================================================
SongUpdateStepCommand::SongUpdateStepCommand (SongModel* model, int songNumber, int id, const SongStep& before, const SongStep& after)
    : songModel (model), song (songNumber), stepId (id), oldStep (before), newStep (after)
{
}

std::unique_ptr<SongUpdateStepCommand> SongUpdateStepCommand::create (SongModel* songModel, int song, int stepId, const SongStep& newStep)
{
    const auto oldStep = songModel != nullptr ? findStep (*songModel, song, stepId).value_or (SongStep {}) : SongStep {};
    return std::unique_ptr<SongUpdateStepCommand> (new SongUpdateStepCommand (songModel, song, stepId, oldStep, newStep));
}

bool SongUpdateStepCommand::perform()
{
    if (songModel != nullptr)
        songModel->getOrCreateSong (song).updateStep (stepId, newStep);
    return true;
}

bool SongUpdateStepCommand::undo()
{
    if (songModel != nullptr)
        songModel->getOrCreateSong (song).updateStep (stepId, oldStep);
    return true;
}
} // namespace tulo
