/*
 * Checks the manager that shows plug-in editors in desktop windows, one for each pad instrument or
 * effect slot. An open request goes through a resolver to the plug-in, then to window creation,
 * and the window is found again by its key. While windows are open, a timer closes those whose
 * plug-in is gone, unready or replaced and refreshes the latency in instrument titles; a release
 * notice closes a window at once. Tests that open windows use a test class that skips without a
 * display, the others run anywhere. The embedded overlay takes part where both views must agree on
 * a title or compete for one editor.
 */
#include "ui/plugins/HostedEditorWindowManager.h"
#include "hosting/HostedInstrument.h"
#include "hosting/HostingTestSupport.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>

namespace tulo
{
namespace
{
    using test::FakeHostedPlugin;
    using test::FakePluginInstance;
    using Key = HostedEditorWindowManager::Key;

    /** Counts the windows made and keeps the titles they were given. */
    struct CountingManager : HostedEditorWindowManager
    {
        using HostedEditorWindowManager::HostedEditorWindowManager;

        // Counts first and then makes the real window, so a test can tell a new window from an old
        // one that was brought forward.
        std::unique_ptr<juce::DocumentWindow> createWindow (juce::AudioProcessor& instance, const juce::String& formatName, const juce::String& title, std::function<void()> onCloseRequested) override
        {
            ++created;
            titles.add (title);
            return HostedEditorWindowManager::createWindow (instance, formatName, title, std::move (onCloseRequested));
        }

        int created = 0;
        juce::StringArray titles;
    };

    /** Pads and effect slots of fake plug-ins, and a manager finding them. */
    struct WindowsFixture
    {
        WindowsFixture()
            : manager ([this] (EffectChainTarget target, int index, juce::int64 id) -> IEditableHostedPlugin*
                       {
                           // The target is stored as an int, so a test that fills the map must use
                           // the enum's numeric value in its key.
                           const auto found = effects.find ({ static_cast<int> (target), index, id });
                           return found != effects.end() ? found->second : nullptr; })
        {
            manager.setInstrumentResolver ([this] (int pad) -> IEditableHostedPlugin*
                                           {
                                               const auto found = pads.find (pad);
                                               return found != pads.end() ? found->second : nullptr; });
            manager.setSampleRateProvider ([]
                                           { return 48000.0; });
        }

        juce::DocumentWindow* instrumentWindow (int pad) { return manager.getWindowFor (Key::instrument (pad)); }

        // The maps only point at plug-ins owned by the test. An entry that is missing makes the
        // resolver return null, which stands for an empty pad or slot.
        std::map<int, IEditableHostedPlugin*> pads;
        std::map<std::tuple<int, int, juce::int64>, IEditableHostedPlugin*> effects;
        // Declared last and so destroyed first: its resolvers read the two maps, which must still
        // exist while the manager shuts down.
        CountingManager manager;
    };

    struct BroughtToFront : juce::ComponentListener
    {
        void componentBroughtToFront (juce::Component&) override { ++count; }
        int count = 0;
    };

