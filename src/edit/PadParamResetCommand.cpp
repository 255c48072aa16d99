/*
 * Copies a fixed set of pad parameters out of a pad and writes such a set back, and builds an
 * undoable reset on that pair. A record captured before the reset serves as the old values, and
 * the new values come from the caller; perform and undo differ only in which record they write.
 * The sample and its truncation points are not part of the record, so this command leaves them to
 * other steps.
 */
#include "edit/PadParamResetCommand.h"

#include "edit/PadAddress.h"
#include "state/PadParameters.h"

namespace tulo
{
// This list and the one in applyTo must name the same fields. A field missing here keeps its
// default in the record, and applyTo would then write that default over the pad's real value, for
// example a volume of 1.0.
PadParamValues PadParamValues::capture (const PadParameters& pad)
{
    const auto& live = pad.getLiveSnapshot();
    PadParamValues v;
    v.volume = live.volume;
    v.pan = live.pan;
    v.pitch = live.pitch;
    v.finePitchCents = live.finePitchCents;
    v.turntableCleanPitch = live.turntableCleanPitch;
    v.filterCutoff = live.filterCutoff;
    v.filterResonance = live.filterResonance;
    v.filterEnvAmount = live.filterEnvAmount;
    v.ssm2044Bypass = live.ssm2044Bypass;
    v.chebyshevPreset = live.chebyshevPreset;
    v.chebyshevBypass = live.chebyshevBypass;
    v.multiFilterBypass = live.multiFilterBypass;
    v.multiFilterMode = live.multiFilterMode;
    v.multiFilterCutoff = live.multiFilterCutoff;
    v.multiFilterResonance = live.multiFilterResonance;
    v.attackTime = live.attackTime;
    v.decayTime = live.decayTime;
    v.sustainLevel = live.sustainLevel;
    v.releaseTime = live.releaseTime;
    v.channelAssignment = live.channelAssignment;
    v.mixGroup = live.mixGroup;
    v.stripEqHi = live.stripEqHi;
    v.stripEqHiMid = live.stripEqHiMid;
    v.stripEqLoMid = live.stripEqLoMid;
    v.stripEqLow = live.stripEqLow;
    v.stripComp = live.stripComp;
    v.stripFader = live.stripFader;
    v.audioMode = live.audioMode;
    v.triggerMode = live.triggerMode;
    v.pitchMode = live.pitchMode;
    return v;
}

// Writes every field whether or not it differs from the pad, so a default-built record resets them
// all.
void PadParamValues::applyTo (PadParameters& pad) const
{
    pad.setVolume (volume);
    pad.setPan (pan);
    pad.setPitch (pitch);
    pad.setFinePitchCents (finePitchCents);
    pad.setTurntableCleanPitch (turntableCleanPitch);
    pad.setFilterCutoff (filterCutoff);
    pad.setFilterResonance (filterResonance);
    pad.setFilterEnvAmount (filterEnvAmount);
    pad.setSsm2044Bypass (ssm2044Bypass);
    pad.setChebyshevPreset (chebyshevPreset);
    pad.setChebyshevBypass (chebyshevBypass);
    pad.setMultiFilterBypass (multiFilterBypass);
    pad.setMultiFilterMode (multiFilterMode);
    pad.setMultiFilterCutoff (multiFilterCutoff);
    pad.setMultiFilterResonance (multiFilterResonance);
    pad.setAttackTime (attackTime);
    pad.setDecayTime (decayTime);
    pad.setSustainLevel (sustainLevel);
    pad.setReleaseTime (releaseTime);
    pad.setChannelAssignment (channelAssignment);
    pad.setMixGroup (mixGroup);
    pad.setStripEqHi (stripEqHi);
    pad.setStripEqHiMid (stripEqHiMid);
    pad.setStripEqLoMid (stripEqLoMid);
    pad.setStripEqLow (stripEqLow);
    pad.setStripComp (stripComp);
    pad.setStripFader (stripFader);
    pad.setAudioMode (audioMode);
    pad.setTriggerMode (triggerMode);
    pad.setPitchMode (pitchMode);
}

PadParamResetCommand::PadParamResetCommand (IPadManager* pads, int padIndex, PadParamValues oldRecord, PadParamValues newRecord)
    : padManager (pads), pad (padIndex), oldValues (oldRecord), newValues (newRecord)
{
}

bool PadParamResetCommand::write (const PadParamValues& values)
{
    // The pad is looked up on each call, since the command may be undone long after it was made.
    // With no pad found, nothing is written and the step reports failure.
    auto* target = PadAddress::ofPad (pad).resolve (padManager);
    if (target == nullptr)
        return false;

    values.applyTo (*target);
    return true;
}

bool PadParamResetCommand::perform() { return write (newValues); }
bool PadParamResetCommand::undo() { return write (oldValues); }
} // namespace tulo
