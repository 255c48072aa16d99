/*
 * Drives processBlock as a host would and checks timing, silence, transport and the loading of the
 * stock kit. Host blocks are cut into chunks of the prepared size, notes are rescaled to the
 * engine's rate, and the sound comes back at the host's rate with the reported latency. A
 * recording intent source shows what reaches the engine, while other tests measure the rendered
 * audio. Work that cannot be done at once, such as a prepare during a suspension or the kit load,
 * is left pending until runHousekeeping, so the order of prepare, restore, resume and housekeeping
 * matters throughout.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/UndoableSampleLoader.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

/** A mark on the pad's rising edge: its 20 % and 50 % crossings, found between samples and
    extended back to zero, so that it does not depend on a threshold. */
double rampStart (const juce::AudioBuffer<float>& buffer, float plateau)
{
    // Finds the first upward crossing of a level and places it between two samples by linear
    // interpolation; -1 means that the level was never crossed.
    const auto crossing = [&buffer] (float level)
    {
        const auto* x = buffer.getReadPointer (0);
        for (int i = 1; i < buffer.getNumSamples(); ++i)
            if (x[i] >= level && x[i - 1] < level)
                return i - 1 + (level - x[i - 1]) / (x[i] - x[i - 1]);
        return -1.0f;
    };
    const auto low = crossing (0.2f * plateau);
    const auto high = crossing (0.5f * plateau);
    // From 20 % to 50 % is 0.3 of the rise, so going back 0.2 / 0.3 of that distance reaches zero.
    // A straight ramp from sample 10 to sample 20 crosses at 12 and 15, and 12 - 3 * 0.2 / 0.3
    // gives 10.
    return low - (high - low) * 0.2 / 0.3;
}

// Stands for a host that hands over a buffer with old data in it: any sample the processor fails
// to overwrite stays at 0.75 and breaks the silence checks.
void fillWithGarbage (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.75f);
}

TEST (PluginProcessorBlock, APrepareOfNothingBehavesAs44100WithABlockOfOne)
{
    ProcessorFixture f;
    f.p().prepareToPlay (0.0, 0);
    EXPECT_DOUBLE_EQ (f.p().getHostRate(), 44100.0);
    EXPECT_EQ (f.p().getPreparedBlockSize(), 1);
    EXPECT_DOUBLE_EQ (f.p().getEngineRate(), 26040.0);
}

TEST (PluginProcessorBlock, LongBlocksAreCutIntoPreparedChunksWithTheirEvents)
{
    ProcessorFixture f;
    f.p().getSettingsStore().set (ids::sp1200SampleRate, 26040);
    f.p().prepareToPlay (26040.0, 256); // the engine's own rate: no conversion
    RecordingIntentSource recorder;
    f.engine().setMidiIntentSource (&recorder);

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    // Two whole chunks of 256 come before this note, so it belongs to chunk index 2 at 600 - 512 =
    // 88.
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 600);
    f.p().processBlock (buffer, midi);

    EXPECT_EQ (recorder.blockSizes, (std::vector<int> { 256, 256, 256, 232 }));
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (recorder.events[0].block, 2);
    EXPECT_EQ (recorder.events[0].position, 88);
    // The recorder is destroyed before the fixture, so the engine must drop its pointer while it
    // is still valid.
    f.engine().setMidiIntentSource (nullptr);
}

TEST (PluginProcessorBlock, EventsAreRescaledToTheEngineRate)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 512);
    RecordingIntentSource recorder;
    f.engine().setMidiIntentSource (&recorder);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 511);
    f.p().processBlock (buffer, midi);

    ASSERT_EQ (recorder.blockSizes.size(), 1u);
    // 512 host samples make 512 * 26040 / 48000 = 277.76 engine samples. The block needs at least
    // 278 to contain the note at position 277.
    EXPECT_GE (recorder.blockSizes[0], 278);
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (recorder.events[0].position, 277); // 511 × 26040 / 48000 = 277.2
    f.engine().setMidiIntentSource (nullptr);
}

