/*
 * Loads test plug-in bundles through HostedInstrument and judges the result by rendered samples,
 * status texts, allocation counts and the MIDI the plug-in reports having received. Loading
 * completes on the message loop, so a test starts the load, pumps until the status leaves
 * "loading", and only then asks for the instance. Notes, releases and panics are queued by calls
 * on the instrument and reach the plug-in with a later render, which here runs on the test's own
 * thread. Ownership is checked too: when listeners hear of an instance's end, and what becomes of
 * completions that come late.
 */
#include "hosting/HostedInstrument.h"

#include "HostingTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

constexpr int block = 512;

/** One hosted instrument over one of the test bundles, loaded and, unless told, prepared at
    the engine rate. */
struct InstrumentFixture
{
    // The ready callback captures `this`, so a fixture must stay where it was built. Preparing
    // before the load lets the completion publish the instance; with prepareFirst false the test
    // has to call prepare itself before isReady() turns true.
    explicit InstrumentFixture (const juce::File& bundle, bool prepareFirst = true)
    {
        description = world.know (bundle);
        instrument = std::make_unique<HostedInstrument> (world.context(), [this]
                                                         { ++readyCalls; });
        if (prepareFirst)
            instrument->prepare (hostingEngineRate, block);
        // Without a description no load starts and settle() has nothing to wait for, so a true
        // settle() alone does not prove that an instance exists.
        if (description.has_value())
            instrument->loadFromState (padInstrumentNode (*description));
    }

    bool settle()
    {
        // Any status other than "loading" ends the wait, failures and "not ready" included, so
        // callers check isReady() or the text afterwards.
        return pumpUntil ([this]
                          { return instrument->statusText() != "loading"; },
                          10000);
    }

    /** Strikes the note and renders `blocks` blocks into a fresh stereo (or wider) buffer. */
    juce::AudioBuffer<float> play (int note, int velocity, int blocks = 8, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, blocks * block);
        out.clear();
        instrument->sendNoteOn (note, velocity);
        for (int b = 0; b < blocks; ++b)
        {
            // The view refers to the memory of `out` and copies nothing: with b = 3 the instrument
            // writes straight into samples 1536 to 2047. No render asks for more than the 512
            // samples announced to prepare.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), channels, b * block, block);
            instrument->render (view, block);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the instrument goes before the world, whose
    // format manager, known list and blacklist its context points to.
    HostingWorld world;
    std::optional<juce::PluginDescription> description;
    std::unique_ptr<HostedInstrument> instrument;
    int readyCalls = 0;
};

TEST (HostedInstrument, AHitPlaysTheNotesPitchAtTheEngineRateOnBothChannels)
{
    InstrumentFixture f (testSineBundle());
    ASSERT_TRUE (f.description.has_value());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady()) << f.instrument->statusText();
    EXPECT_EQ (f.readyCalls, 1);

    const auto out = f.play (69, 127);
    // Leaving out the first block keeps the onset out of the analysis; 3584 samples remain, about
    // 60 periods of 440 Hz. A plug-in running at 48000 would be heard at 440 * 26040 / 48000,
    // about 239 Hz, far outside the tolerance.
    const auto frequency = dominantFrequency (out.getReadPointer (0, block), out.getNumSamples() - block, hostingEngineRate);
    EXPECT_NEAR (frequency, 440.0, 1.0);
    EXPECT_NEAR (peak (out, 0), 0.5f, 0.02f) << "full velocity plays at the instrument's full level";
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));

    const auto softer = f.play (69, 32);
    // The expected level is 0.5 * 32 / 127, about 0.126. The first strike was never released, so
    // the second must replace its level and not add to it.
    EXPECT_NEAR (peak (softer, 0, block), 0.5f * 32.0f / 127.0f, 0.01f) << "velocity sets the level";
}

TEST (HostedInstrument, ARenderBeforePrepareIsSilentAndTheFirstPreparePublishes)
{
    InstrumentFixture f (testSineBundle(), false);
    // The wait ends although nothing is published: the instance exists, but the status has moved
    // from "loading" to "not ready".
    ASSERT_TRUE (f.settle());
    EXPECT_FALSE (f.instrument->isReady());
    EXPECT_EQ (f.instrument->statusText(), "not ready") << "created, waiting for a block size";
    EXPECT_EQ (f.readyCalls, 0);

    juce::AudioBuffer<float> out (2, block);
    // The buffer starts full of ones, so silence afterwards proves that render cleared it and did
    // not merely return early.
    for (int i = 0; i < block; ++i)
        out.setSample (0, i, 1.0f), out.setSample (1, i, 1.0f);
    f.instrument->sendNoteOn (69, 127);
    f.instrument->render (out, block);
    EXPECT_TRUE (isSilent (out));

    f.instrument->prepare (hostingEngineRate, block);
    EXPECT_TRUE (f.instrument->isReady());
    EXPECT_EQ (f.readyCalls, 1);
    EXPECT_GT (peak (f.play (69, 127), 0), 0.4f);

    // Preparing again with the same values must not count as a new publication.
    f.instrument->prepare (hostingEngineRate, block);
    EXPECT_EQ (f.readyCalls, 1) << "onReady is told once per published instance";
}

