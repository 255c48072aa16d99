/*
 * Drives the overlay that shows a plug-in's editor over the machine view, with fake plug-ins and
 * with a real hosted test instrument. Opening asks a provider for the plug-in, takes the editor of
 * its instance and shows it in a scrolling area below a header. While open, the overlay asks the
 * provider again at each header update, by direct call or by its timer, and closes if the answer
 * no longer fits. A release notice from the plug-in closes it at once, which must happen while the
 * instance still lives, because an editor refers to its processor.
 */
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/plugins/HostedEditorTestSupport.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include "hosting/HostedInstrument.h"
#include "hosting/HostingTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo
{
namespace
{
    using test::FakeHostedPlugin;
    using test::FakePluginInstance;

    FakePluginInstance::Options editorOf (int width, int height)
    {
        FakePluginInstance::Options options;
        options.editorWidth = width;
        options.editorHeight = height;
        return options;
    }

    /** The overlay as the machine view holds it: a hidden child over the machine's face. */
    struct OverlayFixture
    {
        explicit OverlayFixture (int width = 800, int height = 600)
        {
            machine.setSize (width, height);
            machine.setVisible (true);
            face.setBounds (machine.getLocalBounds());
            machine.addAndMakeVisible (face);
            machine.addChildComponent (overlay);
            overlay.setBounds (machine.getLocalBounds());
            overlay.onClosed = [this]
            { ++closedCount; };
        }

        bool open (FakeHostedPlugin& plugin, double rate = 48000.0)
        {
            // The overlay gets callables and not a pointer because it asks again later: a test can
            // then change what the provider returns and see the overlay react.
            return overlay.open ([&plugin]
                                 { return &plugin; },
                                 [rate]
                                 { return rate; });
        }

        // Needs the id of a direct child: findChildWithID searches no deeper and gives null for an
        // id it does not find.
        juce::Rectangle<int> boundsOf (const juce::String& id) { return overlay.findChildWithID (id)->getBounds(); }

        test::ScopedMachineAssets assets;
        juce::Component machine, face;
        EmbeddedPluginEditorOverlay overlay;
        int closedCount = 0;
    };
} // namespace

TEST (EmbeddedPluginEditorOverlay, HeaderChildrenFollowTheLayoutAtEveryWidth)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> done, help, title, viewport;
    };
    // At 800 the layout runs from the right: the close button ends 6 before the edge (710 + 84 =
    // 794), help ends 6 before that (704) and the title stops 10 before help (662). At 120 only 24
    // are left for help and nothing for the title. At 90 the close button itself shrinks to 90 - 6
    // - 6 = 78.
    const Case cases[] = {
        { 800, { 710, 6, 84, 32 }, { 672, 6, 32, 32 }, { 10, 0, 652, 44 }, { 0, 44, 800, 556 } },
        { 90, { 6, 6, 78, 32 }, { 0, 6, 0, 32 }, { 10, 0, 0, 44 }, { 0, 44, 90, 556 } },
        { 120, { 30, 6, 84, 32 }, { 0, 6, 24, 32 }, { 10, 0, 0, 44 }, { 0, 44, 120, 556 } },
    };
    for (const auto& c : cases)
    {
        OverlayFixture f (c.width, 600);
        EXPECT_EQ (f.boundsOf ("view.close"), c.done) << c.width;
        EXPECT_EQ (f.boundsOf ("helpButton"), c.help) << c.width;
        EXPECT_EQ (f.overlay.getViewport().getBounds(), c.viewport) << c.width;
        // The title starts at x = 10, so the point at x = 20 lies in it only when it is wider than
        // 10. In the two narrow cases the point falls on a button, which gives no target here.
        EXPECT_EQ (f.overlay.helpTargetAt ({ 20, 20 }).id, c.title.getWidth() > 10 ? "plugin-editor.title" : "") << c.width;
    }

    OverlayFixture f;
    const auto title = f.overlay.helpTargetAt ({ 300, 20 });
    EXPECT_EQ (title.id, "plugin-editor.title");
    EXPECT_EQ (title.bounds, juce::Rectangle<int> (10, 0, 652, 44));
    EXPECT_TRUE (f.overlay.helpTargetAt ({ 300, 300 }).isEmpty());
    // This point lies on the close button, inside the header band but outside the title's bounds.
    EXPECT_TRUE (f.overlay.helpTargetAt ({ 730, 20 }).isEmpty());
}

