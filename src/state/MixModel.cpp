/*
 * Stores a snapshot of the mixing state in one tree node and gives access to its parts.
 * `defineMix` takes pad values from the live snapshots and the sequencer, then the group and
 * master strips, then copies of the effect chains; the other methods work on the same child nodes.
 * Pad strip values are clamped when written but not when read, so an out-of-range number already
 * in the node comes through as it is. Effect copies are appended without looking for earlier ones,
 * so capturing twice into one node adds them twice.
 */
#include "state/MixModel.h"
#include "state/MachineCounts.h"

#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/StateTree.h"
#include "state/StripNode.h"

namespace tulo
{
namespace
{

    constexpr int kindOf (StripField kind) { return static_cast<int> (kind); }

    // A `juce::var` holds floating-point numbers as doubles. The widening is exact, so the cast
    // back in `readPadStrip` returns the same float.
    double widened (float value) { return static_cast<double> (value); }

    double clampedStrip (StripField kind, float value)
    {
        return widened (clampStripParam (kindOf (kind), value));
    }
} // namespace

MixModel::MixModel (juce::ValueTree mixNode)
    : mixTree (std::move (mixNode))
{
}

//==============================================================================
void MixModel::defineMix (const IPadManager& padManager,
                          const SequencerModel& sequencer,
                          const juce::ValueTree& channelEffects,
                          const juce::ValueTree& masterEffects,
                          const PadGroupModel* groups,
                          const MasterStripModel* master)
{
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto* parameters = padManager.getPadParametersByIndex (pad);
        // The pad is skipped whole, so a `padMix` it already has keeps its old values.
        if (parameters == nullptr)
            continue;

        const auto& live = parameters->getLiveSnapshot();

        // Each write looks the pad's node up again, so a capture into a node that is edited
        // meanwhile still lands every value on the pad's first `padMix`.
        const auto write = [this, pad] (const juce::Identifier& property, const juce::var& value)
        {
            getOrCreatePadMix (pad).setProperty (property, value, nullptr);
        };

        write (ids::volume, widened (live.volume));
        write (ids::pan, widened (live.pan));
        write (ids::padMuted, sequencer.isPadMuted (pad));
        write (ids::padSoloed, sequencer.isPadSoloed (pad));
        write (ids::filterCutoff, widened (live.filterCutoff));
        write (ids::filterResonance, widened (live.filterResonance));
        write (ids::filterEnvAmount, widened (live.filterEnvAmount));
        write (ids::ssm2044Bypass, live.ssm2044Bypass.get());
        write (ids::chebyshevPreset, live.chebyshevPreset.get());
        write (ids::chebyshevBypass, live.chebyshevBypass.get());
        write (ids::attackTime, live.attackTime.get());
        write (ids::decayTime, live.decayTime.get());
        write (ids::sustainLevel, live.sustainLevel.get());
        write (ids::releaseTime, live.releaseTime.get());
        // Strip values are clamped on the way in, while the volume, pan, filter and envelope
        // values above are stored as the snapshot gives them. Kind 0 is not written.
        write (ids::stripEqHi, clampedStrip (StripField::eqHi, live.stripEqHi));
        write (ids::stripEqHiMid, clampedStrip (StripField::eqHiMid, live.stripEqHiMid));
        write (ids::stripEqLoMid, clampedStrip (StripField::eqLoMid, live.stripEqLoMid));
        write (ids::stripEqLow, clampedStrip (StripField::eqLow, live.stripEqLow));
        write (ids::stripComp, clampedStrip (StripField::comp, live.stripComp));
        write (ids::stripFader, clampedStrip (StripField::fader, live.stripFader));
    }

    // Group numbers start at 1, unlike pad numbers. A skipped group keeps any `groupMix` already
    // in the node, since nothing here removes one.
    if (groups != nullptr)
        for (int group = 1; group <= PadGroupModel::numGroups; ++group)
            if (groups->groupHasStripParams (group))
                setGroupMixStrip (group, groups->getGroupStripValues (group));

    // The fader counts too: a master with flat EQ and a fader of 0.5 is not neutral, so it is
    // captured.
    if (master != nullptr && ! master->isNeutral())
        setMasterMixStrip (master->captureStrip());

    // Effect chains take a second pass over the pads, so in a fresh node the `mixFx` children
    // follow all strips, in the order pad, channel, master.
    for (int pad = 0; pad < numPads; ++pad)
        if (const auto* parameters = padManager.getPadParametersByIndex (pad))
            writeMixFx (mixFxTarget::pad, pad, parameters->getTree().getChildWithName (ids::effectChain));

    for (const auto& chain : channelEffects)
    {
        const auto channel = static_cast<int> (chain.getProperty (ids::channelIndex, -1));
        if (chain.hasType (ids::channelChain) && PadGroupModel::isValidGroupIndex (channel))
            writeMixFx (mixFxTarget::channel, channel, chain);
    }

    writeMixFx (mixFxTarget::master, 0, masterEffects);
}