TEST (HostedInstrument, AMonoInstrumentFillsBothChannels)
{
    InstrumentFixture f (testSineMonoBundle());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady()) << f.instrument->statusText();

    const auto out = f.play (69, 127);
    EXPECT_GT (peak (out, 0), 0.4f);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
}

TEST (HostedInstrument, SixOutputsMapOneToSixAndLaterChannelsTakeTheSixth)
{
    InstrumentFixture f (testSineSixBundle());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady()) << f.instrument->statusText();

    const auto out = f.play (69, 127, 4, 8);
    // Output n plays at n sixths of the loudest, so channel 5 is the reference and channel 2, for
    // example, must come to 0.5 of it. Comparing ratios keeps the check independent of the
    // absolute level.
    const auto full = peak (out, 5);
    ASSERT_GT (full, 0.4f);
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_NEAR (peak (out, channel) / full, (channel + 1) / 6.0f, 0.01f) << "channel " << channel;
    // Channels 6 and 7 have no output of their own and carry copies of the sixth, hence exact
    // equality.
    EXPECT_EQ (peak (out, 6), full);
    EXPECT_EQ (peak (out, 7), full);
}

TEST (HostedInstrument, NotesAreClampedAndPanicWinsOverASoftRelease)
{
    InstrumentFixture f (testSineBundle());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady());

    // A note-on with velocity 0 means note-off in MIDI, so the lowest velocity sent is 1. The
    // note-off for -5 is clamped to note 0 and goes out with the render of the following play().
    f.play (200, 0, 1);
    f.instrument->sendNoteOff (-5);
    f.play (60, 64, 1);
    auto* plugin = f.instrument->getPluginInstance();
    ASSERT_NE (plugin, nullptr);
    auto midi = receivedMidi (*plugin);
    ASSERT_GE (midi.size(), 3);
    EXPECT_EQ (midi[0], "90 7f 01") << "note 200 is 127, velocity 0 is 1";
    EXPECT_EQ (midi[1], "80 00 00");

    // Both requests are pending when the next render starts, and the panic must take the place of
    // the soft release.
    f.instrument->releaseAllNotes();
    ASSERT_TRUE (f.instrument->requestPanic());
    f.play (60, 64, 1);
    midi = receivedMidi (*plugin);
    juce::StringArray expected;
    // Controller 7b (123, all notes off) goes to every channel, from "b0 7b 00" for the first to
    // "bf 7b 00" for the sixteenth. The note struck after the request, 3c (60) at velocity 40
    // (64), must follow them or the panic would cut it off.
    for (int channel = 0; channel < 16; ++channel)
        expected.add (juce::String::toHexString (0xb0 + channel) + " 7b 00");
    expected.add ("90 3c 40");
    juce::StringArray tail;
    // The plug-in's list also holds the messages of the earlier plays, so only the last 17 entries
    // are compared.
    for (int i = midi.size() - expected.size(); i < midi.size(); ++i)
        tail.add (midi[i]);
    EXPECT_EQ (tail, expected) << "only the 16-channel panic, then the queued note";

    f.instrument->releaseAllNotes();
    f.play (62, 64, 1);
    midi = receivedMidi (*plugin);
    // The plug-in framework hands controllers on as parameter changes, so their order within a
    // sample is its own.
    juce::StringArray release { midi[midi.size() - 4], midi[midi.size() - 3], midi[midi.size() - 2] };
    // Sorting makes the three controllers comparable in whatever order they came; the note is
    // checked separately because it must come after all of them.
    release.sort (false);
    EXPECT_EQ (release, juce::StringArray ({ "b0 40 00", "b0 78 00", "b0 7b 00" })) << "a soft release: sustain off, all sound off, all notes off";
    EXPECT_EQ (midi[midi.size() - 1], "90 3e 40");
}

TEST (HostedInstrument, ALateCompletionIsDestroyedAndThePublishedInstanceStays)
{
    InstrumentFixture f (testSineBundle());
    ASSERT_TRUE (f.settle());
    auto* first = f.instrument->getPluginInstance();
    ASSERT_NE (first, nullptr);

    juce::String error;
    // This second instance is made directly, without the instrument, and then handed over as a
    // completion arriving when another instance is already published. finishLoad takes ownership
    // of it, and neither the published pointer nor the ready count may change.
    auto late = f.world.formats.createPluginInstance (*f.description, hostingEngineRate, block, error);
    ASSERT_NE (late, nullptr) << error;
    f.instrument->finishLoad (std::move (late), {});
    EXPECT_EQ (f.instrument->getPluginInstance(), first);
    EXPECT_EQ (f.readyCalls, 1);
}

