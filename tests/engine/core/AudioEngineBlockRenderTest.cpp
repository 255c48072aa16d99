/*
 * Drives the engine block by block and checks what comes out, in the audio and in the note events
 * that reach the fixture's sink. Tests build their own fixture, load pads, queue input through
 * engine calls or the MIDI list, then render, since queued input takes effect only while a block
 * is rendered. Where a sequence or song is needed, a separate project is filled first and compiled
 * into the engine's scheduler before playing starts. Behaviour that depends on a setting is
 * checked by comparing two renders from fresh engines, so no state carries over between them.
 */
#include "BlockRenderSupport.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "state/MixesModel.h"
#include "state/SegmentModel.h"
#include "state/SongModel.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

/** Segments, songs and stored mixes for the scheduler, beside the engine's own project. */
struct SequenceProject
{
    // The root has to stay declared before the three models, because members are built in
    // declaration order and each model is constructed from it.
    juce::ValueTree root { tulo::ids::projectState };
    tulo::SequencerModel sequencer { root };
    tulo::SongModel songs { root };
    tulo::MixesModel mixes { root };

    // Writes straight to the segment's tree without an undo manager. The local node is a handle to
    // the same shared tree data, so the properties land in the model itself.
    void segment (int index, int bars = 1)
    {
        auto node = sequencer.getSegment (index).getTree();
        node.setProperty (tulo::ids::lengthBars, bars, nullptr);
        node.setProperty (tulo::ids::timeSignature, "4/4", nullptr);
    }

    // Ids come from the model's running counter, so events stay distinct even across segments.
    // Velocity is fixed at full.
    void addEvent (int segmentIndex, int pad, int tick)
    {
        tulo::SequencerEvent event;
        event.eventPad = pad;
        event.tick = tick;
        event.velocity = 1.0f;
        event.eventId = sequencer.nextEventId++;
        sequencer.getSegment (segmentIndex).addEvent (event);
    }

    // The step is taken by value and its id is overwritten here, so an id set by the caller is
    // ignored. Inserting at the current count appends: the first step lands at 0, the next at 1.
    void addStep (int songNumber, tulo::SongStep step)
    {
        auto& list = songs.getOrCreateSong (songNumber);
        step.stepId = songs.nextStepId++;
        list.insertStep (list.stepCount(), step);
    }

    // Segments, steps and mixes should be in place before this call, as the compile works from the
    // models it is handed. A song number not used before gives a newly created song.
    void compileSong (tulo::SequencerScheduler& scheduler, int songNumber)
    {
        auto& list = songs.getOrCreateSong (songNumber);
        scheduler.compileSong (list, list.getSongTree(), sequencer, mixes, 960, 120.0);
    }
};

// Looks at the first channel only; the threshold of 1.0e-4 lies at -80 dB.
int firstOnset (const juce::AudioBuffer<float>& buffer) { return firstAbove (buffer.getReadPointer (0), buffer.getNumSamples(), 1.0e-4f); }
} // namespace

// Three sources each start their own pad at sample 0: the segment's event pad 0, MIDI pad 1 and
// the repeat pad 2. The pad number in the sink therefore tells which source ran.
TEST (AudioEngineBlockRender, EventsAtOneOffsetRunSequenceThenMidiThenRepeat)
{
    BlockRenderFixture f;
    for (int pad = 0; pad < 3; ++pad)
        f.load (pad, dcBuffer (0.5));

    SequenceProject project;
    project.segment (0);
    project.addEvent (0, 0, 0);
    f.engine.getScheduler().compileSegment (project.sequencer.getSegment (0), 960, false);

    f.play();
    f.engine.startRepeat (2, 1.0f, 240); // synced: its first grid line is the block start
    // Added after the repeat was started but expected before it, so the order of the calls cannot
    // account for the order of the events.
    f.midi.add (0, 1, 1.0f, true);
    f.renderBlocks (EngineFixture::blockSize);

    // Fatal, because the loop below reads the first three entries. More than three are accepted
    // and not looked at.
    ASSERT_GE (f.sink.count, 3);
    int order[3] {};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (f.sink.events[(size_t) i].noteOn);
        EXPECT_EQ (f.sink.events[(size_t) i].sampleOffset, 0);
        order[i] = f.sink.events[(size_t) i].pad;
    }
    EXPECT_EQ (order[0], 0);
    EXPECT_EQ (order[1], 1);
    EXPECT_EQ (order[2], 2);
}

