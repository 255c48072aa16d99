/*
 * Tests when the machine view asks about a newly connected MIDI controller, when it holds the
 * question back and what it does without asking. Scripted devices are plugged and unplugged
 * through Watch, and the view reacts when polled, so tests poll once before plugging to settle
 * what was there at the start. Prompts wait in a queue behind the one showing, and behind assign
 * mode or an open file dialog. HeldChooser stands in for that dialog and stays open until the test
 * closes it.
 */
#include "edit/MidiAssignController.h"
#include "midi/MidiConnectAck.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachineView.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/midi/MidiSettingsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    using Prompt = MidiConnectPromptComponent;

    /** The standalone machine view over scripted devices (no sequencer needed), its watch
        polled as the slow tick does. */
    struct Watch
    {
        // The listed devices are there before the view exists. beforeView runs in between, for
        // state such as saved mappings or remembered devices that the view should find when it is
        // made.
        explicit Watch (std::initializer_list<std::pair<const char*, const char*>> plugged, std::function<void (MidiSettingsFixture&)> beforeView = {})
            : f (plugged, true)
        {
            if (beforeView)
                beforeView (f);
            view = std::make_unique<MachineView> (f.p());
            view->setSize (1000, 600);
        }

        // The view is built on the fixture's processor, so it has to go first. The member order
        // below, with f before view, keeps to the same rule.
        ~Watch() { view.reset(); }

        // Plugging takes two steps: the scripted list changes, then the device manager is synced
        // to it. The prompt is not expected until the next poll.
        void plug (const char* id, const char* name)
        {
            f.devices.plug (id, name);
            f.p().getMidiDeviceManager().syncDevices();
        }

        void unplug (const char* id)
        {
            f.devices.unplug (id);
            f.p().getMidiDeviceManager().syncDevices();
        }

        Prompt& prompt() { return view->getControllerWatch().getPrompt(); }
        juce::String title() { return prompt().getTitle().getText(); }
        juce::String toast() { return view->getToast().getText(); }
        void poll() { view->pollMidiControllers(); }

        MidiSettingsFixture f;
        std::unique_ptr<MachineView> view;
    };

    /** File choosers that stay open until the test closes them, as a real dialog does. */
    struct HeldChooser final : MachinePrompts
    {
        void showBox (const Box&, juce::Component*, std::function<void (int)>) override {}
        void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
        {
            titles.add (chooser.title);
            // Stored before onOpen runs, so isOpen is already true for code called from there.
            pending = std::move (onChosen);
            if (onOpen)
                onOpen();
        }

        bool isOpen() const { return pending != nullptr; }
        // Ends the dialog with the chosen file; the default empty file means it was cancelled. A
        // call with nothing open does nothing.
        void close (const juce::File& chosen = {})
        {
            // The exchange empties pending before the callback runs, so the dialog already counts
            // as closed inside it, and a chooser opened from there is not wiped afterwards.
            if (auto callback = std::exchange (pending, nullptr))
                callback (chosen);
        }

        juce::StringArray titles;
        std::function<void (const juce::File&)> pending;
        std::function<void()> onOpen;
    };

    /** The LCD's two mapping file verbs for a device: export its saved file, or import one. */
    enum class MappingDialog
    {
        exportFile,
        importFile
    };

    // A failed ASSERT here returns from this helper alone, not from the test. Callers therefore
    // check chooser.isOpen() straight after.
    void openMappingDialog (MachineView& view, MappingDialog dialog, const juce::String& device)
    {
        auto* master = view.getMasterControl();
        ASSERT_NE (master, nullptr);
        if (dialog == MappingDialog::exportFile)
            master->getServices().midi.exportMidiMapping (device);
        else
            master->getServices().midi.importMidiMapping (device);
    }
} // namespace

TEST (MachineViewControllerWatch, AnOpenMappingFileDialogHoldsTheConnectPromptBack)
{
    for (const auto dialog : { MappingDialog::exportFile, MappingDialog::importFile })
    {
        SCOPED_TRACE (dialog == MappingDialog::exportFile ? "export" : "import");
        Watch w ({ { "d1", "Keys" } });
        ASSERT_TRUE (w.f.model->saveMapping ("Keys").ok) << "export hands over the saved file";
        auto held = std::make_unique<HeldChooser>();
        // Keeps a reference before ownership moves to the view. It holds as long as the view keeps
        // these prompts.
        auto& chooser = *held;
        w.view->setPrompts (std::move (held));
        // This poll sees "Keys" as a device from the start, so just "Later" can raise a prompt
        // below.
        w.poll();

        openMappingDialog (*w.view, dialog, "Keys");
        ASSERT_TRUE (chooser.isOpen());
        w.plug ("d2", "Later");
        w.poll();
        EXPECT_FALSE (w.prompt().isVisible()) << "a prompt over an open file dialog would answer for it";

        const auto folder = createUniqueTemporaryFolder ("tulo-mapping-dialog");
        // The two rounds cover both ways out: export closes with a chosen file, import with an
        // empty one, as when cancelled. Either must release the prompt.
        chooser.close (dialog == MappingDialog::exportFile ? folder.getChildFile ("keys.json") : juce::File());
        w.poll();
        EXPECT_TRUE (w.prompt().isVisible()) << "shown at the first poll after the dialog closed";
        EXPECT_EQ (w.title(), "Later");
        folder.deleteRecursively();
    }
}

