/*
 * Builds the strip list of the mixer desk from the project and answers questions about each strip.
 * Changes arrive by two paths: callbacks from the project tree, filtered in treeChanged, and bank
 * notices from the pad manager. Both end in calls to the listeners, which can then read the new
 * state through stripTargets and the per-strip queries. Apart from the bank view and the reload
 * flag no desk state is stored here, so each query reads the services afresh and falls back to a
 * neutral answer when one is missing.
 */
#include "ui/mixer/MixerViewModel.h"

#include "edit/PadLookup.h"
#include "effects/EffectCatalogue.h"
#include "engine/SampleNames.h"
#include "state/CallListeners.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    /** Segment events change with every recorded hit; the desk shows none of them. */
    bool isInSegments (juce::ValueTree tree)
    {
        // The walk starts at the node itself and climbs to the root, so a change at any depth
        // below a segments node is recognised. An invalid tree ends the loop at once and gives
        // false.
        for (; tree.isValid(); tree = tree.getParent())
            if (tree.hasType (ids::segments))
                return true;
        return false;
    }
} // namespace

bool chainHasActiveEffect (const juce::ValueTree& chain)
{
    // An invalid chain has no children to loop over and so gives false. A slot without a bypass
    // property counts as active.
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot) && effectCatalogue::typeForKey (slot[ids::effectType].toString()) != EffectType::none
            && ! static_cast<bool> (slot.getProperty (ids::bypass, false)))
            return true;
    return false;
}

juce::uint32 defaultGroupColour (int group)
{
    // A group picks its base hue by position within its run of six. Group 8 has i = 7, so it takes
    // palette entry 1 in run 1; group 32 has i = 31, entry 1 in run 5.
    static constexpr juce::uint32 palette[] = { 0xffd82a2a, 0xff2a62d8, 0xffe8c42b, 0xff35a84c, 0xffe87a1e, 0xff8a45c8 };
    const auto i = juce::jlimit (0, numGroups - 1, group - 1);
    const juce::Colour base (palette[i % 6]);
    const auto run = i / 6;
    if (run == 0)
        return base.getARGB();

    // Each run moves the hue on by 0.028 of the colour circle, so groups 2, 8 and 14 stay related
    // but differ. Subtracting the floor keeps the result within 0 to 1.
    auto hue = base.getHue() + static_cast<float> (run) * 0.028f;
    hue -= std::floor (hue);
    const auto shifted = juce::Colour (hue, base.getSaturation(), base.getBrightness(), base.getFloatAlpha());

    // The factor shrinks with the run: about 0.90 for run 1 and 0.82 for run 2. Odd runs close
    // part of the gap to 255, so a channel of 0 becomes 25 in run 1; even runs scale towards
    // black, so 255 becomes 209 in run 2.
    const auto f = 1.0 / (1.0 + 0.11 * run);
    const auto shade = [f, lighter = (run % 2) != 0] (juce::uint8 c)
    {
        const auto value = lighter ? 255.0 - (255.0 - c) * f : c * f;
        return static_cast<juce::uint8> (static_cast<int> (value));
    };
    const auto shaded = juce::Colour (shade (shifted.getRed()), shade (shifted.getGreen()), shade (shifted.getBlue()));
    // Run 1 keeps its full saturation; each later run loses another 4.5 percent, which leaves 0.82
    // in run 5.
    const auto saturation = 1.0f - static_cast<float> (run - 1) * 0.09f * 0.5f;
    return shaded.withMultipliedSaturation (saturation).withAlpha (static_cast<juce::uint8> (255)).getARGB();
}

//==============================================================================
MixerViewModel::MixerViewModel (Services s) : services (std::move (s))
{
    // The listener hangs on this ValueTree member and hears its whole subtree. The destructor has
    // to remove it from the same member, not from another tree object that refers to the same
    // data.
    services.projectState.addListener (this);
    if (services.padManager != nullptr)
        services.padManager->addListener (this);
}

MixerViewModel::~MixerViewModel()
{
    // The pad manager is reached through a plain pointer here, so it must outlive this model.
    if (services.padManager != nullptr)
        services.padManager->removeListener (this);
    services.projectState.removeListener (this);
}

void MixerViewModel::notifyChanged()
{
    callListeners (listeners, [] (Listener& l)
                   { l.mixerChanged(); });
}

void MixerViewModel::setBankView (int view)
{
    view = clampView (view);
    // The groups and all-pads views are negative and leave the machine's bank alone. The
    // comparison avoids asking for a switch to the bank that is already active.
    if (view >= 0 && services.padManager != nullptr && services.padManager->getActiveBank() != view)
        services.padManager->setActiveBank (view);
    showView (view);
}

