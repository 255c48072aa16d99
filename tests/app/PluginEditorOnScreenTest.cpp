/*
 * Runs the editor in real desktop windows to check what needs a native peer: keyboard focus,
 * Escape, the help intro and the header menu. Each test skips itself when there is no display.
 * Clicks, focus and window showing complete through the message queue, so the tests pump messages
 * until a condition holds, and call the editor's timerCallback directly where they want its next
 * tick at once. Lighter tests use an editor in a window of its own, while the start-up tests build
 * a processor, window and start-up chain on a temporary home folder. Whether the intro was seen is
 * kept in the settings, which is how one editor or program start affects the next.
 */
#include "PluginEditorTestSupport.h"

#include "app/StandaloneWindow.h"
#include "app/StartupChain.h"

#include "MachineWindowFixture.h"
#include "ScriptedPrompts.h"
#include "hosting/ScanController.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/help/HelpIntroBubble.h"
#include "ui/sequencer/DrumGridEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::EditorFixture;

/** The editor in a window of its own, focused. */
struct OnScreenEditor : EditorFixture
{
    // Returns whether the window got focus, so callers assert it before testing anything that
    // depends on focus.
    bool show()
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        // The window system grants focus in its own time and may ignore an early request, so the
        // request is repeated on each poll until the peer reports focus.
        const auto focused = tulo::test::pumpUntil ([this]
                                                    {
                                                        editor->getPeer()->grabFocus();
                                                        return editor->getPeer()->isFocused(); });
        tulo::test::pumpFor (200); // the window's own focus events settle first
        return focused;
    }

    // Asks again on each poll until the component itself has focus; the false argument means that
    // focus on one of its children does not count.
    bool focus (juce::Component& component)
    {
        return tulo::test::pumpUntil ([&component]
                                      {
                                          component.grabKeyboardFocus();
                                          return component.hasKeyboardFocus (false); });
    }

    // Takes the editor's window down before the base class destroys the editor. The pointer is
    // checked because the editor may already be gone.
    ~OnScreenEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

TEST (PluginEditorOnScreen, EscapeOnTheStorePanelReturnsFocusToItsOpenerOrTheMachine)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    auto& storeButton = f.view().getHeader().getStoreButton();
    auto& panel = f.editor->getStorePanel();

    ASSERT_TRUE (f.focus (storeButton));
    // triggerClick posts the click to the message queue, so the panel opens only once messages are
    // pumped.
    storeButton.triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([&panel]
                                        { return panel.isVisible(); }));
    // The first product, or the close button when there is none.
    ASSERT_NE (panel.defaultFocusTarget(), nullptr);
    EXPECT_TRUE (panel.defaultFocusTarget()->hasKeyboardFocus (false));
    // The key goes straight to the panel and no messages are pumped before the checks below, so
    // hiding the panel and handing focus back must both happen within keyPressed.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (storeButton.hasKeyboardFocus (false));

    // Opened from the menu, with no component behind it: the machine view takes focus.
    f.editor->openStore (1, nullptr);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (f.view().hasKeyboardFocus (false));
}

TEST (PluginEditorOnScreen, NewsTakesFocusToCloseAndGivesItBackToTheMachine)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    f.editor->showNews();
    auto* overlay = f.editor->getNewsOverlay();
    // Checked without pumping, so showNews itself must have moved the focus.
    EXPECT_TRUE (overlay->getCloseButton().hasKeyboardFocus (false));
    overlay->getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([overlay]
                                        { return ! overlay->isVisible(); }));
    EXPECT_TRUE (f.view().hasKeyboardFocus (false));
}

/** Clears the update notice out of the intro's way (the process may have published one). */
void dismissUpdateNotice (PluginEditor& editor)
{
    if (editor.getUpdateNoticeViewModel().isVisible())
        editor.getUpdateNoticeViewModel().dismiss();
    editor.timerCallback();
}

