#pragma once

#include "state/PadRegion.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tulo
{
class PadParameters;

/** What a chop export overwrites on one pad, to put it back on undo. */
struct ExportPadState
{
    int pad = -1;
    juce::String sampleId;
    juce::String sampleSource;
    std::optional<juce::int64> padContentHash;
    juce::String padName;
    float startPoint = 0.0f;
    float endPoint = 1.0f;
    int coarseStartFader = 0;
    int fineStartFader = 0;
    int coarseEndFader = 127;
    int fineEndFader = 127;
    int loopFader = 0;
    int fineLoopFader = 0;
    std::vector<PadRegion> regions;
    std::vector<PadCuePoint> cuePoints;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 0.0f;
    float finePitchCents = 0.0f;
    float filterCutoff = 500.0f;
    float filterResonance = 3.2f;
    int attackTime = 0;
    int decayTime = 31;
    int sustainLevel = 0;
    int releaseTime = 0;
    int channelAssignment = 1;
    int mixGroup = 1;
    int audioMode = 0;
    int triggerMode = 0;
    int pitchMode = 0;
    double padBpm = 0.0;
    bool padBpmManual = false;
    juce::String padKey;
    bool padKeyManual = false;
};

/** Read from the pad's node (the live snapshot holds only a bounded copy of a long id). */
ExportPadState captureExportPadState (const PadParameters& pad, int padIndex);

/** Writes every field back in the order the pad's setters expect (sample first, since
    assigning it drops the name, tempo, key, cue points and content hash). */
void applyExportPadState (PadParameters& pad, const ExportPadState& state);
} // namespace tulo
