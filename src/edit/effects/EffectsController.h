#pragma once

#include "effects/EffectType.h"
#include "effects/chain/EffectChainTarget.h"
#include "effects/chain/IEffectChainSet.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EditHistory;
class Effect;
class EffectChain;
class EffectPresetStore;
class IPadManager;

/** The one way the rest of the system edits effect chains. Each of the 65 targets (pads
    0..31, groups 1..32, the master) has a live chain and a node in the project tree; a chain
    changes only by a change of its node followed by a rebuild of the live chain from it.
    User edits are undoable steps that carry the whole chain tree before and after; the live
    setters change a running effect without touching the tree, for MIDI and macros.

    Every operation runs on the message thread. Indices out of range are clamped. */
class EffectsController
{
public:
    class ChainListener
    {
    public:
        virtual ~ChainListener() = default;
        virtual void chainChanged (EffectChainTarget target, int index) = 0;
    };

    /** Appends the missing `channelEffects` and `masterEffects` to the root; the owner calls
        `bindToProjectState` next. */
    EffectsController (juce::ValueTree projectRoot, IPadManager& padManager, IEffectChainSet& chains, EditHistory& history);
    ~EffectsController();

    /** Binds every live chain to its node of the current project and rebuilds them all; after
        construction, a load and a new project. */
    void bindToProjectState();

    void addListener (ChainListener* listener);
    void removeListener (ChainListener* listener);

    //==============================================================================
    EffectChain& chainFor (EffectChainTarget target, int index);
    juce::ValueTree chainTree (EffectChainTarget target, int index) const;
    juce::ValueTree getOrCreateChainTree (EffectChainTarget target, int index);
    juce::ValueTree slotTree (EffectChainTarget target, int index, int slotIndex) const;
    Effect* findEffect (EffectChainTarget target, int index, juce::int64 id);

    /** The non-zero ids of the slots at indices 0..7, in index order. */
    std::vector<juce::int64> slotInstanceIds (EffectChainTarget target, int index) const;

    /** Makes the target's node equal to the tree in place, rebuilds the live chain and tells
        the listeners. What the chain command does on perform and undo. */
    void replaceChainTree (EffectChainTarget target, int index, const juce::ValueTree& newChainTree);

    //==============================================================================
    bool setWetDryLive (EffectChainTarget target, int index, juce::int64 id, float wet);
    bool setParamLive (EffectChainTarget target, int index, juce::int64 id, const juce::String& paramId, float value);
    float gainReductionDb (EffectChainTarget target, int index, juce::int64 id);

    /** Writes every live hosted plug-in's own state into its slot, before a save. */
    void captureOpaqueStates();

    /** "Pad 3 FX 2 Name" and the like; empty when no slot at 0..7 carries the id. */
    juce::String targetLabel (juce::int64 id);

    /** Created on first use, over the machine settings file. */
    EffectPresetStore& presetStore();

    //==============================================================================
    // Undoable edits; each records one step, or none when it changes nothing.

    juce::int64 addEffect (EffectChainTarget target, int index, EffectType type, int slotIndex);
    juce::int64 addHostedEffect (EffectChainTarget target, int index, const juce::PluginDescription& description, int slotIndex);
    void removeEffect (EffectChainTarget target, int index, juce::int64 id);
    void reorderEffect (EffectChainTarget target, int index, juce::int64 id, int newSlotIndex);
    void setBypass (EffectChainTarget target, int index, juce::int64 id, bool bypass);
    void setWetDry (EffectChainTarget target, int index, juce::int64 id, float wet);
    void setParam (EffectChainTarget target, int index, juce::int64 id, const juce::String& paramId, float value);
    void setSidechainSource (EffectChainTarget target, int index, juce::int64 id, const juce::String& source);
    void setHostedKnobParams (EffectChainTarget target, int index, juce::int64 id, const juce::StringArray& knobs);
    void applyEffectPreset (EffectChainTarget target, int index, juce::int64 id, const juce::ValueTree& preset);
    void applyChainPreset (EffectChainTarget target, int index, const juce::ValueTree& preset);

    void saveChainPreset (const juce::String& name, EffectChainTarget target, int index);
    void saveEffectPreset (const juce::String& name, EffectChainTarget target, int index, juce::int64 id);
    /** Type 0 deletes the chain preset of the name, any other the effect preset of that type. */
    void deletePreset (const juce::String& name, int type);

    //==============================================================================
    /** The first `effectSlot` of the chain with the id; invalid when none. */
    static juce::ValueTree findSlotById (const juce::ValueTree& chain, juce::int64 id);

    /** A negative request takes the lowest free index 0..15; a request of 0..15 is kept when
        free; -1 otherwise. */
    static int findFreeSlotIndex (const juce::ValueTree& chain, int requested);

    juce::int64 getNextInstanceId() const noexcept { return nextInstanceId; }
    /** Raises the counter to at least the id, so that later effects never reuse it. */
    void raiseNextInstanceId (juce::int64 id) noexcept;

    const juce::ValueTree& getChannelEffects() const noexcept { return channelEffects; }
    const juce::ValueTree& getMasterEffects() const noexcept { return masterEffects; }

private:
    using Mutator = std::function<void (juce::ValueTree&)>;

    /** The slot's `effectInstanceId`; 0 when it has none. */
    static juce::int64 instanceIdOf (const juce::ValueTree& slot);
    /** The slot's `slotIndex`, or the given value when it has none. */
    static int slotIndexOf (const juce::ValueTree& slot, int absent);

    bool editChain (EffectChainTarget target, int index, const juce::String& label, const Mutator& mutator);
    void editSlot (EffectChainTarget target, int index, juce::int64 id, const juce::String& label, std::function<void (juce::ValueTree&)> change);
    juce::ValueTree padNode (int pad) const;
    juce::ValueTree makeEmptyChain (EffectChainTarget target, int index) const;
    void raiseOver (const juce::ValueTree& chain) noexcept;
    void wireHostedReadyFanOut (EffectChain& chain, EffectChainTarget target, int index);
    void notifyChainChanged (EffectChainTarget target, int index);
    juce::ValueTree makeBuiltInSlot (EffectType type, const juce::String& key, int slotIndex, juce::int64 id) const;

    std::vector<ChainListener*> listeners; // in order of adding; no lock, message thread
    juce::ValueTree projectState;
    juce::ValueTree channelEffects;
    juce::ValueTree masterEffects;
    IPadManager& padManager;
    IEffectChainSet& chains;
    EditHistory& history;
    juce::int64 nextInstanceId = 0;
    std::unique_ptr<EffectPresetStore> presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsController)
};
} // namespace tulo