TEST (PluginProcessorBlock, AHostNoteSoundsAtItsSample)
{
    // Renders one note at host sample k and returns where its sound begins, as a fraction of a
    // sample. The latency is passed out by reference, because it depends on the rate.
    const auto onsetOfNoteAt = [] (double rate, int k, int& latency)
    {
        ProcessorFixture f;
        f.loadFlatSample (0);
        f.p().prepareToPlay (rate, 256);

        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), k);
        f.p().processBlock (buffer, midi);
        latency = f.p().getLatencySamples();
        // The host's note is used up; what is left is the pad's own note, sent with its sound.
        std::vector<int> noteOns;
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                noteOns.push_back (event.samplePosition);
        EXPECT_EQ (noteOns.size(), 1u);
        if (! noteOns.empty())
        {
            // The outgoing note has to be delayed by the latency just as the audio is, or the two
            // would drift apart in the host; one sample is allowed for rounding.
            EXPECT_NEAR (noteOns[0], k + latency, 1);
        }
        return rampStart (buffer, 0.5f * 0.7071f); // the flat sample, panned to the centre
    };

    // The ramp's own shape at the engine rate, which every outer rate stretches in time.
    int latency = -1;
    // With no conversion and no latency, what remains after taking off the note position is the
    // delay of the engine's own ramp, in engine samples.
    const auto ownDelay = onsetOfNoteAt (26040.0, 700, latency) - 700.0;
    EXPECT_EQ (latency, 0);
    EXPECT_GE (ownDelay, 0.0);
    EXPECT_LE (ownDelay, 8.0);

    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto k : { 0, 300, 700 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, note at " + juce::String (k));
            const auto onset = onsetOfNoteAt (rate, k, latency);
            EXPECT_GT (latency, 32);
            // The engine's delay is turned into host samples before it is added: 4 engine samples
            // would be 4 * 48000 / 26040 = 7.4 at 48000 Hz.
            EXPECT_NEAR (onset, k + latency + ownDelay * rate / 26040.0, 2.0);
        }
}

TEST (PluginProcessorBlock, AHostNoteEndingInItsOwnBlockIsHeard)
{
    // A sequencer's very short drum note: note-on and note-off in one host block.
    const auto renderNote = [] (int triggerMode, int length)
    {
        ProcessorFixture f;
        f.loadFlatSample (0);
        f.p().getPadManager().getPadParametersByIndex (0)->setTriggerMode (triggerMode);
        f.p().prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> out (2, 512 * 16);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 16; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0 && length >= 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 100);
                // With length 0 both events share sample 100, and the MIDI buffer keeps them in
                // the order they were added, so the note-on still comes first.
                midi.addEvent (juce::MidiMessage::noteOff (1, 36), 100 + length);
            }
            else if (block == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 100);
            }
            buffer.clear();
            f.p().processBlock (buffer, midi);
            // The host buffer is used again for the next block, so its audio is copied out at
            // once.
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, block * 512, buffer, c, 0, 512);
        }
        return out;
    };

    const auto held = peak (renderNote (0, -1), 0);
    ASSERT_GT (held, 0.2f);
    for (const auto length : { 0, 1 })
    {
        SCOPED_TRACE ("note-off " + juce::String (length) + " samples after the note-on");
        const auto oneShot = renderNote (0, length);
        // Measured thousands of samples after the note-off at 100 or 101, where only a pad that
        // ignores the note-off can still sound.
        EXPECT_GT (rms (oneShot, 0, 4096, 2048), 0.9f * held) << "a one-shot plays on";

        const auto gate = renderNote (1, length);
        // The grain must not vanish just because both events arrive in one block, yet the later
        // window must be almost silent.
        EXPECT_GT (peak (gate, 0), 0.5f * held) << "a gated pad gives a short grain";
        EXPECT_LT (peak (gate, 0, 2048, 4096), 0.01f * held) << "and ends with its note";
    }
}

