/*
 * Mirrors the sequencer mixer's mute and solo state into the engine by listening to the project
 * tree. A relevant change pushes the whole state again, so a callback only has to decide whether
 * the sequencer's mixer was touched.
 */
#include "processor/MuteSoloFollower.h"

#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/SequencerModel.h"

namespace tulo
{
MuteSoloFollower::MuteSoloFollower (juce::ValueTree& projectState, SequencerModel& model, AudioEngine& target)
    : root (projectState), sequencer (model), engine (target)
{
    // The listener is registered on the member, not on the constructor's argument, because a
    // ValueTree object holds its own listeners. The push after it brings over what the tree
    // already contains.
    root.addListener (this);
    push();
}

MuteSoloFollower::~MuteSoloFollower()
{
    root.removeListener (this);
}

void MuteSoloFollower::push()
{
    engine.applyMuteSoloFromMix (sequencer);
}

bool MuteSoloFollower::isMixerPad (const juce::ValueTree& node)
{
    // The mixes keep their own `padMuted` under `padMix`: only the sequencer's mixer counts.
    const auto mixer = node.getParent();
    return mixer.hasType (ids::mixer) && mixer.getParent().hasType (ids::sequencer);
}

bool MuteSoloFollower::holdsMixer (const juce::ValueTree& node)
{
    // An added child may be a whole sequencer, its mixer or a single pad, and each can bring new
    // switches with it.
    return node.hasType (ids::sequencer) || (node.hasType (ids::mixer) && node.getParent().hasType (ids::sequencer))
           || isMixerPad (node);
}

void MuteSoloFollower::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A new index can hand the node's switches to another pad, so it counts as a change too.
    if ((property == ids::padMuted || property == ids::padSoloed || property == ids::index) && isMixerPad (node))
        push();
}

void MuteSoloFollower::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (holdsMixer (child))
        push();
}

void MuteSoloFollower::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child is already detached: judge it by where it was.
    if (child.hasType (ids::sequencer) || (parent.hasType (ids::sequencer) && child.hasType (ids::mixer))
        || (parent.hasType (ids::mixer) && parent.getParent().hasType (ids::sequencer)))
        push();
}
} // namespace tulo
