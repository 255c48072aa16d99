#include "state/PadParameterSnapshot.h"

#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/StateTree.h"

namespace tulo
{
PadParameterSnapshot PadParameterSnapshot::capture (const PadParameters& pad)
{
    const auto& node = pad.getTree();
    const auto& live = pad.getLiveSnapshot();

    PadParameterSnapshot s;
    s.sampleId = pad.getSampleId();
    s.padName = node.getProperty (ids::padName).toString();
    s.sampleSource = node.getProperty (ids::sampleSource).toString();
    s.padContentHash = pad.getPadContentHash();
    s.volume = live.volume;
    s.pan = live.pan;
    s.pitch = live.pitch;
    s.finePitchCents = live.finePitchCents;
    s.turntableCleanPitch = live.turntableCleanPitch;
    s.turntableBaseRpm = pad.getTurntableBaseRpm();
    s.turntablePitch = pad.getTurntablePitch();
    s.inputGainDb = pad.getInputGainDb();
    s.startPoint = live.startPoint;
    s.endPoint = live.endPoint;
    s.loopPoint = live.loopPoint;
    s.coarseStartFader = live.coarseStartFader;
    s.fineStartFader = live.fineStartFader;
    s.coarseEndFader = live.coarseEndFader;
    s.fineEndFader = live.fineEndFader;
    s.loopFader = live.loopFader;
    s.fineLoopFader = live.fineLoopFader;
    s.channelAssignment = live.channelAssignment;
    s.mixGroup = live.mixGroup;
    s.audioMode = live.audioMode;
    s.triggerMode = live.triggerMode;
    s.pitchMode = live.pitchMode;
    s.attackTime = live.attackTime;
    s.decayTime = live.decayTime;
    s.sustainLevel = live.sustainLevel;
    s.releaseTime = live.releaseTime;
    s.hasPadBpm = node.hasProperty (ids::padBpm);
    s.padBpm = pad.getPadBpm();
    s.padBpmManual = pad.getPadBpmManual();
    s.hasPadKey = node.hasProperty (ids::padKey);
    s.padKey = node.getProperty (ids::padKey).toString();
    s.padKeyManual = pad.getPadKeyManual();
    s.regions = pad.getRegions();
    s.cuePoints = pad.getCuePoints();
    return s;
}

void PadParameterSnapshot::applyTo (PadParameters& target, bool keepMixGroup) const
{
    // The source text has no setter of its own; it is written on the node directly.
    auto node = target.getTree();

    target.assignSampleId (sampleId);

    if (padName.isNotEmpty())
        target.setPadName (padName);
    else
        state::removeIfPresent (node, ids::padName);

    if (sampleSource.isNotEmpty())
        node.setProperty (ids::sampleSource, sampleSource, nullptr);
    else
        state::removeIfPresent (node, ids::sampleSource);

    target.setPadContentHash (padContentHash);

    target.setVolume (volume);
    target.setPan (pan);
    target.setPitch (pitch);
    target.setFinePitchCents (finePitchCents);
    target.setTurntableCleanPitch (turntableCleanPitch);
    target.setTurntableBaseRpm (turntableBaseRpm);
    target.setTurntablePitch (turntablePitch);
    target.setInputGainDb (inputGainDb);
    target.setStartPoint (startPoint);
    target.setEndPoint (endPoint);
    target.setLoopPoint (loopPoint);
    target.setCoarseStartFader (coarseStartFader);
    target.setFineStartFader (fineStartFader);
    target.setCoarseEndFader (coarseEndFader);
    target.setFineEndFader (fineEndFader);
    target.setLoopFader (loopFader);
    target.setFineLoopFader (fineLoopFader);

    // The explicit mix group wins over whatever the channel rule did to it.
    const int targetMixGroup = target.getLiveSnapshot().mixGroup;
    target.setChannelAssignment (channelAssignment);
    target.setMixGroup (keepMixGroup ? targetMixGroup : mixGroup);

    target.setAudioMode (audioMode);
    target.setTriggerMode (triggerMode);
    target.setPitchMode (pitchMode);
    target.setAttackTime (attackTime);
    target.setDecayTime (decayTime);
    target.setSustainLevel (sustainLevel);
    target.setReleaseTime (releaseTime);

    if (hasPadBpm)
    {
        target.setPadBpm (padBpm);
        target.setPadBpmManual (padBpmManual);
    }
    else
    {
        target.clearPadBpm();
    }

    if (hasPadKey)
    {
        target.setPadKey (padKey);
        target.setPadKeyManual (padKeyManual);
    }
    else
    {
        target.clearPadKey();
    }

    if (regions.empty())
        target.clearRegions();
    else
        target.setRegions (regions);

    target.setCuePoints (cuePoints);
}
} // namespace tulo