TEST (PluginProcessorBlock, OuterChannelsNothingWroteAreSilent)
{
    for (const auto rate : { 26040.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorFixture f;
        f.p().prepareToPlay (rate, 256);
        // The buffer has 64 channels and 700 samples, more than one prepared chunk, so leftovers
        // would show in an outer channel as well as in a later chunk.
        juce::AudioBuffer<float> buffer (64, 700);
        fillWithGarbage (buffer);
        juce::MidiBuffer midi;
        f.p().processBlock (buffer, midi);
        // A tolerance of zero asks for exact silence, not just a low level.
        EXPECT_TRUE (isSilent (buffer, 0.0f));
    }
}

TEST (PluginProcessorBlock, SuspendedRenderingIsSilentAndPreparesLater)
{
    ProcessorFixture f;
    f.loadFlatSample (0);
    f.p().prepareToPlay (48000.0, 256);
    f.p().suspendRendering();

    juce::AudioBuffer<float> buffer (2, 256);
    fillWithGarbage (buffer);
    juce::MidiBuffer midi;
    // The pad has a sample and gets a note, so the silence below comes from the suspension and not
    // from having nothing to play.
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    f.p().processBlock (buffer, midi);
    EXPECT_TRUE (isSilent (buffer, 0.0f));

    // On the message thread the wait cannot end: the prepare is left for after the resume.
    EXPECT_FALSE (f.p().waitWhileSuspended());
    f.p().prepareToPlay (44100.0, 128);
    // The new rate and block size are only remembered; the processor keeps reporting the old 48000
    // Hz until the prepare is carried out.
    EXPECT_TRUE (f.p().isReprepareRequested());
    EXPECT_DOUBLE_EQ (f.p().getHostRate(), 48000.0);

    // Housekeeping during the suspension must leave the request standing. Only the call after the
    // resume serves it, with the 44100 Hz and 128 samples asked for earlier.
    f.p().runHousekeeping();
    EXPECT_TRUE (f.p().isReprepareRequested());
    f.p().resumeRendering();
    f.p().runHousekeeping();
    EXPECT_FALSE (f.p().isReprepareRequested());
    EXPECT_DOUBLE_EQ (f.p().getHostRate(), 44100.0);
    EXPECT_EQ (f.p().getPreparedBlockSize(), 128);
}

TEST (PluginProcessorBlock, DestroyingASuspendedProcessorResumesFirst)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 256);
    f.p().suspendRendering();
    // The test passes by getting back from the destructor while the suspension was never ended by
    // hand.
    f.processor.reset();
    SUCCEED();
}

//==============================================================================
struct TransportCase
{
    const char* name;
    bool internalPlaying;
    int sp1200Mode;
    std::optional<double> hostBpm;
    bool hostPlaying;
    int numerator, denominator;
};

TEST (PluginProcessorBlock, TheTransportFollowsTheHostOrTheMachine)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 256);
    FakePlayHead head;
    f.p().setPlayHead (&head);
    auto& internal = f.engine().getInternalTransport();

    const auto render = [&f]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        f.p().processBlock (buffer, midi);
    };
    // Leaves out whatever the host does not report: no tempo when bpm is empty, and no time
    // signature when both numbers are 0. The song position is 8 quarter notes in every case.
    const auto hostPosition = [&head] (std::optional<double> bpm, bool playing, int num, int den)
    {
        juce::AudioPlayHead::PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (8.0);
        if (num != 0 || den != 0)
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { num, den });
        head.position = info;
    };

    // The machine plays from its own controls: only the tempo is taken, clamped by the mode.
    internal.playing.store (true);
    hostPosition (500.0, true, 4, 4);
    render();
    // The host's 500 BPM is held to 400 here and to 240 once the mode is set to 1, while
    // getLastHostBpm keeps the figure the host sent.
    EXPECT_DOUBLE_EQ (internal.bpm.load(), 400.0);
    EXPECT_EQ (&f.engine().getCurrentTransport(), &internal);
    EXPECT_DOUBLE_EQ (f.p().getLastHostBpm(), 500.0);

    f.p().getSettingsStore().set (ids::sp1200Mode, 1);
    render();
    EXPECT_DOUBLE_EQ (internal.bpm.load(), 240.0);
    // While the machine's own transport plays it stays in charge, so it has to stop before the
    // host's can be tested.
    internal.playing.store (false);

    // The host drives: no tempo means 90 BPM, stopped.
    hostPosition (std::nullopt, true, 3, 4);
    render();
    auto snapshot = f.engine().getCurrentTransport().snapshot();
    EXPECT_EQ (&f.engine().getCurrentTransport(), &f.engine().getHostTransport());
    // The host claims to be playing, but without a tempo that claim is not followed.
    EXPECT_FALSE (snapshot.playing);
    EXPECT_DOUBLE_EQ (snapshot.bpm, 90.0);
    EXPECT_EQ (snapshot.numerator, 3);
    EXPECT_DOUBLE_EQ (f.p().getLastHostBpm(), 0.0);

    hostPosition (120.0, true, 0, 0);
    render();
    snapshot = f.engine().getCurrentTransport().snapshot();
    EXPECT_TRUE (snapshot.playing);
    EXPECT_DOUBLE_EQ (snapshot.bpm, 120.0);
    // With no signature reported the transport goes back to 4/4 and does not keep the 3 from the
    // render before.
    EXPECT_EQ (snapshot.numerator, 4);
    EXPECT_EQ (snapshot.denominator, 4);

    // A later chunk of a split block starts later in the host's song.
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        f.p().processBlock (buffer, midi);
        // After the block the snapshot belongs to the second chunk. That starts 256 / 48000 s
        // later, and at 120 BPM, or 2 quarter notes a second, the position is about 8.0107.
        EXPECT_NEAR (f.engine().getHostTransport().snapshot().positionQuarterNotes, 8.0 + 2.0 * 256.0 / 48000.0, 1.0e-9);
    }

    // No position at all: the machine's own transport.
    head.position = {};
    render();
    EXPECT_EQ (&f.engine().getCurrentTransport(), &internal);
    f.p().setPlayHead (nullptr);
}
} // namespace