TEST (AudioEngineBlockRender, APressAndItsReleaseInOneBlockAreHeard)
{
    // A tap whose lift reaches the engine before its next block: the press sounds at once,
    // a one-shot plays its whole sample and a gated pad a short faded grain.
    enum class Path
    {
        face,
        midiOneOffset,
        midiApart
    };
    // In these cases trigger mode 0 is a one-shot and 1 a gate. The path decides how the press and
    // release arrive: as engine calls, as MIDI at one offset, or as MIDI at offsets 40 and 43.
    struct Case
    {
        const char* name;
        int triggerMode;
        Path path;
    };
    const Case cases[] = {
        { "one-shot, face", 0, Path::face },
        { "one-shot, MIDI on and off at one sample", 0, Path::midiOneOffset },
        { "gate, face", 1, Path::face },
        { "gate, MIDI on and off at one sample", 1, Path::midiOneOffset },
        { "gate, MIDI off three samples after the on", 1, Path::midiApart },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        f.pad (0).setTriggerMode (c.triggerMode);
        f.load (0, dcBuffer (0.2));

        const auto onsetAt = c.path == Path::midiApart ? 40 : 0;
        if (c.path == Path::face)
        {
            // Both commands are queued before anything is rendered, so the same block takes them
            // one after the other.
            f.engine.triggerPad (0, 1.0f);
            f.engine.releasePad (0);
        }
        else
        {
            f.midi.add (onsetAt, 0, 1.0f, true);
            f.midi.add (onsetAt + (c.path == Path::midiApart ? 3 : 0), 0, 0.0f, false);
        }

        const auto out = f.renderBlocks (8192);
        const auto heard = onsets (out, 0);
        // Exactly one onset: none would mean the release swallowed the press, two that the pad was
        // started again. It is fatal because the first entry is read next.
        ASSERT_EQ (heard.size(), 1u);
        // A fade-in rises from zero, so the level may cross the threshold slightly after the
        // event's own sample.
        EXPECT_LE (std::abs (heard[0] - onsetAt), 2);

        // Gives the level to measure against. It never receives a release, so it needs no trigger
        // mode, and its output stage is off as well so that both peaks pass through the same path.
        BlockRenderFixture reference; // the same hit, held
        reference.engine.setOutputStageEnabled (false);
        reference.load (0, dcBuffer (0.2));
        reference.engine.triggerPad (0, 1.0f);
        const auto held = peak (reference.renderBlocks (8192), 0);
        EXPECT_GT (peak (out, 0), 0.9f * held) << "the fade-in runs to full level before the release";

        // The margin of 200 comfortably covers the 78-sample grain plus the three samples between
        // on and off. In the MIDI case with an onset at 40, silence is demanded from sample 240 to
        // the end; the one-shot must still be at level from 4000 to 5000.
        const auto grainEnd = onsetAt + 200; // 1.5 ms in and 1.5 ms out at 26,040 Hz is 78 samples
        if (c.triggerMode == 0)
            EXPECT_GT (rms (out, 0, 4000, 1000), 0.9f * held) << "a one-shot ignores the release";
        else
            EXPECT_LT (peak (out, 0, grainEnd, 8192 - grainEnd), 1.0e-4f) << "a gate ends with its release";
    }
}

