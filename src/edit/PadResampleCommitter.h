#pragma once

#include "edit/ResampleCommand.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EditHistory;
class IPadManager;
class ISampleCommitter;

/** Turns a finished resample render of a pad into one undoable "Resample" step that replaces
    the pad's sample, with whatever follow-up actions the machine view adds. Keeps no state
    between commits; the hooks are the machine view's. Message thread only. */
class PadResampleCommitter
{
public:
    using LabelHook = std::function<void (const juce::String& label)>;
    /** Undoable actions that join the step, for a pad whose pitch the render took over (the
        pitch difference in semitones). */
    using FollowUpHook = std::function<std::vector<std::unique_ptr<juce::UndoableAction>> (int pad, float pitchDifference)>;
    /** A frame of the render at which the pad should end; outside 1..length − 1 keeps it all. */
    using EndHook = std::function<int (int pad, double sampleRate)>;
    /** The pad's chain as the command keeps it. */
    using StateHook = std::function<juce::ValueTree (int pad)>;
    using CommandHook = ResampleCommand::ChainChanged;

    /** commit's results. */
    static constexpr int committed = 0;
    static constexpr int padHasNoSample = 1;
    static constexpr int emptyRender = 2;
    static constexpr int refused = 3;

    explicit PadResampleCommitter (IPadManager& pads) : padManager (pads) {}

    /** Where the render is loaded; required. */
    void setEngine (ISampleCommitter* newEngine) { engine = newEngine; }
    void setLabelHook (LabelHook hook) { labelHook = std::move (hook); }
    void setFollowUpHook (FollowUpHook hook) { followUpHook = std::move (hook); }
    void setEndHook (EndHook hook) { endHook = std::move (hook); }
    void setStateHook (StateHook hook) { stateHook = std::move (hook); }
    void setCommandHook (CommandHook hook) { commandHook = std::move (hook); }

    /** Records the render as the pad's new sample: `committed`, `padHasNoSample`,
        `emptyRender` (no channel, no sample or no rate), or `refused` (no engine, a pad
        outside 0..31, or the history refused the step). The pad and the history change only
        when it commits. The render is consumed on every path. */
    int commit (int pad, juce::AudioBuffer<float> render, double sampleRate, EditHistory& history,
                const std::vector<juce::int64>& bakedEffectIds);

    /** The key of a resample of a render of this key: a resample gets its next generation
        (k#rs gives k#rs2), anything else loses its trailing edits, which the render already
        holds, and gets "#rs". */
    static juce::String resampleKeyFor (const juce::String& key);

private:
    /** The first key from the pad's own on that neither the engine's cache holds nor a pad
        names, so no render replaces audio in use. */
    juce::String freeResampleKey (const juce::String& key) const;
    bool isKeyInUse (const juce::String& key) const;

    IPadManager& padManager;
    ISampleCommitter* engine = nullptr;
    LabelHook labelHook;
    FollowUpHook followUpHook;
    EndHook endHook;
    StateHook stateHook;
    CommandHook commandHook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadResampleCommitter)
};
} // namespace tulo
