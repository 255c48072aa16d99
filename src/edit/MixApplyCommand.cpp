/*
 * Recalls a mix by taking two full pictures of the mixer up front and writing one or the other.
 * create() reads the live and the stored values side by side and keeps an effect chain only where
 * the two differ. perform() and undo() share applySnapshot(), which pushes the chosen picture to
 * the services without looking at the pool again. The before state is the mixer as it stood at
 * create(), so the command has to be performed before anything else changes the mixer.
 */
#include "edit/MixApplyCommand.h"

#include "edit/effects/EffectsController.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/StateTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // What a stored value may hold comes from a file: a number that is not finite reads as
    // the default, and an integer is kept within range before it is converted.
    float readFloat (const juce::ValueTree& node, const juce::Identifier& property, float absent)
    {
        // A missing property or an invalid node gives `absent`, so callers can pass a failed
        // lookup unchecked.
        const auto value = static_cast<double> (node.getProperty (property, static_cast<double> (absent)));
        return std::isfinite (value) ? static_cast<float> (value) : absent;
    }

    // The finite check comes first because NaN passes through a clamp, and converting NaN or an
    // out-of-range double to an integer is undefined. A stored 3e9 becomes 2147483647, and 2.9 is
    // cut to 2.
    std::int32_t readInt (const juce::ValueTree& node, const juce::Identifier& property, std::int32_t absent)
    {
        const auto value = static_cast<double> (node.getProperty (property, absent));
        if (! std::isfinite (value))
            return absent;
        constexpr auto lowest = static_cast<double> (std::numeric_limits<std::int32_t>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<std::int32_t>::max());
        return static_cast<std::int32_t> (std::clamp (value, lowest, highest));
    }

    bool readBool (const juce::ValueTree& node, const juce::Identifier& property, bool absent)
    {
        return static_cast<bool> (node.getProperty (property, absent));
    }

    // Mute and solo come from the sequencer, the rest from the pad's live snapshot. A pad without
    // parameters keeps the PadMixValues defaults but still gets its real mute and solo state.
    PadMixValues liveValues (const IPadManager& padManager, const SequencerModel& sequencer, int pad)
    {
        PadMixValues values;
        if (const auto* parameters = padManager.getPadParametersByIndex (pad))
        {
            const auto& live = parameters->getLiveSnapshot();
            values.volume = live.volume.get();
            values.pan = live.pan.get();
            values.filterCutoff = live.filterCutoff.get();
            values.filterResonance = live.filterResonance.get();
            values.filterEnvAmount = live.filterEnvAmount.get();
            values.ssm2044Bypass = live.ssm2044Bypass.get();
            values.chebyshevPreset = live.chebyshevPreset.get();
            values.chebyshevBypass = live.chebyshevBypass.get();
            values.attackTime = live.attackTime.get();
            values.decayTime = live.decayTime.get();
            values.sustainLevel = live.sustainLevel.get();
            values.releaseTime = live.releaseTime.get();
            values.strip.set (StripField::eqHi, live.stripEqHi.get());
            values.strip.set (StripField::eqHiMid, live.stripEqHiMid.get());
            values.strip.set (StripField::eqLoMid, live.stripEqLoMid.get());
            values.strip.set (StripField::eqLow, live.stripEqLow.get());
            values.strip.set (StripField::comp, live.stripComp.get());
            values.strip.set (StripField::fader, live.stripFader.get());
        }
        values.muted = sequencer.isPadMuted (pad);
        values.soloed = sequencer.isPadSoloed (pad);
        // Zeroed here and in storedValues(), and left out by writePad(), so a recall does not
        // touch a pad's gain.
        values.strip.set (StripField::gain, 0.0f);
        return values;
    }

    /** A missing `padMix` reads as all defaults. */
    PadMixValues storedValues (const juce::ValueTree& padMix)
    {
        const PadMixValues defaults;
        PadMixValues values;
        // The level setter leaves the range to its caller.
        values.volume = juce::jlimit (0.0f, 1.0f, readFloat (padMix, ids::volume, defaults.volume));
        // Only the level is limited here; the strip values are clamped in writePad(), and the
        // other numbers reach their setters as read.
        values.pan = readFloat (padMix, ids::pan, defaults.pan);
        values.muted = readBool (padMix, ids::padMuted, defaults.muted);
        values.soloed = readBool (padMix, ids::padSoloed, defaults.soloed);
        values.filterCutoff = readFloat (padMix, ids::filterCutoff, defaults.filterCutoff);
        values.filterResonance = readFloat (padMix, ids::filterResonance, defaults.filterResonance);
        values.filterEnvAmount = readFloat (padMix, ids::filterEnvAmount, defaults.filterEnvAmount);
        values.ssm2044Bypass = readBool (padMix, ids::ssm2044Bypass, defaults.ssm2044Bypass);
        values.chebyshevPreset = readInt (padMix, ids::chebyshevPreset, defaults.chebyshevPreset);
        values.chebyshevBypass = readBool (padMix, ids::chebyshevBypass, defaults.chebyshevBypass);
        values.attackTime = readInt (padMix, ids::attackTime, defaults.attackTime);
        values.decayTime = readInt (padMix, ids::decayTime, defaults.decayTime);
        values.sustainLevel = readInt (padMix, ids::sustainLevel, defaults.sustainLevel);
        values.releaseTime = readInt (padMix, ids::releaseTime, defaults.releaseTime);
        for (int kind = 1; kind < numStripParamKinds; ++kind)
            values.strip.values[(size_t) kind] = readFloat (padMix, stripParamId (kind), defaultStripValue (kind));
        values.strip.set (StripField::gain, 0.0f);
        return values;
    }

    /** A missing `groupMix` or `masterMix` reads as a neutral strip. */
    StripValues storedStrip (const juce::ValueTree& node)
    {
        StripValues strip;
        // Unlike a pad's strip, this one starts at kind 0, so groups and the master do take their
        // gain from the mix.
        for (int kind = 0; kind < numStripParamKinds; ++kind)
            strip.values[(size_t) kind] = readFloat (node, stripParamId (kind), defaultStripValue (kind));
        return strip;
    }

    // The number given to clampStripParam() is the strip kind and has to match the field beside
    // it, from 1 for `eqHi` to 6 for `fader`.
    void writePad (PadParameters& pad, const PadMixValues& values)
    {
        pad.setVolume (values.volume);
        pad.setPan (values.pan);
        pad.setFilterCutoff (values.filterCutoff);
        pad.setFilterResonance (values.filterResonance);
        pad.setFilterEnvAmount (values.filterEnvAmount);
        pad.setSsm2044Bypass (values.ssm2044Bypass);
        pad.setChebyshevPreset (values.chebyshevPreset);
        pad.setChebyshevBypass (values.chebyshevBypass);
        pad.setAttackTime (values.attackTime);
        pad.setDecayTime (values.decayTime);
        pad.setSustainLevel (values.sustainLevel);
        pad.setReleaseTime (values.releaseTime);
        pad.setStripEqHi (clampStripParam (1, values.strip.get (StripField::eqHi)));
        pad.setStripEqHiMid (clampStripParam (2, values.strip.get (StripField::eqHiMid)));
        pad.setStripEqLoMid (clampStripParam (3, values.strip.get (StripField::eqLoMid)));
        pad.setStripEqLow (clampStripParam (4, values.strip.get (StripField::eqLow)));
        pad.setStripComp (clampStripParam (5, values.strip.get (StripField::comp)));
        pad.setStripFader (clampStripParam (6, values.strip.get (StripField::fader)));
    }

    // Maps the target kind of mix entries and ChainChange to the controller's enum; kind 1, a
    // channel there, is the controller's group. Anything other than 0 or 1 becomes the master, so
    // callers must pass only 0, 1 or 2.
    EffectChainTarget targetOf (int kind)
    {
        return kind == 0 ? EffectChainTarget::pad : kind == 1 ? EffectChainTarget::group
                                                              : EffectChainTarget::master;
    }

    int xmlLength (const juce::ValueTree& tree)
    {
        return tree.isValid() ? tree.toXmlString().length() : 0;
    }
} // namespace