// An offset is pulled into the block instead of being dropped or carried over. In a block of 128,
// offset 500 becomes 127 and -30 becomes 0; in a block of one sample, 7 becomes 0. The upper
// bounds leave two or three samples for the fade-in to cross the threshold.
TEST (AudioEngineBlockRender, OffsetsOutsideTheBlockLandOnItsEdges)
{
    struct Case
    {
        int offset, block, low, high;
    };
    for (const auto c : { Case { 500, 128, 127, 130 }, Case { -30, 128, 0, 3 }, Case { 7, 1, 0, 2 } })
    {
        BlockRenderFixture f;
        f.load (0, dcBuffer (0.2));
        f.midi.add (c.offset, 0, 1.0f, true);
        // Eight blocks are rendered, so an onset put off to a later block would be found there and
        // break the upper bound.
        const auto out = f.renderBlocks (c.block * 8, c.block);
        const auto onset = firstOnset (out);
        EXPECT_GE (onset, c.low) << c.offset;
        EXPECT_LE (onset, c.high) << c.offset;
    }
}

TEST (AudioEngineBlockRender, MidiVelocityIsFullUnlessThePadTakesIt)
{
    // A velocity of 0.4 is far enough from full to tell the two rules apart: without the pad's
    // setting the note arrives as 1.0, with it as 0.4.
    for (const auto takesVelocity : { false, true })
    {
        BlockRenderFixture f;
        f.load (3, dcBuffer (0.2));
        f.pad (3).setPadMidiVelocityIn (takesVelocity);
        f.midi.add (0, 3, 0.4f, true);
        f.renderBlocks (EngineFixture::blockSize);
        ASSERT_EQ (f.sink.noteOns (3), 1);
        EXPECT_FLOAT_EQ (f.sink.events[0].velocity, takesVelocity ? 0.4f : 1.0f);
        EXPECT_EQ (f.engine.padHitCount (3), 1);
        EXPECT_EQ (f.engine.getLastTriggeredPad(), 3);
    }
}

TEST (AudioEngineBlockRender, AMutedInstrumentPadGetsNoNote)
{
    for (const auto muted : { false, true })
    {
        BlockRenderFixture f;
        auto& instrument = f.hostInstrument (5);
        f.sequencer.setPadMuted (5, muted);
        // The mute above changes only the sequencer model; this call carries it to the engine, so
        // it must follow the change and come before the render. The unmuted pass shows that the
        // same note does arrive otherwise.
        f.engine.applyMuteSoloFromMix (f.sequencer);
        f.midi.add (10, 5, 0.5f, true, 64);
        f.renderBlocks (EngineFixture::blockSize);
        EXPECT_EQ (instrument.countOf (FakeHostedInstrument::Kind::noteOn), muted ? 0 : 1);
    }
}

// Both instruments are hosted, but only pad 6 gets a note, and that note is never released, so it
// is still sounding when the transport stops.
TEST (AudioEngineBlockRender, AStopFlushesOnlyInstrumentsThatStillSound)
{
    BlockRenderFixture f;
    auto& ringing = f.hostInstrument (6);
    auto& quiet = f.hostInstrument (7);
    f.play();
    f.midi.add (0, 6, 1.0f, true, 60);
    f.renderBlocks (EngineFixture::blockSize * 4);
    // These two levels are the precondition of the test: -90 dB separates an instrument that
    // sounds from one that does not, and the stop is expected to decide by the same difference.
    ASSERT_GT (ringing.outputLevelDb(), -90.0f);
    ASSERT_LT (quiet.outputLevelDb(), -90.0f);

    f.stop();
    // The stop takes effect during rendering. Two blocks are run so that a flush repeated in the
    // second one would show up as a count of 2.
    f.renderBlocks (EngineFixture::blockSize * 2);
    EXPECT_EQ (ringing.countOf (FakeHostedInstrument::Kind::panic), 1);
    EXPECT_EQ (quiet.countOf (FakeHostedInstrument::Kind::panic), 0);
}

