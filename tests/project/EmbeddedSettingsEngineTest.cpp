/*
 * Runs EmbeddedSettingsScope on a real audio engine, to check the effects that settings have there
 * and not just the calls they cause. Each test applies a settings tree through
 * AudioEngineSettingsTarget, reads the result from the engine and its voice host, and in most
 * cases restores and reads again. The scope keeps the machine's values between apply and restore,
 * so it has to end before the target and the engine it writes to.
 */
#include "engine/core/EngineTestSupport.h"
#include "project/format/AudioEngineSettingsTarget.h"
#include "project/format/EmbeddedSettingsScope.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
// Gives the shape apply reads: a settings root with the values on an engine child. The same keys
// under another child have no effect, as a later test shows.
juce::ValueTree engineSettings (std::initializer_list<juce::NamedValueSet::NamedValue> values)
{
    return juce::ValueTree ("settings", {}, { juce::ValueTree ("engine", values) });
}

/** An engine with the scope that drives it; the scope goes first, as in its owner. */
struct ScopedEngine
{
    // The order of these members matters. The target binds to fixture.engine, so the fixture comes
    // first; members are destroyed in reverse, so the scope can still restore through the target
    // into a living engine.
    tulo::test::EngineFixture fixture;
    AudioEngineSettingsTarget target { fixture.engine };
    EmbeddedSettingsScope scope;

    tulo::AudioEngine& engine() { return fixture.engine; }
};
} // namespace

TEST (EmbeddedSettingsEngine, BitDepthAloneAndBackForAProjectWithoutSettings)
{
    ScopedEngine s;
    s.engine().setOutputStageEnabled (true);
    s.engine().setEngineBitDepth (12);
    // Proves the emulation was running beforehand; without it the check for false at 8 bits could
    // pass for the wrong reason.
    ASSERT_TRUE (s.engine().getVoiceHost().isDacInlActive());

    s.scope.apply (engineSettings ({ { "engineBitDepth", 8 } }), s.target);
    EXPECT_EQ (s.engine().getEngineBitDepth(), 8);
    EXPECT_FALSE (s.engine().getVoiceHost().isDacInlActive()) << "the converter emulation runs only at 12 bits";
    EXPECT_TRUE (s.engine().isOutputStageEnabled()) << "no other key is overridden";

    s.scope.restore();
    // This tree has no engine child and applies nothing, so the 12 bits read below can only come
    // from restore.
    s.scope.apply (juce::ValueTree ("settings"), s.target);
    EXPECT_EQ (s.engine().getEngineBitDepth(), 12);
    EXPECT_TRUE (s.engine().getVoiceHost().isDacInlActive());
    EXPECT_FALSE (s.scope.isActive());
}

TEST (EmbeddedSettingsEngine, TheEngineAndTheScopeClampWhatTheyAreGiven)
{
    struct Case
    {
        juce::Identifier key;
        juce::var stored;
        // Returns double so that whole-number and float getters fit one table. The gains expected
        // here, 0, 0.5 and 1, are exact in both types, so comparing them as doubles holds.
        std::function<double (tulo::AudioEngine&)> read;
        double expected;
    };
    // Some limits are the engine's and some the scope's; these cases look only at the final value.
    // A depth of 3 ends at 6, rates end within 8000 to 48000, mode 7 ends at 2 and gain within 0
    // to 1. The text "nan" is not applied, so the gain keeps the 0.5 set before.
    const Case cases[] = {
        { ids::engineBitDepth, 3, [] (auto& e)
          { return e.getEngineBitDepth(); },
          6 },
        { ids::sp1200SampleRate, 96000, [] (auto& e)
          { return e.getSp1200SampleRate(); },
          48000 },
        { ids::sp1200SampleRate, 1e12, [] (auto& e)
          { return e.getSp1200SampleRate(); },
          48000 },
        { ids::sp1200SampleRate, -1e12, [] (auto& e)
          { return e.getSp1200SampleRate(); },
          8000 },
        { ids::sp1200Mode, 7, [] (auto& e)
          { return e.getSp1200Mode(); },
          2 },
        { ids::previewGain, 1.5, [] (auto& e)
          { return e.getPreviewGain(); },
          1.0 },
        { ids::previewGain, -0.2, [] (auto& e)
          { return e.getPreviewGain(); },
          0.0 },
        { ids::previewGain, "nan", [] (auto& e)
          { return e.getPreviewGain(); },
          0.5 },
    };

    for (const auto& c : cases)
    {
        // A new engine for each case, so no value is left over from the one before.
        ScopedEngine s;
        // Lies between the limits 0 and 1, so a skipped gain cannot be mistaken for a clamped one.
        s.engine().setPreviewGain (0.5f);
        s.scope.apply (juce::ValueTree ("settings", {}, { juce::ValueTree ("engine", { { c.key, c.stored } }) }), s.target);
        EXPECT_DOUBLE_EQ (c.read (s.engine()), c.expected) << c.key.toString() << " " << c.stored.toString();
    }
}