int MixerViewModel::clampView (int view) noexcept
{
    // The two special views must be let through before the clamp, which would turn both into bank
    // 0. Any other value lands on a bank: 7 becomes 3 and -5 becomes 0.
    return view == allPadsView || view == groupsView ? view : juce::jlimit (0, numBanks - 1, view);
}

void MixerViewModel::showView (int view)
{
    // An unchanged view ends here without a notification, so a bank notice that confirms the view
    // already set does not wake the listeners a second time.
    if (view == bankView)
        return;
    bankView = view;
    notifyChanged();
}

//==============================================================================
void MixerViewModel::bankSwitched (int bank)
{
    // A notice reports a switch the pad manager has made. Switches queued together arrive after
    // the last of them, so only the notice naming the active bank is still true; and one
    // written back would queue a switch again, and a run of stale notices would go on for ever.
    if (services.padManager != nullptr && services.padManager->getActiveBank() != bank)
        return;
    // Only a desk that shows a bank follows the switch; the all-pads and groups views stay as they
    // are. bankChanged goes out in either case, after any mixerChanged from showView.
    if (bankView >= 0)
        showView (clampView (bank));
    callListeners (listeners, [bank] (Listener& l)
                   { l.bankChanged (bank); });
}

void MixerViewModel::selectedPadChanged (int pad)
{
    // The unsigned cast folds both range checks into one: -1 becomes a huge number and is rejected
    // like a pad past the end. With 8 pads to a bank, pad 17 then reports bank 2.
    if (static_cast<unsigned> (pad) >= static_cast<unsigned> (numPads))
        return;
    callListeners (listeners, [bank = pad / padsPerBank] (Listener& l)
                   { l.bankChanged (bank); });
}

// From here until banksReloaded, tree changes are dropped, so a rebuild that touches many nodes
// costs the listeners one refresh and not one for each node. The two calls must come as a pair, or
// the desk stays deaf to the tree.
void MixerViewModel::banksWillReload() { suppressed = true; }

void MixerViewModel::banksReloaded (int)
{
    // The flag is cleared before the listeners run, so tree changes made in their callbacks are
    // heard again. The plain refresh comes first, then the reset.
    suppressed = false;
    notifyChanged();
    callListeners (listeners, [] (Listener& l)
                   { l.mixerReset(); });
}

void MixerViewModel::treeChanged (const juce::ValueTree& tree)
{
    if (! suppressed && ! isInSegments (tree))
        notifyChanged();
}

void MixerViewModel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The machine's bank reaches the desk through bankSwitched, in its turn after the switch.
    if (property == ids::activeBank && tree.hasType (ids::pads))
        return;
    treeChanged (tree);
}
// The parent is tested, not the child, because a removed child is already detached and could no
// longer be traced up to a segments node.
void MixerViewModel::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) { treeChanged (parent); }
void MixerViewModel::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) { treeChanged (parent); }
void MixerViewModel::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) { treeChanged (parent); }
void MixerViewModel::valueTreeParentChanged (juce::ValueTree& tree) { treeChanged (tree); }

//==============================================================================
MixerStripList MixerViewModel::stripTargets() const
{
    MixerStripList list;
    // Room for the longest possible list, so the vector never reallocates while it fills.
    list.refs.reserve (1 + numGroups + numPads);
    list.refs.push_back ({ MixerStripRef::master, -1 });

    for (int group = 1; group <= numGroups; ++group)
    {
        // Use is tested before visibility, so a group that has not earned a strip is left out of
        // the hidden count too. The same holds for pads that are not loaded.
        if (! isGroupInUse (group))
            continue;
        const MixerStripRef ref { MixerStripRef::group, group };
        if (isStripVisible (ref))
            list.refs.push_back (ref);
        else
            ++list.hiddenChannelCount;
    }

    for (int pad = 0; pad < numPads; ++pad)
    {
        if (! isPadLoaded (pad))
            continue;
        if (bankView == allPadsView || (bankView >= 0 && pad / padsPerBank == bankView))
            list.refs.push_back ({ MixerStripRef::pad, pad });
        else
            ++list.hiddenChannelCount;
    }

    // The scan covers all pads, hidden and empty ones included, because a solo outside the current
    // view still silences the strips in it. It stops at the first soloed pad.
    if (services.sequencerModel != nullptr)
        for (int pad = 0; pad < numPads && ! list.anySoloed; ++pad)
            list.anySoloed = services.sequencerModel->isPadSoloed (pad);
    return list;
}

