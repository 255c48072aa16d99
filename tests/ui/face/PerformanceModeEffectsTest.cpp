/*
 * Drives a performance-mode manager through its effect modes, where the eight faders edit the
 * parameters of the effect in the selected slot, then its sidechain source, if it has one, then
 * wet/dry. Each test adds an effect through the EffectsController, picks a mode and moves faders,
 * then reads back labels, live effect values, the slot's tree or the edit history. Live values
 * follow a fader at once, while a history step needs a grab and a release of the same fader. The
 * last test checks the sidechain code conversions without a manager.
 */
#include "PerformanceModeTestSupport.h"

#include "edit/effects/EffectsController.h"
#include "effects/Effect.h"
#include "effects/SidechainSource.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;

    struct EffectsFixture : test::PerformanceFixture
    {
        EffectsController& effects() { return p().getEffectsController(); }

        // Clears the history after adding, so that the add itself is neither counted as a step nor
        // reachable by undo, and the tests see only the fader edits.
        juce::int64 add (EffectChainTarget target, int index, EffectType type, int slot)
        {
            const auto id = effects().addEffect (target, index, type, slot);
            history().clear();
            return id;
        }

        // Yields -1 when the effect is not found, which differs from the values the tests expect
        // (1 and -60), so a missing effect fails the comparison.
        float liveValue (EffectChainTarget target, int index, juce::int64 id, const juce::String& param)
        {
            auto* effect = effects().findEffect (target, index, id);
            return effect != nullptr ? effect->values[static_cast<size_t> (effect->findParamIndex (param))].load() : -1.0f;
        }
    };
} // namespace

TEST (PerformanceModeEffects, TheDuckersFadersAreItsParametersThenSidechainThenWetDry)
{
    EffectsFixture f;
    f.add (EffectChainTarget::master, 0, EffectType::ducker, 0);
    EXPECT_EQ (f.manager.faderLabel (0), "") << "outside the effect modes no fader has a label";
    f.manager.setMode (Mode::masterEffects);
    const char* const labels[] = { "THRESHOLD", "RATIO", "ATTACK", "RELEASE", "SIDECHAIN", "WET/DRY", "", "" };
    for (int fader = 0; fader < 8; ++fader)
        EXPECT_EQ (f.manager.faderLabel (fader), labels[fader]) << fader;
    // Codes 0 to 64 make 65 choices: none, 32 pads and 32 channels. Wet/dry is continuous and so
    // reports 0.
    EXPECT_EQ (f.manager.faderChoiceCount (4), 65);
    EXPECT_EQ (f.manager.faderChoiceCount (5), 0);
    int kind = -1;
    int index = -1;
    ASSERT_TRUE (f.manager.fxTarget (kind, index));
    EXPECT_EQ (kind, 2);

    f.manager.selectFxSlot (1);
    EXPECT_EQ (f.manager.faderLabel (0), "") << "an empty slot";
    // Steps back from slot 1 to slot 0; the next step down stays at 0 and does not wrap.
    f.manager.stepFxSlot (-1);
    EXPECT_EQ (f.manager.getFxSlot(), 0);
    f.manager.stepFxSlot (-1);
    EXPECT_EQ (f.manager.getFxSlot(), 0);
}

TEST (PerformanceModeEffects, AChoiceParameterSnapsAndAGestureIsOneNamedStep)
{
    EffectsFixture f;
    const auto id = f.add (EffectChainTarget::master, 0, EffectType::filter, 0);
    f.manager.setMode (Mode::masterEffects);
    ASSERT_EQ (f.manager.faderLabel (0), "MODE");
    EXPECT_EQ (f.manager.faderChoiceCount (0), 3);
    // Three choices rest at 0, 64 and 127, and a value goes to the nearest one: 31 * 2 / 127 is
    // 0.49 and gives choice 0, 32 gives 0.50 and choice 1, 96 gives 1.51 and choice 2.
    const std::pair<int, int> snaps[] = { { 0, 0 }, { 31, 0 }, { 32, 64 }, { 80, 64 }, { 96, 127 }, { 127, 127 } };
    for (const auto& [value, snapped] : snaps)
    {
        f.manager.setFaderValue (0, value);
        EXPECT_EQ (f.manager.faderValue (0), snapped) << value;
    }

    // The loop above moved the fader without a grab and left no step, so the count below is this
    // gesture alone.
    f.manager.beginFaderGesture (0);
    f.manager.setFaderValue (0, 70);
    EXPECT_FLOAT_EQ (f.liveValue (EffectChainTarget::master, 0, id, "mode"), 1.0f);
    f.manager.endFaderGesture (0);
    EXPECT_EQ (f.countSteps(), 1);
    EXPECT_EQ (f.lastStep(), "Set mode");
    EXPECT_FALSE (f.history().isTransactionOpen());

    EXPECT_EQ (f.manager.faderLabel (3), "WET/DRY") << "no sidechain: wet/dry follows the parameters";
    f.drag (3, 0);
    EXPECT_EQ (f.lastStep(), "Set wet/dry");
    EXPECT_EQ (f.countSteps(), 2);
    ASSERT_TRUE (f.history().undo());
    // The undo changes the effect, so the faders are reloaded from it before they are compared.
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (3), 127);
    EXPECT_EQ (f.manager.faderValue (0), 64) << "the stored choice reads back";
}

