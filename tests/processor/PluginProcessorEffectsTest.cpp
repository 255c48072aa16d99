/*
 * Renders a whole processor offline and checks that effect chains on a pad, on the master and in
 * stored mixes change the level that is heard. Most cases measure a plain level first and then
 * compare a later render with it, so a ratio near 0.5 or 1.0 is the result that counts. Changes
 * come in through the effects controller, a host parameter, a song step's mix or a project read,
 * and the model, control registry and overlays are checked beside the sound. The shared fixture
 * has to prepare the processor and store the tone before a test can render.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/MixOverlaySource.h"
#include "edit/effects/EffectsController.h"
#include "effects/ChainTestSupport.h"
#include "engine/mix/EffectChainHost.h"
#include "processor/HostParamBridge.h"
#include "processor/SettingsStore.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;
using tulo::EffectChainTarget;
using tulo::EffectType;

constexpr double rate = 26040.0; // the engine's rate: no conversion between engine and host
constexpr int block = 512;
// Half amplitude in decibels: 20 * log10 (0.5) = -6.0206, so a gain at this value turns a level of
// 0.2 into 0.1 and the ratios below come out at 0.5.
constexpr float halfGainDb = -6.0206f;

/** A prepared processor with a steady tone on pad 0, the output stages off so that levels
    compare linearly, and no stock kit arriving on the housekeeping tick. */
struct EffectsFixture : ProcessorFixture
{
    EffectsFixture()
    {
        p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
        p().getSettingsStore().set (ids::outputStageEnabled, false);
        p().prepareToPlay (rate, block);

        // Three seconds at 26040 Hz are 78120 samples, longer than the 0.6 s a strike is rendered
        // for, so the tone cannot run out inside the measured window.
        const auto samples = makeSine (300.0, rate, static_cast<int> (rate * 3.0), 0.3f);
        auto tone = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (samples.size()));
        tone->copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
        // The cache takes ownership of the buffer here, so `tone` is empty afterwards; the pad is
        // pointed at the id once the sample is stored under it.
        engine().getSampleCache().store ("test:tone", std::move (tone), rate);
        givePadTheTone();
    }

    // A derived destructor body runs before the base is torn down, so the processor is still alive
    // when its resources are released.
    ~EffectsFixture() { p().releaseResources(); }

    // Kept apart from the constructor because the project read test has to point the pad at the
    // cached tone a second time.
    void givePadTheTone() { p().getPadManager().getPadParametersByIndex (0)->assignSampleId ("test:tone"); }

    tulo::EffectsController& fx() { return p().getEffectsController(); }

    /** Renders `seconds` from now; with `strike`, pad 0 is struck by a host note first. */
    juce::AudioBuffer<float> render (double seconds, bool strike)
    {
        return tulo::test::renderStereo (p(), rate, block, seconds, strike);
    }

    /** The level of pad 0 struck now, between 0.2 s and 0.6 s after the note. */
    float struckLevel()
    {
        // The window starts at sample 5208 and takes 10416 samples, which ends at the render's
        // last sample, 15624. Skipping the first 0.2 s keeps the note's onset out of the level.
        const auto out = render (0.6, true);
        return rms (out, 0, static_cast<int> (rate * 0.2), static_cast<int> (rate * 0.4));
    }
};

