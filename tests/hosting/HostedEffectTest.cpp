/*
 * Loads plug-ins through HostedEffect and measures the result: levels, echo times, latency, knob
 * mapping, allocations and saved state. Most tests use a fixture that writes the plug-in's
 * description into a slot, prepares the effect and starts the load; ready() has to succeed before
 * audio or parameters are looked at. The tests that go through an effect chain or the pad baker
 * instead install HostedEffect::create as the catalogue's factory first and clear it afterwards,
 * since that factory is shared by whatever runs next. Tests that depend on a separately installed
 * bundle skip themselves when it is absent.
 */
#include "hosting/HostedEffect.h"

#include "HostingTestSupport.h"
#include "effects/ChainTestSupport.h"
#include "sampleproc/PadEffectBaker.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

// Both the size the effect is prepared for and the longest stretch render() hands it, so the two
// cannot drift apart.
constexpr int block = 512;

/** One hosted effect over a bundle, prepared at the engine rate and loaded from a slot. */
struct HostedEffectFixture
{
    // Returns early when the bundle yields no description, leaving the effect unprepared and
    // unloaded; ready() then reports false. Otherwise the order matters: the description and knob
    // ids must be in the slot before loadState reads it, and the context, the notification and the
    // prepared rate are set before loading starts.
    explicit HostedEffectFixture (const juce::File& bundle, juce::StringArray knobIds = {})
    {
        description = world.know (bundle);
        if (! description.has_value())
            return;
        hosted::writeHostedPluginState (slot, *description);
        if (! knobIds.isEmpty())
            HostedEffect::setKnobParams (slot, knobIds);
        effect.setHostingContext (world.context());
        // The callback holds this fixture's address, so the fixture has to stay where it was
        // built.
        effect.setReadyNotification ([this]
                                     { ++readyCalls; });
        effect.prepare (hostingEngineRate, block);
        effect.loadState (slot);
    }

    // Without a description this answers false at once and waits for nothing. The end of loading
    // does not mean success, so the instance is asked for separately once the wait is over.
    bool ready()
    {
        return description.has_value() && pumpUntil ([this]
                                                     { return ! effect.isLoading(); },
                                                     10000)
               && effect.isInstanceReady();
    }

    void render (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            const auto length = juce::jmin (block, buffer.getNumSamples() - start);
            // The view refers to the buffer's own channel memory, so the effect's output lands in
            // the caller's buffer. The last stretch may be short: 1300 samples go through as 512,
            // 512 and 276.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            effect.process (view, length, nullptr, nullptr);
        }
    }

    // Declared before the effect, so it is destroyed after it: the effect was given this world's
    // context.
    HostingWorld world;
    std::optional<juce::PluginDescription> description;
    juce::ValueTree slot { ids::effectSlot };
    HostedEffect effect;
    int readyCalls = 0;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// ahead of the fixture that would load the bundle.
#define SKIP_WITHOUT(bundle) \
    if (! (bundle).exists()) \
    GTEST_SKIP() << (bundle).getFullPathName() << " is not installed here"

TEST (HostedEffect, AMonoInputCompressorUnderItsThresholdTurnsStereoIntoTheAverageOnBoth)
{
    SKIP_WITHOUT (zamBundle ("ZamComp.vst3"));
    HostedEffectFixture f (zamBundle ("ZamComp.vst3"));
    ASSERT_TRUE (f.ready()) << f.effect.statusText();
    EXPECT_EQ (f.readyCalls, 1);

    const auto left = makeSine (300.0, hostingEngineRate, 8 * block, 0.01f);
    const auto right = makeSine (700.0, hostingEngineRate, 8 * block, 0.01f);
    juce::AudioBuffer<float> buffer (2, 8 * block);
    buffer.copyFrom (0, 0, left.data(), 8 * block);
    buffer.copyFrom (1, 0, right.data(), 8 * block);
    f.render (buffer);

    const auto latency = f.effect.latencySamples();
    auto worst = 0.0f;
    // The first two blocks are left out of the comparison, which also keeps i - latency from going
    // below zero for a latency of up to 1024 samples.
    for (int i = 2 * block; i < 8 * block; ++i)
    {
        const auto expected = 0.5f * (left[(size_t) (i - latency)] + right[(size_t) (i - latency)]);
        worst = juce::jmax (worst, std::abs (buffer.getSample (0, i) - expected));
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << "the mono output feeds both channels";
    }
    // A tenth of the 0.01 amplitude of each sine, so passing one channel through instead of the
    // average would exceed it.
    EXPECT_LT (worst, 0.001f);
}

