#pragma once

#include "state/ChannelStripSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class IPadManager;
class MasterStripModel;
class PadGroupModel;
class SequencerModel;

/** The `fxTarget` texts of a chain copied into a mix. */
namespace mixFxTarget
{
    inline constexpr const char* pad = "pad";
    inline constexpr const char* channel = "channel";
    inline constexpr const char* master = "master";
} // namespace mixFxTarget

/** The operations on one stored mix (a `mix` or `mixScratch` node): capture of the live
    mixing state, and reading and writing its pad, group and master strips and its copies of
    effect chains. Built over a node handle, which may be detached from the tree; it owns
    nothing else and writes without an undo manager. Message thread only. */
class MixModel
{
public:
    explicit MixModel (juce::ValueTree mixNode);

    /** Captures every pad's mix values, the groups and master that are not neutral, and every
        chain that holds an effect. Only adds and overwrites. The group and master models are
        optional; without them groups and master are not captured. */
    void defineMix (const IPadManager& padManager,
                    const SequencerModel& sequencer,
                    const juce::ValueTree& channelEffects,
                    const juce::ValueTree& masterEffects,
                    const PadGroupModel* groups,
                    const MasterStripModel* master);

    //==============================================================================
    juce::ValueTree getOrCreatePadMix (int pad);
    juce::var getPadMixProperty (int pad, const juce::Identifier& property, const juce::var& defaultValue) const;

    float getPadStripFader (int pad) const;
    float getPadStripComp (int pad) const;
    float getPadStripEqLow (int pad) const;
    float getPadStripEqLoMid (int pad) const;
    float getPadStripEqHiMid (int pad) const;
    float getPadStripEqHi (int pad) const;

    void setPadStripFader (int pad, float gain);
    void setPadStripComp (int pad, float amount);
    void setPadStripEqLow (int pad, float db);
    void setPadStripEqLoMid (int pad, float db);
    void setPadStripEqHiMid (int pad, float db);
    void setPadStripEqHi (int pad, float db);

    /** The pad's strip from its `padMix`, unclamped; pads have no gain, so it reads 0. */
    ChannelStripSettings readStrip (int pad) const;

    //==============================================================================
    juce::ValueTree findGroupMix (int group) const;
    juce::ValueTree findMasterMix() const;
    ChannelStripSettings readGroupMixStrip (int group) const;
    ChannelStripSettings readMasterMixStrip() const;
    void setGroupMixStrip (int group, const ChannelStripSettings& strip);
    void setMasterMixStrip (const ChannelStripSettings& strip);

    /** Appends a `mixFx` copy of the chain's `effectSlot` children; an invalid or empty chain
        leaves no trace. */
    void writeMixFx (const juce::String& target, int index, const juce::ValueTree& chain);

    const juce::ValueTree& getTree() const noexcept { return mixTree; }

private:
    float readPadStrip (int pad, int kind) const;
    void writePadStrip (int pad, int kind, float value);

    juce::ValueTree mixTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixModel)
};
} // namespace tulo