TEST (PluginProcessorEffects, AnEffectAddedThroughTheControllerIsHeardAndUndoneByTheHistory)
{
    EffectsFixture f;
    const auto plain = f.struckLevel();
    // The plain level is the divisor of the ratios below, so a silent render must stop the test
    // here instead of giving a meaningless quotient.
    ASSERT_GT (plain, 0.01f);

    const auto id = f.fx().addEffect (EffectChainTarget::pad, 0, EffectType::gain, -1);
    ASSERT_GT (id, 0);
    f.fx().setParam (EffectChainTarget::pad, 0, id, "gain", halfGainDb);
    EXPECT_NEAR (f.struckLevel() / plain, 0.5f, 0.02f);

    // Adding the effect and setting its gain are two history steps. The first undo takes back the
    // gain alone, the redo restores it, and the last two undos remove the gain change and then the
    // effect itself.
    auto& history = f.p().getEditHistory();
    ASSERT_TRUE (history.undo()); // the gain back at 0 dB
    EXPECT_NEAR (f.struckLevel() / plain, 1.0f, 0.02f);
    ASSERT_TRUE (history.redo());
    EXPECT_NEAR (f.struckLevel() / plain, 0.5f, 0.02f);
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo()); // the effect gone
    EXPECT_EQ (f.fx().findEffect (EffectChainTarget::pad, 0, id), nullptr);
    EXPECT_NEAR (f.struckLevel() / plain, 1.0f, 0.02f);
}

TEST (PluginProcessorEffects, AMacroMappedToAnEffectParameterMovesItWhenTheHostSetsTheMacro)
{
    EffectsFixture f;
    const auto plain = f.struckLevel();
    const auto id = f.fx().addEffect (EffectChainTarget::master, 0, EffectType::gain, -1);
    const auto instance = tulo::controlIds::effectId (id);
    // The control registry addresses an effect by this text, so an effect with id 7 is reached as
    // "fx.7".
    ASSERT_EQ (instance, "fx." + juce::String (id));

    ASSERT_TRUE (f.p().mapMacro (3, instance, "gain"));
    auto& bridge = f.p().getHostParamBridge();
    // The slot reports 1 while the control it is mapped to is registered; the same slot reports 2
    // further down, once the effect has been removed.
    EXPECT_EQ (bridge.slotState (3), 1);
    EXPECT_EQ (bridge.controlNameForSlot (3), "Gain");

    const auto* control = f.p().getControlRegistry().findControl (tulo::ControlAddress::makeNamed (instance, "gain"));
    ASSERT_NE (control, nullptr);
    // This pointer into the live chain is used up to the level check and not after the effect is
    // removed, since the removal and its undo may leave another object in its place.
    auto* gain = f.fx().findEffect (EffectChainTarget::master, 0, id);
    ASSERT_NE (gain, nullptr);
    const auto at = gain->findParamIndex ("gain");

    // Parameter indices run one ahead of macro slots, so slot 3 is parameter 4. A host parameter
    // takes a normalised value, hence the conversion from decibels through the control's own
    // range.
    bridge.parameter (3 + 1).setValue (control->toNormalisedValue (halfGainDb)); // the host's thread would do this
    // The new value is not expected at once: messages are pumped until the effect's live value
    // lies within 0.01 dB of the target, and only then is the level measured.
    ASSERT_TRUE (pumpUntil ([&]
                            { return std::abs (gain->values[(size_t) at].load() - halfGainDb) < 0.01f; }));
    EXPECT_NEAR (f.struckLevel() / plain, 0.5f, 0.02f);

    // Live only: the project still holds 0 dB.
    EXPECT_EQ (static_cast<float> (f.fx().findSlotById (f.fx().chainTree (EffectChainTarget::master, 0), id).getChildWithName (ids::effectParams).getProperty ("gain", 0.0f)),
               0.0f);

    // The macro follows the effect's registration: gone with it, back with its undo.
    f.fx().removeEffect (EffectChainTarget::master, 0, id);
    EXPECT_EQ (bridge.slotState (3), 2);
    auto& history = f.p().getEditHistory();
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (bridge.slotState (3), 1);
    // This undo takes back the mapping, the step before the removal. Had the macro's live move
    // been recorded as a step of its own, it would be undone here instead and the slot would keep
    // its mapping.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (bridge.mappingTextForSlot (3), "pad.2/pitch") << "back at its default";
}