TEST (HostedEffect, ADelaysEchoArrivesAtItsDelayTime)
{
    SKIP_WITHOUT (zamBundle ("ZamDelay.vst3"));
    HostedEffectFixture f (zamBundle ("ZamDelay.vst3"));
    ASSERT_TRUE (f.ready()) << f.effect.statusText();

    juce::AudioBuffer<float> buffer (2, 2 * (int) hostingEngineRate);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    f.render (buffer);

    const auto* samples = buffer.getReadPointer (0);
    // The search starts 64 samples in so that the impulse at sample 0 is not taken for its echo.
    // Adding 64 turns the result back into a position in the whole buffer: a hit at 1000 in the
    // search is sample 1064.
    const auto firstEcho = firstAbove (samples + 64, buffer.getNumSamples() - 64, 0.01f) + 64;
    ASSERT_GT (firstEcho, 64) << "an echo comes after the impulse";

    // The plug-in's own time parameter says where the echo belongs.
    const auto& inventory = f.effect.parameters();
    // Stays at -1 if no parameter has "time" in its name, and the assertion after the loop then
    // stops the test.
    auto expectedMs = -1.0;
    for (int p = 0; p < inventory.size(); ++p)
        if (inventory.descriptors[(size_t) p].name.containsIgnoreCase ("time"))
        {
            expectedMs = inventory.parameters[(size_t) p]->getCurrentValueAsText().getDoubleValue();
            break;
        }
    ASSERT_GT (expectedMs, 0.0);
    // The displayed time is read as milliseconds. The margin is two percent plus two samples, so a
    // 200 ms delay may be off by 4 ms and two samples more.
    EXPECT_NEAR (firstEcho, expectedMs * hostingEngineRate / 1000.0, 0.02 * expectedMs * hostingEngineRate / 1000.0 + 2.0);
}

