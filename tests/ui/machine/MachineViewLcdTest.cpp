/*
 * Checks the text that a MachineView puts on its master control's LCD by reading the display back
 * cell by cell. The fixture builds the view over a document that runs its jobs inline, and a test
 * drives the view and then compares whole screens as arrays of lines. The idle screen, taken
 * before the action, is the reference for the screen once the message has gone.
 */
#include "ui/machine/MachineView.h"

#include "project/document/DocumentTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachinePads.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** A machine view over a project document, reading what its master control's LCD shows. */
struct MachineViewLcd : ::testing::Test, DocumentFixture
{
    MachineViewLcd()
    {
        doc().setRunJobsInline (true);
        view = std::make_unique<MachineView> (p());
    }

    ~MachineViewLcd() override { view.reset(); }

    MasterControlComponent& master() { return *view->getMasterControl(); }

    juce::StringArray lcdLines()
    {
        juce::StringArray lines;
        for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
        {
            juce::String text;
            for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                text += juce::String::charToString (master().getLcd().cell (column, line));
            // Trailing blanks go but leading ones stay, so an empty row reads as "" and the
            // two-space indent of a message is part of the comparison.
            lines.add (text.trimEnd());
        }
        return lines;
    }

    std::unique_ptr<MachineView> view;
};
} // namespace

TEST_F (MachineViewLcd, ADropOfTwoFilesShowsLoadedTwoSamplesForItsTimeThenThePage)
{
    const auto idle = lcdLines();
    const auto folder = juce::File::createTempFile ("drop");
    ASSERT_TRUE (folder.createDirectory());
    std::vector<library::LibraryStore::Record> rows;
    for (int i = 0; i < 2; ++i)
    {
        const auto file = folder.getChildFile ("hit" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeWav (file, makeToneBuffer (1, 300.0 + 100.0 * i, 44100.0, 4410, 0.5f), 44100.0));
        library::LibraryStore::Record row;
        row.id = 10 + i;
        row.path = file.getFullPathName();
        rows.push_back (row);
    }

    ASSERT_TRUE (view->getPads().loadLibraryRowsOntoPads (0, rows));
    ASSERT_TRUE (pumpUntil ([this]
                            { return lcdLines()[1] == "  Loaded 2 samples"; }));
    EXPECT_EQ (lcdLines(), juce::StringArray ({ "", "  Loaded 2 samples", "", "" }));
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 1500);

    // Firing the timer by hand ends the message without waiting out its 1500 ms.
    master().getTransientTimer()->timerCallback();
    EXPECT_EQ (lcdLines(), idle);
    folder.deleteRecursively();
}

TEST_F (MachineViewLcd, TheProjectVerbsReportOnTheMasterControlsLcd)
{
    // The cast gives the address of the panel's IProjectLcd base, so both sides compare as the
    // same pointer type.
    EXPECT_EQ (view->masterControl(), static_cast<IProjectLcd*> (&master()));
}
