/*
 * Checks which calls EmbeddedSettingsScope makes on its target, in what order and with what
 * values, using a fake engine that logs each call as text. Applying a tree reads a key's current
 * value, writes the new one and runs the key's follow-up; restoring writes the saved values back
 * without reading. The tests compare the log with expected lines and clear it between phases, so
 * each comparison covers one phase only. The engine is declared before the scope throughout,
 * because the scope's destructor may still write to it.
 */
#include "project/format/EmbeddedSettingsScope.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <map>

using namespace tulo::project;
namespace ids = tulo::ids;
using Flag = EngineSettingsTarget::Flag;

namespace
{
// Uses the flag's integer value as an index, so the names must stay in the order of Flag, one for
// each enumerator. A flag inserted without its name here would shift every later name in the log.
const char* flagName (Flag flag)
{
    static const char* const names[] = { "outputStageEnabled", "outputSaturationEnabled", "outputSlewEnabled",
                                         "outputDacInlEnabled", "outputVcaZipperEnabled", "outputMixPhaseInvertEnabled",
                                         "outputLowMidVoicingEnabled", "outputPresenceDipEnabled", "inputStageEnabled",
                                         "inputSaturationEnabled", "inputSlewEnabled", "inputPreampNoiseEnabled",
                                         "inputHfDroopEnabled", "inputPhaseInversionEnabled", "inputAntiAliasEnabled",
                                         "sampleHoldEnabled", "dacInlEnabled", "carryGlitchEnabled",
                                         "comparatorDitherEnabled", "settlingEnabled", "noiseFloorEnabled",
                                         "clockBleedEnabled", "dcRemovalEnabled", "sp1200SevenBitPitch" };
    return names[static_cast<int> (flag)];
}

/** Holds engine values as the engine's setters would (with their clamps) and records every
    call, reads included, in order. */
class RecordingEngine final : public EngineSettingsTarget
{
public:
    // A flag with no entry reads as off, so a new engine starts with all of them off and switching
    // one on is a real change.
    std::map<Flag, bool> flags;
    // The voice host's copies, kept apart from flags because they are written by calls of their
    // own. The seven bit copy has no getter in this class; tests read it directly.
    bool hostRouting = false, hostSevenBit = false;
    // These starting values stand for the machine's settings. They differ from the values the
    // tests apply, so a missing restore shows.
    int rate = 26040, mode = 0, bits = 12;
    float gain = 0.5f;
    juce::String sound { "Click" };
    // Mutable because the const getters log their calls too.
    mutable juce::StringArray calls;

    // Filters on the prefix "get ", so every getter must log with it and no setter may.
    juce::StringArray writes() const
    {
        juce::StringArray result;
        for (const auto& call : calls)
            if (! call.startsWith ("get "))
                result.add (call);
        return result;
    }