TEST (EmbeddedSettingsEngine, EveryKeyIsPutBackWithItsFollowUp)
{
    ScopedEngine s;
    auto& e = s.engine();
    // The converter emulation needs 12 bits, and the check after restore expects it to be active
    // again.
    e.setEngineBitDepth (12);
    // Noted before apply, so that a higher number afterwards shows that the input stage follow-up
    // reached the sample cache.
    const auto generation = e.getSampleCache().getGeneration();

    juce::ValueTree engine ("engine");
    for (const auto* key : { &ids::outputStageEnabled, &ids::outputSaturationEnabled, &ids::outputSlewEnabled, &ids::outputDacInlEnabled,
                             &ids::outputVcaZipperEnabled, &ids::outputLowMidVoicingEnabled, &ids::outputPresenceDipEnabled,
                             &ids::dcRemovalEnabled, &ids::sp1200SevenBitPitch })
        engine.setProperty (*key, false, nullptr);
    // Inverting each initial value makes every switch change, whichever way it starts.
    for (const auto& spec : tulo::inputStageSwitchSpecs())
        engine.setProperty (spec.key, ! spec.initial, nullptr);
    engine.setProperty (ids::outputMixPhaseInvertEnabled, true, nullptr);
    engine.setProperty (ids::routedChannelsStayInMain, ! e.getRoutedChannelsStayInMain(), nullptr);
    engine.setProperty (ids::sp1200SampleRate, 44100, nullptr);
    engine.setProperty (ids::sp1200Mode, 1, nullptr);
    // Filling the tree has not touched the engine, so this is still the machine's value.
    const auto routingBefore = e.getRoutedChannelsStayInMain();

    s.scope.apply (juce::ValueTree ("settings", {}, { engine, juce::ValueTree ("metronome", { { "metronomeSound", "classic" } }) }), s.target);

    EXPECT_FALSE (e.isOutputStageEnabled());
    EXPECT_FALSE (e.getVoiceHost().isDacInlActive());
    EXPECT_FALSE (e.getVoiceHost().isVcaZipperActive());
    EXPECT_FALSE (e.isOutputLowMidVoicingEnabled());
    EXPECT_FALSE (e.isOutputPresenceDipEnabled());
    EXPECT_TRUE (e.isOutputMixPhaseInvertEnabled());
    EXPECT_FALSE (e.getSp1200SevenBitPitch());
    // The voice host holds its own copy of the pitch setting, so it is checked as well as the
    // engine's value.
    EXPECT_FALSE (e.getVoiceHost().getQuantisePitch());
    EXPECT_NE (e.getRoutedChannelsStayInMain(), routingBefore);
    for (int i = 0; i < tulo::numInputStageSwitches; ++i)
        EXPECT_EQ (e.getInputStageSwitch (i), ! tulo::inputStageSwitchSpecs()[(size_t) i].initial) << i;
    EXPECT_EQ (e.getSp1200SampleRate(), 44100);
    EXPECT_EQ (e.getSp1200Mode(), 1);
    EXPECT_EQ (e.getMetronomeSound(), "classic");
    EXPECT_GT (e.getSampleCache().getGeneration(), generation) << "the input stage switches were passed on";

    s.scope.restore();

    EXPECT_TRUE (e.isOutputStageEnabled());
    EXPECT_TRUE (e.getVoiceHost().isDacInlActive());
    EXPECT_TRUE (e.getVoiceHost().isVcaZipperActive());
    EXPECT_TRUE (e.isOutputLowMidVoicingEnabled());
    EXPECT_TRUE (e.isOutputPresenceDipEnabled());
    EXPECT_FALSE (e.isOutputMixPhaseInvertEnabled());
    EXPECT_TRUE (e.getSp1200SevenBitPitch());
    EXPECT_TRUE (e.getVoiceHost().getQuantisePitch());
    EXPECT_EQ (e.getRoutedChannelsStayInMain(), routingBefore);
    for (int i = 0; i < tulo::numInputStageSwitches; ++i)
        EXPECT_EQ (e.getInputStageSwitch (i), tulo::inputStageSwitchSpecs()[(size_t) i].initial) << i;
    // This test never set rate, mode or sound itself, so these are the values the engine started
    // with.
    EXPECT_EQ (e.getSp1200SampleRate(), 26040);
    EXPECT_EQ (e.getSp1200Mode(), 0);
    EXPECT_EQ (e.getMetronomeSound(), "default");
}

