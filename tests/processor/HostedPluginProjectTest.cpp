/*
 * Runs real plug-ins inside whole processors, through save and reopen, undo and redo, a missing
 * plug-in, and two processors at once. Plug-ins load after the call that asks for them, so the
 * tests pump messages until an instance reports ready before they touch it. Parameter values are
 * set on the live plug-in rather than in the project, and so reach a second processor only by way
 * of the captured plug-in state.
 */
#include "edit/EditHistory.h"
#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"

#include "effects/FakeHostedEffect.h"
#include "hosting/HostingTestSupport.h"

#include <gtest/gtest.h>

// Hosted plug-ins as the processor runs them: a pad instrument and a master effect, their
// plug-in states saved with the project and back after a reopen.
namespace
{
using namespace tulo;
using namespace tulo::test;

// A processor prepared for playback whose plug-in list already knows the test plug-ins. A restore
// depends on that list: with it cleared, a saved instrument comes back as not found.
struct HostedProcessor
{
    HostedProcessor()
    {
        auto& known = f.p().getPluginListStore().knownList;
        instrument = describeBundle (testSineBundle());
        eq = describeBundle (zamBundle ("ZamEQ2.vst3"));
        // A description is empty when its bundle could not be described. The constructor then
        // skips it and leaves it to each test to skip or fail.
        for (const auto& description : { instrument, eq })
            if (description.has_value())
                known.addType (*description);
        f.p().prepareToPlay (48000.0, 256);
    }

    // Gives null while the pad has no instrument, and also when it has one of another type, so it
    // can be polled during loading.
    HostedInstrument* padInstrument (int pad)
    {
        return dynamic_cast<HostedInstrument*> (f.engine().instrumentHost().ownedInstrument (pad));
    }

    // Finds the effect by masterId, which the test must set first. It is looked up again on each
    // call, so no pointer is kept across a load.
    HostedEffect* masterEffect()
    {
        auto& chain = f.p().getEffectsController().chainFor (EffectChainTarget::master, 0);
        return dynamic_cast<HostedEffect*> (chain.effectFor (masterId));
    }

    ProcessorFixture f;
    std::optional<juce::PluginDescription> instrument, eq;
    // Zero until a test adds the effect, or takes over the id from the processor that saved the
    // chunk.
    juce::int64 masterId = 0;
};

// The result is an invalid tree when the pad holds no instrument, which the undo test relies on.
juce::ValueTree padInstrumentTree (PluginProcessor& p, int pad)
{
    return p.getPadManager().getPadParametersByIndex (pad)->getTree().getChildWithName (ids::padInstrument);
}

TEST (HostedPluginProject, AnInstrumentAndAMasterEffectKeepTheirPlugInStatesThroughSaveAndReopen)
{
    // Must come before the equaliser's description is dereferenced below, since that is empty
    // without the bundle.
    if (! zamBundle ("ZamEQ2.vst3").exists())
        GTEST_SKIP() << "ZamEQ2 is not installed here";

    HostedProcessor source;
    ASSERT_TRUE (source.instrument.has_value());
    ASSERT_TRUE (source.f.p().getInstrumentController()->setInstrument (3, *source.instrument));
    source.masterId = source.f.p().getEffectsController().addHostedEffect (EffectChainTarget::master, 0, *source.eq, 0);
    ASSERT_NE (source.masterId, 0);
    ASSERT_TRUE (pumpUntil ([&]
                            { return source.padInstrument (3) != nullptr && source.padInstrument (3)->isReady()
                                     && source.masterEffect() != nullptr && source.masterEffect()->isInstanceReady(); },
                            10000));

    // The instrument's state carries its level; the equaliser's master gain moves.
    source.padInstrument (3)->getPluginInstance()->getParameters()[0]->setValue (0.25f);
    // The gain is found by its name, and the first match ends the search. Its index is used again
    // on the target, which runs the same plug-in.
    const auto& inventory = source.masterEffect()->parameters();
    int gainIndex = -1;
    for (int p = 0; p < inventory.size() && gainIndex < 0; ++p)
        if (inventory.descriptors[(size_t) p].name == "Master Gain")
            gainIndex = p;
    ASSERT_GE (gainIndex, 0);
    ASSERT_LT (gainIndex, 16);
    auto* gain = inventory.parameters[(size_t) gainIndex];
    // Moves at least 0.3 away from the present value: 0.7 would go to 0.2, and 0.5 to 0.8. A
    // target left at the plug-in's own starting value then cannot pass for a restored one.
    const auto moved = gain->getValue() > 0.5f ? 0.2f : 0.8f;
    gain->setValue (moved);
    // A host delivers parameter changes to the plug-in's processing with its next blocks.
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        // The processor writes its output into the same buffer, so it is emptied before it serves
        // as input again.
        audio.clear();
        source.f.p().processBlock (audio, midi);
    }

