#pragma once

#include "effects/chain/EffectChainTarget.h"
#include "state/BankSwitchListener.h"
#include "state/ChannelStripSettings.h"
#include "ui/mixer/MixerStripRef.h"
#include "ui/mixer/PadInstrumentName.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace tulo
{
class IPadManager;
class MasterStripModel;
class PadGroupModel;
class SequencerModel;

/** What the desk shows: the master first, then the groups in use, then the loaded pads of the
    current view, with what exists but is not shown counted. */
struct MixerStripList
{
    std::vector<MixerStripRef> refs;
    bool anySoloed = false;
    int hiddenChannelCount = 0;
};

/** True when the chain holds a slot of a known effect type that is not bypassed. */
bool chainHasActiveEffect (const juce::ValueTree& chain);

/** The colour of a group without a stored one: six hues, and each further run of six shifted,
    alternately lighter and darker and less saturated. Groups outside 1..32 take the nearest. */
juce::uint32 defaultGroupColour (int group);

/** The model behind the mixer desk: turns the project into the desk's strips and answers the
    per-strip questions, keeps the desk's bank view on the machine's bank, and tells its
    listeners when anything the desk shows may have changed. It edits nothing but the active
    bank; edits come back to it through the project tree, which it watches (segment events
    excepted, so recording never wakes the desk, and the active bank, which comes through the
    bank listener). Message thread only. */
class MixerViewModel : private juce::ValueTree::Listener, private BankSwitchListener
{
public:
    /** Each may be null or unset; a missing one gives neutral answers. */
    struct Services
    {
        IPadManager* padManager = nullptr;
        PadGroupModel* groupModel = nullptr;
        MasterStripModel* mixModel = nullptr;
        SequencerModel* sequencerModel = nullptr;
        std::function<juce::ValueTree (EffectChainTarget target, int index)> chainTreeFor;
        juce::ValueTree projectState;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mixerChanged() = 0;
        /** The banks were rebuilt as a whole (a project load, a bank cleared or restored). */
        virtual void mixerReset() {}
        /** The machine's bank changed, or the selected pad moved to another bank. */
        virtual void bankChanged (int /*bank*/) {}
    };

    /** The desk's bank views besides the banks 0..3. */
    static constexpr int allPadsView = -1;
    static constexpr int groupsView = -2;

    explicit MixerViewModel (Services services);
    ~MixerViewModel() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    int getBankView() const noexcept { return bankView; }
    /** All pads (-1), groups (-2) or a bank, clamped to 0..3; a bank also becomes the
        machine's active bank. Listeners hear of a change of view only. A bank view follows
        the machine's switches, but a notice of one is never written back. */
    void setBankView (int view);

    MixerStripList stripTargets() const;
    bool isStripVisible (const MixerStripRef& ref) const;
    /** A group earns a strip with two pads or more, or with one pad and settings or an
        active effect of its own. */
    bool isGroupInUse (int group) const;
    bool anyGroupInUse() const;
    int groupPadCount (int group) const;

    ChannelStripSettings stripValues (const MixerStripRef& ref) const;
    /** A group is muted when all its pads are, soloed when one is. */
    bool isStripMuted (const MixerStripRef& ref) const;
    bool isStripSoloed (const MixerStripRef& ref) const;
    bool isStripSilenced (const MixerStripRef& ref, bool anySoloed) const;
    bool stripHasEffects (const MixerStripRef& ref) const;
    static EffectChainTarget chainTargetOf (const MixerStripRef& ref) noexcept;
    static int chainIndexOf (const MixerStripRef& ref) noexcept;

    float padVolume (int pad) const;
    int padGroup (int pad) const;
    bool isPadInSharedGroup (int pad) const;
    /** A sample or a hosted instrument. */
    bool isPadLoaded (int pad) const;

    juce::uint32 groupColour (int group) const;
    /** The number, and " - " and the name when the group has one. */
    juce::String groupLabel (int group) const;
    juce::String stripName (const MixerStripRef& ref) const;
    /** "G3" for a group, "A1" .. "D8" for a pad, empty for the master. */
    static juce::String stripNumberText (const MixerStripRef& ref);

private:
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    void banksWillReload() override;
    void banksReloaded (int activeBank) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void valueTreeParentChanged (juce::ValueTree& tree) override;

    static int clampView (int view) noexcept;
    /** Stores the view and tells the listeners, leaving the machine's bank alone. */
    void showView (int view);
    void treeChanged (const juce::ValueTree& tree);
    void notifyChanged();
    bool anyPadFlag (int group, bool muted, bool all) const;

    Services services;
    juce::ListenerList<Listener> listeners;
    bool suppressed = false;
    int bankView = allPadsView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerViewModel)
};
} // namespace tulo