// Opens each mapping dialog from a focused button and checks that the focus returns to that button
// once the dialog has closed, by choice or by cancelling.
TEST (MachineViewMappingDialogsDisplay, TheKeyboardComesBackToWhereItWasWhenAMappingDialogCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
    for (const auto dialog : { MappingDialog::exportFile, MappingDialog::importFile })
    {
        SCOPED_TRACE (dialog == MappingDialog::exportFile ? "export" : "import");
        Watch w ({ { "d1", "Keys" } });
        ASSERT_TRUE (w.f.model->saveMapping ("Keys").ok);
        auto held = std::make_unique<HeldChooser>();
        auto& chooser = *held;
        w.view->setPrompts (std::move (held));

        // The file dialog is a window of its own that takes the keyboard while it is open.
        juce::Component fileDialog;
        fileDialog.setWantsKeyboardFocus (true);
        fileDialog.setBounds (200, 200, 300, 200);
        // Captures the local component by reference, so it must run while fileDialog is alive.
        // Here it runs inside chooseFile, when the mapping verb opens the dialog.
        chooser.onOpen = [&fileDialog]
        {
            fileDialog.addToDesktop (0);
            fileDialog.setVisible (true);
            fileDialog.grabKeyboardFocus();
        };

        w.view->addToDesktop (0);
        w.view->setVisible (true);
        pumpFor (100);
        w.view->toFront (true);
        // Waits up to 120 x 25 = 3000 ms for the process to come to the front. Running out of time
        // is not a failure here; the focus check below decides.
        for (int tries = 0; tries < 120 && ! juce::Process::isForegroundProcess(); ++tries)
            pumpFor (25);
        auto& settingsButton = w.view->getHeader().getSettingsButton();
        // The focus has to be on a known control before the dialog opens, as this is where it must
        // return.
        settingsButton.grabKeyboardFocus();
        ASSERT_TRUE (settingsButton.hasKeyboardFocus (false));

        openMappingDialog (*w.view, dialog, "Keys");
        ASSERT_TRUE (chooser.isOpen());
        // Proves that the focus really left the button; otherwise the check at the end would pass
        // with nothing restored.
        ASSERT_TRUE (pumpUntil ([&fileDialog]
                                { return fileDialog.hasKeyboardFocus (false); },
                                2000))
            << "the dialog has the keyboard";

        const auto folder = createUniqueTemporaryFolder ("tulo-mapping-focus");
        // The window goes before the callback runs, as with a real dialog, so it no longer holds
        // the keyboard when the view takes it back.
        fileDialog.removeFromDesktop();
        chooser.close (dialog == MappingDialog::exportFile ? folder.getChildFile ("keys.json") : juce::File());
        EXPECT_TRUE (pumpUntil ([&settingsButton]
                                { return settingsButton.hasKeyboardFocus (false); },
                                2000))
            << "the keyboard is back on the control that had it";
        folder.deleteRecursively();
        w.view->removeFromDesktop();
    }
}

TEST (MachineViewControllerWatch, OnlyControllersPluggedLaterAreOfferedAMapping)
{
    Watch w ({ { "d1", "Early" } });
    w.view->timerCallback(); // the first tick runs the slow check
    EXPECT_FALSE (w.prompt().isVisible()) << "a controller there at start is never asked about";

    w.plug ("d2", "Later");
    w.poll();
    ASSERT_TRUE (w.prompt().isVisible());
    EXPECT_TRUE (w.view->isOverlayShowing());
    EXPECT_EQ (w.title(), "Later");
    // Compares just the start of the body, so the wording after it may change without breaking
    // this test.
    EXPECT_TRUE (w.prompt().getBody().getText().startsWith ("\"Later\" is connected and has no mapping yet."));
    EXPECT_EQ (w.prompt().getVisibleButtons().size(), 3u);
}