    struct HostedEditorWindowsDisplay : ::testing::Test
    {
        void SetUp() override
        {
            // Only the environment variable is looked at, so these tests skip on every platform
            // where it is unset. A skip in SetUp keeps the test body from running at all.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        }
    };
} // namespace

TEST (HostedEditorWindowManager, LatencySuffixInMillisecondsOrSamples)
{
    struct Case
    {
        int latency;
        double rate; // 0: no provider
        const char* suffix;
    };
    // At 48000 Hz, 96 samples are 2 ms, 64 are 1.33 ms and round to 1, and 12 are 0.25 ms and stay
    // a sample count. Zero and negative latencies give no suffix. Without a provider the rate is
    // taken as 44100, since 441 samples read as 10 ms, while a provider that returns a negative
    // rate leads to samples.
    const Case cases[] = {
        { 96, 48000.0, "  (latency 2 ms)" },
        { 64, 48000.0, "  (latency 1 ms)" },
        { 12, 48000.0, "  (latency 12 smp)" },
        { 0, 48000.0, "" },
        { -5, 48000.0, "" },
        { 441, 0.0, "  (latency 10 ms)" },
        { 100, -1.0, "  (latency 100 smp)" },
    };
    for (const auto& c : cases)
    {
        HostedEditorWindowManager manager ({});
        // A rate of 0 in the table means that no provider is set at all, which is a different case
        // from a provider returning an unusable rate.
        if (c.rate != 0.0)
            manager.setSampleRateProvider ([rate = c.rate]
                                           { return rate; });
        EXPECT_EQ (manager.latencySuffix (c.latency), c.suffix) << c.latency << " at " << c.rate;

        EmbeddedPluginEditorOverlay overlay;
        FakeHostedPlugin plugin;
        plugin.setLatency (c.latency);
        ASSERT_TRUE (overlay.open ([&plugin]
                                   { return &plugin; },
                                   c.rate != 0.0 ? std::function<double()> ([rate = c.rate]
                                                                            { return rate; })
                                                 : std::function<double()>()));
        // The overlay must build the same suffix as the manager from the same latency and rate, so
        // both views of a plug-in read alike.
        EXPECT_EQ (overlay.getTitleText(), juce::String ("Fake Synth") + c.suffix);
    }
}

TEST (HostedEditorWindowManager, KeysMatchByPadOrBySlot)
{
    EXPECT_EQ (Key::instrument (3), Key::instrument (3));
    EXPECT_NE (Key::instrument (3), Key::instrument (4));
    EXPECT_EQ (Key::effect (EffectChainTarget::pad, 2, 77), Key::effect (EffectChainTarget::pad, 2, 77));
    EXPECT_NE (Key::effect (EffectChainTarget::pad, 2, 77), Key::effect (EffectChainTarget::group, 2, 77));
    EXPECT_NE (Key::effect (EffectChainTarget::pad, 2, 77), Key::effect (EffectChainTarget::pad, 2, 78));
    // Both keys carry the index -1, so the kind of key has to take part in the comparison as well.
    EXPECT_NE (Key::instrument (-1), Key::effect (EffectChainTarget::pad, -1, 0));
}

TEST (HostedEditorWindowManager, NothingOpensForAnAbsentOrUnreadyPlugIn)
{
    WindowsFixture f;
    FakeHostedPlugin loading;
    loading.ready = false;
    f.pads[1] = &loading;
    // Pad 0 has no entry, pad 1 has a plug-in that is not ready and the effect slot is empty. All
    // three stop before a window is created, which is why this test needs no display.
    f.manager.openInstrumentEditor (0);
    f.manager.openInstrumentEditor (1);
    f.manager.openEffectEditor (EffectChainTarget::master, 0, 9);
    EXPECT_EQ (f.manager.created, 0);
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    EXPECT_FALSE (f.manager.isTimerRunning());
}

TEST_F (HostedEditorWindowsDisplay, OneWindowPerKeyBroughtToFrontWhenOpenedAgain)
{
    WindowsFixture f;
    FakeHostedPlugin first, second;
    f.pads[0] = &first;
    f.pads[1] = &second;

    f.manager.openInstrumentEditor (0);
    f.manager.openInstrumentEditor (1);
    ASSERT_EQ (f.manager.getNumWindows(), 2);
    auto* window = f.instrumentWindow (0);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());

    // Listening starts after the first open, so the count covers the second request alone. The
    // listener lives on the stack and must be removed before it goes, as the window outlives it.
    BroughtToFront fronts;
    window->addComponentListener (&fronts);
    f.manager.openInstrumentEditor (0);
    window->removeComponentListener (&fronts);
    EXPECT_EQ (f.manager.created, 2);
    EXPECT_EQ (f.manager.getNumWindows(), 2);
    EXPECT_EQ (f.instrumentWindow (0), window);
    EXPECT_EQ (fronts.count, 1);
    // Bringing the window forward must not touch the editor: a second one would mean the window
    // was rebuilt.
    EXPECT_EQ (first.log.editorsCreated, 1);
}

TEST_F (HostedEditorWindowsDisplay, ThePlugInsOwnEditorElseTheGenericOne)
{
    WindowsFixture f;
    FakePluginInstance::Options plain;
    plain.hasEditor = false;
    FakeHostedPlugin own, generic (plain);
    f.pads[0] = &own;
    f.pads[1] = &generic;
    f.manager.openInstrumentEditor (0);
    f.manager.openInstrumentEditor (1);
    ASSERT_EQ (f.manager.getNumWindows(), 2);

    auto* ownEditor = dynamic_cast<FakePluginInstance::Editor*> (f.instrumentWindow (0)->getContentComponent());
    ASSERT_NE (ownEditor, nullptr);
    EXPECT_EQ (ownEditor->getWidth(), 400);
    EXPECT_EQ (f.instrumentWindow (0)->getContentComponent()->getBounds().getWidth(), 400) << "the window fits its editor";
    EXPECT_FALSE (f.instrumentWindow (0)->isResizable());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (f.instrumentWindow (1)->getContentComponent()), nullptr);

