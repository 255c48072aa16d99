#pragma once

#include "state/PadRegion.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace tulo
{
class IPadManager;
class ISampleCommitter;
class PadParameters;

/** The part of a pad that a resample replaces: its sample, the voice settings the render
    already contains, and what described the old sample. */
struct ResampleState
{
    juce::String sampleId;
    juce::String padName;
    float pitch = 0.0f;
    float finePitchCents = 0.0f;
    float turntableCleanPitch = 0.0f;
    int turntableBaseRpm = 33;
    float turntablePitch = 0.0f;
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
    double padBpm = 0.0; // 0 or less: none
    bool padBpmManual = false;
    juce::String padKey; // empty: none
    bool padKeyManual = false;
    float filterCutoff = 500.0f;
    float filterResonance = 3.2f;
    float filterEnvAmount = 100.0f;
    bool ssm2044Bypass = true;
    int chebyshevPreset = 1;
    bool chebyshevBypass = true;
    bool multiFilterBypass = true;
    int multiFilterMode = 0;
    float multiFilterCutoff = 1000.0f;
    float multiFilterResonance = 0.707f;
    int attackTime = 0;
    int decayTime = 31;
    int sustainLevel = 0;
    int releaseTime = 0;
    int audioMode = 0;

    bool operator== (const ResampleState&) const = default;

    static ResampleState capture (const PadParameters& pad);

    /** The pad after a resample: the render's id, the name and the multi-filter settings
        kept, and every voice setting that shaped the render put back to neutral (full
        length, no pitch, filters bypassed, plain envelope), since the render carries them. */
    static ResampleState forRender (const juce::String& newSampleId, const ResampleState& source);

    /** Writes the state to the pad, the sample id first (which drops what described the old
        sample). */
    void applyTo (PadParameters& pad) const;
};

/** Replaces a pad's sample by a render of the pad and puts its voice to neutral, optionally
    taking the effects the render baked in out of the pad's chain in the same step. The
    render enters the engine's sample cache on the first perform; a redo finds it there. */
class ResampleCommand : public juce::UndoableAction
{
public:
    using ChainChanged = std::function<void (int pad, const juce::ValueTree& chain)>;

    /** The committer may be null (then the first perform refuses). The chain is the pad's
        `effectChain` as it is now; slots whose `effectInstanceId` is among the baked ids are
        left out of the chain the perform hands to `onChainChanged`. */
    ResampleCommand (IPadManager* padManager, ISampleCommitter* committer, int pad, ResampleState before, ResampleState after,
                     juce::AudioBuffer<float> render, double sampleRate, juce::ValueTree chainTree, ChainChanged onChainChanged,
                     const std::vector<juce::int64>& bakedEffectIds);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return sizeInUnits; }

    bool changesChain() const noexcept { return hasChainChange; }

private:
    PadParameters* resolve() const;
    bool commitRender();

    IPadManager* padManager;
    ISampleCommitter* committer;
    int pad;
    ResampleState before;
    ResampleState after;
    juce::AudioBuffer<float> render;
    double sampleRate;
    int sizeInUnits;
    bool committed = false;
    juce::ValueTree chainBefore;
    juce::ValueTree chainAfter;
    ChainChanged onChainChanged;
    bool hasChainChange = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampleCommand)
};
} // namespace tulo