TEST (MachineViewControllerWatch, TwoControllersAreAskedAboutOneAfterTheOther)
{
    Watch w ({});
    w.poll();
    w.plug ("d2", "Two");
    w.plug ("d3", "Three");
    w.poll();
    ASSERT_TRUE (w.prompt().isVisible());
    EXPECT_EQ (w.title(), "Two");
    // The prompt on screen is not counted in the queue: of the two new devices "Two" is showing
    // and "Three" alone waits.
    ASSERT_EQ (w.view->getControllerWatch().getPromptQueue().size(), 1u);

    // No poll follows, so answering must itself bring up the next prompt.
    w.prompt().answer (Prompt::notNow);
    ASSERT_TRUE (w.prompt().isVisible()) << "the next one at once";
    EXPECT_EQ (w.title(), "Three");
    w.prompt().answer (Prompt::notNow);
    EXPECT_FALSE (w.view->getControllerWatch().isConnectPromptShowing());
}

TEST (MachineViewControllerWatch, AControllerUnpluggedWhileAskedIsWithdrawn)
{
    Watch w ({});
    w.poll();
    w.plug ("d2", "Two");
    w.poll();
    ASSERT_TRUE (w.prompt().isVisible());
    int outcomes = 0;
    // The view's own handler is kept and called from the wrapper, so the view still reacts as
    // usual while the test counts outcomes.
    const auto installed = w.prompt().onOutcome;
    w.prompt().onOutcome = [&] (Prompt::Outcome o, bool t)
    {
        ++outcomes;
        installed (o, t);
    };
    w.unplug ("d2");
    w.poll();
    EXPECT_FALSE (w.prompt().isVisible());
    EXPECT_FALSE (w.view->getControllerWatch().isConnectPromptShowing());
    EXPECT_EQ (w.toast(), "Two disconnected");
    // Answers a prompt that has already been withdrawn. The count of 0 covers both steps: neither
    // the withdrawal nor this late answer reports an outcome.
    w.prompt().answer (Prompt::load);
    EXPECT_EQ (outcomes, 0) << "a late click does nothing";
}

TEST (MachineViewControllerWatch, DontAskAgainRemembersTheDeviceAndItsMappingLoadsItself)
{
    Watch w ({});
    w.poll();
    w.plug ("d2", "Two");
    w.poll();
    // Set without a notification, so the tick has to be read from the button when the prompt
    // closes.
    w.prompt().getDontAskAgain().setToggleState (true, juce::dontSendNotification);
    // Closing with Escape must honour the tick just as an answer by button would.
    w.prompt().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (w.f.p().getMidiConnectAck().isAcknowledged ("d2"));

    w.unplug ("d2");
    // Polled between unplugging and plugging so that the watch sees "Two" gone; the next poll then
    // finds it coming back.
    w.poll();
    w.plug ("d2", "Two");
    w.poll();
    EXPECT_FALSE (w.prompt().isVisible()) << "never asked again";
    // No mapping was saved for "Two" in this test, so the toast tells of the reconnection and not
    // of a loaded file.
    EXPECT_EQ (w.toast(), "Two reconnected");
}

// Both devices are remembered and present before the view is made, but one alone has a saved file.
// The first poll loads that one and asks about neither.
TEST (MachineViewControllerWatch, ARememberedControllerLoadsItsSavedFileAtItsFirstAppearance)
{
    Watch w ({ { "d1", "Saved" }, { "d2", "Bare" } }, [] (MidiSettingsFixture& f)
             {
                 f.p().getMidiConnectAck().acknowledge ("d1");
                 f.p().getMidiConnectAck().acknowledge ("d2");
                 ASSERT_TRUE (f.model->saveMapping ("Saved").ok); });
    w.poll();
    EXPECT_EQ (w.toast(), "Loaded mapping: Saved") << "the one without a file shows nothing";
    EXPECT_FALSE (w.prompt().isVisible());
}

TEST (MachineViewControllerWatch, PromptsWaitForAssignModeAndDialogs)
{
    Watch w ({});
    w.poll();
    auto& assign = w.f.p().getMidiAssign();
    // Assign mode is on before the device appears, so the poll finds a new controller while
    // prompts are held.
    assign.setAssignMode (true);
    w.plug ("d2", "Two");
    w.poll();
    EXPECT_FALSE (w.prompt().isVisible()) << "assign mode holds it back";
    assign.setAssignMode (false);
    // Flushed before polling, so that leaving assign mode has taken effect when the watch looks.
    assign.flushPending();
    w.poll();
    ASSERT_TRUE (w.prompt().isVisible());

    // "Map it" starts assign mode, which holds the next one back in turn.
    w.plug ("d3", "Three");
    w.poll();
    w.prompt().answer (Prompt::mapIt);
    assign.flushPending();
    EXPECT_TRUE (assign.isAssignMode());
    EXPECT_FALSE (w.prompt().isVisible());
    assign.setAssignMode (false);
    assign.flushPending();

    // The held prompt is not lost: with assign mode off again, one poll brings it up without
    // replugging the device.
    w.poll();
    EXPECT_TRUE (w.prompt().isVisible()) << "shown at the first poll after";
    EXPECT_EQ (w.title(), "Three");
}
} // namespace tulo::test
