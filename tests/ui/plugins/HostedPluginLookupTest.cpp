#include "ui/plugins/HostedPluginLookup.h"
#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/ScanTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "support/GlxProbe.h"
#include "support/ThirdPartyEditorChild.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using Key = HostedEditorWindowManager::Key;

    /** A processor with the test instrument on pad 3 and an effect in pad 3's chain, and an
        editor window manager finding them through the lookups, as the machine view does. */
    struct HostedPadFixture
    {
        explicit HostedPadFixture (const juce::File& effectBundle)
            : manager ([this] (EffectChainTarget target, int index, juce::int64 id)
                       { return hostedPluginLookup::chainEffect (f.p(), target, index, id); })
        {
            auto& known = f.p().getPluginListStore().knownList;
            instrument = test::describeBundle (test::testSineBundle());
            mono = test::describeBundle (test::testSineMonoBundle());
            effect = test::describeBundle (effectBundle);
            for (const auto& description : { instrument, mono, effect })
                if (description.has_value())
                    known.addType (*description);
            f.p().prepareToPlay (48000.0, 256);
            manager.setInstrumentResolver ([this] (int pad)
                                           { return hostedPluginLookup::padInstrument (f.p(), pad); });
            manager.setSampleRateProvider ([this]
                                           { return hostedPluginLookup::hostedSampleRate (f.p()); });
        }

        bool effectReady()
        {
            auto* hosted = hostedPluginLookup::chainEffect (f.p(), EffectChainTarget::pad, 3, effectId);
            return hosted != nullptr && hosted->isInstanceReady();
        }

        /** Adds the effect to pad 3's chain; true once it is ready. */
        bool addEffect()
        {
            effectId = effect.has_value() ? f.p().getEffectsController().addHostedEffect (EffectChainTarget::pad, 3, *effect, -1) : 0;
            return effectId != 0 && test::pumpUntil ([this]
                                                     { return effectReady(); },
                                                     10000);
        }

        bool settle()
        {
            return test::pumpUntil ([this]
                                    {
                                        auto* pad = hostedPluginLookup::padInstrument (f.p(), 3);
                                        return pad != nullptr && pad->isInstanceReady() && effectReady(); },
                                    10000);
        }

        juce::DocumentWindow* effectWindow() { return manager.getWindowFor (Key::effect (EffectChainTarget::pad, 3, effectId)); }

        test::ProcessorFixture f;
        std::optional<juce::PluginDescription> instrument, mono, effect;
        juce::int64 effectId = 0;
        HostedEditorWindowManager manager;
    };

    /** Hosted editors embed in real X windows, so these run with the on-screen tests. */
    struct HostedEditorProcessorOnScreen : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        }
    };

    /** ZamComp's own OpenGL editor over the processor, in a child process of its own: the
        editor's window, its content and its size, and a second instance's editor after the
        first went (the run's leak check reports any host context the plug-in's factory kept). */
    int zamCompEditorOverTheProcessor (const juce::StringArray& args)
    {
        test::ThirdPartyEditorChild::reportFatalSignals (args);
        // Probed again here, a moment before the editor asks for its context.
        if (const auto reason = test::glxUnavailableReason(); reason.isNotEmpty())
            return test::ThirdPartyEditorChild::skip (reason);
        test::ChildChecks checks;
        HostedPadFixture h (test::zamComp());
        if (! checks.check (h.instrument.has_value() && h.effect.has_value(), "the test instrument and ZamComp are described")
            || ! checks.check (h.f.p().getInstrumentController()->setInstrument (3, *h.instrument), "the instrument is set on pad 3")
            || ! checks.check (h.addEffect() && h.settle(), "the instrument and ZamComp get ready"))
            return checks.exitCode();

        h.manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
        auto* window = h.effectWindow();
        if (! checks.check (window != nullptr && window->getContentComponent() != nullptr, "ZamComp's window opens with an editor in it"))
            return checks.exitCode();
        auto* editor = window->getContentComponent();
        checks.check (window->getName() == "ZamComp", "the window is named " + window->getName() + ", not ZamComp");
        checks.check (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor) == nullptr, "the window holds the framework's generic editor, not ZamComp's own");
        checks.check (editor->getWidth() > 100 && editor->getHeight() > 50, "ZamComp's editor is " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));
        test::pumpFor (200);
        h.manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
        checks.check (h.manager.getNumWindows() == 1, "opened twice, raised once");

        h.f.p().getEffectsController().removeEffect (EffectChainTarget::pad, 3, h.effectId);
        checks.check (test::pumpUntil ([&h]
                                       { return h.manager.getNumWindows() == 0; },
                                       2000),
                      "the removed effect's window goes");

        if (! checks.check (h.addEffect(), "a second ZamComp gets ready"))
            return checks.exitCode();
        h.manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
        checks.check (h.effectWindow() != nullptr, "the second instance's editor opens");
        test::pumpFor (200);
        h.manager.closeForKey (Key::effect (EffectChainTarget::pad, 3, h.effectId));
        checks.check (h.manager.getNumWindows() == 0, "the window closes");
        return checks.exitCode();
    }

    const test::ChildMode zamCompEditorOverTheProcessorMode ("zamcomp-editor-over-the-processor", zamCompEditorOverTheProcessor);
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

// Our own test plug-ins, whose editors draw without OpenGL: the framework's generic editor for
// the instrument, the test effect's own editor.
TEST_F (HostedEditorProcessorOnScreen, PadInstrumentAndChainEffectWindowsOverTheProcessor)
{
    HostedPadFixture h (test::testEffectBundle());
    ASSERT_TRUE (h.instrument.has_value());
    ASSERT_TRUE (h.effect.has_value());
    auto& p = h.f.p();
    auto& manager = h.manager;
    ASSERT_TRUE (p.getInstrumentController()->setInstrument (3, *h.instrument));
    ASSERT_TRUE (h.addEffect());
    ASSERT_TRUE (h.settle());

    manager.openInstrumentEditor (3);
    manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
    ASSERT_EQ (manager.getNumWindows(), 2);
    auto* effectWindow = h.effectWindow();
    ASSERT_NE (effectWindow, nullptr);
    EXPECT_EQ (effectWindow->getName(), "Tulo Test Effect");
    auto* editor = effectWindow->getContentComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr) << "the effect's own editor";
    EXPECT_EQ (editor->getWidth(), 320);
    EXPECT_EQ (editor->getHeight(), 180);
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
    ASSERT_TRUE (h.addEffect());
    manager.openEffectEditor (EffectChainTarget::pad, 3, h.effectId);
    EXPECT_NE (h.effectWindow(), nullptr);
}

// A third-party editor draws with OpenGL, which can fail in the plug-in's own code: it opens in
// a child process, and the plug-in's failures skip the test where ours fail it.
TEST_F (HostedEditorProcessorOnScreen, ZamCompsOwnOpenGlEditorOpensInItsWindowOverTheProcessor)
{
    const auto verdict = test::ThirdPartyEditorChild::run ("zamcomp-editor-over-the-processor", test::zamComp());
    if (verdict.outcome == test::ThirdPartyEditorChild::Outcome::skipped)
        GTEST_SKIP() << verdict.reason;
    EXPECT_EQ (verdict.outcome, test::ThirdPartyEditorChild::Outcome::passed) << verdict.reason;
}
} // namespace tulo