TEST (PluginEditorOnScreen, TheHelpIntroWaitsForTheBarACoveredFaceAndHelpMode)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    // Published before the editor is created, so the notice is there from its first tick. The
    // result is declared ahead of the fixture and therefore outlives it.
    const auto update = EditorFixture::publishUpdate();
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    auto& editor = *f.editor;
    auto& help = editor.getHelpOverlay();

    // The update bar first.
    editor.timerCallback();
    ASSERT_TRUE (editor.getUpdateNoticeBar().isVisible());
    EXPECT_FALSE (editor.isIntroShowing());
    EXPECT_EQ (help.getIntroBubble(), nullptr);

    dismissUpdateNotice (editor);
    EXPECT_FALSE (editor.getUpdateNoticeBar().isVisible());
    ASSERT_TRUE (editor.isIntroShowing());
    ASSERT_NE (help.getIntroBubble(), nullptr);
    // The bubble must point at the anchor the machine view currently reports as showing.
    EXPECT_EQ (help.getIntroAnchor(), f.view().findShowingAnchor());

    // A view opened over the face takes it down as it opens, without retiring it; it comes
    // back after the view closes.
    f.view().openView (tulo::ViewId::sequencer);
    auto* grid = f.view().getDrumGridEditor();
    ASSERT_TRUE (grid != nullptr && grid->isVisible());
    EXPECT_FALSE (editor.isIntroShowing()) << "before the editor's next tick";
    EXPECT_EQ (help.getIntroBubble(), nullptr);
    // A tick while the grid still covers the face must not bring the intro back.
    editor.timerCallback();
    EXPECT_FALSE (editor.isIntroShowing());
    grid->setVisible (false);
    editor.timerCallback();
    EXPECT_TRUE (editor.isIntroShowing());

    // Turning help mode on retires it for good, in this editor and the next.
    f.view().getHelpModeViewModel()->setEnabled (true);
    EXPECT_FALSE (editor.isIntroShowing());
    EXPECT_EQ (help.getIntroBubble(), nullptr);
    // The stored flag is what carries the retirement beyond this editor.
    EXPECT_TRUE (static_cast<bool> (f.settings().get (tulo::ids::helpIntroSeen)));
    // With help mode off and the face uncovered nothing else holds the intro back, so its absence
    // after this tick comes from the seen flag.
    f.view().getHelpModeViewModel()->setEnabled (false);
    editor.timerCallback();
    EXPECT_FALSE (editor.isIntroShowing());
}

TEST (PluginEditorOnScreen, GotItRetiresTheHelpIntroInEveryEditor)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    dismissUpdateNotice (*f.editor);
    ASSERT_TRUE (f.editor->isIntroShowing());

    auto* intro = f.editor->getHelpOverlay().getIntroBubble();
    ASSERT_NE (intro, nullptr);
    // The click is handled later from the message queue. The bubble is gone afterwards, so `intro`
    // must not be used past the wait below.
    intro->getGotItButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return ! f.editor->isIntroShowing(); }));
    EXPECT_EQ (f.editor->getHelpOverlay().getIntroBubble(), nullptr);
    EXPECT_TRUE (static_cast<bool> (f.settings().get (tulo::ids::helpIntroSeen)));

    // The first editor leaves the desktop before open() puts another in its place. The settings
    // stay with the fixture, so the second editor reads the flag that the first one stored.
    f.editor->removeFromDesktop();
    f.open();
    ASSERT_TRUE (f.show());
    dismissUpdateNotice (*f.editor);
    EXPECT_FALSE (f.editor->isIntroShowing());
}

/** Escape over the first-run intro, pressed as the window's peer hands a key on: in the
    standalone program's window and in a plug-in editor's own. */