TEST (HostedEffect, SixteenKnobsFollowTheStoredKnobIdsAndLaterKnobsTakeTheFirstFree)
{
    SKIP_WITHOUT (zamBundle ("ZaMultiCompX2.vst3"));
    HostedEffectFixture probe (zamBundle ("ZaMultiCompX2.vst3"));
    ASSERT_TRUE (probe.ready()) << probe.effect.statusText();
    const auto& inventory = probe.effect.parameters();
    ASSERT_GT (inventory.size(), 30);
    EXPECT_EQ (probe.effect.knobCount(), 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (probe.effect.knobParameter (k), k);

    const auto thirtieth = inventory.descriptors[30].id;
    HostedEffectFixture f (zamBundle ("ZaMultiCompX2.vst3"), { "", thirtieth });
    ASSERT_TRUE (f.ready());
    EXPECT_EQ (f.effect.knobParameter (0), 0);
    EXPECT_EQ (f.effect.knobParameter (1), 30) << "knob 2 drives the parameter its stored id names";
    // Parameter 30 is taken by the stored id, so the other knobs fill up from the lowest parameter
    // still free: 0 at index 0, 1 at index 2, and so on, one behind their own index, up to 14 at
    // index 15.
    EXPECT_EQ (f.effect.knobParameter (2), 1);
    EXPECT_EQ (f.effect.knobParameter (15), 14);
    EXPECT_EQ (f.effect.descriptors[1].id, thirtieth);

    // A knob move reaches the plug-in parameter at once, and only once.
    auto* parameter = f.effect.parameters().parameters[30];
    // Picks the side away from the current value, so the move is at least 0.25 and cannot pass by
    // chance. Neither target is 0.5, which keeps the editor's move below distinguishable from a
    // repeated push.
    const auto target = parameter->getValue() > 0.5f ? 0.25f : 0.75f;
    f.effect.setParam (thirtieth, target);
    EXPECT_NEAR (parameter->getValue(), target, 1.0e-4f);
    parameter->setValue (0.5f); // as if the plug-in's own editor moved it
    juce::AudioBuffer<float> buffer (2, 4 * block);
    buffer.clear();
    f.render (buffer);
    EXPECT_NEAR (parameter->getValue(), 0.5f, 1.0e-4f) << "the audio thread did not push the same value again";

    // Values are indexed by knob, so slot 1 is the one that drives parameter 30, whereas setParam
    // above goes by the parameter's id.
    f.effect.values[1].store (0.125f); // a move from another thread reaches it in the next block
    f.render (buffer);
    EXPECT_NEAR (parameter->getValue(), 0.125f, 1.0e-4f);
}

TEST (HostedEffect, AFewParametersGiveAsManyKnobsAndStoredIdsBeyondThemAreIgnored)
{
    // The test plug-in without MIDI input offers two parameters of its own, and the framework
    // adds a bypass (one that takes MIDI gets the framework's controller parameters too).
    HostedEffectFixture probe (testNoMidiBundle());
    ASSERT_TRUE (probe.ready()) << probe.effect.statusText();
    ASSERT_EQ (probe.effect.parameters().size(), 3);
    EXPECT_EQ (probe.effect.knobCount(), 3);
    // Refers into the probe's inventory, so the probe must outlive its use. The name also hides
    // the ids namespace for the rest of this test.
    const auto& ids = probe.effect.parameters().descriptors;

    // Six ids for three knobs. Index 1 names the third parameter; index 2 names nothing known and
    // gets the one left over, parameter 1. The id at index 5 lies beyond the last knob, so it does
    // not reserve parameter 0, which knob 0 takes.
    HostedEffectFixture f (testNoMidiBundle(), { "", ids[2].id, "no such id", "", "", ids[0].id });
    ASSERT_TRUE (f.ready());
    EXPECT_EQ (f.effect.knobCount(), 3);
    EXPECT_EQ (f.effect.knobParameter (0), 0);
    EXPECT_EQ (f.effect.knobParameter (1), 2);
    EXPECT_EQ (f.effect.knobParameter (2), 1) << "an unknown id behaves like an empty one";
}

TEST (HostedEffect, ALatentPlugInAtHalfWetStaysAlignedWithItsDryPath)
{
    SKIP_WITHOUT (zamBundle ("ZaMaximX2.vst3"));
    HostingWorld world;
    ASSERT_TRUE (world.know (zamBundle ("ZaMaximX2.vst3")).has_value());
    ChainFixture f (block);
    // Set before the slot is added and the chain is built, so the chain can create a hosted effect
    // for it; cleared again once rendering is done.
    effectCatalogue::setHostedEffectFactory (&HostedEffect::create);
    f.chain.hostingContext = world.context();
    auto slot = makeSlot (EffectType::hostedPlugin, 1, 0);
    slot.setProperty (ids::wetDry, 0.5, nullptr);
    // getTypes returns a copy that lasts until the end of this statement, so the description is
    // used right here and not kept by reference.
    hosted::writeHostedPluginState (slot, *world.known.getTypes().begin());
    f.add (slot);
    f.chain.rebuildFromTree();
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.chain.allHostedEffectsReady(); },
                            10000));
    // The first rebuild started the load; this one lays the chain out with the instance ready,
    // before the effect's type and latency are read.
    f.chain.rebuildFromTree();
    ASSERT_NE (dynamic_cast<HostedEffect*> (f.chain.effectFor (1)), nullptr);
    ASSERT_GT (f.chain.effectFor (1)->latencySamples(), 0) << "the maximiser looks ahead";

    juce::AudioBuffer<float> buffer (2, 16 * block);
    buffer.clear();
    buffer.setSample (0, 100, 0.1f);
    buffer.setSample (1, 100, 0.1f);
    f.render (buffer, block);
    effectCatalogue::setHostedEffectFactory (nullptr);

    const auto* samples = buffer.getReadPointer (0);
    const auto loud = peak (samples, buffer.getNumSamples());
    ASSERT_GT (loud, 0.01f);
    // The threshold follows the peak found, since the plug-in may change the level: a peak of 0.05
    // gives 0.015. With both paths at half, a dry click that was not delayed would also pass it
    // and stretch the span from first to last by the latency.
    const auto first = firstAbove (samples, buffer.getNumSamples(), 0.3f * loud);
    const auto last = endOfSound (samples, buffer.getNumSamples(), 0.3f * loud);
    EXPECT_LE (last - first, 8) << "wet and dry arrive together: one click, not two";
}