TEST (HostedInstrument, StatusTextsFollowTheLoadAndFailuresAreLogged)
{
    {
        InstrumentFixture f (testSineBundle());
        // Nothing has pumped the message loop since the constructor started the load, so the
        // completion cannot have arrived yet.
        EXPECT_EQ (f.instrument->statusText(), "loading");
        ASSERT_TRUE (f.settle());
        EXPECT_EQ (f.instrument->statusText(), "");
    }
    struct Case
    {
        juce::File bundle;
        const char* text;
    };
    for (const auto& [bundle, text] : { Case { testNoMidiBundle(), "no MIDI input" }, Case { testNoOutputBundle(), "no audio output" } })
    {
        InstrumentFixture f (bundle);
        ASSERT_TRUE (f.description.has_value()) << bundle.getFullPathName();
        ASSERT_TRUE (f.settle());
        EXPECT_EQ (f.instrument->statusText(), text);
        EXPECT_EQ (f.instrument->getPluginInstance(), nullptr) << "an unsuitable instance is destroyed at once";
    }

    {
        // The log is declared before the fixture, so it is still the current logger while the
        // fixture is destroyed.
        LogCapture log;
        InstrumentFixture f (testSineBundle());
        // A null instance means failure, and an error text of blanks alone counts as none: the
        // default sentence takes its place in errorText() and in the log.
        f.instrument->finishLoad (nullptr, "  ");
        EXPECT_EQ (f.instrument->statusText(), "failed to load");
        EXPECT_EQ (f.instrument->errorText(), "the plugin could not be instantiated");
        ASSERT_EQ (log.lines.size(), 1);
        const auto& d = f.instrument->description();
        EXPECT_EQ (log.lines[0], "[Tulo:Hosting] failed to load VST3 '" + d.name + "' (" + d.manufacturerName + ") from " + d.fileOrIdentifier
                                     + ": the plugin could not be instantiated");
        // The load started by the constructor may still be due; pumping lets it complete while the
        // log and the instrument are alive.
        f.settle();
    }

    {
        HostingWorld world; // knows nothing
        HostedInstrument instrument (world.context(), {});
        EXPECT_EQ (instrument.statusText(), "not ready");
        juce::PluginDescription unknown;
        unknown.name = "Nowhere";
        unknown.uniqueId = 1234;
        // Id 1234 is in no known list, so the failure is found during the call and the status is
        // read without pumping.
        instrument.loadFromState (padInstrumentNode (unknown));
        EXPECT_EQ (instrument.statusText(), "plugin not found");
    }
}

TEST (HostedInstrument, AStoredStateReachesTheNewInstanceAndTheLatencyIsThePlugInsOwn)
{
    HostingWorld world;
    const auto description = world.know (testLatentBundle());
    ASSERT_TRUE (description.has_value());
    auto node = padInstrumentNode (*description);
    // The state must be in the node before loadFromState. The blob is the host's VST3 wrapping
    // around the plug-in's own text, in base64.
    node.setProperty (ids::opaqueState, testPluginState ("latency 64 level 0.5\n").toBase64Encoding(), nullptr);

    HostedInstrument instrument (world.context(), {});
    instrument.prepare (hostingEngineRate, block);
    instrument.loadFromState (node);
    ASSERT_TRUE (pumpUntil ([&]
                            { return instrument.isReady(); },
                            5000));
    EXPECT_EQ (instrument.getLatencySamples(), 64);
    // Level 0.5 cannot be read from the node here: the value comes from the live plug-in's first
    // parameter, so the state really was applied.
    EXPECT_NEAR (instrument.getPluginInstance()->getParameters()[0]->getValue(), 0.5f, 1.0e-3f);
    EXPECT_FALSE (instrument.keptState().isEmpty()) << "the stored blob stays for a save without an instance";
}

TEST (HostedInstrument, NonFiniteOutputArrivesAsSilenceAtMinus120)
{
    InstrumentFixture f (testNonFiniteBundle());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady()) << f.instrument->statusText();

    const auto out = f.play (69, 127, 2);
    EXPECT_TRUE (allFinite (out));
    EXPECT_TRUE (isSilent (out, 0.0f));
    EXPECT_EQ (f.instrument->outputLevelDb(), -120.0f);
}

