/*
 * Swaps a pad between two complete settings records, one from before a resample and one for the
 * rendered sample, as a single undoable action. The records come from capture and forRender, and
 * applyTo writes either of them back to a pad. The first successful perform hands the render to
 * the committer; after that, perform and undo follow the same path of cutting the pad, writing a
 * state and passing on an effect chain. Everything that can refuse runs before the pad is touched,
 * so a false result leaves its settings as they were.
 */
#include "edit/ResampleCommand.h"

#include "edit/PadAddress.h"
#include "edit/PadEditCommand.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <limits>

namespace tulo
{
// Voice values come from the live snapshot, the rest through the pad's getters or straight from
// its tree. A new field has to be read here and written in applyTo, or undo cannot bring it back.
ResampleState ResampleState::capture (const PadParameters& pad)
{
    const auto& live = pad.getLiveSnapshot();
    const auto& tree = pad.getTree();
    ResampleState state;
    state.sampleId = pad.getSampleId();
    // A missing name property turns into an empty string, which applyTo takes as no name to write.
    state.padName = tree.getProperty (ids::padName).toString();
    state.pitch = live.pitch;
    state.finePitchCents = live.finePitchCents;
    state.turntableCleanPitch = live.turntableCleanPitch;
    state.turntableBaseRpm = pad.getTurntableBaseRpm();
    state.turntablePitch = pad.getTurntablePitch();
    state.startPoint = live.startPoint;
    state.endPoint = live.endPoint;
    state.coarseStartFader = live.coarseStartFader;
    state.fineStartFader = live.fineStartFader;
    state.coarseEndFader = live.coarseEndFader;
    state.fineEndFader = live.fineEndFader;
    state.loopFader = live.loopFader;
    state.fineLoopFader = live.fineLoopFader;
    state.regions = pad.getRegions();
    state.cuePoints = pad.getCuePoints();
    state.padBpm = pad.getPadBpm();
    state.padBpmManual = pad.getPadBpmManual();
    state.padKey = tree.getProperty (ids::padKey).toString();
    state.padKeyManual = pad.getPadKeyManual();
    state.filterCutoff = live.filterCutoff;
    state.filterResonance = live.filterResonance;
    state.filterEnvAmount = live.filterEnvAmount;
    state.ssm2044Bypass = live.ssm2044Bypass;
    state.chebyshevPreset = live.chebyshevPreset;
    state.chebyshevBypass = live.chebyshevBypass;
    state.multiFilterBypass = live.multiFilterBypass;
    state.multiFilterMode = live.multiFilterMode;
    state.multiFilterCutoff = live.multiFilterCutoff;
    state.multiFilterResonance = live.multiFilterResonance;
    state.attackTime = live.attackTime;
    state.decayTime = live.decayTime;
    state.sustainLevel = live.sustainLevel;
    state.releaseTime = live.releaseTime;
    state.audioMode = live.audioMode;
    return state;
}

ResampleState ResampleState::forRender (const juce::String& newSampleId, const ResampleState& source)
{
    // Starting from a full copy means that any field not reset below keeps the source's value.
    // That covers the name and the multi-filter mode, cutoff and resonance, and also
    // filterEnvAmount.
    auto state = source;
    state.sampleId = newSampleId;
    state.pitch = 0.0f;
    state.finePitchCents = 0.0f;
    state.turntableCleanPitch = 0.0f;
    state.turntableBaseRpm = 33;
    state.turntablePitch = 0.0f;
    state.startPoint = 0.0f;
    state.endPoint = 1.0f;
    state.coarseStartFader = 0;
    state.fineStartFader = 0;
    state.coarseEndFader = 127;
    state.fineEndFader = 127;
    state.loopFader = 0;
    state.fineLoopFader = 0;
    state.regions.clear();
    state.cuePoints.clear();
    state.padBpm = 0.0;
    state.padBpmManual = false;
    state.padKey = {};
    state.padKeyManual = false;
    state.filterCutoff = 500.0f;
    state.filterResonance = 3.2f;
    state.ssm2044Bypass = true;
    state.chebyshevPreset = 1;
    state.chebyshevBypass = true;
    state.multiFilterBypass = true;
    state.attackTime = 0;
    state.decayTime = 31;
    state.sustainLevel = 0;
    state.releaseTime = 0;
    state.audioMode = 0;
    return state;
}

void ResampleState::applyTo (PadParameters& pad) const
{
    pad.assignSampleId (sampleId);
    // An empty name is skipped, so the pad keeps whatever name it has once the id is assigned.
    if (padName.isNotEmpty())
        pad.setPadName (padName);

    pad.setPitch (pitch);
    pad.setFinePitchCents (finePitchCents);
    pad.setTurntableBaseRpm (turntableBaseRpm);
    pad.setTurntablePitch (turntablePitch);
    pad.setTurntableCleanPitch (turntableCleanPitch);

    pad.setStartPoint (startPoint);
    pad.setEndPoint (endPoint);
    pad.setCoarseStartFader (coarseStartFader);
    pad.setFineStartFader (fineStartFader);
    pad.setCoarseEndFader (coarseEndFader);
    pad.setFineEndFader (fineEndFader);
    pad.setLoopFader (loopFader);
    pad.setFineLoopFader (fineLoopFader);

    // These have to follow assignSampleId, which would otherwise drop the values just written.
    writePadRegionsAndCues (pad, regions, cuePoints);
    writePadTempoAndKey (pad, padBpm, padBpmManual, padKey, padKeyManual);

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
    pad.setAudioMode (audioMode);
}

//==============================================================================
ResampleCommand::ResampleCommand (IPadManager* pads, ISampleCommitter* sampleCommitter, int padIndex, ResampleState beforeState,
                                  ResampleState afterState, juce::AudioBuffer<float> renderedAudio, double rate,
                                  juce::ValueTree chainTree, ChainChanged chainChanged, const std::vector<juce::int64>& bakedEffectIds)
    : padManager (pads),
      committer (sampleCommitter),
      pad (padIndex),
      before (std::move (beforeState)),
      after (std::move (afterState)),
      render (std::move (renderedAudio)),
      sampleRate (rate),
      // Copies: the live chain node changes under the command when the chain is replaced.
      chainBefore (chainTree.createCopy()),
      chainAfter (chainTree.createCopy()),
      onChainChanged (std::move (chainChanged))
{
    int removed = 0;
    if (chainAfter.isValid() && chainAfter.hasType (ids::effectChain))
    {
        // Counting down keeps the remaining indices valid while children are removed. With slots
        // 0, 1, 2 and baked slots 1 and 2, removing 2 and then 1 skips nothing.
        for (int i = chainAfter.getNumChildren(); --i >= 0;)
        {
            const auto slot = chainAfter.getChild (i);
            if (! slot.hasType (ids::effectSlot))
                continue;
            // A slot without an id property reads as 0, so it is removed only if 0 is among the
            // baked ids.
            const auto id = static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId));
            if (std::find (bakedEffectIds.begin(), bakedEffectIds.end(), id) != bakedEffectIds.end())
            {
                // No undo manager is passed because this tree is the command's own copy, and the
                // command itself is the undo step.
                chainAfter.removeChild (i, nullptr);
                ++removed;
            }
        }
    }
    // With no callback, or when no slot matched a baked id, perform and undo leave the chain
    // alone.
    hasChainChange = onChainChanged != nullptr && removed > 0;

    // Four bytes per float sample: a stereo render of 48000 frames counts as 384000 units. The
    // cast comes first so that the product is computed in 64 bits, and the next line caps it at
    // the int maximum. JUCE's UndoManager uses this size to decide how much history it keeps.
    const auto units = static_cast<juce::int64> (render.getNumChannels()) * render.getNumSamples() * 4;
    sizeInUnits = static_cast<int> (std::min<juce::int64> (units, std::numeric_limits<int>::max()));
}

