#pragma once

#include "state/ChannelStripSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
class MasterFaderTarget;

/** The master bus strip. Kinds 0..5 live in the `master` node; the fader (kind 6) is the
    engine's master fader gain, which this model reads and sets directly.

    A fader value written before the engine is attached is held here and handed to the engine
    when it is attached, so that no write is lost during start-up or a reload. Holds handles
    only and writes without an undo manager. Message thread only. */
class MasterStripModel
{
public:
    explicit MasterStripModel (juce::ValueTree& projectState);

    /** Finds (or creates and appends) the `master` node; called again after a project load. */
    void attachMasterNode();
    /** Writes 0 for each of kinds 0..5 that the node lacks. */
    void ensureStripDefaults();

    /** The engine that owns the master fader, or null to detach. A fader value written while
        no engine was attached is pushed to the new engine; otherwise its own value stands.
        The engine must outlive the attachment. */
    void attachEngine (MasterFaderTarget* engine);
    MasterFaderTarget* getEngine() const noexcept { return engine; }

    /** Kind 6 reads the engine's fader (or the held value, 1 until written); other kinds the
        stored value unclamped, or the kind's default. */
    float getStripValue (int kind) const;
    /** Clamps; kind 6 goes to the engine, a default value removes the stored property. */
    void setStripValue (int kind, float value);

    ChannelStripSettings captureStrip() const;
    /** True when the node exists and any of kinds 0..5 is not exactly 0. */
    bool hasNonZeroFields() const;
    /** Neutral for a stored mix: no value of kinds 0..5 other than 0, and a fader of exactly 1. */
    bool isNeutral() const;

    const juce::ValueTree& getMasterTree() const noexcept { return master; }

private:
    juce::ValueTree& projectState;
    juce::ValueTree master;
    MasterFaderTarget* engine = nullptr;
    std::optional<float> heldFader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterStripModel)
};
} // namespace tulo