TEST (PluginEditorOnScreen, EscapeOverTheHelpIntroPutsItAwayAndOnlyTheNextEscapeMutes)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    for (const auto standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "the standalone window" : "the plug-in editor");
        // Created anew in each round, or the flag stored by the standalone round would keep the
        // intro from showing in the plug-in round. Being declared first, it also outlives the
        // processor and windows that use it.
        tulo::test::TemporaryHome home; // a first start: the intro not yet seen
        std::unique_ptr<PluginProcessor> processor;
        {
            // The wrapper kind is in force only while the processor is constructed, which is when
            // the processor can pick it up.
            tulo::test::WrapperKindScope kind (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
            processor = std::make_unique<PluginProcessor>();
        }
        tulo::test::EditorFactoryScope factory;
        tulo::test::ScriptedPrompts prompts;
        std::unique_ptr<StandaloneWindow> window;
        std::unique_ptr<PluginEditor> ownEditor;
        PluginEditor* editor = nullptr;
        if (standalone)
        {
            StandaloneWindow::Services services;
            services.processor = processor.get();
            services.prompts = &prompts;
            // Quitting does nothing here, so the window cannot end the test process.
            services.quitApplication = [] {};
            window = std::make_unique<StandaloneWindow> (services);
            editor = dynamic_cast<PluginEditor*> (window->getContentComponent());
        }
        else
        {
            // createEditor hands ownership to the caller, so `ownEditor` holds it. In the
            // standalone case the editor is the window's content and `editor` is only a borrowed
            // pointer.
            ownEditor.reset (dynamic_cast<PluginEditor*> (processor->createEditor()));
            editor = ownEditor.get();
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
        ASSERT_NE (editor, nullptr);
        // The component that owns the native peer: the whole window in the standalone case, the
        // editor itself otherwise. Keys are sent in through this peer.
        juce::Component& top = standalone ? static_cast<juce::Component&> (*window) : *editor;
        ASSERT_TRUE (tulo::test::pumpUntil ([&top]
                                            { return top.getPeer() != nullptr && top.isShowing(); }));
        tulo::test::pumpFor (100);
        dismissUpdateNotice (*editor);

        auto& overlay = editor->getHelpOverlay();
        ASSERT_TRUE (tulo::test::pumpUntil ([&overlay]
                                            { return overlay.getIntroBubble() != nullptr && overlay.getIntroBubble()->isShowing(); }))
            << "the intro shows on a first start";
        EXPECT_TRUE (overlay.getIntroBubble()->getText().contains ("press Esc, to turn Help off"));

        auto& sequencer = processor->getSequencerModel();
        processor->getPadManager().selectPad (0);
        auto& grid = editor->getMachineView().getFaceplate()->getBottom().getPadGrid();
        auto& padA1 = *grid.getPad (0);
        // Average brightness of the pad as painted. The grid is polled first so that the picture
        // reflects the current mute state, not that of its last timer tick.
        const auto luminance = [&grid, &padA1]
        {
            grid.timerCallback();
            const auto image = tulo::test::snapshotOf (padA1);
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    sum += image.getPixelAt (x, y).getPerceivedBrightness();
            return static_cast<float> (sum / juce::jmax (1, image.getWidth() * image.getHeight()));
        };
        const auto lit = luminance();
        // Goes through the peer and not editor->keyPressed, so the key passes along the same
        // component chain as a real one. The short pump lets work posted by the handler finish
        // before the checks.
        const auto pressEscape = [&top]
        {
            top.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            tulo::test::pumpFor (40);
        };

        pressEscape();
        EXPECT_FALSE (editor->isIntroShowing());
        EXPECT_EQ (overlay.getIntroBubble(), nullptr) << "the intro is gone";
        EXPECT_TRUE (static_cast<bool> (processor->getSettingsStore().get (tulo::ids::helpIntroSeen))) << "for good, as Got it puts it away";
        EXPECT_FALSE (editor->getMachineView().getHelpModeViewModel()->isEnabled()) << "Help stays off";
        EXPECT_FALSE (sequencer.isPadMuted (0)) << "and nothing is muted";
        EXPECT_NEAR (luminance(), lit, 0.02f * lit + 0.5f) << "A1 is not dimmed";
        // A further tick would show the intro again if it had only been hidden and not retired.
        editor->timerCallback();
        EXPECT_FALSE (editor->isIntroShowing()) << "nor does it come back";

        // With nothing open the next Escape mutes the selected pad, as before.
        pressEscape();
        EXPECT_TRUE (sequencer.isPadMuted (0));
        EXPECT_LT (luminance(), 0.7f * lit) << "a muted pad is drawn dimmed";

        // The editor or window is destroyed before the processor it refers to, which lives until
        // the end of the round. The pump lets messages left by the closing window run while the
        // processor still exists.
        if (ownEditor != nullptr)
            ownEditor->removeFromDesktop();
        ownEditor = nullptr;
        window = nullptr;
        tulo::test::pumpFor (20);
    }
}