    const auto chunk = capture (source.f.p());
    const auto savedSlot = source.f.p().getEffectsController().chainFor (EffectChainTarget::master, 0).tree.getChild (0);
    // A saved state is the framework's Base64 text: the byte count in decimal, a dot, then the
    // data. Five bytes, for instance, would begin with "5.". The dot is looked for here, and the
    // digits before it in the instrument's state below.
    EXPECT_TRUE (savedSlot[ids::opaqueState].toString().matchesWildcard ("*.*", false)) << "the effect's state was captured";
    const auto savedInstrument = padInstrumentTree (source.f.p(), 3)[ids::opaqueState].toString();
    EXPECT_TRUE (savedInstrument.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    HostedProcessor target;
    target.f.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Effect ids are saved with the project, so the source's id finds the restored effect in the
    // target's chain.
    target.masterId = source.masterId;
    ASSERT_TRUE (pumpUntil ([&]
                            { return target.padInstrument (3) != nullptr && target.padInstrument (3)->isReady()
                                     && target.masterEffect() != nullptr && target.masterEffect()->isInstanceReady(); },
                            10000));

    EXPECT_NEAR (target.padInstrument (3)->getPluginInstance()->getParameters()[0]->getValue(), 0.25f, 1.0e-3f)
        << "the instrument's plug-in state came back";
    auto* restoredGain = target.masterEffect()->parameters().parameters[(size_t) gainIndex];
    EXPECT_NEAR (restoredGain->getValue(), moved, 1.0e-3f) << "the effect's plug-in state came back";
    // The effect keeps its own copy of each value for the controls. It must follow the restored
    // plug-in and not stay at what it held before.
    EXPECT_NEAR (target.masterEffect()->values[(size_t) gainIndex].load(), moved, 1.0e-3f) << "the knob mirrors the plug-in";
}

TEST (HostedPluginProject, UndoAndRedoOfSetInstrumentUnloadAndReloadIt)
{
    HostedProcessor h;
    ASSERT_TRUE (h.instrument.has_value());
    ASSERT_TRUE (h.f.p().getInstrumentController()->setInstrument (5, *h.instrument));
    EXPECT_EQ (h.f.p().getEditHistory().getUndoManager().getUndoDescription(), "Set Instrument " + h.instrument->name);
    ASSERT_TRUE (pumpUntil ([&]
                            { return h.padInstrument (5) != nullptr && h.padInstrument (5)->isReady(); },
                            10000));

    // Undo is checked without pumping: the pad's tree node and the owned instrument must both be
    // gone when the call returns. Redo has to load the plug-in again, so that part waits.
    ASSERT_TRUE (h.f.p().getEditHistory().undo());
    EXPECT_FALSE (padInstrumentTree (h.f.p(), 5).isValid());
    EXPECT_FALSE (h.f.engine().instrumentHost().hasOwnedInstrument (5));

    ASSERT_TRUE (h.f.p().getEditHistory().redo());
    ASSERT_TRUE (pumpUntil ([&]
                            { return h.padInstrument (5) != nullptr && h.padInstrument (5)->isReady(); },
                            10000))
        << "redo loads the plug-in again";
}

TEST (HostedPluginProject, PlugInsNotKnownHereCostTheirSoundButKeepTheirStoredIdentity)
{
    HostedProcessor source;
    ASSERT_TRUE (source.instrument.has_value());
    ASSERT_TRUE (source.f.p().getInstrumentController()->setInstrument (2, *source.instrument));
    ASSERT_TRUE (pumpUntil ([&]
                            { return source.padInstrument (2) != nullptr && source.padInstrument (2)->isReady(); },
                            10000));
    const auto chunk = capture (source.f.p());

    HostedProcessor target;
    // Cleared after the constructor has filled the list and before the restore looks the plug-in
    // up.
    target.f.p().getPluginListStore().knownList.clear();
    target.f.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    // There is no ready state to wait for when nothing can load, so this pumps for a fixed time to
    // give a wrongly started load the chance to show.
    pumpFor (200);
    // An instrument object still stands on the pad without its plug-in and carries the reason as
    // its status text.
    ASSERT_NE (target.padInstrument (2), nullptr);
    EXPECT_EQ (target.padInstrument (2)->statusText(), "plugin not found");

    // Capturing writes live states into the tree. With no plug-in to ask, it must leave the stored
    // state as it was, so that the project regains its sound where the plug-in is known.
    const auto again = capture (target.f.p());
    const auto node = padInstrumentTree (target.f.p(), 2);
    const auto plugin = node.getChildWithName (ids::hostedPlugin);
    EXPECT_EQ (plugin[ids::pluginName].toString(), source.instrument->name);
    EXPECT_EQ (static_cast<int> (plugin[ids::hostedFormatVersion]), 1);
    EXPECT_EQ (node[ids::opaqueState].toString(), padInstrumentTree (source.f.p(), 2)[ids::opaqueState].toString());
}

// A host running two instances closes one while the other plays on: the other still makes
// hosted effects, and once both are gone the catalogue makes what it made before either came
// (here the effect tests' fakes).
TEST (HostedPluginProject, EachInstanceMakesHostedEffectsWhileItLivesAndLeavesTheMakerItFound)
{
    if (! zamBundle ("ZamEQ2.vst3").exists())
        GTEST_SKIP() << "ZamEQ2 is not installed here";
    const auto eq = describeBundle (zamBundle ("ZamEQ2.vst3"));
    ASSERT_TRUE (eq.has_value());

    // Put in place before either processor exists and kept until after both are gone, so this is
    // the maker that has to be back at the end.
    const FakeHostedEffect::Scope fakes;
    const TemporaryHome home;
    {
        // The older instance closes first. If each one simply put back the maker it had found,
        // this reset would restore the fakes while the second is still running, and the effect
        // added below would be a fake.
        auto first = std::make_unique<PluginProcessor>();
        PluginProcessor second;
        first.reset();

        second.getPluginListStore().knownList.addType (*eq);
        second.prepareToPlay (48000.0, 256);
        auto& controller = second.getEffectsController();
        const auto id = controller.addHostedEffect (EffectChainTarget::master, 0, *eq, 0);
        ASSERT_NE (id, 0);
        // The cast succeeds only for the real hosted effect type, so waiting on it also tells
        // which maker was used.
        EXPECT_TRUE (pumpUntil ([&]
                                { return dynamic_cast<HostedEffect*> (controller.chainFor (EffectChainTarget::master, 0).effectFor (id)) != nullptr; },
                                10000))
            << "the instance left open makes the plug-in's effect";
    }

    const auto made = effectCatalogue::createEffect (EffectType::hostedPlugin);
    EXPECT_NE (dynamic_cast<FakeHostedEffect*> (made.get()), nullptr) << "the maker in place before the processors is back";
}
} // namespace
