#pragma once

#include "state/PadRegion.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tulo
{
class PadParameters;

/** A plain copy of what makes up a pad's sound: its sample, playback values, tempo and key,
    regions and cue points. It keeps no link to its pad, so it can be held for undo.

    Not carried, so that a pad keeps its own: the loading flag, the filter, Chebyshev and
    multi-filter values, the channel strip, the pad's MIDI mapping and its index. */
struct PadParameterSnapshot
{
    juce::String sampleId;
    juce::String padName;
    juce::String sampleSource;
    std::optional<juce::int64> padContentHash;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 0.0f;
    float finePitchCents = 0.0f;
    float turntableCleanPitch = 0.0f;
    int turntableBaseRpm = 33;
    float turntablePitch = 0.0f;
    int inputGainDb = 0;
    float startPoint = 0.0f;
    float endPoint = 1.0f;
    float loopPoint = 0.0f;
    int coarseStartFader = 0;
    int fineStartFader = 0;
    int coarseEndFader = 127;
    int fineEndFader = 127;
    int loopFader = 0;
    int fineLoopFader = 0;
    int channelAssignment = 0;
    int mixGroup = 0;
    int audioMode = 0;
    int triggerMode = 0;
    int pitchMode = 0;
    int attackTime = 0;
    int decayTime = 31;
    int sustainLevel = 0;
    int releaseTime = 0;
    bool hasPadBpm = false;
    double padBpm = 0.0;
    bool padBpmManual = false;
    bool hasPadKey = false;
    juce::String padKey;
    bool padKeyManual = false;
    std::vector<PadRegion> regions;
    std::vector<PadCuePoint> cuePoints;

    bool operator== (const PadParameterSnapshot&) const = default;

    static PadParameterSnapshot capture (const PadParameters& pad);

    /** Writes the record through the target's setters, so each value keeps the setter's
        clamping rule. With keepMixGroup the target stays in its own mix group. */
    void applyTo (PadParameters& target, bool keepMixGroup) const;
};
} // namespace tulo