TEST (PluginEditorOnScreen, NoHelpIntroInARunThatOfferedTheFirstScan)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    tulo::test::TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    {
        tulo::test::WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<PluginProcessor>();
    }
    auto& scans = processor->getScanController();
    // This box drops the answer callback, so the offer is made but stays unanswered for the whole
    // test.
    scans.setOfferBox ([] (juce::Component*, const juce::String&, const juce::String&, std::function<void (int)>) {});
    scans.offerFirstRunScanIfNeeded (nullptr);
    ASSERT_TRUE (scans.firstRunOfferMade());

    PluginEditor editor (*processor);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    tulo::test::pumpFor (100);
    dismissUpdateNotice (editor);
    // Shows that the intro has somewhere to point. Without this check, the expectation below could
    // pass merely for want of an anchor.
    ASSERT_NE (editor.getMachineView().findShowingAnchor(), nullptr);
    EXPECT_FALSE (editor.isIntroShowing());
    editor.removeFromDesktop();
}

/** The standalone program as it starts on a home folder: its window on the display, then its
    start-up chain, the scan offer's box recorded for the test to answer. */
struct ProgramStart
{
    ProgramStart()
    {
        {
            tulo::test::WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
            processor = std::make_unique<PluginProcessor>();
        }
        // Installed before the chain starts, so the first offer already lands in `offers` and no
        // real box opens.
        processor->getScanController().setOfferBox ([this] (juce::Component*, const juce::String&, const juce::String&, std::function<void (int)> answer)
                                                    { offers.push_back (std::move (answer)); });
        StandaloneWindow::Services services;
        services.processor = processor.get();
        services.prompts = &prompts;
        services.quitApplication = [] {};
        window = std::make_unique<StandaloneWindow> (services);
        EXPECT_TRUE (tulo::test::pumpUntil ([this]
                                            { return window->getPeer() != nullptr && window->isShowing(); }));
        // Started once the window shows, as a busy start may find it: its first step still
        // waits on the message queue.
        chain = std::make_unique<StartupChain> (processor.get(), window.get(), prompts);
        chain->start();
    }

    // Teardown runs against the order of construction: the chain holds the window and processor,
    // and the window holds the processor. Messages are pumped before the processor goes, so those
    // left by the window still find it alive.
    ~ProgramStart()
    {
        chain = nullptr;
        window = nullptr;
        tulo::test::pumpFor (20);
        processor = nullptr;
    }

    // Relies on the window's content being a PluginEditor; another kind of content would make the
    // cast null and this dereference invalid.
    PluginEditor& editor() { return *dynamic_cast<PluginEditor*> (window->getContentComponent()); }
    // Stricter than isIntroShowing alone: the bubble must also exist and be showing on the
    // desktop.
    bool introOnScreen()
    {
        auto* bubble = editor().getHelpOverlay().getIntroBubble();
        return editor().isIntroShowing() && bubble != nullptr && bubble->isShowing();
    }

    // The factory and prompts are declared ahead of the processor, window and chain, so they
    // outlive them; the window and chain both refer to the prompts.
    tulo::test::EditorFactoryScope factory;
    tulo::test::ScriptedPrompts prompts;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<StartupChain> chain;
    // One answer callback for each offer made, in order. Calling an entry with 0 cancels and with
    // 1 accepts.
    std::vector<std::function<void (int)>> offers;
};