TEST (AudioEngineBlockRender, OutputStageRunsOnlyAtTwelveBits)
{
    // Builds a new engine for each call, so two renders differ only by the three arguments.
    const auto renderWith = [] (int bits, bool stage, bool invert)
    {
        BlockRenderFixture f;
        f.engine.setEngineBitDepth (bits);
        f.engine.setOutputStageEnabled (stage);
        f.engine.setOutputMixPhaseInvertEnabled (invert);
        f.load (0, toneBuffer (440.0, 0.5, 0.9f));
        f.engine.triggerPad (0, 1.0f);
        return f.renderBlocks (6000);
    };

    const auto plain16 = renderWith (16, false, false);
    const auto staged16 = renderWith (16, true, true);
    // Exact equality, not a tolerance: at 16 bits the stage and the phase invert must leave each
    // sample untouched even though both are enabled.
    for (int i = 0; i < plain16.getNumSamples(); ++i)
        ASSERT_EQ (plain16.getSample (0, i), staged16.getSample (0, i)) << i;

    const auto plain12 = renderWith (12, false, false);
    const auto inverted12 = renderWith (12, true, true);
    // Sums the products of samples at equal positions. For an exactly inverted copy this is minus
    // the sum of the squares, so a negative result shows the flipped phase without requiring equal
    // levels.
    double correlation = 0.0;
    for (int i = 0; i < plain12.getNumSamples(); ++i)
        correlation += plain12.getSample (0, i) * inverted12.getSample (0, i);
    EXPECT_LT (correlation, 0.0);
    // Rules out a negative sum that comes from a nearly silent render.
    EXPECT_GT (rms (inverted12, 0), 0.1f);
}

// Bus 1 uses channels 2 and 3, which is why the buffer has four channels, the voice mask is 0b1100
// and the bus mask is 2. The loop notes the last block in which voices wrote to the bus and the
// first later one in which it is no longer active.
TEST (AudioEngineBlockRender, AnIdleBusStaysActiveForAQuarterSecond)
{
    BlockRenderFixture f;
    std::array<tulo::ChannelRoute, tulo::AudioEngine::numChannelRoutes> routes {};
    routes[1] = { 2, 2 }; // group 1 → bus 1
    f.engine.setChannelRouting (routes);
    f.load (0, dcBuffer (0.02));
    f.engine.triggerPad (0, 1.0f);

    int lastWritten = -1, cleared = -1;
    juce::AudioBuffer<float> block (4, EngineFixture::blockSize);
    juce::MidiBuffer midi;
    // Rendered before the counter exists, so anything the first block allocates is not counted.
    f.engine.renderBlock (block, midi);

    AllocationCounter counter; // the reset of a bus that fell idle allocates nothing
    // Up to 99 more blocks of 128 are 12,672 samples, room enough for the short sample and the
    // hold after it. The body only stores integers, so a counted allocation comes from rendering.
    for (int i = 1; i < 100 && cleared < 0; ++i)
    {
        f.engine.renderBlock (block, midi);
        if (f.engine.getVoiceHost().getUsedOutputChannels() & 0b1100u)
            lastWritten = i;
        if (lastWritten >= 0 && (f.engine.getActiveBusMask() & 2u) == 0)
            cleared = i;
    }
    EXPECT_EQ (counter.allocations(), 0u);
    ASSERT_GE (lastWritten, 0);
    ASSERT_GT (cleared, lastWritten);
    const auto held = (cleared - lastWritten) * EngineFixture::blockSize;
    // A quarter of 26,040 samples is 6,510. The hold is measured in whole blocks, so the nearest
    // possible value is 51 blocks or 6,528 samples, and two blocks of slack cover the rounding at
    // both ends.
    EXPECT_GE (held, 6510);
    EXPECT_LE (held, 6510 + 2 * EngineFixture::blockSize);
}

