#include "midi/HostMidiPadSource.h"
#include "effects/ChainTestSupport.h"
#include "engine/core/EngineTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

constexpr int denseBlock = 1024;

/** An engine prepared for blocks of 1,024 whose MIDI comes from the host's notes, every pad
    with a sound, a chain and a mix group of its own. */
struct DenseMidiEngine : EngineFixture
{
    DenseMidiEngine()
    {
        engine.prepare (engineTestRate, denseBlock);
        source.setPadMapping (true, 0);
        engine.setMidiIntentSource (&source);
        for (int p = 0; p < tulo::numPads; ++p)
        {
            load (p, toneBuffer (100.0 + 10.0 * p, 0.2, 0.1f));
            pad (p).setChannelAssignment (p);
            pad (p).setMixGroup (1 + p % 8);
            engine.padChain (p).tree = chainOf ({ makeSlot (tulo::EffectType::delay, 1, 0, { { "time", 20.0f } }) });
            engine.padChain (p).rebuildFromTree();
        }
    }

    /** Note pairs spread over the block, each pad in turn. */
    static juce::MidiBuffer notePairs (int pairs)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < pairs; ++i)
        {
            const auto at = static_cast<int> (static_cast<juce::int64> (i) * (denseBlock - 2) / pairs);
            const auto note = tulo::HostMidiPadSource::firstPadNote + i % tulo::numPads;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), at);
            midi.addEvent (juce::MidiMessage::noteOff (1, note), at + 1);
        }
        return midi;
    }

    int startsCounted() const
    {
        int starts = 0;
        for (int p = 0; p < tulo::numPads; ++p)
            starts += engine.padStartCount (p);
        return starts;
    }

    tulo::HostMidiPadSource source;
    juce::AudioBuffer<float> block { 2, denseBlock };
};
} // namespace

TEST (HostMidiPadSourceRealTime, AThousandNotePairsInOneBlockAllPlayAndAllocateNothing)
{
    DenseMidiEngine f;
    const auto warmUp = DenseMidiEngine::notePairs (10);
    f.engine.renderBlock (f.block, warmUp);
    const auto midi = DenseMidiEngine::notePairs (1000);
    const auto before = f.startsCounted();

    AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        f.engine.renderBlock (f.block, midi);
    EXPECT_EQ (counter.allocations(), 0u);

    EXPECT_EQ (f.startsCounted() - before, 4000) << "every note-on of the block was taken";
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 0u);
    EXPECT_TRUE (allFinite (f.block));
    EXPECT_GT (rms (f.block, 0), 1.0e-3f);
}

TEST (HostMidiPadSourceRealTime, NotesBeyondTheBlocksRoomAreDroppedAndCounted)
{
    DenseMidiEngine f;
    const auto pairs = tulo::HostMidiPadSource::maxIntents / 2 + 52; // 104 notes too many
    const auto midi = DenseMidiEngine::notePairs (pairs);

    // The notes the block has room for: the first ones in time.
    int onsWithRoom = 0, notes = 0;
    for (const auto metadata : midi)
        if (notes++ < tulo::HostMidiPadSource::maxIntents && metadata.getMessage().isNoteOn())
            ++onsWithRoom;

    f.engine.renderBlock (f.block, midi);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 104u);
    EXPECT_EQ (f.startsCounted(), onsWithRoom) << "the first ones played";

    f.engine.renderBlock (f.block, midi);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 208u) << "counted across blocks";

    juce::MidiBuffer none;
    f.engine.renderBlock (f.block, none);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 208u);
}