    bool getFlag (Flag flag) const override
    {
        calls.add (juce::String ("get ") + flagName (flag));
        // Looks the flag up with find, since operator[] would insert an entry and cannot be used
        // in a const method.
        const auto found = flags.find (flag);
        return found != flags.end() && found->second;
    }
    void setFlag (Flag flag, bool enabled) override
    {
        calls.add (juce::String (flagName (flag)) + " = " + (enabled ? "on" : "off"));
        flags[flag] = enabled;
    }
    // Only logs; the effect of the gating on a real engine is checked in the tests that use one.
    void applyBitDepthGatedFlags() override { calls.add ("applyBitDepthGatedFlags"); }
    void setInputStageFlags() override { calls.add ("setInputStageFlags"); }
    void setOutputLowMidVoicingEnabled (bool enabled) override { setThrough ("setOutputLowMidVoicingEnabled", Flag::outputLowMidVoicingEnabled, enabled); }
    void setOutputPresenceDipEnabled (bool enabled) override { setThrough ("setOutputPresenceDipEnabled", Flag::outputPresenceDipEnabled, enabled); }
    void setDcRemovalEnabled (bool enabled) override { setThrough ("setDcRemovalEnabled", Flag::dcRemovalEnabled, enabled); }
    bool getVoiceHostRoutedChannelsStayInMain() const override
    {
        calls.add ("get host routedChannelsStayInMain");
        return hostRouting;
    }
    void setVoiceHostRoutedChannelsStayInMain (bool enabled) override
    {
        calls.add (juce::String ("host routedChannelsStayInMain = ") + (enabled ? "on" : "off"));
        hostRouting = enabled;
    }
    void setVoiceHostSevenBitPitch (bool enabled) override
    {
        calls.add (juce::String ("host sp1200SevenBitPitch = ") + (enabled ? "on" : "off"));
        hostSevenBit = enabled;
    }
    int getEngineRate() const override
    {
        calls.add ("get engineRate");
        return rate;
    }
    void setSp1200SampleRate (int value) override
    {
        // Logs the value as it was passed and clamps only what is stored. The log thus shows the
        // scope's part and rate the engine's: 96000 is logged, 48000 is kept.
        calls.add ("setSp1200SampleRate " + juce::String (value));
        rate = juce::jlimit (8000, 48000, value);
    }
    int getSp1200Mode() const override
    {
        calls.add ("get sp1200Mode");
        return mode;
    }
    void setSp1200Mode (int value) override
    {
        calls.add ("sp1200Mode = " + juce::String (value));
        // Stored without a clamp, as is the preview gain, so limits on these two have to come from
        // the scope.
        mode = value;
    }
    int getEngineBitDepth() const override
    {
        calls.add ("get engineBitDepth");
        return bits;
    }
    void setEngineBitDepth (int value) override
    {
        calls.add ("setEngineBitDepth " + juce::String (value));
        bits = juce::jlimit (6, 24, value);
        // The setter runs this follow-up itself, so one change of bit depth gives two log lines
        // and the scope need not add a call.
        applyBitDepthGatedFlags();
    }
    float getPreviewGain() const override
    {
        calls.add ("get previewGain");
        return gain;
    }
    void setPreviewGain (float value) override
    {
        calls.add ("previewGain = " + juce::String (value));
        gain = value;
    }
    juce::String getMetronomeSound() const override
    {
        calls.add ("get metronomeSound");
        return sound;
    }
    void setMetronomeSound (const juce::String& name) override
    {
        calls.add ("setMetronomeSound " + name);
        sound = name;
    }

private:
    // Logs "setter on" where setFlag logs "name = on", so the log tells which route a flag took
    // although both end up in flags.
    void setThrough (const char* setter, Flag flag, bool enabled)
    {
        calls.add (juce::String (setter) + " " + (enabled ? "on" : "off"));
        flags[flag] = enabled;
    }
};

juce::ValueTree settingsWithEngine (std::initializer_list<juce::NamedValueSet::NamedValue> values)
{
    return juce::ValueTree ("settings", {}, { juce::ValueTree ("engine", values) });
}

/** Every engine key of the table, in table order, each switched on. */
juce::ValueTree everyEngineKeyOn()
{
    // Serves only as an ordered list of the flags; its values are not used again.
    juce::ValueTree engine ("engine");
    for (const auto* key :
         { &ids::outputStageEnabled, &ids::outputSaturationEnabled, &ids::outputSlewEnabled, &ids::outputDacInlEnabled,
           &ids::outputVcaZipperEnabled, &ids::outputMixPhaseInvertEnabled, &ids::outputLowMidVoicingEnabled,
           &ids::outputPresenceDipEnabled, &ids::routedChannelsStayInMain, &ids::inputStageEnabled, &ids::inputSaturationEnabled,
           &ids::inputSlewEnabled, &ids::inputPreampNoiseEnabled, &ids::inputHfDroopEnabled, &ids::inputPhaseInversionEnabled,
           &ids::inputAntiAliasEnabled, &ids::sampleHoldEnabled, &ids::dacInlEnabled, &ids::carryGlitchEnabled,
           &ids::comparatorDitherEnabled, &ids::settlingEnabled, &ids::noiseFloorEnabled, &ids::clockBleedEnabled,
           &ids::dcRemovalEnabled, &ids::sp1200SevenBitPitch })
        engine.setProperty (*key, true, nullptr);
    // Stored in reverse: the table's order counts, not the node's.
    juce::ValueTree reversed ("engine");
    // Counts down from the last property, so sp1200SevenBitPitch is stored first and
    // outputStageEnabled last.
    for (int i = engine.getNumProperties(); --i >= 0;)
        reversed.setProperty (engine.getPropertyName (i), true, nullptr);
    reversed.setProperty (ids::sp1200SampleRate, 44100, nullptr);
    reversed.setProperty (ids::sp1200Mode, 1, nullptr);
    reversed.setProperty (ids::engineBitDepth, 16, nullptr);
    reversed.setProperty (ids::previewGain, 0.25, nullptr);
    return juce::ValueTree ("settings", {}, { reversed, juce::ValueTree ("metronome", { { "metronomeSound", "Cowbell" } }) });
}
} // namespace