bool MixerViewModel::isStripVisible (const MixerStripRef& ref) const
{
    if (bankView == allPadsView || ref.kind == MixerStripRef::master)
        return true;
    if (bankView == groupsView)
        return ref.kind == MixerStripRef::group;
    // The sign test matters because integer division rounds towards zero: index -1 divided by 8
    // gives 0 and would otherwise pass as a pad of bank 0.
    if (ref.kind == MixerStripRef::pad)
        return ref.index / padsPerBank == bankView && ref.index >= 0;
    if (ref.kind != MixerStripRef::group || services.groupModel == nullptr)
        return false;
    // A group belongs to a bank view as soon as one member lies in that bank, so a group with pads
    // 3 and 9 shows in banks 0 and 1.
    for (const auto pad : services.groupModel->buildMembership (ref.index))
        if (pad / padsPerBank == bankView)
            return true;
    return false;
}

bool MixerViewModel::isGroupInUse (int group) const
{
    if (services.groupModel == nullptr)
        return false;
    const auto count = groupPadCount (group);
    if (count > 1)
        return true;
    if (count != 1)
        return false;
    if (! services.groupModel->getGroupStripValues (group).isNeutral())
        return true;
    // The function is tested first because calling an empty std::function throws.
    return services.chainTreeFor && chainHasActiveEffect (services.chainTreeFor (EffectChainTarget::group, group));
}

bool MixerViewModel::anyGroupInUse() const
{
    for (int group = 1; group <= numGroups; ++group)
        if (isGroupInUse (group))
            return true;
    return false;
}

int MixerViewModel::groupPadCount (int group) const
{
    return services.groupModel != nullptr ? static_cast<int> (services.groupModel->buildMembership (group).size()) : 0;
}

//==============================================================================
ChannelStripSettings MixerViewModel::stripValues (const MixerStripRef& ref) const
{
    switch (ref.kind)
    {
        case MixerStripRef::master:
            if (services.mixModel != nullptr)
                return services.mixModel->captureStrip();
            break;
        case MixerStripRef::group:
            if (services.groupModel != nullptr)
                return services.groupModel->getGroupStripValues (ref.index);
            break;
        case MixerStripRef::pad:
            if (const auto* parameters = validPad (ref.index) && services.padManager != nullptr
                                             ? services.padManager->getPadParametersByIndex (ref.index)
                                             : nullptr)
            {
                // A pad's gain is its volume, not a strip value.
                const auto& live = parameters->getLiveSnapshot();
                // Copies the pad's live values into the same form that groups and the master
                // deliver, so callers can treat all strips alike. The volume itself is read
                // through padVolume.
                ChannelStripSettings values;
                values.set (StripField::gain, 0.0f);
                values.set (StripField::eqHi, live.stripEqHi.get());
                values.set (StripField::eqHiMid, live.stripEqHiMid.get());
                values.set (StripField::eqLoMid, live.stripEqLoMid.get());
                values.set (StripField::eqLow, live.stripEqLow.get());
                values.set (StripField::comp, live.stripComp.get());
                values.set (StripField::fader, live.stripFader.get());
                return values;
            }
            break;
        default: break;
    }
    return {};
}

// Checks the members of a group for one flag: muted picks mute over solo, and all asks for every
// pad instead of at least one.
bool MixerViewModel::anyPadFlag (int group, bool muted, bool all) const
{
    if (services.groupModel == nullptr || services.sequencerModel == nullptr)
        return false;
    const auto pads = services.groupModel->buildMembership (group);
    // An empty group must leave here, since std::all_of is true for an empty range and the group
    // would read as muted.
    if (pads.empty())
        return false;
    const auto flagOf = [this, muted] (int pad)
    { return muted ? services.sequencerModel->isPadMuted (pad) : services.sequencerModel->isPadSoloed (pad); };
    return all ? std::all_of (pads.begin(), pads.end(), flagOf) : std::any_of (pads.begin(), pads.end(), flagOf);
}

bool MixerViewModel::isStripMuted (const MixerStripRef& ref) const
{
    if (services.sequencerModel == nullptr)
        return false;
    if (ref.kind == MixerStripRef::pad)
        return services.sequencerModel->isPadMuted (ref.index);
    return ref.kind == MixerStripRef::group && anyPadFlag (ref.index, true, true);
}

bool MixerViewModel::isStripSoloed (const MixerStripRef& ref) const
{
    if (services.sequencerModel == nullptr)
        return false;
    if (ref.kind == MixerStripRef::pad)
        return services.sequencerModel->isPadSoloed (ref.index);
    return ref.kind == MixerStripRef::group && anyPadFlag (ref.index, false, false);
}

bool MixerViewModel::isStripSilenced (const MixerStripRef& ref, bool anySoloed) const
{
    if (ref.kind == MixerStripRef::master)
        return false;
    // Mute wins over solo. While something is soloed, each strip that is not soloed counts as
    // silenced as well. The caller passes anySoloed in, so the scan of all pads in stripTargets
    // need not run again for each strip.
    return isStripMuted (ref) || (anySoloed && ! isStripSoloed (ref));
}