// Looks the pad up by index on each perform and undo, so no pad pointer is held between them.
PadParameters* ResampleCommand::resolve() const
{
    return PadAddress::ofPad (pad).resolve (padManager);
}

bool ResampleCommand::commitRender()
{
    if (committer == nullptr || render.getNumChannels() < 1 || render.getNumSamples() < 1)
        return false;

    // The committer takes ownership of the buffer it gets, so it receives a copy and the command
    // keeps its own render. If the commit is refused, a later perform can try again with the same
    // audio.
    auto copy = std::make_unique<juce::AudioBuffer<float>> (render);
    if (! committer->commitSampleToPad (after.sampleId, std::move (copy), sampleRate).ok)
        return false;

    // Set only after a successful commit and never cleared, not even by undo, so a redo goes
    // straight to writing the state.
    committed = true;
    return true;
}

bool ResampleCommand::perform()
{
    auto* target = resolve();
    if (target == nullptr)
        return false;

    // A redo finds the render in the cache already.
    if (! committed && ! commitRender())
        return false;

    // The cut comes before the state is written, so the pad is cut while it still has its old
    // sample and settings.
    if (committer != nullptr)
        committer->cutPadForCommit (pad);
    after.applyTo (*target);
    // ValueTree handles share their node, so a callback that edits the tree it receives also
    // changes what the next redo hands out.
    if (hasChainChange)
        onChainChanged (pad, chainAfter);
    return true;
}

// Mirrors perform without touching the committed render, which the redo relies on. It needs no
// committer to restore the pad.
bool ResampleCommand::undo()
{
    auto* target = resolve();
    if (target == nullptr)
        return false;

    if (committer != nullptr)
        committer->cutPadForCommit (pad);
    before.applyTo (*target);
    // This copy still holds the baked slots, so the effects return together with the sample that
    // needs them.
    if (hasChainChange)
        onChainChanged (pad, chainBefore);
    return true;
}
} // namespace tulo