    f.manager.closeAll();
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    EXPECT_EQ (own.log.editorsDeleted, 1);
    // The instance must no longer hold an active editor, or a later open would find it taken by a
    // window that is gone.
    EXPECT_EQ (own.instance->getActiveEditor(), nullptr);
}

TEST_F (HostedEditorWindowsDisplay, InstrumentTitlesFollowTheLatencyEffectTitlesNever)
{
    WindowsFixture f;
    FakeHostedPlugin instrument, effect;
    instrument.setLatency (96);
    effect.setLatency (96);
    f.pads[5] = &instrument;
    // The 0 is the pad target as an int. With any other value the resolver would find nothing and
    // the window count below would be 1.
    f.effects[{ 0, 5, 42 }] = &effect;

    f.manager.openInstrumentEditor (5);
    f.manager.openEffectEditor (EffectChainTarget::pad, 5, 42);
    ASSERT_EQ (f.manager.getNumWindows(), 2);
    auto* effectWindow = f.manager.getWindowFor (Key::effect (EffectChainTarget::pad, 5, 42));
    ASSERT_NE (effectWindow, nullptr);
    EXPECT_EQ (f.instrumentWindow (5)->getName(), "Fake Synth  (latency 2 ms)");
    EXPECT_EQ (effectWindow->getName(), "Fake Synth");

    instrument.setLatency (0);
    // 480 samples would read as 10 ms, so an effect title that followed the latency would show it.
    effect.setLatency (480);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return f.instrumentWindow (5)->getName() == "Fake Synth"; },
                                  2000));
    instrument.setLatency (12);
    // A direct prune refreshes the titles too, so this change is seen without waiting for the
    // timer.
    f.manager.pruneClosedWindows();
    EXPECT_EQ (f.instrumentWindow (5)->getName(), "Fake Synth  (latency 12 smp)");
    EXPECT_EQ (effectWindow->getName(), "Fake Synth");
}

TEST_F (HostedEditorWindowsDisplay, TheTimerRunsExactlyWhileAWindowIsOpen)
{
    WindowsFixture f;
    FakeHostedPlugin a, b;
    f.pads[0] = &a;
    f.pads[1] = &b;
    EXPECT_FALSE (f.manager.isTimerRunning());
    f.manager.openInstrumentEditor (0);
    EXPECT_TRUE (f.manager.isTimerRunning());
    // The interval is in milliseconds, about 15 checks a second.
    EXPECT_EQ (f.manager.getTimerInterval(), 66);
    f.manager.openInstrumentEditor (1);

    // The close button: the window deletes itself from within its own handler.
    auto* window = f.instrumentWindow (0);
    ASSERT_NE (window, nullptr);
    // The pointer is dead after this call, so the checks that follow look the window up by its pad
    // again.
    window->closeButtonPressed();
    EXPECT_EQ (f.instrumentWindow (0), nullptr);
    // The window of pad 1 is still open; the timer may stop only with the last one.
    EXPECT_TRUE (f.manager.isTimerRunning());

    f.manager.closeForKey (Key::instrument (1));
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    EXPECT_FALSE (f.manager.isTimerRunning());

    // Opening after the timer has stopped must start it again.
    f.manager.openInstrumentEditor (1);
    EXPECT_TRUE (f.manager.isTimerRunning());
    f.manager.closeAll();
    EXPECT_FALSE (f.manager.isTimerRunning());
}

