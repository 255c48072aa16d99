/*
 * Tests the dialog that first shows the progress of a project load or import and then a report to
 * be dismissed. A load polls a progress source on a timer, while an import is moved on by explicit
 * calls. The fixture plays the source and calls the timer callback itself, so tests do not wait
 * for real time. Bar fill is measured by counting accent pixels in a snapshot, and the other
 * layout checks use the dialog's own areas.
 */
#include "ui/dialogs/ProjectLoadDialog.h"

#include "ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    const juce::Colour accent (0xff2796dd);

    /** A dialog over an owner, its progress answered by the test. */
    struct LoadDialogFixture
    {
        // Both callbacks point back at this fixture and count their calls, so a test can prove
        // that something was not asked for or was reported just once.
        explicit LoadDialogFixture (int width = 1000, int height = 800)
        {
            owner.setSize (width, height);
            owner.addChildComponent (dialog);
            dialog.setBounds (owner.getLocalBounds());
            dialog.setProgressSource ([this]
                                      { ++polls; return progress; });
            dialog.onDismissed = [this]
            { ++dismissals; };
        }

        /** One poll, as the 33 ms timer makes it, with the source answering (done, total). */
        void poll (int done, int total)
        {
            progress = { done, total };
            dialog.timerCallback();
        }

        /** The pixels of the bar's middle row painted in the accent itself: the fill's width. */
        int filledBarPixels()
        {
            const auto image = snapshotOf (dialog);
            const auto bar = dialog.getBarArea();
            int filled = 0;
            // The match with the accent is exact, so a pixel blended with the background is not
            // counted as filled.
            for (int x = bar.getX(); x < bar.getRight(); ++x)
                filled += image.getPixelAt (x, bar.getCentreY()) == accent ? 1 : 0;
            return filled;
        }

        ProjectLoadReport reportOf (int lines)
        {
            ProjectLoadReport report { "Project loaded", {} };
            for (int i = 0; i < lines; ++i)
                report.lines.add ("Line " + juce::String (i));
            return report;
        }

        juce::Component owner;
        ProjectLoadDialog dialog;
        std::pair<int, int> progress { 0, 0 };
        int polls = 0, dismissals = 0;
    };
} // namespace

