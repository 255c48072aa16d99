#pragma once

#include "edit/MixSnapshot.h"
#include "state/ChannelStripSettings.h"
#include "state/MachineCounts.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EffectsController;
class IPadManager;
class MasterStripModel;
class MixesModel;
class PadGroupModel;
class SequencerModel;

/** The seven strip values of one strip, in kind order. */
using StripValues = ChannelStripSettings;

/** The groups' strips (index 0 is never read or written; 1..32 are the groups) and the
    master's. A fresh set holds neutral strips. */
struct StripSet
{
    std::array<StripValues, numGroups + 1> groups {};
    StripValues master {};
};

/** One pad's values as a mix recalls them; the strip's gain is carried but never applied. */
struct PadMixValues
{
    float volume = 1.0f;
    float pan = 0.0f;
    bool muted = false;
    bool soloed = false;
    float filterCutoff = 500.0f;
    float filterResonance = 3.2f;
    float filterEnvAmount = 100.0f;
    bool ssm2044Bypass = true;
    std::int32_t chebyshevPreset = 1;
    bool chebyshevBypass = true;
    std::int32_t attackTime = 0;
    std::int32_t decayTime = 31;
    std::int32_t sustainLevel = 0;
    std::int32_t releaseTime = 0;
    StripValues strip {};
};

/** One effect chain a recall replaces: the target (0 pad, 1 channel, 2 master), its index and
    the chain tree before and after, both owned here. */
struct ChainChange
{
    std::int32_t targetKind = 0;
    std::int32_t index = 0;
    juce::ValueTree before;
    juce::ValueTree after;
};

/** Recalls a stored mix (or the A/B alternate) onto the live mixer: every pad's level, pan,
    mute, solo, filter, envelope and strip, the group and master strips, and the effect chains
    that differ. Holds both states, so undo puts the mixer back as it was. The services are
    not owned and may be missing: each missing one skips its part. Message thread only. */
class MixApplyCommand : public juce::UndoableAction
{
public:
    /** Null without a pool, pad manager or sequencer, or when the pool holds no mix (stored
        or alternate) with the identity. Raises the effect-instance counter over the stored
        effects, so effects made later never take their identities. */
    static std::unique_ptr<MixApplyCommand> create (MixesModel* mixPool, IPadManager* padManager, SequencerModel* sequencer,
                                                    int mixId, EffectsController* effectsController, PadGroupModel* groupModel,
                                                    MasterStripModel* masterMix);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    /** 1 writes the stored mix, 0 the state before the recall. */
    void applySnapshot (int which);

    const std::vector<ChainChange>& getChainChanges() const noexcept { return chainChanges; }

    /** Called after every perform and undo; may be empty. It must not hold a view that can go
        away while the history keeps this command. */
    std::function<void()> onChanged;

private:
    MixApplyCommand (IPadManager*, SequencerModel*, EffectsController*, PadGroupModel*, MasterStripModel*);

    void captureChainChanges (const juce::ValueTree& mix);
    void captureChainChange (int kind, int index, const std::vector<MixFxEntry>& entries);

    IPadManager* padManager;
    SequencerModel* sequencer;
    EffectsController* effectsController;
    PadGroupModel* groupModel;
    MasterStripModel* masterMix;
    std::array<PadMixValues, numPads> padsBefore {};
    std::array<PadMixValues, numPads> padsStored {};
    StripSet stripsBefore;
    StripSet stripsStored;
    std::vector<ChainChange> chainChanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixApplyCommand)
};
} // namespace tulo