TEST (HostedInstrument, RenderingAllocatesNothingBeyondThePlugInsOwnProcessBlock)
{
    // The same script of 200 blocks runs twice, first straight into processBlock and then through
    // the instrument. The first count is the allowance for the second, so anything the hosted path
    // allocates on top makes the test fail.
    InstrumentFixture f (testSineBundle());
    ASSERT_TRUE (f.settle());
    ASSERT_TRUE (f.instrument->isReady());
    f.play (60, 100, 2); // the plug-in's first blocks may set up its own things

    // The framework's VST3 hosting allocates inside every processBlock; what the hosted path
    // adds around it (queues, panic, copies, sanitising) must allocate nothing.
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer midi;
    // Reserving before the counter starts keeps the test's own buffer growth out of the allowance.
    midi.ensureSize (8192);
    auto* plugin = f.instrument->getPluginInstance();
    std::size_t direct = 0;
    {
        AllocationCounter counter;
        for (int b = 0; b < 200; ++b)
        {
            midi.clear();
            if (b % 10 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b % 12, (juce::uint8) 100), 0);
            if (b % 10 == 5)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + b % 12), 0);
            // This copies by hand what a panic costs the plug-in: all notes off on 16 channels and
            // a reset.
            if (b == 50)
            {
                for (int channel = 1; channel <= 16; ++channel)
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
                plugin->reset();
            }
            if (b == 91)
                for (int controller : { 64, 123, 120 })
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
            plugin->processBlock (out, midi);
        }
        direct = counter.allocations();
    }

    AllocationCounter counter;
    for (int b = 0; b < 200; ++b)
    {
        if (b % 10 == 0)
            f.instrument->sendNoteOn (60 + b % 12, 100);
        if (b % 10 == 5)
            f.instrument->sendNoteOff (60 + b % 12);
        if (b == 50)
            f.instrument->requestPanic();
        if (b == 90)
            f.instrument->releaseAllNotes();
        f.instrument->render (out, block);
    }
    EXPECT_LE (counter.allocations(), direct);
}

// Records each release as it is announced. The pointers in `released` serve for comparison only,
// since the instance may be gone once the callback has returned.
struct ReleaseLog : IEditableHostedPlugin::ReleaseListener
{
    void hostedInstanceAboutToBeReleased (IEditableHostedPlugin& plugin, juce::AudioPluginInstance& instance) override
    {
        released.push_back (&instance);
        // This is false only when the plugin reports itself ready with an instance other than the
        // one being released.
        stillReady.push_back (plugin.getPluginInstance() == &instance || ! plugin.isInstanceReady());
        // The instance is alive here: asking it something must work.
        names.add (instance.getName());
    }
    std::vector<juce::AudioPluginInstance*> released;
    std::vector<bool> stillReady;
    juce::StringArray names;
};

TEST (HostedInstrument, ListenersHearBeforeTheInstanceIsReleased)
{
    // The log lives outside the inner scope because the instrument calls it from its own
    // destruction, at the closing brace.
    ReleaseLog log;
    juce::AudioPluginInstance* instance = nullptr;
    {
        InstrumentFixture f (testSineBundle());
        ASSERT_TRUE (f.settle());
        instance = f.instrument->getPluginInstance();
        ASSERT_NE (instance, nullptr);
        f.instrument->addReleaseListener (&log);
    }
    ASSERT_EQ (log.released.size(), 1u);
    // The instance no longer exists here; its address is compared and never followed.
    EXPECT_EQ (log.released[0], instance);
    EXPECT_EQ (log.names[0], "Tulo Test Sine");
}

TEST (HostedInstrument, AnOwnerGoneBeforeItsCompletionNeverHearsOfIt)
{
    HostingWorld world;
    const auto description = world.know (testSineBundle());
    ASSERT_TRUE (description.has_value());

    // The shared flag stands for the owner's life, and the completion is delivered only if the
    // flag is true at that time.
    auto alive = std::make_shared<std::atomic<bool>> (true);
    auto called = false;
    hosted::createInstanceAsyncGuarded (world.formats, *description, hostingEngineRate, block, alive,
                                        [&] (std::unique_ptr<juce::AudioPluginInstance>, const juce::String&)
                                        { called = true; });
    alive->store (false);
    pumpFor (500);
    EXPECT_FALSE (called);

    // The counterpart with a living owner shows that the same request does deliver, so the silence
    // above is the flag's doing.
    alive->store (true);
    std::unique_ptr<juce::AudioPluginInstance> made;
    hosted::createInstanceAsyncGuarded (world.formats, *description, hostingEngineRate, block, alive,
                                        [&] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String&)
                                        { made = std::move (instance); });
    EXPECT_EQ (made, nullptr) << "the completion never runs inside the call";
    ASSERT_TRUE (pumpUntil ([&]
                            { return made != nullptr; },
                            5000));
}
} // namespace