TEST (AudioEngineBlockRender, MasterFaderScalesTheMainBus)
{
    const auto levelAt = [] (float fader)
    {
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        f.engine.setMasterFaderGain (fader);
        f.load (0, toneBuffer (300.0, 0.5, 0.5f));
        f.engine.triggerPad (0, 1.0f);
        // Measures from sample 1024 to 3072, leaving out the attack and staying inside the
        // half-second tone.
        return rms (f.renderBlocks (4096), 0, 1024, 2048);
    };
    const auto unity = levelAt (1.0f);
    // Guards the division below and proves that the pad sounds, without which the silent case
    // would mean nothing.
    ASSERT_GT (unity, 0.05f);
    EXPECT_NEAR (levelAt (0.5f) / unity, 0.5f, 1.0e-3f);
    EXPECT_EQ (levelAt (0.0f), 0.0f);
}

// The project's master gain is +12 dB. It applies while a plain segment plays, but a song step
// that refers to a mix must not inherit it, even when no overlay for that mix has been published.
TEST (AudioEngineBlockRender, AMixedStepWithoutOverlayPlaysANeutralMaster)
{
    const auto levelWhile = [] (bool songWithMix, bool overlay)
    {
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        tulo::StripParamSnapshot::Rows rows {};
        rows[tulo::StripParamSnapshot::masterRow].set (tulo::StripField::gain, 12.0f);
        f.engine.getStripSnapshot().publish (rows, true);

        if (overlay)
        {
            auto map = std::make_unique<tulo::EffectChainHost::OverlayMap>();
            auto mix = std::make_unique<tulo::MixOverlay>();
            // Set to 24 dB so that applying it by mistake would miss the 0.1 dB tolerance by far.
            mix->strips.records[tulo::MixStripTable::masterRecord].set (tulo::StripField::gain, 24.0f);
            (*map)[3] = std::move (mix);
            f.engine.getEffectChainHost().publish (std::move (map));
        }

        SequenceProject project;
        // Four bars keep the step running through the render of about 0.31 s. The segment has no
        // events, so the sound comes from the triggered pad alone.
        project.segment (0, 4);
        if (songWithMix)
        {
            tulo::SongStep step;
            step.segmentRef = 0;
            step.repeatCount = 1;
            // The same number 3 is used as the overlay's key and as the mix id below; all three
            // have to match for the step to find its mix.
            step.mixRef = 3;
            project.addStep (0, step);
            juce::ValueTree mix (tulo::ids::mix);
            mix.setProperty (tulo::ids::mixId, 3, nullptr);
            // The temporary is a second handle to the same tree, so the child is added to the
            // model's own mixes. This has to happen before the song is compiled.
            juce::ValueTree (project.mixes.getMixesTree()).appendChild (mix, nullptr);
            project.compileSong (f.engine.getScheduler(), 0);
        }
        else
        {
            f.engine.getScheduler().compileSegment (project.sequencer.getSegment (0), 960, false);
        }

        // The low amplitude of 0.1 leaves headroom: +12 dB is a factor of about 4 and brings it to
        // 0.4, so the measured difference is not squeezed near full scale.
        f.load (0, toneBuffer (300.0, 1.0, 0.1f));
        f.play();
        f.engine.triggerPad (0, 1.0f);
        return rms (f.renderBlocks (8192), 0, 4096, 2048);
    };

    const auto project = levelWhile (false, false);
    const auto neutral = levelWhile (true, false);
    const auto overlaid = levelWhile (true, true);
    EXPECT_NEAR (toDecibels (project) - toDecibels (neutral), 12.0f, 0.5f);
    // The overlay's master gain is fixed at 0 dB: only its EQ and compressor apply.
    EXPECT_NEAR (toDecibels (overlaid), toDecibels (neutral), 0.1f);
}