//==============================================================================
MixApplyCommand::MixApplyCommand (IPadManager* pads, SequencerModel* sequencerModel, EffectsController* effects,
                                  PadGroupModel* groups, MasterStripModel* master)
    : padManager (pads),
      sequencer (sequencerModel),
      effectsController (effects),
      groupModel (groups),
      masterMix (master)
{
}

// Pad and strip values of both states are copied here, so later edits to the mix do not alter what
// a redo writes to them. Apart from raising the effect-instance counter, the live side is left
// alone until perform().
std::unique_ptr<MixApplyCommand> MixApplyCommand::create (MixesModel* mixPool, IPadManager* pads, SequencerModel* sequencerModel,
                                                          int mixId, EffectsController* effects, PadGroupModel* groups,
                                                          MasterStripModel* master)
{
    if (mixPool == nullptr || pads == nullptr || sequencerModel == nullptr)
        return nullptr;

    const auto mix = mixPool->findMix (mixId);
    if (! mix.isValid())
        return nullptr;

    std::unique_ptr<MixApplyCommand> command (new MixApplyCommand (pads, sequencerModel, effects, groups, master));
    const MixModel stored (mix);

    for (int pad = 0; pad < numPads; ++pad)
    {
        // Taken for every pad, even one the mix has no `padMix` for: the recall sets such a pad to
        // defaults, so undo needs its values.
        command->padsBefore[(size_t) pad] = liveValues (*pads, *sequencerModel, pad);
        // The first `padMix` of the pad counts, as the capture writes it.
        command->padsStored[(size_t) pad] = storedValues (state::findChildWithKey (mix, ids::padMix, ids::index, pad));
    }

    if (groups != nullptr)
    {
        for (int group = 1; group <= numGroups; ++group)
        {
            command->stripsBefore.groups[(size_t) group] = groups->getGroupStripValues (group);
            command->stripsStored.groups[(size_t) group] = storedStrip (stored.findGroupMix (group));
        }
    }

    if (master != nullptr)
    {
        command->stripsBefore.master = master->captureStrip();
        command->stripsStored.master = storedStrip (stored.findMasterMix());
    }

    // captureChainChanges() uses the controller without checking it, so this test has to guard the
    // call.
    if (effects != nullptr)
        command->captureChainChanges (mix);

    return command;
}

