#pragma once

#include "state/PadRegion.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tulo
{
class IEditorPlayback;
class IPadInstrumentApplier;
class IPadManager;
class PadParameters;

/** A pad's sample and everything derived from it, for undo. */
struct PadEditSnapshot
{
    juce::String sampleId;
    juce::String padName;
    double padBpm = 0.0; // 0: none
    bool padBpmManual = false;
    juce::String padKey; // empty: none
    bool padKeyManual = false;
    float startPoint = 0.0f;
    float endPoint = 1.0f;
    int coarseStartFader = 0;
    int fineStartFader = 0;
    int coarseEndFader = 127;
    int fineEndFader = 127;
    float loopPoint = 0.0f;
    int loopFader = 0;
    int fineLoopFader = 0;
    int inputGainDb = 0; // from the sample id's render tokens, not the pad property
    std::vector<PadRegion> regions;
    std::vector<PadCuePoint> cuePoints;
    juce::ValueTree instrument; // a copy of `padInstrument`; invalid when none
    // Every property of the pad node, so that a property no field above carries (the content
    // hash) comes back too; invalid for a record not taken from a pad.
    juce::ValueTree properties;
};

/** Writes the regions and cue points; an empty list writes nothing on a pad without any, so
    that the tree reads exactly as before. */
void writePadRegionsAndCues (PadParameters& pad, const std::vector<PadRegion>& regions, const std::vector<PadCuePoint>& cuePoints);

/** Writes the tempo and key with their manual marks; a tempo of 0 or less and an empty key
    clear them. */
void writePadTempoAndKey (PadParameters& pad, double bpm, bool bpmManual, const juce::String& key, bool keyManual);

/** Swaps a pad's sample slice (sample id, name, tempo and key, truncation, regions, cue
    points, input gain and, with an instrument controller, its hosted instrument) between
    two snapshots, cutting the pad's sounding voice each time. */
class PadEditCommand : public juce::UndoableAction
{
public:
    /** The voice cutter may be null. */
    PadEditCommand (IPadManager* padManager, IEditorPlayback* voiceCutter, int pad, PadEditSnapshot before, PadEditSnapshot after);

    static PadEditSnapshot captureSnapshot (const PadParameters& pad);

    /** Without one the command never touches `padInstrument`. */
    void setInstrumentController (IPadInstrumentApplier* controller) { instrumentController = controller; }

    /** An undo first takes the pad's state into the after snapshot, so a redo brings back
        what the pad held at the moment of the undo (a load that completed later). */
    void setRefreshRedoOnUndo (bool refresh) { refreshRedoOnUndo = refresh; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    static constexpr int baseSizeInUnits = 384;

private:
    PadParameters* resolve() const;
    void apply (PadParameters& pad, const PadEditSnapshot& snapshot);

    IPadManager* padManager;
    IEditorPlayback* voiceCutter;
    IPadInstrumentApplier* instrumentController = nullptr;
    int pad;
    PadEditSnapshot before;
    PadEditSnapshot after;
    bool refreshRedoOnUndo = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadEditCommand)
};
} // namespace tulo
