// Export Mixdown in the standalone window as a user meets it: its prompt shows on the face
// whatever view was open, and a quit while it runs asks before stopping it.
#include "MachineWindowFixture.h"

#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The LCD's four lines as the face shows them, blanks at both ends cut. */
    juce::StringArray lcdLines (MachineView& view)
    {
        // Blank cells become spaces that the trim removes, and an empty LCD line still adds an
        // empty string, so index 1 is the second line whatever the others hold.
        juce::StringArray lines;
        auto& lcd = view.getMasterControl()->getLcd();
        for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
        {
            juce::String text;
            for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                text += juce::String::charToString (lcd.cell (column, line));
            lines.add (text.trim());
        }
        return lines;
    }

    /** Visible, with a size, in every parent up to the window: what a user can see. */
    bool shownInWindow (const juce::Component& component, const juce::Component& window)
    {
        // Only the component's own size is tested; the parents below are asked for their visible
        // flag alone.
        if (component.getBounds().isEmpty())
            return false;
        // The walk ends at the window, whose own visibility is not asked. Running out of parents
        // first means the component is not inside this window, and the null test has to come
        // before isVisible().
        for (auto* part = &component; part != &window; part = part->getParentComponent())
            if (part == nullptr || ! part->isVisible())
                return false;
        return true;
    }

    // A machine window set up for one kind of export: live gives the real-time capture, otherwise
    // the offline export runs.
    struct ExportWindow : MachineWindow
    {
        explicit ExportWindow (bool live)
        {
            f.p().getSettingsStore().set (ids::exportRealtimeCapture, live);
            // 400 bars keep the offline export busy while the test asks, cancels and asks again.
            // The 2 bars of the live case must leave the document unmodified, which the armed case
            // of the quit test asserts.
            f.p().getSequencerModel().getSegment (1).setLengthBars (live ? 2 : 400);
        }

        /** File > Export Mixdown, the chooser's proposed file taken as it stands. */
        juce::File exportMixdown()
        {
            f.window->getMenuModel().menuItemSelected (AppMenuBarModel::exportMixdownId, 0);
            // EXPECT with an early return stands in for ASSERT, which cannot be used in a function
            // that returns a value. With no chooser the caller gets an empty File.
            EXPECT_EQ (f.prompts.choosers.size(), 1u);
            if (f.prompts.choosers.empty())
                return {};
            // Copied out first, because answering the chooser takes it off the list.
            const auto target = f.prompts.choosers.front().chooser.initialFile;
            f.prompts.choose (target);
            return target;
        }

        // True for either kind of job, and expected to hold while a capture is only armed, so one
        // check serves every row of the quit test.
        bool jobRunning() { return doc().isExporting() || doc().isCapturing(); }
    };

    /** The three ways a user asks the window to quit. */
    enum class QuitRoute
    {
        menu,
        shortcut,
        closeBox
    };

    void requestQuit (StandaloneWindow& window, QuitRoute route)
    {
        // Each route calls straight into the window without pumping messages; the quit test counts
        // the prompts right after this returns.
        switch (route)
        {
            case QuitRoute::menu:
                window.getMenuModel().menuItemSelected (AppMenuBarModel::quitId, 0);
                break;
            case QuitRoute::shortcut:
                window.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
                break;
            case QuitRoute::closeBox:
                window.closeButtonPressed();
                break;
        }
    }
} // namespace

TEST (StandaloneExportQuit, ARecordBeatArmedOverAnOpenViewShowsItsPromptOnTheFace)
{
    struct Case
    {
        const char* what;
        int viewMenuIndex;
    };
    for (const auto& c : { Case { "drum grid", 0 }, Case { "effects rack", 6 }, Case { "mixer", 9 } })
    {
        SCOPED_TRACE (c.what);
        ExportWindow w (true);
        w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::firstViewId + c.viewMenuIndex, 0);
        ASSERT_TRUE (w.view().isAnyEditorShowing());
        auto& lcd = w.view().getMasterControl()->getLcd();
        // Without this precondition the later check that the LCD is shown would prove nothing.
        ASSERT_FALSE (shownInWindow (lcd, *w.f.window)) << "the view covers the LCD";

        const auto target = w.exportMixdown();
        ASSERT_TRUE (w.doc().isCaptureArmed());
        EXPECT_FALSE (w.view().isAnyEditorShowing()) << "the view gave way";
        EXPECT_TRUE (shownInWindow (lcd, *w.f.window));
        const auto lines = lcdLines (w.view());
        // The third line is taken from the file the chooser proposed, so the expectation follows
        // whatever name that is.
        EXPECT_EQ (lines, (juce::StringArray { "Record Beat", "Press Play", target.getFileNameWithoutExtension(), "0=Cancel" }));

        // The page stays until the capture ends, a view opened meanwhile and closed again.
        w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::firstViewId + c.viewMenuIndex, 0);
        ASSERT_TRUE (w.view().isAnyEditorShowing());
        w.view().showOnly (nullptr);
        // Time for any late redraw to overwrite the page before it is read again.
        pumpFor (200);
        EXPECT_EQ (lcdLines (w.view())[1], "Press Play");

        // The 0 key, pressed and released, is the "0=Cancel" the page offers. The capture ends
        // some time later, hence the wait before looking for the file.
        w.view().getMasterControl()->handleNumpadDigit (0);
        w.view().getMasterControl()->handleNumpadRelease (0);
        ASSERT_TRUE (pumpUntil ([&w]
                                { return ! w.doc().isCapturing(); },
                                10000));
        EXPECT_FALSE (target.exists());
    }
}