TEST (ProjectLoadDialog, ALoadShowsItsPolledCountsInTheTextAndTheBar)
{
    LoadDialogFixture f;
    f.dialog.begin (ProjectLoadKind::load, "Beat\tOne");
    ASSERT_TRUE (f.dialog.isVisible());
    EXPECT_TRUE (f.dialog.isPolling());
    EXPECT_EQ (f.dialog.getTitle().getText(), "Loading project");
    // The tab in the given name is replaced by a space.
    EXPECT_EQ (f.dialog.getModel().projectName, "Beat One");
    // Until a total above zero is known there is nothing to count against, so the text speaks of
    // reading only.
    EXPECT_EQ (f.dialog.phaseText(), "Reading project");
    EXPECT_EQ (f.filledBarPixels(), 0) << "an empty bar before the first poll";
    EXPECT_EQ (f.dialog.getPanelArea(), (juce::Rectangle<int> (300, 312, 400, 176)));
    EXPECT_EQ (f.dialog.getBarArea(), (juce::Rectangle<int> (320, 446, 360, 14)));

    struct Case
    {
        int done, total;
        const char* phase;
        int filled; // of the 360-pixel bar, less its 2-pixel inset each side
    };
    // The fill is the share of 360 less the inset of 4: 3 of 12 gives 90 - 4 = 86. One of 1000
    // would come to nothing that way, yet still shows 4 pixels. More done than the total counts as
    // complete, a negative count as 0, and a negative total as not yet known.
    const Case cases[] = {
        { 3, 12, "Loading sounds 3/12", 86 },
        { 12, 12, "Rebuilding", 356 },
        { 15, 12, "Rebuilding", 356 },
        { 1, 1000, "Loading sounds 1/1000", 4 },
        { -1, 8, "Loading sounds 0/8", 0 },
        { 4, -2, "Reading project", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        f.poll (c.done, c.total);
        EXPECT_EQ (f.dialog.phaseText(), c.phase);
        EXPECT_EQ (f.filledBarPixels(), c.filled);
        EXPECT_EQ (f.dialog.juce::Component::getDescription(), "Beat One. " + juce::String (c.phase));
    }
    // The last case answered a total of -2, which the model keeps as 0.
    EXPECT_EQ (f.dialog.getModel().total, 0);
}

TEST (ProjectLoadDialog, AnImportStepsThroughItsThirdsWithoutPolling)
{
    LoadDialogFixture f;
    f.dialog.begin (ProjectLoadKind::sp1200Disk, "kit.sp12");
    EXPECT_FALSE (f.dialog.isPolling());
    EXPECT_EQ (f.dialog.getTitle().getText(), "Importing project");
    EXPECT_EQ (f.dialog.phaseText(), "Loading sequences");
    // The first of three steps fills a third: 360 / 3 = 120, less the inset of 4. After the next
    // step it is 240 - 4 = 236.
    EXPECT_EQ (f.filledBarPixels(), 116);
    // Even with the timer callback forced to run, the source is not asked, so counts of 5 and 10
    // cannot move the bar.
    f.poll (5, 10);
    EXPECT_EQ (f.polls, 0) << "an import never asks for load counts";
    f.dialog.advanceImportStep();
    EXPECT_EQ (f.dialog.phaseText(), "Loading sounds");
    EXPECT_EQ (f.filledBarPixels(), 236);
}

TEST (ProjectLoadDialog, OnlyThePlainKeysDismissTheReportAndTheOwnerHearsOnce)
{
    LoadDialogFixture f;
    f.dialog.begin (ProjectLoadKind::load, "Beat");
    EXPECT_TRUE (f.dialog.keyPressed (escapeKey));
    EXPECT_TRUE (f.dialog.isVisible()) << "the progress form swallows Escape";
    // While progress is showing, a direct dismiss does nothing either. Only a report can be
    // dismissed.
    f.dialog.dismiss();
    EXPECT_TRUE (f.dialog.isVisible());

    // Showing the report replaces the progress form in the same dialog and stops the polling.
    f.dialog.showReport (f.reportOf (2));
    EXPECT_FALSE (f.dialog.isPolling());
    EXPECT_EQ (f.dialog.getTitle().getText(), "Project loaded");
    EXPECT_TRUE (f.dialog.getOkButton().isVisible());
    EXPECT_EQ (f.dialog.juce::Component::getDescription(), "Line 0. Line 1");
    // Keys with a modifier are reported as handled but have no effect, so they do not reach
    // whatever lies behind the dialog.
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (f.dialog.isVisible()) << "Shift+Return does not dismiss";
    EXPECT_TRUE (f.dialog.keyPressed (returnKey));
    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (f.dismissals, 1);

    f.dialog.showReport (f.reportOf (1));
    pressAt (f.dialog, { 5, 5 });
    EXPECT_TRUE (f.dialog.isVisible()) << "a click on the dim layer is taken and ignored";
    EXPECT_TRUE (f.dialog.keyPressed (escapeKey));
    // A triggered click arrives later as a message, when Escape has already closed the report, so
    // messages are pumped before counting. Two dismissals are one for each report shown.
    f.dialog.getOkButton().triggerClick();
    pumpFor (20);
    EXPECT_EQ (f.dismissals, 2) << "the button of a dismissed report does nothing";
}

TEST (ProjectLoadDialog, TheReportPanelGrowsWithItsLinesUpToAScrollingList)
{
    LoadDialogFixture tall (1000, 600);
    // Forty lines of at least 22 pixels need 880, more than the whole owner's 600, so the panel
    // stops at 420 and the list scrolls.
    tall.dialog.showReport (tall.reportOf (40));
    EXPECT_EQ (tall.dialog.getPanelArea().getHeight(), 420);
    auto& viewport = tall.dialog.getViewport();
    const auto& lines = tall.dialog.getReportLines();
    // The lines stay 12 pixels narrower than the viewport, so no horizontal scroll bar is needed.
    EXPECT_EQ (lines.getWidth(), viewport.getWidth() - 12);
    EXPECT_GT (lines.getHeight(), viewport.getHeight());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff5b5b5b));

    LoadDialogFixture empty;
    empty.dialog.showReport ({ "Project loaded", {} });
    EXPECT_EQ (empty.dialog.getPanelArea().getHeight(), 160);
    // A report without lines still keeps the height of one row.
    EXPECT_EQ (empty.dialog.getReportLines().getHeight(), 22);

    // A long line wraps to at most three rows of 22 pixels.
    ProjectLoadDialog::ReportLines wrapped;
    // The second line has 1000 characters, far more than three rows of 300 pixels can hold, so it
    // meets the limit.
    wrapped.setLines (juce::StringArray ("short", juce::String::repeatedString ("word ", 200)));
    EXPECT_EQ (wrapped.rowsFor (0, 300), 1);
    EXPECT_EQ (wrapped.rowsFor (1, 300), 3);
    EXPECT_EQ (wrapped.rowsFor (5, 300), 1);
    // One row for the short line and three for the long one: 4 * 22 = 88.
    EXPECT_EQ (wrapped.heightFor (300), 88);
}

TEST (ProjectLoadDialog, PaintsTheDimLayerAndPanelAndNothingElseWhenTooNarrow)
{
    LoadDialogFixture f;
    f.dialog.begin (ProjectLoadKind::load, "Beat");
    const auto image = snapshotOf (f.dialog);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xc8000000));
    // The panel starts at (300, 312), so this point is just inside its corner and clear of the
    // bar.
    EXPECT_EQ (image.getPixelAt (310, 330), juce::Colour (0xff2a2a2a));

    // At 12 pixels wide there is no room for a panel. The column sampled below is the middle one,
    // where anything still painted would most likely show over the dim layer.
    LoadDialogFixture narrow (12, 300);
    narrow.dialog.begin (ProjectLoadKind::load, "Beat");
    EXPECT_EQ (narrow.dialog.getPanelArea().getWidth(), 0);
    const auto thin = snapshotOf (narrow.dialog);
    for (int y = 0; y < 300; y += 10)
        EXPECT_EQ (thin.getPixelAt (6, y), juce::Colour (0xc8000000));
}
} // namespace tulo::test
