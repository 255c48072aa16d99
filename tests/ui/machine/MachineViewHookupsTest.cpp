/*
 * Checks how the machine view finds hosted instruments and effects and shows their editors in
 * windows. PadThreeHost gets an instrument and an effect ready on pad 3 with a view over them; the
 * on-screen fixture adds a display check, and its tests drive the view's window manager. A window
 * is looked up by a key made from the pad for an instrument, or from the chain, pad and effect id
 * for an effect. The editor that draws with OpenGL runs in a child process, whose entry function
 * reports through an exit code.
 */
#include "ui/machine/MachineView.h"

#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/HighResolutionClock.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "hosting/ScanTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "support/GlxProbe.h"
#include "support/MessagePump.h"
#include "support/ThirdPartyEditorChild.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/rack/HostedFaceplateComponent.h"
#include "ui/rack/RackBay.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using Key = HostedEditorWindowManager::Key;

    // The inner scope ends the view while the engine lives on, which lets the last line see that
    // the listener callback went with the view. Pads run from 0 to 31, so -1 and 32 are the
    // nearest numbers outside.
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

    /** A pad instrument and an effect on its chain, both ready, with the view over them. */
    struct PadThreeHost
    {
        // Returns the id of the effect on pad 3's chain, or 0 if a bundle cannot be described, the
        // instrument is refused, the effect is not added or the two do not get ready within the
        // wait. Callers must test for 0 before they use the id or the view.
        juce::int64 hostOnPadThree (const juce::File& effectBundle)
        {
            const auto instrument = test::describeBundle (test::testSineBundle());
            const auto effect = test::describeBundle (effectBundle);
            if (! instrument.has_value() || ! effect.has_value())
                return 0;
            p().getPluginListStore().knownList.addType (*instrument);
            p().getPluginListStore().knownList.addType (*effect);
            p().prepareToPlay (48000.0, 256);

            view = std::make_unique<MachineView> (p());
            if (! p().getInstrumentController()->setInstrument (3, *instrument))
                return 0;
            const auto effectId = p().getEffectsController().addHostedEffect (EffectChainTarget::pad, 3, *effect, -1);
            // With an id of 0 the wait is skipped, since there is no effect that could become
            // ready.
            const auto ready = effectId != 0 && test::pumpUntil ([&]
                                                                 {
                                                                      // Both are looked up afresh on each pass, as either
                                                                      // pointer may be null until its plug-in is in place.
                                                                      auto* pad = view->padInstrument (3);
                                                                      auto* hosted = view->findHostedEffect (EffectChainTarget::pad, 3, effectId);
                                                                      return pad != nullptr && pad->isInstanceReady() && hosted != nullptr && hosted->isInstanceReady(); },
                                                                 10000);
            return ready ? effectId : 0;
        }

        PluginProcessor& p() { return f.p(); }

        // Declared before the view and so destroyed after it: the view goes while its processor
        // still exists.
        test::ProcessorFixture f;
        std::unique_ptr<MachineView> view;
    };

    /** Hosted editors embed in real X windows, so these run with the on-screen tests. */
    struct MachineViewHostedEditorsOnScreen : ::testing::Test, PadThreeHost
    {
        // A skip in SetUp keeps the test body from running, so the tests need not ask for the
        // display themselves.
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        }
    };

    /** ZamComp's own OpenGL editor through the machine view's windows, in a child process. */
    int zamCompEditorInTheMachineViewsWindow (const juce::StringArray& args)
    {
        // Set up first, so that a crash in the plug-in's code further down can be reported.
        test::ThirdPartyEditorChild::reportFatalSignals (args);
        // Probed again here, a moment before the editor asks for its context.
        if (const auto reason = test::glxUnavailableReason(); reason.isNotEmpty())
            return test::ThirdPartyEditorChild::skip (reason);
        test::ChildChecks checks;
        PadThreeHost host;
        const auto effectId = host.hostOnPadThree (test::zamComp());
        // A failed check is recorded, and the function goes on unless the rest depends on it.
        // Without a hosted effect there is no window to look for, so it ends here.
        if (! checks.check (effectId != 0, "the test instrument and ZamComp get ready on pad 3"))
            return checks.exitCode();
        auto& windows = *host.view->getHostedEditorWindows();
        const auto key = Key::effect (EffectChainTarget::pad, 3, effectId);
        windows.openEffectEditor (EffectChainTarget::pad, 3, effectId);
        auto* window = windows.getWindowFor (key);
        // The window is tested before its content is asked for. The checks below use the editor
        // without a further test, so a miss ends the run here.
        if (! checks.check (window != nullptr && window->getContentComponent() != nullptr, "ZamComp's window opens with an editor in it"))
            return checks.exitCode();
        auto* editor = window->getContentComponent();
        checks.check (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor) == nullptr, "the window holds the framework's generic editor, not ZamComp's own");
        checks.check (editor->getWidth() > 100 && editor->getHeight() > 50, "ZamComp's editor is " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));
        test::pumpFor (200);

        windows.openEffectEditor (EffectChainTarget::pad, 3, effectId);
        checks.check (windows.getNumWindows() == 1, "opened twice, raised once");
        windows.closeForKey (key);
        checks.check (windows.getNumWindows() == 0, "the window closes");
        return checks.exitCode();
    }

    // The name must match the one that the last test here passes to ThirdPartyEditorChild::run,
    // which picks this function in the child process.
    const test::ChildMode zamCompEditorInTheMachineViewsWindowMode ("zamcomp-editor-in-the-machine-views-window", zamCompEditorInTheMachineViewsWindow);

    // The window manager's own checks, with editors that draw without OpenGL: the framework's
    // generic editor for the instrument and the test effect's own editor.
    TEST_F (MachineViewHostedEditorsOnScreen, OpensEachEditorOnceAndDropsWindowsWhosePluginWent)
    {
        const auto effectId = hostOnPadThree (test::testEffectBundle());
        ASSERT_NE (effectId, 0);
        // The id after the effect's own belongs to nothing on the chain.
        EXPECT_EQ (view->findHostedEffect (EffectChainTarget::pad, 3, effectId + 1), nullptr);
        EXPECT_EQ (view->padInstrument (32), nullptr);
        EXPECT_EQ (view->padInstrument (-1), nullptr);

        auto& windows = *view->getHostedEditorWindows();
        view->openPadInstrumentEditor (3);
        auto* first = windows.getWindowFor (Key::instrument (3));
        ASSERT_NE (first, nullptr);
        view->openPadInstrumentEditor (3);
        EXPECT_EQ (windows.getNumWindows(), 1) << "opened twice, raised once";
        // The same pointer shows that the window was kept, not closed and made anew.
        EXPECT_EQ (windows.getWindowFor (Key::instrument (3)), first);
        windows.openEffectEditor (EffectChainTarget::pad, 3, effectId);
        EXPECT_EQ (windows.getNumWindows(), 2);

        // The effect's window holds the plug-in's own editor at the size it asked for.
        auto* effectWindow = windows.getWindowFor (Key::effect (EffectChainTarget::pad, 3, effectId));
        ASSERT_NE (effectWindow, nullptr);
        auto* editor = effectWindow->getContentComponent();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr);
        EXPECT_EQ (editor->getWidth(), 320);
        EXPECT_EQ (editor->getHeight(), 180);

        // The manager's own check is held off: what follows is the engine's housekeeping pass.
        windows.stopTimer();
        ASSERT_TRUE (p().getInstrumentController()->clearInstrument (3));
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The window may outlast the clearing: blocks have to be processed and retired plug-ins
        // collected first. The passes stop as soon as the window is gone, and after 50 at the
        // latest, so a window that stays fails the check below instead of hanging the test.
        for (int pass = 0; pass < 50 && windows.getWindowFor (Key::instrument (3)) != nullptr; ++pass)
        {
            p().processBlock (buffer, midi);
            // The time handed over lies 60000 ticks ahead of now, in place of really waiting.
            p().getAudioEngine().collectRetired (util::highResolutionTicks() + 60000);
        }
        EXPECT_EQ (windows.getWindowFor (Key::instrument (3)), nullptr);
        EXPECT_EQ (windows.getWindowFor (Key::effect (EffectChainTarget::pad, 3, effectId)), effectWindow) << "the effect is still there";

        windows.closeForKey (Key::effect (EffectChainTarget::pad, 3, effectId));
        EXPECT_EQ (windows.getNumWindows(), 0);
    }

    // The user's route from the rack: the hosted faceplate's open button shows the effect's own
    // editor in the machine view's window for that slot.
    TEST_F (MachineViewHostedEditorsOnScreen, TheRacksOpenButtonShowsTheEffectsOwnEditorInItsWindow)
    {
        const auto effectId = hostOnPadThree (test::testEffectBundle());
        ASSERT_NE (effectId, 0);
        view->setSize (1280, 800);
        view->openEffectsRackFor (3, effectId);
        auto& rack = *view->getEffectsRack();
        // Given a size so that the bays are laid out, as the click below is aimed by position.
        rack.setSize (1280, 800);
        test::pumpFor (30);

        HostedFaceplateComponent* plate = nullptr;
        // Takes the first of eight bays that shows a hosted faceplate, so the test does not depend
        // on which bay the rack gave the effect.
        for (int bay = 0; bay < 8 && plate == nullptr; ++bay)
            if (rack.getBay (bay).getHostedFaceplate().isVisible())
                plate = &rack.getBay (bay).getHostedFaceplate();
        ASSERT_NE (plate, nullptr) << "the test effect's faceplate in the rack";
        // The point is in the plate's own coordinates. Press and release both fall on it, which
        // makes a click and not a drag.
        const auto open = plate->openButtonArea().getCentre();
        plate->mouseDown (test::pointerEvent (*plate, open, open));
        plate->mouseUp (test::pointerEvent (*plate, open, open));

        auto& windows = *view->getHostedEditorWindows();
        auto* window = windows.getWindowFor (Key::effect (EffectChainTarget::pad, 3, effectId));
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Tulo Test Effect");
        auto* editor = window->getContentComponent();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr) << "the effect's own editor";
        EXPECT_EQ (editor->getWidth(), 320);
        EXPECT_EQ (editor->getHeight(), 180);
        windows.closeForKey (Key::effect (EffectChainTarget::pad, 3, effectId));
    }

    // ZamComp draws its editor with OpenGL, which can fail in the plug-in's own code: it opens in
    // a child process, and the plug-in's failures skip the test where ours fail it.
    TEST_F (MachineViewHostedEditorsOnScreen, ARealPluginsOpenGlEditorOpensInItsWindow)
    {
        const auto verdict = test::ThirdPartyEditorChild::run ("zamcomp-editor-in-the-machine-views-window", test::zamComp());
        // Tested first because a skipped run is not a passed one and would fail the expectation
        // below.
        if (verdict.outcome == test::ThirdPartyEditorChild::Outcome::skipped)
            GTEST_SKIP() << verdict.reason;
        EXPECT_EQ (verdict.outcome, test::ThirdPartyEditorChild::Outcome::passed) << verdict.reason;
    }
} // namespace
} // namespace tulo