TEST (EmbeddedSettingsScope, BitDepthAloneThenAProjectWithoutSettingsRestoresIt)
{
    RecordingEngine engine;
    EmbeddedSettingsScope scope;

    scope.apply (settingsWithEngine ({ { "engineBitDepth", 8 } }), engine);
    // Comparing the whole log, reads included, proves that no other key is even looked at.
    EXPECT_EQ (engine.calls, juce::StringArray ({ "get engineBitDepth", "setEngineBitDepth 8", "applyBitDepthGatedFlags" }));
    EXPECT_EQ (engine.bits, 8);
    EXPECT_TRUE (scope.isActive());
    EXPECT_TRUE (scope.isOverridden (ids::engineBitDepth));
    EXPECT_FALSE (scope.isOverridden (ids::outputStageEnabled));
    EXPECT_EQ (scope.savedValue (ids::engineBitDepth), std::optional<juce::var> (12));

    // The next open restores first; a project without settings applies nothing.
    engine.calls.clear();
    scope.restore();
    scope.apply (juce::ValueTree ("settings"), engine);
    // No "get" line appears, so neither restore nor the empty settings read the engine.
    EXPECT_EQ (engine.calls, juce::StringArray ({ "setEngineBitDepth 12", "applyBitDepthGatedFlags" }));
    EXPECT_EQ (engine.bits, 12);
    EXPECT_FALSE (scope.isActive());
}

TEST (EmbeddedSettingsScope, ClampsOfTheEngineAndOfTheScope)
{
    struct Case
    {
        juce::Identifier key;
        juce::var stored;
        // The expected log line, which holds the value the scope passed, before any clamp in the
        // engine.
        juce::String call;
    };
    // Depth and rate go through with no range check, since the engine clamps them, but must fit an
    // int: 1e12 becomes 2147483647. The text "1e12" is read as a whole number, which stops at the
    // e and gives 1. The scope limits mode to 0 to 2, taking NaN as 0, and gain to 0 to 1.
    const Case cases[] = {
        { ids::engineBitDepth, 3, "setEngineBitDepth 3" },
        { ids::sp1200SampleRate, 96000, "setSp1200SampleRate 96000" },
        { ids::sp1200SampleRate, 1e12, "setSp1200SampleRate 2147483647" },
        { ids::sp1200SampleRate, -1e12, "setSp1200SampleRate -2147483648" },
        { ids::engineBitDepth, "1e12", "setEngineBitDepth 1" },
        { ids::sp1200Mode, 7, "sp1200Mode = 2" },
        { ids::sp1200Mode, -3, "sp1200Mode = 0" },
        { ids::sp1200Mode, std::numeric_limits<double>::quiet_NaN(), "sp1200Mode = 0" },
        { ids::previewGain, 1.5, "previewGain = 1" },
        { ids::previewGain, -0.2, "previewGain = 0" },
        { ids::previewGain, 1e300, "previewGain = 1" },
        { ids::previewGain, "0.75", "previewGain = 0.75" },
    };

    for (const auto& c : cases)
    {
        RecordingEngine engine;
        EmbeddedSettingsScope scope;
        juce::ValueTree settings ("settings", {}, { juce::ValueTree ("engine", { { c.key, c.stored } }) });
        scope.apply (settings, engine);
        // Takes the first write, skipping the read before it and any follow-up after it. JUCE
        // returns an empty string for an index out of range, so a missing write fails the
        // comparison instead of crashing.
        EXPECT_EQ (engine.writes()[0], c.call) << c.key.toString() << " " << c.stored.toString();
    }

    RecordingEngine engine;
    EmbeddedSettingsScope scope;
    // The other half of the clamping: the scope passes 3 and 96000 on, and the engine keeps 6 and
    // 48000.
    scope.apply (settingsWithEngine ({ { "engineBitDepth", 3 }, { "sp1200SampleRate", 96000 } }), engine);
    EXPECT_EQ (engine.bits, 6);
    EXPECT_EQ (engine.rate, 48000);
}

