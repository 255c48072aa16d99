/*
 * Exports the kit as SP-1200 disk images, plain and HFE, and reads them back with the importer.
 * These exports finish inside the call, so results, files and listener calls are checked at once,
 * without pumping. DiskExportFixture holds two pads, one of them stereo, which gives a known loss
 * to report. Refusals must leave an existing target as it was.
 */
#include "project/document/ExportDocumentSupport.h"

#include "diskimage/import/DiskImport.h"

namespace tulo::project
{
namespace
{
    using test::ExportDocumentFixture;

    struct DiskExportFixture : ExportDocumentFixture
    {
        DiskExportFixture()
        {
            giveSample (0, "test:kick", 0.5f, 3000);
            giveSample (1, "test:snare", 0.4f, 2000, 2);
        }
    };
} // namespace

TEST (ProjectDocumentDiskExport, DiskImagesAreWrittenAndImportBack)
{
    // One row for each image format: which verb to call, the exact file size, and the
    // "title|subtitle" the listener must see at the start.
    struct Case
    {
        bool hfe;
        const char* file;
        juce::int64 bytes;
        const char* started;
    };
    for (const auto& c : { Case { false, "kit.sp12", 824546, "SP-1200 disk|kit" }, Case { true, "kit.hfe", 2540544, "SP-1200 HFE|kit" } })
    {
        DiskExportFixture f;
        const auto file = f.folder.file (c.file);
        const auto result = c.hfe ? f.doc().exportHfe (file) : f.doc().exportSp12 (file);
        ASSERT_TRUE (result.ok) << result.message;
        EXPECT_FALSE (f.doc().isExporting());
        EXPECT_EQ (file.getSize(), c.bytes);
        EXPECT_EQ (f.listener.started, std::vector<juce::String> { c.started });
        ASSERT_EQ (f.listener.finished.size(), 1u);
        const auto& outcome = f.listener.finished[0];
        EXPECT_TRUE (outcome.ok);
        EXPECT_EQ (outcome.files, juce::Array<juce::File> { file });
        EXPECT_TRUE (outcome.notes.contains ("Stereo summed: 1"));
        if (c.hfe)
        {
            EXPECT_TRUE (outcome.notes.contains ("OS band: template"));
            // The image has to begin with the eight-byte signature of the HFE format.
            juce::MemoryBlock head;
            file.loadFileAsData (head);
            EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (head.getData()), 8), "HXCPICFE");
        }

        // The round trip through the importer shows that the image really holds both pads, beyond
        // having the right size.
        ProjectBundle back;
        juce::StringArray report;
        const auto read = c.hfe ? sp1200::readHfeFile (file, back, &report) : sp1200::readSp12File (file, back, &report);
        ASSERT_TRUE (read.ok) << read.message;
        EXPECT_EQ (back.pads.size(), 2u);
    }
}

TEST (ProjectDocumentDiskExport, AKitThatDoesNotFitIsRefusedWithItsPromptsAndNothingWritten)
{
    ExportDocumentFixture f;
    // At 70,000 frames this one sample is already too long for the image, and pad 0 is reported as
    // A1.
    f.giveSample (0, "test:long", 0.5f, 70000);
    const auto file = f.folder.file ("kit.sp12");
    file.replaceWithText ("old");
    const auto result = f.doc().exportSp12 (file);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Pad A1 too long");
    // A refusal reports a finished outcome without a started one, so a listener cannot count on
    // the two coming in pairs.
    EXPECT_TRUE (f.listener.started.empty());
    ASSERT_EQ (f.listener.finished.size(), 1u);
    EXPECT_EQ (f.listener.finished[0].message, "Pad A1 too long");
    EXPECT_TRUE (f.listener.finished[0].notes.contains ("TRUNCATE PAD A1"));
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_FALSE (f.doc().isExporting());
}

TEST (ProjectDocumentDiskExport, BusyDocumentAndUnwritableTargetAreRefused)
{
    DiskExportFixture f;
    // A running capture or export keeps the document busy until finish() has seen it to its end.
    ASSERT_TRUE (f.doc().recordBeat (f.folder.file ("beat.wav")).ok);
    EXPECT_EQ (f.doc().exportSp12 (f.folder.file ("kit.sp12")).message, "Export in progress");
    EXPECT_EQ (f.doc().exportHfe (f.folder.file ("kit.hfe")).message, "Export in progress");
    f.finish();

    EXPECT_EQ (f.doc().exportSp12 (juce::File()).message, "No file");

    // A folder where the file should go cannot be replaced by it.
    const auto target = f.folder.file ("taken.sp12");
    // The folder gets a file inside it, so the check below also shows that its contents survive
    // the failed replacement.
    ASSERT_TRUE (target.createDirectory());
    target.getChildFile ("keep").replaceWithText ("kept");
    const auto result = f.doc().exportSp12 (target);
    EXPECT_EQ (result.message, "Cannot write file");
    EXPECT_EQ (target.getChildFile ("keep").loadFileAsString(), "kept");
    EXPECT_FALSE (f.listener.finished.back().ok);
    EXPECT_FALSE (f.doc().isExporting());
}

TEST (ProjectDocumentDiskExport, LossCountIsTheNumberOfReportLines)
{
    test::DocumentFixture empty;
    EXPECT_EQ (empty.doc().sp12ExportLossCount(), 0);
    DiskExportFixture f;
    EXPECT_GE (f.doc().sp12ExportLossCount(), 1); // the stereo pad is summed
}
} // namespace tulo::project
