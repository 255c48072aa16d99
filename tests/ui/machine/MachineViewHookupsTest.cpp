#include "ui/machine/MachineView.h"

#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/HighResolutionClock.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/ScanTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessagePump.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using Key = HostedEditorWindowManager::Key;

    TEST (MachineViewHookups, FindsNoPadInstrumentOutsideThePadsAndHandsTheEngineCallbackBack)
    {
        test::ProcessorFixture f;
        auto& engine = f.p().getAudioEngine();
        {
            MachineView view (f.p());
            EXPECT_EQ (view.padInstrument (32), nullptr);
            EXPECT_EQ (view.padInstrument (-1), nullptr);
            EXPECT_EQ (view.padInstrument (0), nullptr) << "no instrument on the pad";
            EXPECT_EQ (view.findHostedEffect (EffectChainTarget::pad, 0, 1), nullptr);
            EXPECT_GT (view.sampleRate(), 0.0);
            EXPECT_TRUE (engine.hasHostedPluginsListeners());
            view.openPadInstrumentEditor (0); // nothing to show: no window
            EXPECT_EQ (view.getHostedEditorWindows()->getNumWindows(), 0);
        }
        EXPECT_FALSE (engine.hasHostedPluginsListeners());
    }

    /** ZamComp's own editor embeds in a real X window, so this runs with the on-screen tests. */
    struct MachineViewHostedEditorsOnScreen : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
            if (! test::zamComp().exists())
                GTEST_SKIP() << "ZamComp is not installed here";
        }
    };

    TEST_F (MachineViewHostedEditorsOnScreen, OpensEachEditorOnceAndDropsWindowsWhosePluginWent)
    {
        test::ProcessorFixture f;
        auto& p = f.p();
        const auto instrument = test::describeBundle (test::testSineBundle());
        const auto comp = test::describeBundle (test::zamComp());
        ASSERT_TRUE (instrument.has_value());
        ASSERT_TRUE (comp.has_value());
        p.getPluginListStore().knownList.addType (*instrument);
        p.getPluginListStore().knownList.addType (*comp);
        p.prepareToPlay (48000.0, 256);

        MachineView view (p);
        ASSERT_TRUE (p.getInstrumentController()->setInstrument (3, *instrument));
        const auto effectId = p.getEffectsController().addHostedEffect (EffectChainTarget::pad, 3, *comp, -1);
        ASSERT_NE (effectId, 0);
        ASSERT_TRUE (test::pumpUntil ([&]
                                      {
                                          auto* pad = view.padInstrument (3);
                                          auto* effect = view.findHostedEffect (EffectChainTarget::pad, 3, effectId);
                                          return pad != nullptr && pad->isInstanceReady() && effect != nullptr && effect->isInstanceReady(); },
                                      10000));
        EXPECT_EQ (view.findHostedEffect (EffectChainTarget::pad, 3, effectId + 1), nullptr);
        EXPECT_EQ (view.padInstrument (32), nullptr);
        EXPECT_EQ (view.padInstrument (-1), nullptr);

        auto& windows = *view.getHostedEditorWindows();
        view.openPadInstrumentEditor (3);
        auto* first = windows.getWindowFor (Key::instrument (3));
        ASSERT_NE (first, nullptr);
        view.openPadInstrumentEditor (3);
        EXPECT_EQ (windows.getNumWindows(), 1) << "opened twice, raised once";
        EXPECT_EQ (windows.getWindowFor (Key::instrument (3)), first);
        windows.openEffectEditor (EffectChainTarget::pad, 3, effectId);
        EXPECT_EQ (windows.getNumWindows(), 2);

        // The manager's own check is held off: what follows is the engine's housekeeping pass.
        windows.stopTimer();
        ASSERT_TRUE (p.getInstrumentController()->clearInstrument (3));
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int pass = 0; pass < 50 && windows.getWindowFor (Key::instrument (3)) != nullptr; ++pass)
        {
            p.processBlock (buffer, midi);
            p.getAudioEngine().collectRetired (util::highResolutionTicks() + 60000);
        }
        EXPECT_EQ (windows.getWindowFor (Key::instrument (3)), nullptr);
        EXPECT_NE (windows.getWindowFor (Key::effect (EffectChainTarget::pad, 3, effectId)), nullptr) << "the effect is still there";
    }
} // namespace
} // namespace tulo