TEST (EmbeddedSettingsEngine, ApplyingTwiceKeepsTheMachineValues)
{
    ScopedEngine s;
    // 16 differs from both overrides. Had the second apply saved again, the saved value would be
    // 8.
    s.engine().setEngineBitDepth (16);
    s.scope.apply (engineSettings ({ { "engineBitDepth", 8 } }), s.target);
    s.scope.apply (engineSettings ({ { "engineBitDepth", 10 } }), s.target);
    EXPECT_EQ (s.engine().getEngineBitDepth(), 10);
    EXPECT_EQ (s.scope.savedValue (ids::engineBitDepth), std::optional<juce::var> (16));
    s.scope.restore();
    EXPECT_EQ (s.engine().getEngineBitDepth(), 16);
}

TEST (EmbeddedSettingsEngine, MetronomeSoundAloneAndOtherSections)
{
    ScopedEngine s;
    s.scope.apply (juce::ValueTree ("settings", {}, { juce::ValueTree ("metronome", { { "metronomeSound", "sine" } }) }), s.target);
    EXPECT_EQ (s.engine().getMetronomeSound(), "sine");
    s.scope.restore();
    EXPECT_EQ (s.engine().getMetronomeSound(), "default");

    // These are valid engine keys under the wrong sections, so depth and mode must keep their
    // starting values.
    s.scope.apply (juce::ValueTree ("settings",
                                    {},
                                    { juce::ValueTree ("audio", { { "engineBitDepth", 8 } }),
                                      juce::ValueTree ("midi", { { "sp1200Mode", 2 } }) }),
                   s.target);
    EXPECT_FALSE (s.scope.isActive());
    EXPECT_EQ (s.engine().getEngineBitDepth(), 12);
    EXPECT_EQ (s.engine().getSp1200Mode(), 0);
}

TEST (EmbeddedSettingsEngine, DestroyingTheScopeRestoresTheEngine)
{
    tulo::test::EngineFixture fixture;
    AudioEngineSettingsTarget target { fixture.engine };
    {
        EmbeddedSettingsScope scope;
        scope.apply (engineSettings ({ { "sp1200SevenBitPitch", false } }), target);
        // Confirms that the override took hold, so the checks after the block do show a restore.
        ASSERT_FALSE (fixture.engine.getVoiceHost().getQuantisePitch());
    }
    EXPECT_TRUE (fixture.engine.getVoiceHost().getQuantisePitch());
    EXPECT_TRUE (fixture.engine.getSp1200SevenBitPitch());

    // An owner that declares the scope after its engine restores while the engine still
    // lives (the sanitizer build catches a write into a destroyed engine).
    auto owner = std::make_unique<ScopedEngine>();
    owner->scope.apply (engineSettings ({ { "engineBitDepth", 8 } }), owner->target);
    // Destroys the owner with the 8 bit override still active, so the scope's restore runs in the
    // middle of the teardown.
    owner.reset();
}