TEST (PluginProcessorEffects, ASongStepsStoredMasterChainIsHeardOnlyWhileThatStepPlays)
{
    EffectsFixture f;
    auto& p = f.p();
    // A beat lasts 60 / 240 = 0.25 s, so four of them fill one second and the two song steps
    // occupy seconds 0 to 1 and 1 to 2.
    p.setProjectBpm (240.0); // one bar of 4/4 is one second

    auto& segment = p.getSequencerModel().getSegment (1);
    auto segmentNode = segment.getTree();
    segmentNode.setProperty (ids::lengthBars, 1, nullptr);
    segmentNode.setProperty (ids::timeSignature, "4/4", nullptr);
    tulo::SequencerEvent hit;
    hit.eventPad = 0;
    hit.tick = 0;
    segment.addEvent (hit);

    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 3, nullptr);
    // Copying a ValueTree copies the handle and not the node, so the child added through this
    // temporary lands in the model's own tree.
    juce::ValueTree (p.getMixesModel().getMixesTree()).appendChild (mix, nullptr);
    juce::ValueTree chain (ids::effectChain);
    chain.appendChild (makeSlot (EffectType::gain, 900, 0, { { "gain", halfGainDb } }), nullptr);
    tulo::MixModel (mix).writeMixFx (tulo::mixFxTarget::master, 0, chain);

    auto& steps = p.getSongModel().getOrCreateSong (tulo::readActiveSong (p.getSongModel()));
    // Both steps play the same segment; the first refers to mix 3 and the second to no mix, which
    // makes the second bar the reference for the first.
    for (const auto mixRef : { std::optional<int> (3), std::optional<int>() })
    {
        tulo::SongStep step;
        step.segmentRef = 1;
        step.mixRef = mixRef;
        // Taking the id from the model's counter and advancing it gives the two steps different
        // ids.
        step.stepId = p.getSongModel().nextStepId++;
        steps.insertStep (steps.stepCount(), step);
    }

    p.setSongMode (true);
    p.recompilePlayback();
    auto& host = f.engine().getEffectChainHost();
    ASSERT_NE (host.findOverlay (3), nullptr);

    // A host that prepares again gets the overlays built anew.
    p.releaseResources();
    ASSERT_EQ (host.findOverlay (3), nullptr);
    p.prepareToPlay (rate, block);
    ASSERT_NE (host.findOverlay (3), nullptr);

    p.toggleRunStop();
    const auto out = f.render (2.0, false);
    // The windows cover 0.3 to 0.7 s and 1.3 to 1.7 s, the same stretch of each bar. The pad's hit
    // at tick 0 therefore contributes the same part of the tone to both, and the mix's gain is
    // what sets them apart.
    const auto withMix = rms (out, 0, static_cast<int> (rate * 0.3), static_cast<int> (rate * 0.4));
    const auto after = rms (out, 0, static_cast<int> (rate * 1.3), static_cast<int> (rate * 0.4));
    ASSERT_GT (after, 0.01f);
    EXPECT_NEAR (withMix / after, 0.5f, 0.02f);

    // Out of song mode the overlay is dropped, so the next request builds it whole.
    p.setSongMode (false);
    p.recompilePlayback();
    EXPECT_TRUE (tulo::mixOverlaySource::rebuild (host, steps, p.getMixesModel(), rate, block));
}

