#pragma once

#include "state/SongModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/* The undoable edits of one song's step list: move, delete, insert and replace a step.
   Steps are found by their `stepId`; every perform and undo fetches the song afresh (and
   creates it when missing). Views learn of the change from the state tree. Message thread
   only. */
namespace tulo
{
class SongMoveStepCommand : public juce::UndoableAction
{
public:
    /** Null without a song model or when the song has no step with that id. */
    static std::unique_ptr<SongMoveStepCommand> create (SongModel* songModel, int song, int stepId, int toIndex);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 32; }

private:
    SongMoveStepCommand (SongModel*, int song, int stepId, int oldIndex, int newIndex);

    SongModel* songModel;
    int song;
    int stepId;
    int oldIndex;
    int newIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongMoveStepCommand)
};

class SongDeleteStepCommand : public juce::UndoableAction
{
public:
    /** Null without a song model or when the song has no step with that id. */
    static std::unique_ptr<SongDeleteStepCommand> create (SongModel* songModel, int song, int stepId);

    bool perform() override;
    bool undo() override; // puts the same record back at the index it had
    int getSizeInUnits() override { return 88; }

private:
    SongDeleteStepCommand (SongModel*, int song, int index, const SongStep& step);

    SongModel* songModel;
    int song;
    int index;
    SongStep deletedStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongDeleteStepCommand)
};

class SongInsertStepCommand : public juce::UndoableAction
{
public:
    /** The creator gives the step a `stepId` no other step of the song carries. */
    static std::unique_ptr<SongInsertStepCommand> create (SongModel* songModel, int song, int index, const SongStep& step);

    bool perform() override;
    bool undo() override; // removes exactly the inserted step
    int getSizeInUnits() override { return 88; }

private:
    SongInsertStepCommand (SongModel*, int song, int index, const SongStep& step);

    SongModel* songModel;
    int song;
    int index;
    SongStep insertedStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInsertStepCommand)
};

/** Replaces a step's whole record: segment, repeats, tempo, swing, transpose or mix. A step
    that is missing is captured as the default record and left alone both ways. */
class SongUpdateStepCommand : public juce::UndoableAction
{
public:
    static std::unique_ptr<SongUpdateStepCommand> create (SongModel* songModel, int song, int stepId, const SongStep& newStep);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 152; }

private:
    SongUpdateStepCommand (SongModel*, int song, int stepId, const SongStep& oldStep, const SongStep& newStep);

    SongModel* songModel;
    int song;
    int stepId;
    SongStep oldStep;
    SongStep newStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongUpdateStepCommand)
};
} // namespace tulo
