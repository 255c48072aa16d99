/*
 * Copies the pad settings that a chop export overwrites into an `ExportPadState` and writes such a
 * record back to a pad. Capture only reads: plain numbers come straight from the pad's tree with a
 * fallback, while regions, cue points, name, hash, tempo and key come through the pad's getters.
 * Applying goes through the pad's setters, apart from the sample source, and its order matters
 * because assigning the sample resets fields that are written afterwards.
 */
#include "ui/waveform/ExportPadState.h"

#include "project/format/ProjectBundle.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

namespace tulo
{
ExportPadState captureExportPadState (const PadParameters& pad, int padIndex)
{
    const auto& tree = pad.getTree();
    // The second argument is the result when the node lacks the property. The fallbacks used below
    // equal the initialisers in `ExportPadState`, so a node without `endPoint` is captured as 1.0
    // and one without `decayTime` as 31.
    const auto real = [&tree] (const juce::Identifier& id, double absent)
    { return static_cast<float> (static_cast<double> (tree.getProperty (id, absent))); };
    const auto whole = [&tree] (const juce::Identifier& id, int absent)
    { return static_cast<int> (tree.getProperty (id, absent)); };

    ExportPadState state;
    state.pad = padIndex;
    state.sampleId = tree[ids::sampleId].toString();
    state.sampleSource = tree[ids::sampleSource].toString();
    state.padContentHash = pad.getPadContentHash();
    state.padName = pad.getPadName();
    state.startPoint = real (ids::startPoint, 0.0);
    state.endPoint = real (ids::endPoint, 1.0);
    state.coarseStartFader = whole (ids::coarseStartFader, 0);
    state.fineStartFader = whole (ids::fineStartFader, 0);
    state.coarseEndFader = whole (ids::coarseEndFader, 127);
    state.fineEndFader = whole (ids::fineEndFader, 127);
    state.loopFader = whole (ids::loopFader, 0);
    state.fineLoopFader = whole (ids::fineLoopFader, 0);
    state.regions = pad.getRegions();
    state.cuePoints = pad.getCuePoints();
    state.volume = real (ids::volume, 1.0);
    state.pan = real (ids::pan, 0.0);
    state.pitch = real (ids::pitch, 0.0);
    state.finePitchCents = real (ids::finePitchCents, 0.0);
    state.filterCutoff = real (ids::filterCutoff, 500.0);
    state.filterResonance = real (ids::filterResonance, 3.2);
    state.attackTime = whole (ids::attackTime, 0);
    state.decayTime = whole (ids::decayTime, 31);
    state.sustainLevel = whole (ids::sustainLevel, 0);
    state.releaseTime = whole (ids::releaseTime, 0);
    state.channelAssignment = whole (ids::channelAssignment, 1);
    state.mixGroup = whole (ids::mixGroup, 1);
    state.audioMode = whole (ids::audioMode, 0);
    state.triggerMode = whole (ids::triggerMode, 0);
    state.pitchMode = whole (ids::pitchMode, 0);
    state.padBpm = pad.getPadBpm();
    state.padBpmManual = pad.getPadBpmManual();
    state.padKey = pad.getPadKey();
    state.padKeyManual = pad.getPadKeyManual();
    return state;
}

// `state.pad` is not consulted here, so the caller must pass the pad that the record belongs to.
void applyExportPadState (PadParameters& pad, const ExportPadState& state)
{
    pad.assignSampleId (state.sampleId);
    // A `ValueTree` copy refers to the same underlying node, so writing through `node` changes the
    // pad itself.
    auto node = pad.getTree();
    project::setSampleSource (node, state.sampleSource);
    pad.setPadContentHash (state.padContentHash);
    // An empty captured name is not written; the pad then keeps whatever name it has after the
    // sample assignment.
    if (state.padName.isNotEmpty())
        pad.setPadName (state.padName);

    pad.setStartPoint (state.startPoint);
    pad.setEndPoint (state.endPoint);
    pad.setCoarseStartFader (state.coarseStartFader);
    pad.setFineStartFader (state.fineStartFader);
    pad.setCoarseEndFader (state.coarseEndFader);
    pad.setFineEndFader (state.fineEndFader);
    pad.setLoopFader (state.loopFader);
    pad.setFineLoopFader (state.fineLoopFader);

    pad.setRegions (state.regions);
    pad.setCuePoints (state.cuePoints);

    pad.setVolume (state.volume);
    pad.setPan (state.pan);
    pad.setPitch (state.pitch);
    pad.setFinePitchCents (state.finePitchCents);
    pad.setFilterCutoff (state.filterCutoff);
    pad.setFilterResonance (state.filterResonance);
    pad.setAttackTime (state.attackTime);
    pad.setDecayTime (state.decayTime);
    pad.setSustainLevel (state.sustainLevel);
    pad.setReleaseTime (state.releaseTime);

    pad.setChannelAssignment (state.channelAssignment);
    pad.setMixGroup (state.mixGroup);
    pad.setAudioMode (state.audioMode);
    pad.setTriggerMode (state.triggerMode);
    pad.setPitchMode (state.pitchMode);

    // A tempo of 0.0 stands for "none" and takes the clearing branch, where the captured manual
    // flag is not written. With 92.5 both the tempo and its flag are restored.
    if (state.padBpm > 0.0)
    {
        pad.setPadBpm (state.padBpm);
        pad.setPadBpmManual (state.padBpmManual);
    }
    else
        pad.clearPadBpm();
    // Same rule as the tempo: an empty key means none, and the flag is written only together with
    // a key.
    if (state.padKey.isNotEmpty())
    {
        pad.setPadKey (state.padKey);
        pad.setPadKeyManual (state.padKeyManual);
    }
    else
        pad.clearPadKey();
}
} // namespace tulo