namespace
{
TEST (PluginProcessorBlock, TheFirstStockKitFillIsNoEditButALaterKitLoadIs)
{
    ProcessorFixture f;
    f.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, true);
    auto* document = f.p().getProjectDocument();
    ASSERT_NE (document, nullptr);
    ASSERT_FALSE (document->isModified());
    juce::StringArray reasons;
    // Gathers the reasons for changes, so that a failure of the check below can say what marked
    // the document.
    document->onChangeReason = [&reasons] (const juce::String& reason)
    { reasons.add (reason); };

    f.p().prepareToPlay (48000.0, 256);
    // The prepare only asks for the kit; this call loads it, so the pad check has to come
    // afterwards.
    f.p().runHousekeeping();
    ASSERT_TRUE (f.p().getPadManager().getPadParametersByIndex (0)->getSampleId().startsWith ("stock:"));
    // Whatever the fill sets going settles without a change of its own.
    pumpFor (1500);
    f.p().runHousekeeping();
    EXPECT_FALSE (document->isModified()) << reasons.joinIntoString (", ");

    // The user's own load of the kit into an emptied pad is an edit like any other.
    f.engine().clearPadSample (3);
    EXPECT_TRUE (document->isModified());
    // Clearing the pad has marked the document already. The mark is removed so that the next one
    // can only come from the kit load.
    document->clearModifiedAfterConstruction();
    ASSERT_FALSE (document->isModified());
    // Only pad 3 is empty by now, so exactly one pad is filled.
    EXPECT_EQ (f.engine().loadStockKitIntoEmptyPads(), 1);
    EXPECT_TRUE (document->isModified());
}
} // namespace

