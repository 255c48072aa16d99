#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
/** One step of a song: a segment played a number of times, with optional overrides. */
struct SongStep
{
    int segmentRef = 0; // −1 for a step with no segment yet
    int repeatCount = 1; // never below 1
    std::optional<double> bpmOverride;
    std::optional<double> swingOverride;
    std::optional<int> transposeOverride; // semitones
    std::optional<int> mixRef; // the mixId of a stored mix
    int stepId = 0; // unique in the project

    bool operator== (const SongStep&) const = default;
};

/** Writes every field of the record; an absent override removes its property. */
void writeSongStep (juce::ValueTree& stepNode, const SongStep& step);
SongStep readSongStep (const juce::ValueTree& stepNode);

/** The steps of one song, in play order. A position is a child index; an identity a
    `stepId`, and a step without one is found only by a search for −1. Holds handles only,
    which keep working on their nodes even once they are detached. Message thread only. */
class SongStepList
{
public:
    /** Attaches the song's `steps` child, creating it when missing. */
    explicit SongStepList (juce::ValueTree songNode);

    int stepCount() const { return stepsTree.getNumChildren(); }

    /** The step at a position; outside the list, the default record. */
    SongStep getStep (int position) const;
    std::optional<SongStep> readStep (int stepId) const;
    int findStepIndex (int stepId) const;

    /** Inserts at the position clamped to 0..count, the record's stepId written unchanged. */
    void insertStep (int position, const SongStep& step);

    /** Rewrites the step, keeping its identity whatever the record carries. */
    bool updateStep (int stepId, const SongStep& step);
    bool removeStep (int stepId);
    /** Moves the step to the position clamped to 0..count − 1. */
    bool moveStep (int stepId, int newPosition);

    const juce::ValueTree& getSongTree() const noexcept { return songTree; }
    const juce::ValueTree& getStepsTree() const noexcept { return stepsTree; }

private:
    juce::ValueTree songTree;
    juce::ValueTree stepsTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongStepList)
};
} // namespace tulo