TEST (PluginProcessorEffects, AProjectReadBindsTheChainsAndControlsOfTheProjectRead)
{
    EffectsFixture f;
    const auto plain = f.struckLevel();
    const auto oldId = f.fx().addEffect (EffectChainTarget::pad, 0, EffectType::gain, -1);
    auto& registry = f.p().getControlRegistry();
    ASSERT_NE (registry.findControl (tulo::ControlAddress::makeNamed (tulo::controlIds::effectId (oldId), "gain")), nullptr);

    // The project read holds its own pad 0 chain, in a pad node the live chain never saw.
    auto state = f.p().getProjectState().createCopy();
    // The state being read carries its own output stage flag, so it is switched off here too, to
    // keep the levels after the read linear.
    state.setProperty (ids::outputStageEnabled, false, nullptr);
    auto padNode = state.getChildWithName (ids::pads).getChild (0).getChild (0);
    // Looking a child up by name gives the first match, so the copied chain has to go before the
    // new one is added, or it would hide it.
    padNode.removeChild (padNode.getChildWithName (ids::effectChain), nullptr);
    juce::ValueTree chain (ids::effectChain);
    chain.appendChild (makeSlot (EffectType::gain, 40, 0, { { "gain", halfGainDb } }), nullptr);
    padNode.appendChild (chain, nullptr);
    auto bundle = tulo::project::bundleFromTree (state);
    bundle.formatVersion = 4;
    bundle.minReaderVersion = 4;
    ASSERT_TRUE (tulo::project::ProjectSerializer::read (bundle, f.p(), nullptr, true).ok);
    f.givePadTheTone();

    EXPECT_NEAR (f.struckLevel() / plain, 0.5f, 0.02f);
    EXPECT_NE (registry.findControl (tulo::ControlAddress::makeNamed ("fx.40", "gain")), nullptr);
    EXPECT_EQ (registry.findControl (tulo::ControlAddress::makeNamed (tulo::controlIds::effectId (oldId), "gain")), nullptr);
    // New ids must pass both the ids handed out earlier and those read from the project. With an
    // old id of 1 and the read id 40, the next has to be at least 41, or two effects could share
    // one control address.
    EXPECT_GT (f.fx().addEffect (EffectChainTarget::pad, 1, EffectType::gain, -1), std::max<juce::int64> (40, oldId));
}

TEST (PluginProcessorEffects, TheHostingContextReachesOverlaysAndTheTimerCompletesThoseBuiltElsewhere)
{
    // Declared before the fixture, so it is destroyed after it and the fakes outlast the processor
    // that uses them.
    FakeHostedEffect::Scope fakes;
    EffectsFixture f;
    // These integers only lend two distinct non-null addresses; the test compares the pointers and
    // never reads through them.
    int formatManager = 0, knownPlugins = 0;
    f.engine().setHostingContext ({ reinterpret_cast<juce::AudioPluginFormatManager*> (&formatManager),
                                    reinterpret_cast<juce::KnownPluginList*> (&knownPlugins), nullptr });
    auto& host = f.engine().getEffectChainHost();
    EXPECT_EQ (host.getHostingContext().formatManager, reinterpret_cast<juce::AudioPluginFormatManager*> (&formatManager));

    auto& p = f.p();
    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 1, nullptr);
    juce::ValueTree (p.getMixesModel().getMixesTree()).appendChild (mix, nullptr);
    juce::ValueTree chain (ids::effectChain);
    chain.appendChild (makeSlot (EffectType::hostedPlugin, 77, 0), nullptr);
    tulo::MixModel (mix).writeMixFx (tulo::mixFxTarget::master, 0, chain);
    auto& steps = p.getSongModel().getOrCreateSong (1);
    tulo::SongStep step;
    step.segmentRef = 1;
    step.mixRef = 1;
    steps.insertStep (0, step);

    std::thread worker ([&]
                        { tulo::mixOverlaySource::rebuild (host, steps, p.getMixesModel(), rate, block); });
    // Joining first means the overlay is complete before this thread looks at it.
    worker.join();
    const auto* overlay = host.findOverlay (1);
    ASSERT_NE (overlay, nullptr);
    ASSERT_NE (overlay->masterChain, nullptr);
    // An overlay built on another thread starts without the hosting context, although the host
    // already holds one.
    EXPECT_EQ (overlay->masterChain->hostingContext.formatManager, nullptr);

    p.runHousekeeping();
    // The pointer fetched before housekeeping is read again, so the existing overlay must be
    // completed in place and not replaced by a new one.
    EXPECT_NE (overlay->masterChain->hostingContext.formatManager, nullptr);
}
} // namespace