TEST (HostedEffect, NonFiniteOutputArrivesAsSilenceAtMinus120)
{
    HostedEffectFixture f (testNonFiniteBundle());
    ASSERT_TRUE (f.ready()) << f.effect.statusText();
    // The tone going in gives the silence check its meaning: an effect that merely passed audio on
    // would leave it in the buffer and fail.
    juce::AudioBuffer<float> buffer = makeToneBuffer (2, 440.0, hostingEngineRate, 4 * block, 0.5f);
    f.render (buffer);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_TRUE (isSilent (buffer, 0.0f)) << "a plug-in without input replaces the block with its output";
    EXPECT_EQ (f.effect.meterLevelDb(), -120.0f);
}

TEST (HostedEffect, ProcessingAllocatesNothingBeyondThePlugInsOwnProcessBlock)
{
    SKIP_WITHOUT (zamBundle ("ZamComp.vst3"));
    HostedEffectFixture f (zamBundle ("ZamComp.vst3"));
    ASSERT_TRUE (f.ready());
    juce::AudioBuffer<float> buffer = makeToneBuffer (2, 440.0, hostingEngineRate, block, 0.2f);
    // One block is run before counting, so whatever is allocated on the first block alone does not
    // enter the comparison.
    f.render (buffer);

    // The framework's VST3 hosting allocates inside every processBlock; the mono fold-down,
    // knob pushes and sanitising around it must add nothing.
    auto* plugin = f.effect.getPluginInstance();
    // processBlock works in place, so the buffer needs as many channels as the larger of the
    // plug-in's input and output counts.
    juce::AudioBuffer<float> direct (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    std::size_t directAllocations = 0;
    {
        // The inner scope ends this counter before the second one starts, so each measures its own
        // 200 blocks.
        AllocationCounter counter;
        for (int b = 0; b < 200; ++b)
        {
            direct.copyFrom (0, 0, buffer, 0, 0, block);
            plugin->processBlock (direct, midi);
        }
        directAllocations = counter.allocations();
    }

    AllocationCounter counter;
    for (int b = 0; b < 200; ++b)
    {
        // Moves one of four knobs before each block, so the knob pushes are part of what is
        // counted. A knob's next value always differs from its last: block 13 sets knob 1 to 0.3
        // and block 17 sets it to 0.7.
        f.effect.values[(size_t) (b % 4)].store ((float) (b % 10) / 10.0f);
        f.effect.process (buffer, block, nullptr, nullptr);
    }
    EXPECT_LE (counter.allocations(), directAllocations);
}

TEST (HostedEffect, AnUnknownPlugInPassesAudioAndKeepsItsIdentityVersionAndState)
{
    HostingWorld world; // knows nothing
    juce::ValueTree slot (ids::effectSlot);
    juce::ValueTree plugin (ids::hostedPlugin);
    plugin.setProperty (ids::pluginUid, 4242, nullptr);
    plugin.setProperty (ids::pluginName, "Elsewhere", nullptr);
    plugin.setProperty (ids::pluginManufacturer, "Someone", nullptr);
    plugin.setProperty (ids::pluginFormat, "VST3", nullptr);
    plugin.setProperty (ids::pluginFileOrId, "/somewhere/Elsewhere.vst3", nullptr);
    plugin.setProperty (ids::hostedFormatVersion, 7, nullptr);
    // A property this code has no name for; it has to survive loading and saving along with the
    // known ones.
    plugin.setProperty ("futureField", "kept", nullptr);
    slot.appendChild (plugin, nullptr);
    slot.setProperty (ids::opaqueState, juce::MemoryBlock ("saved", 5).toBase64Encoding(), nullptr);

    HostedEffect effect;
    effect.setHostingContext (world.context());
    effect.prepare (hostingEngineRate, block);
    effect.loadState (slot);
    // Read straight after loadState with no wait in between: a plug-in the world does not know is
    // settled at once.
    EXPECT_EQ (effect.statusText(), "plugin not found");

    auto buffer = makeToneBuffer (2, 440.0, hostingEngineRate, block, 0.5f);
    // A copy with samples of its own, needed because process writes into the buffer it is given.
    const auto before = buffer;
    effect.process (buffer, block, nullptr, nullptr);
    EXPECT_TRUE (sameAudio (buffer, before));

    // Starts out empty, so whatever is found in it below was written by saveState.
    juce::ValueTree saved (ids::effectSlot);
    effect.saveState (saved);
    const auto savedPlugin = saved.getChildWithName (ids::hostedPlugin);
    EXPECT_EQ (static_cast<int> (savedPlugin[ids::pluginUid]), 4242);
    EXPECT_EQ (savedPlugin[ids::pluginFileOrId].toString(), "/somewhere/Elsewhere.vst3");
    EXPECT_EQ (static_cast<int> (savedPlugin[ids::hostedFormatVersion]), 7);
    EXPECT_EQ (savedPlugin["futureField"].toString(), "kept");
    EXPECT_EQ (saved[ids::opaqueState].toString(), slot[ids::opaqueState].toString());

    slot.setProperty (ids::opaqueState, "garbage that does not decode", nullptr);
    // Never prepared on purpose of this check alone: loading and saving the state has to work
    // without a sample rate or block size.
    HostedEffect other;
    other.setHostingContext (world.context());
    other.loadState (slot);
    juce::ValueTree again (ids::effectSlot);
    other.saveState (again);
    EXPECT_EQ (again[ids::opaqueState].toString(), "garbage that does not decode") << "an undecodable state stays as it was";
}
} // namespace

