#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class AudioEngine;
class SequencerModel;

/** Keeps the engine's pad mute and solo switches equal to the sequencer mixer's `padMuted`
    and `padSoloed`, whoever writes them: a key, a menu, a mixer strip, an undo or redo, a mix
    applied or a project read. Listens to the whole project tree, so a mixer node that is
    replaced is followed too. Message thread. */
class MuteSoloFollower : private juce::ValueTree::Listener
{
public:
    MuteSoloFollower (juce::ValueTree& projectState, SequencerModel& sequencer, AudioEngine& engine);
    ~MuteSoloFollower() override;

    /** Copies every pad's switches into the engine now. */
    void push();

private:
    static bool isMixerPad (const juce::ValueTree& node);
    static bool holdsMixer (const juce::ValueTree& node);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

    juce::ValueTree root;
    SequencerModel& sequencer;
    AudioEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteSoloFollower)
};
} // namespace tulo
