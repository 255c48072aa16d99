#include "ui/plugins/HostedPluginLookup.h"
#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using Key = HostedEditorWindowManager::Key;

    /** A processor with the test instrument on pad 3 and ZamComp in pad 3's chain. */
    struct HostedPadFixture
    {
        HostedPadFixture()
        {
            auto& known = f.p().getPluginListStore().knownList;
            instrument = test::describeBundle (test::testSineBundle());
            mono = test::describeBundle (test::testSineMonoBundle());
            comp = test::describeBundle (test::zamComp());
            for (const auto& description : { instrument, mono, comp })
                if (description.has_value())
                    known.addType (*description);
            f.p().prepareToPlay (48000.0, 256);
        }

        bool settle()
        {
            return test::pumpUntil ([this]
                                    {
                                        auto* pad = hostedPluginLookup::padInstrument (f.p(), 3);
                                        auto* effect = hostedPluginLookup::chainEffect (f.p(), EffectChainTarget::pad, 3, effectId);
                                        return pad != nullptr && pad->isInstanceReady() && effect != nullptr && effect->isInstanceReady(); },
                                    10000);
        }

        test::ProcessorFixture f;
        std::optional<juce::PluginDescription> instrument, mono, comp;
        juce::int64 effectId = 0;
    };

    /** ZamComp's own editor embeds in a real X window; its UI code keeps allocations to exit
        that LeakSanitizer would report, so the suite runs with the on-screen tests (the
        framework's leak check still applies). */
    struct HostedEditorProcessorOnScreen : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
            if (! test::zamComp().exists())
                GTEST_SKIP() << "ZamComp is not installed here";
        }
    };
} // namespace

TEST (HostedPluginLookup, FindsNothingOutsideThePadsAndSlots)
{
    test::ProcessorFixture f;
    EXPECT_EQ (hostedPluginLookup::padInstrument (f.p(), -1), nullptr);
    EXPECT_EQ (hostedPluginLookup::padInstrument (f.p(), 0), nullptr);
    EXPECT_EQ (hostedPluginLookup::padInstrument (f.p(), 32), nullptr);
    EXPECT_EQ (hostedPluginLookup::chainEffect (f.p(), EffectChainTarget::pad, 40, 1), nullptr);
    EXPECT_EQ (hostedPluginLookup::chainEffect (f.p(), EffectChainTarget::group, 0, 1), nullptr);
    EXPECT_EQ (hostedPluginLookup::chainEffect (f.p(), EffectChainTarget::master, 0, 0), nullptr);
}

TEST_F (HostedEditorProcessorOnScreen, PadInstrumentAndChainEffectWindowsOverTheProcessor)
{
    HostedPadFixture h;
    ASSERT_TRUE (h.instrument.has_value());
    ASSERT_TRUE (h.comp.has_value());
    auto& p = h.f.p();
    ASSERT_TRUE (p.getInstrumentController()->setInstrument (3, *h.instrument));
    h.effectId = p.getEffectsController().addHostedEffect (EffectChainTarget::pad, 3, *h.comp, -1);
    ASSERT_NE (h.effectId, 0);
    ASSERT_TRUE (h.settle());

    HostedEditorWindowManager manager ([&p] (EffectChainTarget target, int index, juce::int64 id)
                                       { return hostedPluginLookup::chainEffect (p, target, index, id); });
    manager.setInstrumentResolver ([&p] (int pad)
                                   { return hostedPluginLookup::padInstrument (p, pad); });
    manager.setSampleRateProvider ([&p]
                                   { return hostedPluginLookup::hostedSampleRate (p); });

    manager.openInstrumentEditor (3);
    manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
    ASSERT_EQ (manager.getNumWindows(), 2);
    auto* effectWindow = manager.getWindowFor (Key::effect (EffectChainTarget::pad, 3, h.effectId));
    ASSERT_NE (effectWindow, nullptr);
    EXPECT_EQ (effectWindow->getName(), "ZamComp");
    EXPECT_NE (effectWindow->getContentComponent(), nullptr);
    EXPECT_TRUE (manager.isTimerRunning());

    // Another plug-in on the pad, then none: each time its window goes within an interval.
    ASSERT_TRUE (h.mono.has_value());
    ASSERT_TRUE (p.getInstrumentController()->setInstrument (3, *h.mono));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return manager.getWindowFor (Key::instrument (3)) == nullptr; },
                                  2000));
    ASSERT_TRUE (h.settle());
    manager.openInstrumentEditor (3);
    ASSERT_NE (manager.getWindowFor (Key::instrument (3)), nullptr);
    EXPECT_EQ (manager.getWindowFor (Key::instrument (3))->getName(), "Tulo Test Sine Mono");
    ASSERT_TRUE (p.getInstrumentController()->clearInstrument (3));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return manager.getWindowFor (Key::instrument (3)) == nullptr; },
                                  2000));
    EXPECT_EQ (manager.getNumWindows(), 1);

    // Removing the effect releases its instance: the window goes with the notice.
    p.getEffectsController().removeEffect (EffectChainTarget::pad, 3, h.effectId);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return manager.getNumWindows() == 0; },
                                  2000));
    EXPECT_FALSE (manager.isTimerRunning());

    // A second instance's editor: the run's leak check reports any host context that the
    // plug-in's factory was handed and kept.
    h.effectId = p.getEffectsController().addHostedEffect (EffectChainTarget::pad, 3, *h.comp, -1);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      auto* effect = hostedPluginLookup::chainEffect (p, EffectChainTarget::pad, 3, h.effectId);
                                      return effect != nullptr && effect->isInstanceReady(); },
                                  10000));
    manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
    EXPECT_NE (manager.getWindowFor (Key::effect (EffectChainTarget::pad, 3, h.effectId)), nullptr);
}
} // namespace tulo