bool MixerViewModel::stripHasEffects (const MixerStripRef& ref) const
{
    return services.chainTreeFor && chainHasActiveEffect (services.chainTreeFor (chainTargetOf (ref), chainIndexOf (ref)));
}

EffectChainTarget MixerViewModel::chainTargetOf (const MixerStripRef& ref) noexcept
{
    if (ref.kind == MixerStripRef::pad)
        return EffectChainTarget::pad;
    return ref.kind == MixerStripRef::group ? EffectChainTarget::group : EffectChainTarget::master;
}

// The master's strip index is -1, but its chain is asked for with index 0.
int MixerViewModel::chainIndexOf (const MixerStripRef& ref) noexcept { return ref.kind == MixerStripRef::master ? 0 : ref.index; }

//==============================================================================
float MixerViewModel::padVolume (int pad) const
{
    const auto* parameters = validPad (pad) && services.padManager != nullptr ? services.padManager->getPadParametersByIndex (pad) : nullptr;
    // Without parameters the pad reads as full volume, 1.0.
    return parameters != nullptr ? parameters->getLiveSnapshot().volume.get() : 1.0f;
}

int MixerViewModel::padGroup (int pad) const
{
    const auto* parameters = validPad (pad) && services.padManager != nullptr ? services.padManager->getPadParametersByIndex (pad) : nullptr;
    return parameters != nullptr ? PadGroupModel::groupOfPad (parameters->getTree()) : 1;
}

bool MixerViewModel::isPadInSharedGroup (int pad) const
{
    // padGroup answers 1 for a pad it cannot look up, so without this check an invalid pad would
    // be judged by the size of group 1.
    if (! validPad (pad) || services.padManager == nullptr)
        return false;
    return groupPadCount (padGroup (pad)) > 1;
}

bool MixerViewModel::isPadLoaded (int pad) const
{
    if (! validPad (pad) || services.padManager == nullptr)
        return false;
    const auto* parameters = services.padManager->getPadParametersByIndex (pad);
    return parameters != nullptr && (parameters->getSampleId().isNotEmpty() || padHasInstrument (*services.padManager, pad));
}

//==============================================================================
juce::uint32 MixerViewModel::groupColour (int group) const
{
    if (services.groupModel != nullptr && services.groupModel->hasValidGroupColour (group))
        return services.groupModel->getGroupColour (group, juce::Colour (defaultGroupColour (group))).getARGB();
    return defaultGroupColour (group);
}

juce::String MixerViewModel::groupLabel (int group) const
{
    juce::String label (group);
    if (services.groupModel != nullptr && services.groupModel->hasGroupName (group))
        label << " - " << services.groupModel->getGroupDisplayName (group);
    return label;
}

juce::String MixerViewModel::stripName (const MixerStripRef& ref) const
{
    switch (ref.kind)
    {
        case MixerStripRef::master: return "Master";
        case MixerStripRef::group:
            return services.groupModel != nullptr ? services.groupModel->getGroupDisplayName (ref.index)
                                                  : PadGroupModel::defaultGroupName (ref.index);
        case MixerStripRef::pad: break;
        default: return {};
    }

    // Names are tried from the most specific down: the pad's own name, its sample, its instrument,
    // and last the pad number such as "C2". An invalid pad gets an empty name.
    if (! validPad (ref.index) || services.padManager == nullptr)
        return {};
    const auto* parameters = services.padManager->getPadParametersByIndex (ref.index);
    if (parameters == nullptr)
        return {};
    if (const auto name = parameters->getTree()[ids::padName].toString(); name.isNotEmpty())
        return name;
    if (const auto sample = samplenames::padDisplayName (*parameters); sample.isNotEmpty())
        return sample;
    if (padHasInstrument (*services.padManager, ref.index))
    {
        const auto instrument = padInstrumentName (*services.padManager, ref.index);
        return instrument.isNotEmpty() ? instrument : juce::String ("Instrument");
    }
    return stripNumberText (ref);
}

juce::String MixerViewModel::stripNumberText (const MixerStripRef& ref)
{
    if (ref.kind == MixerStripRef::group)
        return "G" + juce::String (ref.index);
    // Pad 17 gives 17 / 8 = 2, the letter C, and 17 % 8 + 1 = 2, so "C2". The range check keeps
    // the letter within the banks.
    if (ref.kind == MixerStripRef::pad && validPad (ref.index))
        return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + ref.index / padsPerBank))
               + juce::String (ref.index % padsPerBank + 1);
    return {};
}
} // namespace tulo
