/*
 * Drives the library panel's import paths through its public calls and button clicks, then checks
 * the status text and the stored records. Most cases build a panel from the shared fixture, start
 * an import through a folder chooser or a drop, and pump until the service goes idle or a message
 * appears. The last case uses no fixture and builds its own processor and panel to cover the state
 * without a library.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "ui/library/LibraryImportStatus.h"

namespace
{
using namespace tulo::test;
using Summary = tulo::library::LibraryImportService::Summary;

using LibraryBrowserImport = LibraryPanelFixture;

TEST_F (LibraryBrowserImport, TheSummaryBecomesTheStatusLine)
{
    auto& p = makePanel();
    // Checked before the loop, since the first finished import replaces this empty-library text.
    EXPECT_EQ (status(), "No samples yet - add a folder to build your library.");
    struct Case
    {
        Summary summary;
        const char* text;
    };
    // Arguments are positional and the last four default to zero, so a case spells out zeros up to
    // the count it needs: summary (0, 0, 0, 0, 2) sets only removed.
    auto summary = [] (int imported, int duplicates, int failed, int cancelled = 0, int removed = 0, int relinked = 0, int skipped = 0)
    {
        Summary s;
        s.imported = imported;
        s.duplicates = duplicates;
        s.failed = failed;
        s.cancelled = cancelled;
        s.removed = removed;
        s.relinked = relinked;
        s.skipped = skipped;
        return s;
    };
    // Zero counts are left out, except imported, which still gives "Imported 0.". A non-zero
    // cancelled or removed count replaces the whole line, so 5 imported with 4 cancelled reads
    // just "Import cancelled.". Relinked comes before failed and skipped comes last.
    for (const auto& c : { Case { summary (12, 1, 2), "Imported 12, 1 duplicate, 2 failed." }, Case { summary (12, 3, 0), "Imported 12, 3 duplicates." },
                           Case { summary (0, 0, 0), "Imported 0." }, Case { summary (5, 0, 0, 4), "Import cancelled." },
                           Case { summary (0, 0, 0, 0, 2), "Import cancelled." }, Case { summary (1, 0, 1, 0, 0, 2, 3), "Imported 1, 2 relinked, 1 failed, 3 skipped." } })
    {
        p.onImportFinished (c.summary);
        EXPECT_EQ (p.getImportStatus().getLastImportMessage(), c.text);
        EXPECT_EQ (status(), c.text);
    }
}

TEST_F (LibraryBrowserImport, AChosenFolderIsImportedWithProgressAndASummary)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (writeTone (samplesFolder().getChildFile ("drums/t" + juce::String (i) + ".wav"), i + 1));
    auto& p = makePanel();
    std::vector<tulo::LibraryImportStatus::FolderChoice> choosers;
    // The replacement chooser only stores its callback, so the chooser stays open until the test
    // calls it. That lets the second click arrive while the first is still pending.
    p.getImportStatus().setFolderChooser ([&choosers] (tulo::LibraryImportStatus::FolderChoice done)
                                          { choosers.push_back (std::move (done)); });
    click (button ("library.add-folder"));
    click (button ("library.add-folder"));
    ASSERT_EQ (choosers.size(), 1u) << "one chooser at a time";

    // While the import runs the status reads its progress (the label follows at the next poll).
    choosers.front() (samplesFolder().getChildFile ("drums"));
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // The progress format is checked only on polls that find a batch
                                // running; the wait itself ends once the final message is set.
                                if (service().isBatchActive())
                                {
                                    const auto text = p.statusText();
                                    EXPECT_TRUE (text.startsWith ("Importing ") && text.contains (" / ") && text.endsWith ("...")) << text;
                                }
                                return p.getImportStatus().getLastImportMessage().isNotEmpty(); },
                            20000));
    EXPECT_EQ (p.getImportStatus().getLastImportMessage(), "Imported 3.");
    // The label may show the result or already be hidden by the time it is polled, so either ends
    // the wait.
    ASSERT_TRUE (pumpUntil ([&]
                            { return status() == "Imported 3." || ! child ("library.status")->isVisible(); },
                            2000));

    // A cancelled chooser adds nothing.
    click (button ("library.add-folder"));
    // A second callback shows that answering the first chooser allows another to open.
    ASSERT_EQ (choosers.size(), 2u);
    // An empty juce::File is how the chooser reports that nothing was picked.
    choosers.back() (juce::File());
    EXPECT_FALSE (service().isBatchActive());
}

TEST_F (LibraryBrowserImport, DroppedFoldersStartOneImportEachAndFilesAlone)
{
    const auto a = samplesFolder().getChildFile ("a");
    const auto b = samplesFolder().getChildFile ("b");
    ASSERT_TRUE (writeTone (a.getChildFile ("one.wav"), 1));
    ASSERT_TRUE (writeTone (b.getChildFile ("two.wav"), 2));
    const auto loose = samplesFolder().getChildFile ("loose.wav");
    ASSERT_TRUE (writeTone (loose, 3));
    auto& p = makePanel();

    const juce::StringArray onlyFiles { loose.getFullPathName() };
    EXPECT_FALSE (p.isInterestedInFileDrag (onlyFiles));
    // Called directly even though the drag was refused, so the panel must decide on the highlight
    // from the file list itself.
    p.fileDragMove (onlyFiles, 10, 10);
    EXPECT_EQ (snapshotOf (p).getPixelAt (150, 790).getARGB(), 0xFF1E1E1Eu) << "no highlight for files";
    // The loose file sits between the two folders, so the later directoriesAmong check covers both
    // filtering and kept order.
    const juce::StringArray dropped { a.getFullPathName(), loose.getFullPathName(), b.getFullPathName() };
    EXPECT_TRUE (p.isInterestedInFileDrag (dropped));
    p.fileDragMove (dropped, 10, 10);
    EXPECT_NE (snapshotOf (p).getPixelAt (150, 790).getARGB(), 0xFF1E1E1Eu) << "the drop highlight";

    int finished = 0;
    p.filesDropped (dropped, 10, 10);
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // Two records alone are not enough: the batch must also be idle,
                                // or a third record could still arrive after the count.
                                finished = static_cast<int> (store().queryRecords ({}).size());
                                return finished == 2 && ! service().isBatchActive(); },
                            20000));
    EXPECT_EQ (finished, 2) << "the loose file is not imported";
    EXPECT_EQ (Panel::directoriesAmong (dropped), (std::vector<juce::String> { a.getFullPathName(), b.getFullPathName() }));
}

TEST (LibraryBrowserUnavailable, WithoutALibraryThePanelBuildsAndSaysSo)
{
    // Declared before the processor and panel, the home folder and wrapper scope are destroyed
    // after them.
    TemporaryHome home;
    const LibraryWrapperScope scope (juce::AudioProcessor::wrapperType_VST3);
    PluginProcessor processor;
    tulo::LibraryBrowserComponent panel (processor);
    panel.setSize (300, 600);
    EXPECT_EQ (dynamic_cast<juce::Label*> (panel.findChildWithID ("library.status"))->getText(), "Library unavailable.");
    // Without a library these two calls only have to return; no result is checked.
    panel.addLibraryFolder (home.getFolder().getFullPathName());
    panel.requestRescan();
    // Even an existing folder is refused here, unlike the folder drag in the previous test.
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ home.getFolder().getFullPathName() }));
}
} // namespace