namespace
{
/** A user's project: their own sounds on A1 and A2, a pad cleared and a pad deleted, the
    rest never given a sound. */
void makeUserProject (ProcessorFixture& f)
{
    f.loadFlatSample (0, 0.5f, 0.1);
    f.loadFlatSample (1, 0.25f, 0.1);
    f.loadFlatSample (2, 0.3f, 0.1);
    f.loadFlatSample (5, 0.3f, 0.1);
    // Pads 2 and 5 had sounds and lose them in two different ways. A kit load that fills empty
    // pads would fill both again, which makes them the telling cases.
    f.p().getUndoableSampleLoader().clearPadSample (2);
    f.p().getUndoableSampleLoader().deletePadSample (5);
}

std::vector<int> padsWithSounds (PluginProcessor& p)
{
    std::vector<int> pads;
    for (int pad = 0; pad < tulo::numPads; ++pad)
        if (p.getPadManager().getPadParametersByIndex (pad)->getSampleId().isNotEmpty())
            pads.push_back (pad);
    return pads;
}

/** The level the pad's sample holds a little way in; 0 without one. */
float padLevel (ProcessorFixture& f, int pad)
{
    // A pad without a sample, or one whose sample is not in the cache, gives 0. Reading index 100
    // needs more than 100 samples, hence the length check.
    const auto* buffer = f.engine().getSampleCache().find (f.p().getPadManager().getPadParametersByIndex (pad)->getSampleId());
    return buffer != nullptr && buffer->getNumSamples() > 100 ? buffer->getSample (0, 100) : 0.0f;
}

// What an instance is given around its first prepare. A host state that fails to restore is kept
// apart from none, because the attempt itself must not cost the instance its kit.
enum class GivenState
{
    none,
    hostState,
    checkpoint,
    failingHostState,
};

TEST (PluginProcessorBlock, OnlyANewInstanceGivenNoStateGetsTheStockKit)
{
    ProcessorFixture source;
    makeUserProject (source);
    const auto state = capture (source.p());
    // Guards the cut below: half of a tiny state would make a poor test of a broken one.
    ASSERT_GT (state.getSize(), 64u);
    // Cut off: the container does not decode.
    const juce::MemoryBlock broken (state.getData(), state.getSize() / 2);

    // One order of events and its outcome: what is restored, whether that happens before the first
    // prepare, and whether the kit is loaded in the end.
    struct Case
    {
        const char* what;
        GivenState restore;
        bool beforeFirstPrepare;
        bool getsKit;
    };
    const Case cases[] = {
        { "no state", GivenState::none, false, true },
        { "a host's state, then the first prepare", GivenState::hostState, true, false },
        { "the first prepare, then a host's state", GivenState::hostState, false, false },
        { "a checkpoint restored, then the first prepare", GivenState::checkpoint, true, false },
        { "the first prepare, then a checkpoint restored", GivenState::checkpoint, false, false },
        { "a state that does not restore, then the first prepare", GivenState::failingHostState, true, true },
        { "the first prepare, then a state that does not restore", GivenState::failingHostState, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorFixture f;
        f.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, true);
        std::optional<juce::int32> checkpoint;
        if (c.restore == GivenState::checkpoint)
        {
            // The checkpoint is taken from this instance's own document, so the project has to be
            // built here; the host states come from the separate source processor.
            makeUserProject (f);
            checkpoint = f.p().getProjectDocument()->takeCheckpoint ("Before the host");
            ASSERT_TRUE (checkpoint.has_value());
        }

        const auto restore = [&]
        {
            if (c.restore == GivenState::hostState)
                f.p().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            else if (c.restore == GivenState::failingHostState)
                f.p().setStateInformation (broken.getData(), static_cast<int> (broken.getSize()));
            else if (c.restore == GivenState::checkpoint)
            {
                EXPECT_TRUE (f.p().getProjectDocument()->restoreCheckpoint (*checkpoint).ok);
            }
        };
        if (c.beforeFirstPrepare)
            restore();
        f.p().prepareToPlay (48000.0, 256);
        if (! c.beforeFirstPrepare)
        {
            EXPECT_TRUE (f.p().isStockKitLoadPending()) << "the first prepare asks for the kit";
            // The request is pending at this point, so a successful restore has to withdraw it
            // before housekeeping can load the kit over the user's pads.
            restore();
        }
        EXPECT_EQ (f.p().isStockKitLoadPending(), c.getsKit);

        // A second of the processor's own timer.
        pumpFor (1000);
        f.p().runHousekeeping();

        if (c.getsKit)
        {
            // A failed restore leaves the pads empty, so the kit fills them all, including pad 2,
            // which is cleared in the user's project.
            EXPECT_EQ (padsWithSounds (f.p()).size(), static_cast<size_t> (tulo::numPads));
            EXPECT_TRUE (f.p().getPadManager().getPadParametersByIndex (2)->getSampleId().startsWith ("stock:"));
        }
        else
        {
            // Only pads 0 and 1 held sounds when the project was saved; a kit sound on any other
            // pad would mean that the load went ahead.
            EXPECT_EQ (padsWithSounds (f.p()), (std::vector<int> { 0, 1 })) << "cleared, deleted and unused pads stay empty";
            EXPECT_NEAR (padLevel (f, 0), 0.5f, 1.0e-3f) << "the user's samples stay";
            EXPECT_NEAR (padLevel (f, 1), 0.25f, 1.0e-3f);
        }
        f.p().releaseResources();
    }
}
} // namespace