TEST (EmbeddedPluginEditorOverlay, ASmallEditorSitsCentredAndALargeOneScrolls)
{
    {
        OverlayFixture f;
        FakeHostedPlugin plugin (editorOf (400, 300));
        ASSERT_TRUE (f.open (plugin));
        ASSERT_NE (f.overlay.getEditor(), nullptr);
        // Centred in the area below the header: (800 - 400) / 2 = 200 across and (556 - 300) / 2 =
        // 128 down. The position is relative to the holder, so the header's 44 is not part of it.
        EXPECT_EQ (f.overlay.getEditor()->getBounds(), juce::Rectangle<int> (200, 128, 400, 300));
        EXPECT_EQ (f.overlay.getEditorHolder().getBounds().getWidth(), 800);
        EXPECT_EQ (f.overlay.getEditorHolder().getBounds().getHeight(), 556);
        EXPECT_FALSE (f.overlay.getViewport().getVerticalScrollBar().isVisible());
        EXPECT_FALSE (f.overlay.getViewport().getHorizontalScrollBar().isVisible());

        // An editor that resizes itself is centred again.
        f.overlay.getEditor()->setSize (200, 100);
        EXPECT_EQ (f.overlay.getEditor()->getBounds(), juce::Rectangle<int> (300, 228, 200, 100));
    }
    {
        OverlayFixture f;
        FakeHostedPlugin plugin (editorOf (1200, 900));
        ASSERT_TRUE (f.open (plugin));
        // The holder grows to the editor's size once that exceeds the 800 x 556 view. The editor
        // then sits at the origin, since centring it would put its left and top edges at negative
        // positions, out of reach of scrolling.
        EXPECT_EQ (f.overlay.getEditorHolder().getWidth(), 1200);
        EXPECT_EQ (f.overlay.getEditorHolder().getHeight(), 900);
        EXPECT_EQ (f.overlay.getEditor()->getPosition(), juce::Point<int> (0, 0));
        EXPECT_TRUE (f.overlay.getViewport().getVerticalScrollBar().isVisible());
        EXPECT_TRUE (f.overlay.getViewport().getHorizontalScrollBar().isVisible());
    }
}

TEST (EmbeddedPluginEditorOverlay, OpeningShowsThePlugInsEditorInFrontAndCoversTheMachine)
{
    OverlayFixture f;
    FakeHostedPlugin plugin;
    EXPECT_FALSE (f.overlay.isVisible());
    EXPECT_EQ (f.machine.getComponentAt (400, 300), &f.face);

    ASSERT_TRUE (f.open (plugin));
    EXPECT_TRUE (f.overlay.isOpen());
    EXPECT_TRUE (f.overlay.isVisible());
    EXPECT_NE (dynamic_cast<FakePluginInstance::Editor*> (f.overlay.getEditor()), nullptr);
    EXPECT_EQ (f.overlay.getTitleText(), "Fake Synth");
    // Clicks anywhere go to the overlay, never to the face below.
    for (const auto point : { juce::Point<int> (5, 5), juce::Point<int> (400, 300), juce::Point<int> (5, 590) })
    {
        // The hit is the deepest component under the point, so a button, the viewport or the
        // editor counts as well as the overlay itself.
        auto* hit = f.machine.getComponentAt (point);
        EXPECT_TRUE (hit == &f.overlay || f.overlay.isParentOf (hit)) << point.toString();
    }

    // No editor of its own: the generic parameter list.
    FakePluginInstance::Options plain;
    plain.hasEditor = false;
    FakeHostedPlugin generic (plain);
    ASSERT_TRUE (f.open (generic));
    EXPECT_EQ (plugin.log.editorsDeleted, 1) << "the shown editor went first";
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (f.overlay.getEditor()), nullptr);
}