TEST (PluginEditorOnScreen, AFirstStartShowsTheHelpIntroOnceTheScanOfferIsAnsweredAndTheNextStartDoesNot)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    // Both answers must lead to the intro, so each is played through a complete first and second
    // start.
    for (const auto answer : { 0, 1 })
    {
        SCOPED_TRACE (answer == 1 ? "answered OK: a scan starts" : "answered Cancel");
        tulo::test::TemporaryHome home; // an empty home folder: a first start
        {
            // The inner scope ends the first program completely before the second starts on the
            // same home folder, as two separate runs would.
            ProgramStart first;
            // Dismissing the notice also ticks the editor, so the intro has had its chance to show
            // and is held back by the pending offer alone.
            dismissUpdateNotice (first.editor());
            EXPECT_FALSE (first.editor().isIntroShowing()) << "the start-up asks first, however late its first step runs";
            ASSERT_TRUE (tulo::test::pumpUntil ([&first]
                                                { return ! first.offers.empty(); },
                                                5000))
                << "the scan offer is made on a first start";
            first.editor().timerCallback();
            EXPECT_FALSE (first.editor().isIntroShowing()) << "the scan offer comes first";

            // Plays the user's click on the offer box. Until this call the chain has no answer,
            // and the intro stays away.
            first.offers.front() (answer);
            ASSERT_TRUE (tulo::test::pumpUntil ([&first]
                                                { return first.introOnScreen(); },
                                                5000))
                << "the intro shows once the offer is answered";
            auto& gotIt = first.editor().getHelpOverlay().getIntroBubble()->getGotItButton();
            // Storing the intro as seen in the home folder is what the second start depends on.
            gotIt.triggerClick();
            ASSERT_TRUE (tulo::test::pumpUntil ([&first]
                                                { return ! first.editor().isIntroShowing(); }));
        }
        {
            ProgramStart second;
            // Waits until the chain has run far enough to be ready to open. An empty `offers`
            // straight after start() would prove nothing, as the first step may still be queued.
            ASSERT_TRUE (tulo::test::pumpUntil ([&second]
                                                { return second.chain->isReadyToOpen(); },
                                                5000));
            dismissUpdateNotice (second.editor());
            EXPECT_TRUE (second.offers.empty()) << "the offer is made once";
            EXPECT_FALSE (second.editor().isIntroShowing()) << "the intro was seen on the first start";
            EXPECT_EQ (second.editor().getHelpOverlay().getIntroBubble(), nullptr);
        }
    }
}

TEST (PluginEditorOnScreen, TheHeaderMenuPopsUpAndADismissalCallsNothing)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());

    // Counts every menu command in one number, since any call at all after a dismissal is a
    // failure.
    struct Counter : AppMenuBarModel::Listener
    {
        int calls = 0;
        void newsRequested() override { ++calls; }
        void storeRequested() override { ++calls; }
        void aboutRequested() override { ++calls; }
    } counter;

    auto& menuButton = f.view().getHeader().getMenuButton();
    // The second round shows that a dismissed menu can be opened again and that it uses the same
    // model.
    for (int round = 0; round < 2; ++round)
    {
        // The click and the popup are both asynchronous; a modal component on the stack is the
        // sign that the menu is up.
        menuButton.triggerClick();
        ASSERT_TRUE (tulo::test::pumpUntil ([]
                                            { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
        auto* model = f.editor->getMenuModel();
        ASSERT_NE (model, nullptr);
        model->addListener (&counter);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (tulo::test::pumpUntil ([]
                                            { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
        // The menu's result may arrive after the popup has gone, so the listener stays attached a
        // little longer to catch a late call.
        tulo::test::pumpFor (50);
        // Removed in each round, so the counter is not registered twice and the model keeps no
        // pointer to it after the test, where `counter` is destroyed before the fixture.
        model->removeListener (&counter);
        EXPECT_EQ (model, &f.editor->getOrCreateMenuModel());
    }
    EXPECT_EQ (counter.calls, 0);
}
} // namespace