//==============================================================================
juce::ValueTree MixModel::getOrCreatePadMix (int pad)
{
    return state::getOrCreateChildWithKey (mixTree, ids::padMix, ids::index, pad);
}

juce::var MixModel::getPadMixProperty (int pad, const juce::Identifier& property, const juce::var& defaultValue) const
{
    // Finds the node rather than creating it. An invalid tree returns the default from
    // `getProperty`, so a pad that was not captured needs no test of its own.
    const auto node = state::findChildWithKey (mixTree, ids::padMix, ids::index, pad);
    return node.getProperty (property, defaultValue);
}

float MixModel::readPadStrip (int pad, int kind) const
{
    const auto value = getPadMixProperty (pad, stripParamId (kind), widened (defaultStripValue (kind)));
    return static_cast<float> (static_cast<double> (value));
}

// Stores the value even when it equals the default, where the master strip model would remove the
// property. A fader of 10 goes in as `maxStripFaderGain`, a comp of -0.5 as 0.
void MixModel::writePadStrip (int pad, int kind, float value)
{
    getOrCreatePadMix (pad).setProperty (stripParamId (kind), widened (clampStripParam (kind, value)), nullptr);
}

float MixModel::getPadStripFader (int pad) const { return readPadStrip (pad, kindOf (StripField::fader)); }
float MixModel::getPadStripComp (int pad) const { return readPadStrip (pad, kindOf (StripField::comp)); }
float MixModel::getPadStripEqLow (int pad) const { return readPadStrip (pad, kindOf (StripField::eqLow)); }
float MixModel::getPadStripEqLoMid (int pad) const { return readPadStrip (pad, kindOf (StripField::eqLoMid)); }
float MixModel::getPadStripEqHiMid (int pad) const { return readPadStrip (pad, kindOf (StripField::eqHiMid)); }
float MixModel::getPadStripEqHi (int pad) const { return readPadStrip (pad, kindOf (StripField::eqHi)); }

void MixModel::setPadStripFader (int pad, float gain) { writePadStrip (pad, kindOf (StripField::fader), gain); }
void MixModel::setPadStripComp (int pad, float amount) { writePadStrip (pad, kindOf (StripField::comp), amount); }
void MixModel::setPadStripEqLow (int pad, float db) { writePadStrip (pad, kindOf (StripField::eqLow), db); }
void MixModel::setPadStripEqLoMid (int pad, float db) { writePadStrip (pad, kindOf (StripField::eqLoMid), db); }
void MixModel::setPadStripEqHiMid (int pad, float db) { writePadStrip (pad, kindOf (StripField::eqHiMid), db); }
void MixModel::setPadStripEqHi (int pad, float db) { writePadStrip (pad, kindOf (StripField::eqHi), db); }

ChannelStripSettings MixModel::readStrip (int pad) const
{
    ChannelStripSettings strip;
    strip.set (StripField::gain, 0.0f);
    // Starts at kind 1, because `stripParamId (0)` would read `stripGain`, and a stray one in the
    // `padMix` must not reach the result.
    for (int kind = kindOf (StripField::eqHi); kind < numStripParamKinds; ++kind)
        strip.values[static_cast<size_t> (kind)] = readPadStrip (pad, kind);
    return strip;
}

//==============================================================================
juce::ValueTree MixModel::findGroupMix (int group) const
{
    return state::findChildWithKey (mixTree, ids::groupMix, ids::index, group);
}

juce::ValueTree MixModel::findMasterMix() const
{
    return mixTree.getChildWithName (ids::masterMix);
}

ChannelStripSettings MixModel::readGroupMixStrip (int group) const { return readStripNode (findGroupMix (group)); }
ChannelStripSettings MixModel::readMasterMixStrip() const { return readStripNode (findMasterMix()); }

void MixModel::setGroupMixStrip (int group, const ChannelStripSettings& strip)
{
    auto node = state::getOrCreateChildWithKey (mixTree, ids::groupMix, ids::index, group);
    writeStripNode (node, strip);
}

void MixModel::setMasterMixStrip (const ChannelStripSettings& strip)
{
    auto node = state::getOrCreateChild (mixTree, ids::masterMix);
    writeStripNode (node, strip);
}

void MixModel::writeMixFx (const juce::String& target, int index, const juce::ValueTree& chain)
{
    // The last test wants at least one `effectSlot`, so a chain with only other children adds no
    // node.
    if (! chain.isValid() || ! mixTree.isValid() || ! chain.getChildWithName (ids::effectSlot).isValid())
        return;

    juce::ValueTree node (ids::mixFx);
    node.setProperty (ids::fxTarget, target, nullptr);
    node.setProperty (ids::index, index, nullptr);

    // A tree node can have only one parent, so the slots are copied and the live chain keeps its
    // own. The copies are deep, so later edits to the live effects do not change the stored mix.
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot))
            node.appendChild (slot.createCopy(), nullptr);

    // Attached only once it is filled, so a listener on the mix sees one complete child arrive.
    mixTree.appendChild (node, nullptr);
}
} // namespace tulo
