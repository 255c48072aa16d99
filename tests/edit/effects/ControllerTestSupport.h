/*
 * Gives tests a set of live effect chains, a log of change calls and a fixture that joins them to
 * one project tree and one history. The chain set owns its chains and hands them out by target and
 * index. Rendering a tone through a chain lets a test check an edit in the sound as well as in the
 * tree.
 */
#pragma once

#include "effects/ChainTestSupport.h"

#include "edit/EditHistory.h"
#include "edit/effects/EffectsController.h"
#include "effects/chain/EffectChain.h"
#include "effects/chain/IEffectChainSet.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <array>

namespace tulo::test
{
/** The 65 live chains as the engine holds them, prepared at the engine rate. */
class ChainSet : public IEffectChainSet
{
public:
    // The default matches the 512-frame blocks that renderedLevel processes.
    explicit ChainSet (int blockSize = 512)
    {
        forEach ([blockSize] (EffectChain& chain)
                 { chain.prepare (engineRate, blockSize); });
    }

    EffectChain& liveChain (EffectChainTarget target, int index) override
    {
        if (target == EffectChainTarget::pad)
            return pads[(size_t) index];
        // Groups count from 1, so group 1 is element 0 and group 32 is element 31. Pads count from
        // 0, and the master ignores the index.
        if (target == EffectChainTarget::group)
            return groups[(size_t) index - 1];
        return master;
    }

    void rebuildAllChains() override
    {
        ++rebuilds;
        forEach ([] (EffectChain& chain)
                 { chain.rebuildFromTree(); });
    }

    template <typename Visit>
    void forEach (Visit&& visit)
    {
        for (auto& chain : pads)
            visit (chain);
        for (auto& chain : groups)
            visit (chain);
        visit (master);
    }

    std::array<EffectChain, 32> pads;
    std::array<EffectChain, 32> groups;
    EffectChain master;
    int rebuilds = 0;
};

/** Counts `chainChanged` per target. */
struct ChainChangeLog : EffectsController::ChainListener
{
    // Entries keep the order of the calls and repeat when a call repeats, so a doubled
    // notification is visible.
    void chainChanged (EffectChainTarget target, int index) override { calls.add (juce::String ((int) target) + ":" + juce::String (index)); }
    juce::StringArray calls;
};

/** A project with 32 pads, its history, 65 chains and a bound controller. */
struct ControllerFixture
{
    ControllerFixture() { controller.bindToProjectState(); }
    // Lets pending messages run while all members still exist, since they are destroyed only after
    // this body.
    ~ControllerFixture() { pumpFor (5); }

    /** A tone through the live chain of the target; the level after the parameter glides. */
    float renderedLevel (EffectChainTarget target, int index)
    {
        auto& chain = controller.chainFor (target, index);
        auto buffer = makeBuffer ({ makeSine (440.0, engineRate, 8192, 0.25f) }, 2);
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            // Refers to the buffer's own samples, so the chain's output replaces the tone in
            // place, block by block.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, 512);
            chain.process (view, 512, 0, nullptr);
        }
        // Measures frames 4096 to 8191, which leaves the first eight of the 16 blocks for the
        // glides.
        return rms (buffer, 0, 4096, 4096);
    }

    /** The number of steps the user can undo. */
    int steps() const { return history.getUndoManager().getUndoDescriptions().size(); }

    juce::String lastLabel() const { return history.getUndoManager().getUndoDescription(); }

    juce::ValueTree padNode (int pad) { return pads.getPadParametersByIndex (pad)->getTree(); }

    // Declared first and so destroyed last, after the chains and the controller.
    FakeHostedEffect::Scope fakes;
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    EditHistory history;
    ChainSet chains;
    // Takes the members above, so it has to stay declared after them, and it is destroyed before
    // them.
    EffectsController controller { project, pads, chains, history };
};
} // namespace tulo::test