TEST (EmbeddedPluginEditorOverlay, PaintsADarkAreaBelowAHeaderBand)
{
    OverlayFixture f;
    FakeHostedPlugin plugin (editorOf (100, 100));
    ASSERT_TRUE (f.open (plugin));
    const auto image = f.overlay.createComponentSnapshot (f.overlay.getLocalBounds(), true, 1.0f);
    // x = 5 lies left of the title, which starts at 10, so no text can colour the pixel. Rows 43
    // and 44 are the last of the header and the first below it.
    EXPECT_EQ (image.getPixelAt (5, 22).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (image.getPixelAt (5, 43).getARGB(), 0xff2a2a2au);
    EXPECT_EQ (image.getPixelAt (5, 44).getARGB(), 0xff1a1a1au);
    EXPECT_EQ (image.getPixelAt (100, 500).getARGB(), 0xff1a1a1au);
    // The editor's own red sits in the middle of the area below the header.
    EXPECT_EQ (image.getPixelAt (400, 44 + 278).getARGB(), 0xffff0000u);
    // The editor is 100 wide and centred in 800, so it covers x from 350 to 449; 349 is the last
    // dark pixel before it.
    EXPECT_EQ (image.getPixelAt (349, 44 + 278).getARGB(), 0xff1a1a1au);
}

TEST (EmbeddedPluginEditorOverlay, TitleFollowsTheLatency)
{
    OverlayFixture f;
    FakeHostedPlugin plugin;
    plugin.setLatency (96);
    ASSERT_TRUE (f.open (plugin));
    // 96 samples at the fixture's 48000 Hz are 2 ms. The 12 samples further down are only 0.25 ms
    // and are shown as a sample count.
    EXPECT_EQ (f.overlay.getTitleText(), "Fake Synth  (latency 2 ms)");

    plugin.setLatency (12);
    f.overlay.updateHeader();
    EXPECT_EQ (f.overlay.getTitleText(), "Fake Synth  (latency 12 smp)");

    plugin.setLatency (0);
    // Timer callbacks arrive through the message loop, so the title can change only while messages
    // are pumped.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return f.overlay.getTitleText() == "Fake Synth"; },
                                  1000))
        << "the timer refreshes the header";
}

TEST (EmbeddedPluginEditorOverlay, AReleasedInstanceClosesTheOverlayBeforeItGoes)
{
    OverlayFixture f;
    FakeHostedPlugin plugin;
    ASSERT_TRUE (f.open (plugin));

    // The reload sends the release notice, destroys the old instance and then makes a new one that
    // is ready. The overlay stays closed although its provider could now return a usable plug-in
    // again: a release ends the view, it does not move it to the new instance.
    plugin.reload();
    EXPECT_FALSE (f.overlay.isOpen());
    EXPECT_FALSE (f.overlay.isVisible());
    EXPECT_EQ (f.overlay.getEditor(), nullptr);
    EXPECT_EQ (f.closedCount, 1);
    EXPECT_EQ (plugin.log.editorsDeleted, 1);
    EXPECT_EQ (plugin.log.editorsOutlivingTheirInstance, 0);

    // Destroyed while shown: the same, and the overlay no longer listens to the dead plug-in.
    auto doomed = std::make_unique<FakeHostedPlugin>();
    ASSERT_TRUE (f.open (*doomed));
    // The log is a member of the plug-in and dies with it, so it is read before the reset.
    // Afterwards only the overlay and its close count can be checked.
    const auto* log = &doomed->log;
    EXPECT_EQ (log->editorsCreated, 1);
    doomed.reset();
    EXPECT_FALSE (f.overlay.isOpen());
    EXPECT_EQ (f.closedCount, 2);
}