TEST (EmbeddedSettingsScope, PreviewGainThatReadsAsNanIsNotApplied)
{
    // Covers both forms a stored NaN can take, as text and as a number. NaN has no place in a
    // range, so the key is left out altogether and, not being overridden, has nothing to restore.
    for (const juce::var& nan : { juce::var ("nan"), juce::var (std::numeric_limits<double>::quiet_NaN()) })
    {
        RecordingEngine engine;
        EmbeddedSettingsScope scope;
        scope.apply (settingsWithEngine ({ { "previewGain", nan } }), engine);
        // Looks at writes only, so reading the gain before rejecting the value is allowed.
        EXPECT_TRUE (engine.writes().isEmpty());
        EXPECT_FALSE (scope.isActive());
        EXPECT_FALSE (scope.isOverridden (ids::previewGain));
        EXPECT_EQ (engine.gain, 0.5f);
    }
}

TEST (EmbeddedSettingsScope, MetronomeSoundAloneIsAppliedAndRestored)
{
    RecordingEngine engine;
    {
        EmbeddedSettingsScope scope;
        scope.apply (juce::ValueTree ("settings", {}, { juce::ValueTree ("metronome", { { "metronomeSound", "Cowbell" } }) }), engine);
        EXPECT_EQ (engine.calls, juce::StringArray ({ "get metronomeSound", "setMetronomeSound Cowbell" }));
        EXPECT_TRUE (scope.isActive());
        // Cleared inside the block, so the log checked after it holds only what the destructor
        // did.
        engine.calls.clear();
    } // the destructor restores
    EXPECT_EQ (engine.calls, juce::StringArray ("setMetronomeSound Click"));
    EXPECT_EQ (engine.sound, "Click");
}