namespace
{
using namespace tulo;
using namespace tulo::test;

TEST (HostedEffect, ThePadBakerBakesThroughAHostedDelayOnceItHasLoaded)
{
    SKIP_WITHOUT (zamBundle ("ZamDelay.vst3"));
    HostingWorld world;
    const auto delay = world.know (zamBundle ("ZamDelay.vst3"));
    ASSERT_TRUE (delay.has_value());
    effectCatalogue::setHostedEffectFactory (&HostedEffect::create);

    // The id 21 given here is the one expected back in the list of applied effects.
    auto slot = makeSlot (EffectType::hostedPlugin, 21, 0);
    hosted::writeHostedPluginState (slot, *delay);
    const auto chain = chainOf ({ slot });

    juce::AudioBuffer<float> source (2, (int) hostingEngineRate);
    source.clear();
    source.setSample (0, 0, 0.5f);
    source.setSample (1, 0, 0.5f);

    // Declared before the baker because the callback writes to it by reference, so it must still
    // exist for as long as the baker does.
    std::optional<PadEffectBaker::Result> result;
    PadEffectBaker baker (source, hostingEngineRate, chain, world.context(), {}, {}, [&] (PadEffectBaker::Result r)
                          { result = std::move (r); });
    baker.start();
    ASSERT_TRUE (pumpUntil ([&]
                            { return result.has_value(); },
                            20000));
    // The factory stays in place until the wait for the result is over, since the bake needs it to
    // create the hosted delay.
    effectCatalogue::setHostedEffectFactory (nullptr);

    EXPECT_FALSE (result->timedOut) << "the bake waited for the plug-in";
    EXPECT_EQ (result->appliedEffectIds, std::vector<juce::int64> { 21 });
    const auto* samples = result->buffer.getReadPointer (0);
    // Starting 64 samples in keeps the impulse itself from passing for the echo. The position is
    // left counted from there, as the check asks for an echo at all and not for its time.
    const auto echo = firstAbove (samples + 64, result->buffer.getNumSamples() - 64, 0.01f);
    EXPECT_GT (echo, 0) << "the baked sound carries the plug-in's echo";
}
} // namespace