TEST_F (HostedEditorWindowsDisplay, AReleasedOrReplacedInstanceTakesItsWindowWithIt)
{
    WindowsFixture f;
    FakeHostedPlugin reloaded, destroyed, replaced, replacement, unready;
    f.pads[0] = &reloaded;
    f.pads[1] = &destroyed;
    f.pads[2] = &replaced;
    f.pads[3] = &unready;
    for (int pad = 0; pad < 4; ++pad)
        f.manager.openInstrumentEditor (pad);
    ASSERT_EQ (f.manager.getNumWindows(), 4);

    // The release notice closes the window at once, while the instance still lives.
    reloaded.reload();
    // The pad still points at the same plug-in object, which now has a new instance that is ready,
    // yet the window does not come back by itself.
    EXPECT_EQ (f.instrumentWindow (0), nullptr);
    EXPECT_EQ (reloaded.log.editorsDeleted, 1);
    EXPECT_EQ (reloaded.log.editorsOutlivingTheirInstance, 0);
    destroyed.release();
    EXPECT_EQ (f.instrumentWindow (1), nullptr);
    EXPECT_EQ (destroyed.log.editorsOutlivingTheirInstance, 0);

    // Another plug-in on the pad, or one gone unready: the next prune.
    f.pads[2] = &replacement;
    // Neither change sends a notice: the pad merely points elsewhere, and the flag is set directly
    // on the fake. The timer's prune has to notice both by asking the resolver again.
    unready.ready = false;
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return f.manager.getNumWindows() == 0; },
                                  2000));
    EXPECT_FALSE (f.manager.isTimerRunning());

    // A plug-in object destroyed after its window went is not reached again.
    f.pads.clear();
    auto doomed = std::make_unique<FakeHostedPlugin>();
    f.pads[7] = doomed.get();
    f.manager.openInstrumentEditor (7);
    ASSERT_EQ (f.manager.getNumWindows(), 1);
    f.pads.clear();
    // The resolver now finds nothing on pad 7 although the plug-in is still alive, so the prune
    // closes the window with no release involved.
    f.manager.pruneClosedWindows();
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    // The plug-in's destructor still sends its release notice. No check follows, as the point is
    // that the notice finds nothing left to close and does no harm.
    doomed.reset();
}

TEST_F (HostedEditorWindowsDisplay, AReloadedHostedInstrumentClosesItsWindowBeforeTheOldInstanceGoes)
{
    test::HostingWorld world;
    const auto description = world.know (test::testSineBundle());
    ASSERT_TRUE (description.has_value());
    auto load = [&]
    {
        auto instrument = std::make_unique<HostedInstrument> (world.context(), [] {});
        instrument->prepare (test::hostingEngineRate, 512);
        instrument->loadFromState (test::padInstrumentNode (*description));
        return instrument;
    };
    // Declared before the fixture, so at the end of the test the manager is destroyed ahead of the
    // instruments.
    auto old = load();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return old->isInstanceReady(); },
                                  10000));

    WindowsFixture f;
    f.pads[0] = old.get();
    f.manager.openInstrumentEditor (0);
    ASSERT_EQ (f.manager.getNumWindows(), 1);
    // The test instrument has no editor of its own: its parameters in the generic list.
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (f.instrumentWindow (0)->getContentComponent()), nullptr);
    EXPECT_EQ (f.instrumentWindow (0)->getName(), "Tulo Test Sine");

    // A reload puts a new instrument on the pad and lets the old one go at once: its window
    // goes inside the old instrument's teardown, before the instance it edits.
    auto replacement = load();
    f.pads[0] = replacement.get();
    // The pad already leads to the new instrument, so looking up the pad cannot tell which window
    // to close. The window has to go by the notice from the old instance, and at once, as no
    // messages are pumped before the check.
    old.reset();
    EXPECT_EQ (f.manager.getNumWindows(), 0);

    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return replacement->isInstanceReady(); },
                                  10000));
    f.manager.openInstrumentEditor (0);
    ASSERT_EQ (f.manager.getNumWindows(), 1);
    replacement.reset();
    EXPECT_EQ (f.manager.getNumWindows(), 0);
}