TEST (EmbeddedSettingsScope, FollowUpsRunAfterTheirKeysInTableOrder)
{
    RecordingEngine engine;
    EmbeddedSettingsScope scope;
    scope.apply (everyEngineKeyOn(), engine);

    // Only the stage, converter and zipper flags are followed by the gated update. Saturation,
    // slew and phase invert are plain writes, the next two use the engine's own setters, and
    // routing goes to the voice host.
    juce::StringArray expected { "outputStageEnabled = on", "applyBitDepthGatedFlags", "outputSaturationEnabled = on",
                                 "outputSlewEnabled = on", "outputDacInlEnabled = on", "applyBitDepthGatedFlags",
                                 "outputVcaZipperEnabled = on", "applyBitDepthGatedFlags", "outputMixPhaseInvertEnabled = on",
                                 "setOutputLowMidVoicingEnabled on", "setOutputPresenceDipEnabled on",
                                 "host routedChannelsStayInMain = on" };
    // The follow-up runs after each input key and is not gathered into one call at the end, so
    // these 14 keys give 28 lines.
    for (const auto* key : { "inputStageEnabled", "inputSaturationEnabled", "inputSlewEnabled", "inputPreampNoiseEnabled",
                             "inputHfDroopEnabled", "inputPhaseInversionEnabled", "inputAntiAliasEnabled", "sampleHoldEnabled",
                             "dacInlEnabled", "carryGlitchEnabled", "comparatorDitherEnabled", "settlingEnabled", "noiseFloorEnabled",
                             "clockBleedEnabled" })
    {
        expected.add (juce::String (key) + " = on");
        expected.add ("setInputStageFlags");
    }
    // The pitch flag is written first and then passed to the voice host. The gated update after
    // the bit depth comes from the setter itself.
    expected.addArray ({ "setDcRemovalEnabled on", "sp1200SevenBitPitch = on", "host sp1200SevenBitPitch = on",
                         "setSp1200SampleRate 44100", "sp1200Mode = 1", "setEngineBitDepth 16", "applyBitDepthGatedFlags",
                         "previewGain = 0.25", "setMetronomeSound Cowbell" });
    // Joined into one text, so a failure shows the whole sequence and not just a difference in
    // count.
    EXPECT_EQ (engine.writes().joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Every saved value is read just before its key is written.
    EXPECT_EQ (engine.calls[0], "get outputStageEnabled");
    EXPECT_EQ (engine.calls[1], "outputStageEnabled = on");
    EXPECT_TRUE (engine.calls.contains ("get host routedChannelsStayInMain"));
    // The two positions must be neighbours: a read after the write would save the override as the
    // machine's value.
    EXPECT_EQ (engine.calls.indexOf ("get engineRate") + 1, engine.calls.indexOf ("setSp1200SampleRate 44100"));

    // Restoring writes the machine values back through the same routes and follow-ups.
    engine.calls.clear();
    scope.restore();
    // Restore is expected to run in the same order as apply, not in reverse, so the expected list
    // is reused with only its values changed.
    auto restored = expected;
    // Two patterns are needed, one for each way a flag is logged: "outputSlewEnabled = on" becomes
    // "outputSlewEnabled = off", and "setDcRemovalEnabled on" becomes "setDcRemovalEnabled off".
    // Follow-up lines match neither and stay as they are.
    for (auto& call : restored)
        call = call.replace (" = on", " = off").replace ("abled on", "abled off");
    restored.set (restored.indexOf ("setSp1200SampleRate 44100"), "setSp1200SampleRate 26040");
    restored.set (restored.indexOf ("sp1200Mode = 1"), "sp1200Mode = 0");
    restored.set (restored.indexOf ("setEngineBitDepth 16"), "setEngineBitDepth 12");
    restored.set (restored.indexOf ("previewGain = 0.25"), "previewGain = 0.5");
    restored.set (restored.indexOf ("setMetronomeSound Cowbell"), "setMetronomeSound Click");
    // Compares calls rather than writes, so a read during restore would fail the test.
    EXPECT_EQ (engine.calls.joinIntoString ("\n"), restored.joinIntoString ("\n"));
    EXPECT_FALSE (scope.isActive());
    EXPECT_FALSE (engine.hostRouting);
    EXPECT_FALSE (engine.hostSevenBit);
}

TEST (EmbeddedSettingsScope, ApplyingTwiceSavesTheMachineValues)
{
    RecordingEngine engine;
    // Set to on, since a flag without an entry reads as off and could not be told apart from the
    // override.
    engine.flags[Flag::outputStageEnabled] = true;
    EmbeddedSettingsScope scope;

    scope.apply (settingsWithEngine ({ { "outputStageEnabled", false }, { "engineBitDepth", 8 } }), engine);
    // Applied with no restore in between. The engine now holds off and 8, and neither may replace
    // the saved on and 12.
    scope.apply (settingsWithEngine ({ { "outputStageEnabled", false }, { "engineBitDepth", 16 } }), engine);
    EXPECT_EQ (scope.savedValue (ids::outputStageEnabled), std::optional<juce::var> (true));
    EXPECT_EQ (scope.savedValue (ids::engineBitDepth), std::optional<juce::var> (12));
    EXPECT_EQ (engine.bits, 16);

    // Whatever the engine holds by then, restore puts back what was saved.
    engine.bits = 20;
    scope.restore();
    EXPECT_EQ (engine.bits, 12);
    EXPECT_TRUE (engine.flags[Flag::outputStageEnabled]);
    // Restoring also drops the saved values, which is why the second restore below has nothing to
    // write.
    EXPECT_FALSE (scope.savedValue (ids::engineBitDepth).has_value());

    engine.calls.clear();
    scope.restore();
    EXPECT_TRUE (engine.calls.isEmpty()) << "a second restore changes nothing";
}

TEST (EmbeddedSettingsScope, OtherSectionsOverrideNothing)
{
    // Each section carries keys that would count under engine or metronome, so the section's name
    // alone decides.
    for (const auto* section : { "audio", "midi", "appearance", "general" })
    {
        RecordingEngine engine;
        EmbeddedSettingsScope scope;
        juce::ValueTree settings ("settings",
                                  {},
                                  { juce::ValueTree (section, { { "engineBitDepth", 8 }, { "metronomeSound", "Cowbell" } }) });
        scope.apply (settings, engine);
        // The log includes reads, so an empty one shows that the engine was not touched at all.
        EXPECT_TRUE (engine.calls.isEmpty()) << section;
        EXPECT_FALSE (scope.isActive()) << section;
    }

    RecordingEngine engine;
    EmbeddedSettingsScope scope;
    // The reverse case: the right section with a key that is not in the table is ignored without a
    // read or a write.
    scope.apply (settingsWithEngine ({ { "unknownKey", true } }), engine);
    EXPECT_FALSE (scope.isActive());
    EXPECT_TRUE (engine.calls.isEmpty());
}