TEST (PerformanceModeEffects, APadChangeMidGestureKeepsTheLiveValueAndLeavesNoStepOrTransaction)
{
    EffectsFixture f;
    const auto id = f.add (EffectChainTarget::pad, 0, EffectType::ducker, 0);
    f.manager.setMode (Mode::padEffects);
    f.manager.beginFaderGesture (0);
    EXPECT_TRUE (f.history().isTransactionOpen());
    f.manager.setFaderValue (0, 0);
    f.pads().selectPad (1);
    f.manager.endFaderGesture (0);
    EXPECT_FLOAT_EQ (f.liveValue (EffectChainTarget::pad, 0, id, "threshold"), -60.0f);
    EXPECT_EQ (f.countSteps(), 0);
    EXPECT_FALSE (f.history().isTransactionOpen());

    // A release on another fader, or a second grab, closes the step the grab opened too.
    f.pads().selectPad (0);
    f.manager.beginFaderGesture (0);
    f.manager.endFaderGesture (1);
    EXPECT_FALSE (f.history().isTransactionOpen());
    f.manager.beginFaderGesture (0);
    // Grabbing fader 2 while fader 0 is still held drops the first gesture; only the attack move
    // is recorded.
    f.manager.beginFaderGesture (2);
    f.manager.setFaderValue (2, 0);
    f.manager.endFaderGesture (2);
    EXPECT_EQ (f.lastStep(), "Set attack");
    EXPECT_EQ (f.countSteps(), 1);
    f.manager.beginFaderGesture (1);
    f.manager.endFaderGesture (0);
    f.manager.setMode (Mode::envelope);
    f.drag (0, 127);
    EXPECT_EQ (f.lastStep(), "Attack") << "a later edit is a step of its own";
    EXPECT_EQ (f.countSteps(), 2);
}

TEST (PerformanceModeEffects, TheSidechainFaderChoosesASourceOnRelease)
{
    EffectsFixture f;
    f.add (EffectChainTarget::master, 0, EffectType::ducker, 0);
    f.manager.setMode (Mode::masterEffects);
    f.manager.beginFaderGesture (4);
    f.manager.setFaderValue (4, 18); // code 9: pad B1
    EXPECT_EQ (f.manager.faderValue (4), 18);
    const auto slot = f.effects().slotTree (EffectChainTarget::master, 0, 0);
    EXPECT_EQ (slot.getProperty (ids::sidechainSource).toString(), "") << "nothing changes before the release";
    f.manager.endFaderGesture (4);
    // Pads are stored counting from 0, so code 9 becomes pad 8, the first pad of the second bank.
    EXPECT_EQ (f.effects().slotTree (EffectChainTarget::master, 0, 0).getProperty (ids::sidechainSource).toString(), "pad:8");
    EXPECT_EQ (f.lastStep(), "Set sidechain");
}

TEST (SidechainSource, CodesTextsFaderValuesAndNames)
{
    EXPECT_EQ (sidechainDisplayName (9), "B1");
    EXPECT_EQ (sidechainDisplayName (40), "GR 8");
    EXPECT_EQ (sidechainDisplayName (0), "None");
    EXPECT_EQ (sidechainDisplayName (65), "None");
    EXPECT_EQ (sidechainTextFromCode (1), "pad:0");
    EXPECT_EQ (sidechainTextFromCode (33), "channel:1");
    EXPECT_EQ (sidechainTextFromCode (0), "");
    // Channels count from 1 and follow the 32 pads, so channel 32 is code 32 + 32 = 64. Pads end
    // at 31, which makes "pad:32" unknown and gives 0.
    EXPECT_EQ (sidechainCodeFromText ("channel:32"), 64);
    EXPECT_EQ (sidechainCodeFromText ("pad:32"), 0);
    // The 65 codes spread over 128 fader positions, so each must survive the round trip: code 9
    // sits at 18, and 18 reads back as 9.
    for (int code = 0; code <= 64; ++code)
        EXPECT_EQ (sidechainCodeFromFader (sidechainFaderFromCode (code)), code) << code;
    EXPECT_EQ (sidechainFaderFromCode (64), 127);
}
} // namespace tulo