TEST (EmbeddedPluginEditorOverlay, AReloadedHostedInstrumentClosesTheOverlayBeforeTheOldInstanceGoes)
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
    auto pad = load();
    // Loading does not finish inside loadFromState, so messages are pumped until the instance
    // exists; the overlay refuses a plug-in that is not ready.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return pad->isInstanceReady(); },
                                  10000));

    OverlayFixture f;
    // The provider reads the pad variable through a reference, so after the swap below it answers
    // with the new instrument.
    ASSERT_TRUE (f.overlay.open ([&]
                                 { return static_cast<IEditableHostedPlugin*> (pad.get()); },
                                 []
                                 { return test::hostingEngineRate; }));
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (f.overlay.getEditor()), nullptr);
    EXPECT_EQ (f.overlay.getTitleText(), "Tulo Test Sine");

    // The pad's new instrument replaces the old one, which goes at once.
    auto replacement = load();
    std::swap (pad, replacement);
    // After the swap this variable owns the old instrument, so the reset destroys the one being
    // shown. No messages are pumped before the checks, which leaves the release notice and not the
    // timer to close the overlay.
    replacement.reset();
    EXPECT_FALSE (f.overlay.isOpen());
    EXPECT_EQ (f.overlay.getEditor(), nullptr);
    EXPECT_EQ (f.closedCount, 1);
}

TEST (EmbeddedPluginEditorOverlay, ClosesAtItsNextCheckWhenThePlugInIsGoneUnreadyOrReplaced)
{
    OverlayFixture f;
    FakeHostedPlugin first, second;
    FakeHostedPlugin* current = &first;
    auto openCurrent = [&]
    {
        return f.overlay.open ([&]
                               { return current; },
                               {});
    };

    // Gone.
    ASSERT_TRUE (openCurrent());
    // The first plug-in is still alive and sends no notice. Only asking the provider again can
    // reveal the change, and the same holds for the two cases below.
    current = nullptr;
    f.overlay.updateHeader();
    EXPECT_FALSE (f.overlay.isOpen());

    // Unready.
    current = &first;
    ASSERT_TRUE (openCurrent());
    first.ready = false;
    f.overlay.updateHeader();
    EXPECT_FALSE (f.overlay.isOpen());
    first.ready = true;

    // Another plug-in in its place, found by the timer.
    ASSERT_TRUE (openCurrent());
    current = &second;
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! f.overlay.isOpen(); },
                                  1000));
    EXPECT_EQ (f.closedCount, 3);

    // Nothing to show opens nothing.
    current = nullptr;
    EXPECT_FALSE (openCurrent());
    first.ready = false;
    current = &first;
    EXPECT_FALSE (openCurrent());
    EXPECT_FALSE (f.overlay.isVisible());

    // Closing a closed overlay hides it and tells no one.
    f.overlay.setVisible (true);
    // The overlay was made visible by hand but has no editor, so this call hides it without a
    // fourth close callback.
    f.overlay.close();
    EXPECT_FALSE (f.overlay.isVisible());
    EXPECT_EQ (f.closedCount, 3);
}

TEST (EmbeddedPluginEditorOverlay, OneViewPerInstanceAnEditorOwnedElsewhereIsNotTaken)
{
    OverlayFixture f;
    FakeHostedPlugin plugin;
    // Another view holding the instance's one editor, and giving it back as a host does.
    auto giveBack = [] (juce::AudioProcessorEditor* editor)
    {
        // The processor must forget its active editor before the editor is deleted. The editor's
        // base destructor asserts this, and without it the processor would keep a pointer to a
        // deleted component.
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    };
    std::unique_ptr<juce::AudioProcessorEditor, decltype (giveBack)> elsewhere (plugin.instance->createEditorIfNeeded(), giveBack);
    ASSERT_NE (elsewhere, nullptr);

    // The instance has its one active editor already, and without a callback to ask the owner to
    // yield, the overlay has to refuse and stay hidden.
    EXPECT_FALSE (f.open (plugin));
    EXPECT_FALSE (f.overlay.isVisible());

    // The owner that yields on request: its view closes before the overlay takes the editor.
    f.overlay.onOpeningEditor = [&] (juce::AudioProcessor&)
    { elsewhere.reset(); };
    EXPECT_TRUE (f.open (plugin));
    // One editor was made for the other view and one for the overlay; only the first has been
    // deleted.
    EXPECT_EQ (plugin.log.editorsCreated, 2);
    EXPECT_EQ (plugin.log.editorsDeleted, 1);
}
} // namespace tulo