void MixApplyCommand::captureChainChanges (const juce::ValueTree& mix)
{
    const auto entries = mixSnapshot::readEntries (mix);
    // Covers every stored slot, including those whose chain turns out to need no change. A slot
    // without an identity counts as 0.
    for (const auto& entry : entries)
        for (const auto& slot : entry.slots)
            effectsController->raiseNextInstanceId (static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0)));

    // Master, then channels, then pads: applySnapshot() replaces the chains in this same order,
    // for undo as well.
    captureChainChange (2, 0, entries);

    // Live channels first, in tree order, then those only the mix has; each once, and only a
    // real channel, since the controller would clamp any other number onto one.
    std::vector<int> channels;
    const auto addChannel = [&channels] (int channel)
    {
        if (mixSnapshot::isValidTarget (1, channel) && std::find (channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back (channel);
    };
    for (const auto& chain : effectsController->getChannelEffects())
        if (chain.hasType (ids::channelChain))
            addChannel (static_cast<int> (chain.getProperty (ids::channelIndex, -1)));
    // With live chains for channels 3 and 1 and mix entries for 1 and 5, the list ends up as 3, 1,
    // 5.
    for (const auto& entry : entries)
        if (entry.targetKind == 1)
            addChannel (entry.index);
    for (const auto channel : channels)
        captureChainChange (1, channel, entries);

    for (int pad = 0; pad < numPads; ++pad)
        captureChainChange (0, pad, entries);
}

// Records a change for one target, or nothing if the recall would not alter it. Where effects are
// live but the mix has no entry, the after state is an empty chain, so the recall removes them.
void MixApplyCommand::captureChainChange (int kind, int index, const std::vector<MixFxEntry>& entries)
{
    // If the mix holds two entries for the same target, the first one counts.
    const auto entry = std::find_if (entries.begin(), entries.end(), [kind, index] (const MixFxEntry& e)
                                     { return e.targetKind == kind && e.index == index; });
    const auto hasEntry = entry != entries.end();
    const auto live = effectsController->chainTree (targetOf (kind), index);

    if (! hasEntry && ! mixSnapshot::hasEffectSlots (live))
        return;

    // A deep copy, because a ValueTree shares its data by reference and later edits to the live
    // chain would otherwise change what undo restores. With no live tree an empty entry stands in,
    // so undo empties the chain again.
    auto before = live.isValid() ? live.createCopy() : mixSnapshot::makeEntry (kind, index, {});
    auto after = mixSnapshot::makeEntry (kind, index, hasEntry ? entry->slots : std::vector<juce::ValueTree> {});
    // Compares properties and children all the way down, so a chain that already matches is not
    // replaced.
    if (before.isEquivalentTo (after))
        return;

    chainChanges.push_back ({ kind, index, std::move (before), std::move (after) });
}

//==============================================================================
void MixApplyCommand::applySnapshot (int which)
{
    // Only 1 selects the stored mix; any other number gives the state before the recall.
    const auto& pads = which == 1 ? padsStored : padsBefore;
    const auto& strips = which == 1 ? stripsStored : stripsBefore;

    if (padManager != nullptr && sequencer != nullptr)
    {
        for (int pad = 0; pad < numPads; ++pad)
        {
            const auto& values = pads[(size_t) pad];
            if (auto* parameters = padManager->getPadParametersByIndex (pad))
                writePad (*parameters, values);
            // Written even for a pad without parameters, just as liveValues() reads them.
            sequencer->setPadMuted (pad, values.muted);
            sequencer->setPadSoloed (pad, values.soloed);
        }
    }

    if (groupModel != nullptr)
        for (int group = 1; group <= numGroups; ++group)
            for (int kind = 0; kind < numStripParamKinds; ++kind)
                groupModel->setGroupStripParam (group, kind, strips.groups[(size_t) group].values[(size_t) kind]);

    if (masterMix != nullptr)
        for (int kind = 0; kind < numStripParamKinds; ++kind) // the fader last
            masterMix->setStripValue (kind, strips.master.values[(size_t) kind]);

    if (effectsController != nullptr)
        for (const auto& change : chainChanges)
            effectsController->replaceChainTree (targetOf (change.targetKind), change.index, which == 1 ? change.after : change.before);

    // Called last, so a listener finds the whole mixer already switched over.
    if (onChanged)
        onChanged();
}

// Succeeds even when optional services are missing; juce::UndoManager does not keep an action
// whose perform fails.
bool MixApplyCommand::perform()
{
    applySnapshot (1);
    return true;
}

bool MixApplyCommand::undo()
{
    applySnapshot (0);
    return true;
}

// A fixed share plus the XML length of each chain kept: one change with trees of 300 and 500
// characters gives 7168 + 800 = 7968. The list does not change after create(), so the size stays
// steady while the history counts it.
int MixApplyCommand::getSizeInUnits()
{
    auto size = 7168;
    for (const auto& change : chainChanges)
        size += xmlLength (change.before) + xmlLength (change.after);
    return size;
}
} // namespace tulo