TEST_F (HostedEditorWindowsDisplay, WindowLimitsWrapTheEditorsOwnLimits)
{
    WindowsFixture f;
    FakePluginInstance::Options fixed, sizable, audioUnit;
    sizable.resizable = true;
    // This editor does not ask to be resizable, so the format name alone must make its window
    // resizable.
    audioUnit.format = "audiounit";
    FakeHostedPlugin plain (fixed), resizable (sizable), au (audioUnit);
    f.pads[0] = &plain;
    f.pads[1] = &resizable;
    f.pads[2] = &au;
    for (int pad = 0; pad < 3; ++pad)
        f.manager.openInstrumentEditor (pad);
    ASSERT_EQ (f.manager.getNumWindows(), 3);

    auto* window = f.instrumentWindow (0);
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 160);
    EXPECT_EQ (constrainer->getMinimumHeight(), 100);
    EXPECT_EQ (constrainer->getMaximumWidth(), 16384);
    EXPECT_EQ (constrainer->getMaximumHeight(), 16384);

    // Far larger than any size tried below, so that the result comes from the constrainer's own
    // minimum and maximum and not from the area it may use.
    const juce::Rectangle<int> limits (0, 0, 100000, 100000);
    auto tiny = juce::Rectangle<int> (10, 10, 20, 20);
    // The four flags say which edges are dragged: top, left, bottom, right. Here it is the bottom
    // right corner, so the size gives way while the top left stays put. The rectangle is corrected
    // in place.
    constrainer->checkBounds (tiny, window->getBounds(), limits, false, false, true, true);
    EXPECT_GE (tiny.getWidth(), 160);
    EXPECT_GE (tiny.getHeight(), 100);
    auto huge = juce::Rectangle<int> (0, 0, 30000, 30000);
    constrainer->checkBounds (huge, window->getBounds(), limits, false, false, true, true);
    EXPECT_LE (huge.getWidth(), 16384);
    EXPECT_LE (huge.getHeight(), 16384);
    EXPECT_FALSE (window->isResizable());

    // A resizable editor's own limits, with the window's border around them.
    auto* sizableWindow = f.instrumentWindow (1);
    EXPECT_TRUE (sizableWindow->isResizable());
    EXPECT_FALSE (sizableWindow->isResizable() && sizableWindow->getConstrainer() == nullptr);
    auto* wrapping = sizableWindow->getConstrainer();
    // The window is wider than its content by its frame, which depends on the platform, so the
    // width is measured and not assumed. The checks below allow 64 more on top of it, and 128 in
    // height to leave room for a title bar.
    const auto border = sizableWindow->getBounds().getWidth() - sizableWindow->getContentComponent()->getWidth();
    auto wide = juce::Rectangle<int> (0, 0, 2000, 2000);
    wrapping->checkBounds (wide, sizableWindow->getBounds(), limits, false, false, true, true);
    EXPECT_LE (wide.getWidth(), 800 + border + 64);
    EXPECT_LE (wide.getHeight(), 600 + 64 + 64);
    auto narrow = juce::Rectangle<int> (0, 0, 10, 10);
    wrapping->checkBounds (narrow, sizableWindow->getBounds(), limits, false, false, true, true);
    // The window must never get smaller than the editor's own minimum of 300 x 200. The frame
    // would only add to that, so these bounds hold whatever its size.
    EXPECT_GE (narrow.getWidth(), 300);
    EXPECT_GE (narrow.getHeight(), 200);

    EXPECT_TRUE (f.instrumentWindow (2)->isResizable()) << "AudioUnit editors resize themselves";
}

TEST_F (HostedEditorWindowsDisplay, OneViewPerInstanceOpeningOneClosesTheOther)
{
    WindowsFixture f;
    FakeHostedPlugin plugin;
    f.pads[0] = &plugin;
    juce::Component machine;
    machine.setSize (800, 600);
    EmbeddedPluginEditorOverlay overlay;
    machine.addChildComponent (overlay);
    overlay.setBounds (machine.getLocalBounds());
    auto provider = [&plugin]
    { return static_cast<IEditableHostedPlugin*> (&plugin); };

    // Unwired, neither takes an editor the other owns.
    ASSERT_TRUE (overlay.open (provider, {}));
    // The overlay holds the instance's one editor and nobody asks it to yield, so no window opens
    // and the overlay keeps its view.
    f.manager.openInstrumentEditor (0);
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    overlay.close();
    f.manager.openInstrumentEditor (0);
    ASSERT_EQ (f.manager.getNumWindows(), 1);
    EXPECT_FALSE (overlay.open (provider, {}));

    // Wired as the machine view wires them, the newer view wins.
    f.manager.onOpeningEditor = [&overlay] (juce::AudioProcessor& instance)
    { overlay.closeForInstance (instance); };
    // Each side calls its hook before it takes the editor, and the hook closes the other side's
    // view of that instance. Called any later, the editor would still be taken and the open would
    // fail as above.
    overlay.onOpeningEditor = [&f] (juce::AudioProcessor& instance)
    { f.manager.closeForInstance (instance); };
    ASSERT_TRUE (overlay.open (provider, {}));
    EXPECT_EQ (f.manager.getNumWindows(), 0);
    f.manager.openInstrumentEditor (0);
    EXPECT_EQ (f.manager.getNumWindows(), 1);
    EXPECT_FALSE (overlay.isOpen());
    // Four opens succeeded in turn: overlay, window, overlay, window. With one editor each that
    // makes 4 created and 3 deleted, so exactly the editor in the last window is left.
    EXPECT_EQ (plugin.log.editorsCreated, plugin.log.editorsDeleted + 1);
}
} // namespace tulo