TEST (StandaloneExportQuit, AQuitDuringAnExportAsksFirstCancelKeepsItAndStopLeavesNoFile)
{
    struct Case
    {
        const char* what;
        bool live;
        // Only meaningful with live: the test then plays until the armed capture records.
        bool recording;
        bool unsaved;
        QuitRoute route;
        const char* question;
    };
    const Case cases[] = {
        { "armed capture, close box", true, false, false, QuitRoute::closeBox, "Record Beat is armed: stop it and quit?" },
        { "recording capture, Ctrl+Q, unsaved", true, true, true, QuitRoute::shortcut, "Record Beat is recording: stop it and quit?" },
        { "offline export, File > Quit, unsaved", false, false, true, QuitRoute::menu, "Record Beat is running: stop it and quit?" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ExportWindow w (c.live);
        // The long segment of the offline export is an unsaved edit already.
        if (c.unsaved && ! w.doc().isModified())
            w.f.makeDirty();
        // Guards the table: an unexpectedly modified project would add a second question and a
        // clean one would skip it.
        ASSERT_EQ (w.doc().isModified(), c.unsaved);
        const auto target = w.exportMixdown();
        const auto folder = target.getParentDirectory();
        ASSERT_TRUE (w.jobRunning());
        if (c.recording)
        {
            w.play (true, 40);
            ASSERT_TRUE (pumpUntil ([&w]
                                    { return w.doc().isCaptureRecording(); }));
            // Plays on, so that the quit meets a recording already under way rather than one that
            // has just begun.
            w.play (true, 10);
        }

        requestQuit (*w.f.window, c.route);
        ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
        EXPECT_EQ (w.f.prompts.boxes.front().box.message, c.question);
        ASSERT_EQ (w.f.prompts.boxes.front().box.buttons, (juce::StringArray { "Stop and Quit", "Cancel" }));
        requestQuit (*w.f.window, c.route); // asked once
        EXPECT_EQ (w.f.prompts.boxes.size(), 1u);

        // Answers are indexes into the button list checked above: 0 is "Stop and Quit", 1 is
        // "Cancel".
        w.f.prompts.answer (1); // Cancel
        pumpFor (100);
        EXPECT_TRUE (w.jobRunning()) << "it runs on";
        EXPECT_EQ (w.doc().isCaptureRecording(), c.recording);
        // Armed and recording exclude each other: the first row expects armed, the second
        // recording, and the offline row neither.
        EXPECT_EQ (w.doc().isCaptureArmed(), c.live && ! c.recording);
        EXPECT_EQ (w.f.quits, 0);

        requestQuit (*w.f.window, c.route);
        ASSERT_EQ (w.f.prompts.boxes.size(), 1u) << "asked again";
        w.f.prompts.answer (0); // Stop and Quit
        if (c.unsaved)
        {
            // The project's question comes only once the job has stopped, which can take a while,
            // so it is waited for instead of expected at once.
            ASSERT_TRUE (pumpUntil ([&w]
                                    { return ! w.f.prompts.boxes.empty(); },
                                    20000));
            EXPECT_EQ (w.f.prompts.boxes.front().box.title, "Unsaved changes") << "the project's question follows";
            EXPECT_FALSE (w.jobRunning());
            w.f.prompts.answer (1); // Don't Save
        }
        // Exactly one quit: the count was still 0 after Cancel, so this one comes from the second
        // request.
        ASSERT_TRUE (pumpUntil ([&w]
                                { return w.f.quits == 1; },
                                20000));
        EXPECT_FALSE (w.jobRunning());
        EXPECT_TRUE (w.f.prompts.boxes.empty());
        EXPECT_FALSE (w.doc().isCaptureArmed()) << "disarmed";
        // Counts everything in the target's folder, so a leftover under another name fails as well
        // as the target itself.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing half-written in " << folder.getFullPathName();
    }
}
} // namespace tulo::test