// No pad is loaded, so whatever is heard is the click. The capture must still run for its full
// length and hold silence.
TEST (AudioEngineBlockRender, TheClickIsHeardButNotCaptured)
{
    BlockRenderFixture f;
    f.engine.setMetronomeMode (2);
    f.engine.setMetronomeGain (1.0f);
    // Armed before playing starts; the capture then runs with the transport from the first
    // rendered sample.
    f.engine.getMasterCapture().arm();
    f.play();
    const auto out = f.renderBlocks (26040);
    EXPECT_GT (peak (out, 0), 0.05f);

    auto& capture = f.engine.getMasterCapture();
    EXPECT_EQ (capture.getState(), tulo::MasterCapture::running);
    EXPECT_EQ (capture.getCapturedFrames(), 26040);
    // Larger than the 26,040 captured frames, so the returned count shows what was available and
    // not the size of the buffer.
    juce::AudioBuffer<float> drained (2, 30000);
    drained.clear();
    EXPECT_EQ (capture.readInto (drained), 26040);
    EXPECT_LT (peak (drained, 0), 1.0e-4f);

    f.stop();
    // The capture reaches its finished state while rendering, so one more block is needed after
    // the stop.
    f.renderBlocks (EngineFixture::blockSize);
    EXPECT_EQ (capture.getState(), tulo::MasterCapture::finished);
}

TEST (AudioEngineBlockRender, TheCaptureHoldsWhatIsPlayedAndDropsAFullBlock)
{
    BlockRenderFixture f;
    f.engine.setOutputStageEnabled (false);
    f.load (0, toneBuffer (300.0, 1.0, 0.5f));
    // Arming, playing and triggering all come before the first render, so captured frame 0 is
    // output sample 0 and the two can be compared index by index.
    f.engine.getMasterCapture().arm();
    f.play();
    f.engine.triggerPad (0, 1.0f);
    const auto out = f.renderBlocks (4096);

    juce::AudioBuffer<float> drained (2, 4096);
    ASSERT_EQ (f.engine.getMasterCapture().readInto (drained), 4096);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (drained.getSample (0, i), out.getSample (0, i)) << i;

    // Nobody drains: the ring fills, and a block without room is dropped whole.
    f.renderBlocks (tulo::MasterCapture::capacityFrames);
    // The ring was emptied just above, and rendering its whole capacity is still expected to lose
    // something. Losses come in whole blocks: with 100 frames free, a block of 128 counts as 128
    // dropped, not 28.
    EXPECT_GT (f.engine.getMasterCapture().getDroppedFrames(), 0);
    EXPECT_EQ (f.engine.getMasterCapture().getDroppedFrames() % EngineFixture::blockSize, 0);
}

TEST (AudioEngineBlockRender, AnyBufferShapeRendersAndLongBlocksRunInPieces)
{
    BlockRenderFixture f;
    f.load (0, dcBuffer (0.5));
    f.engine.setMetronomeMode (2);
    f.play();
    // The counters are running totals, so the test works with the difference from here.
    const auto starts = f.engine.getRenderCounters().rendersStarted.load();

    juce::MidiBuffer midi;
    for (const auto channels : { 0, 1, 2, 6 })
    {
        // The buffer is not cleared, so the render itself has to leave finite values in all its
        // channels. With 0 channels there is nothing to listen to, but the pieces are still
        // counted.
        juce::AudioBuffer<float> block (channels, 300); // longer than the prepared 128
        f.engine.triggerPad (0, 1.0f);
        f.engine.renderBlock (block, midi);
        EXPECT_TRUE (allFinite (block)) << channels;
        if (channels > 0)
        {
            EXPECT_GT (peak (block, 0), 0.01f) << channels;
        }
    }
    // 300 samples are three pieces each time.
    EXPECT_EQ (f.engine.getRenderCounters().rendersStarted.load() - starts, 12u);
    // Between renders the two totals agree; a piece that left early without being marked finished
    // would set them apart.
    EXPECT_EQ (f.engine.getRenderCounters().rendersFinished.load(), f.engine.getRenderCounters().rendersStarted.load());

    juce::AudioBuffer<float> scratch (2, 128);
    f.engine.setOfflineRendering (true);
    f.engine.renderScratchBlock (scratch);
    EXPECT_TRUE (allFinite (scratch));
}
