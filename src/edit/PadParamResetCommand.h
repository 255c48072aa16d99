#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class IPadManager;
class PadParameters;

/** A pad's voice, filter, envelope, routing, strip and mode values. */
struct PadParamValues
{
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 0.0f;
    float finePitchCents = 0.0f;
    float turntableCleanPitch = 0.0f;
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
    int channelAssignment = 0;
    int mixGroup = 0;
    float stripEqHi = 0.0f;
    float stripEqHiMid = 0.0f;
    float stripEqLoMid = 0.0f;
    float stripEqLow = 0.0f;
    float stripComp = 0.0f;
    float stripFader = 1.0f;
    int audioMode = 0;
    int triggerMode = 0;
    int pitchMode = 0;

    static PadParamValues capture (const PadParameters& pad);

    /** Through the pad's setters; the group after the channel, so the record's group wins. */
    void applyTo (PadParameters& pad) const;
};

/** Swaps a pad's parameter values between two records ("Delete Pad" resets them). */
class PadParamResetCommand : public juce::UndoableAction
{
public:
    PadParamResetCommand (IPadManager* padManager, int pad, PadParamValues oldValues, PadParamValues newValues);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 264; }

private:
    bool write (const PadParamValues& values);

    IPadManager* padManager;
    int pad;
    PadParamValues oldValues;
    PadParamValues newValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadParamResetCommand)
};
} // namespace tulo
