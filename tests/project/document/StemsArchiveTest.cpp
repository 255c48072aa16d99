#include "project/document/StemsArchive.h"
#include "project/document/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tulo::project;
using namespace tulo::test;

namespace
{
TEST (StemsArchive, EntriesGoUnderTheZipsNameAndReplaceTheTarget)
{
    ExportFolder stems, out;
    stems.file ("master.wav").replaceWithText ("master");
    stems.file ("01-Drums.wav").replaceWithText ("drums");
    const auto zip = out.file ("Beat-stems.zip");
    zip.replaceWithText ("old");

    ASSERT_TRUE (writeStemsArchive (zip, { stems.file ("master.wav"), stems.file ("01-Drums.wav") }).ok);
    juce::ZipFile archive (zip);
    ASSERT_EQ (archive.getNumEntries(), 2);
    EXPECT_EQ (archive.getEntry (0)->filename, "Beat-stems/master.wav");
    EXPECT_EQ (archive.getEntry (1)->filename, "Beat-stems/01-Drums.wav");
    std::unique_ptr<juce::InputStream> entry (archive.createStreamForEntry (1));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->readEntireStreamAsString(), "drums");
    EXPECT_EQ (out.fileCount(), 1);
}

// The framework's zip writer has no zip64 form: past 4 GiB it would wrap sizes and offsets
// into an archive no reader opens. Such stems fail the zip step before a byte is read.
TEST (StemsArchive, StemsBeyondFourGigabytesFailInsteadOfMakingACorruptArchive)
{
    ExportFolder stems, out;
    const juce::Array<juce::File> files { stems.file ("master.wav"), stems.file ("01-Drums.wav") };
    for (const auto& file : files)
    {
        ASSERT_TRUE (file.create().wasOk());
        // Sparse: no disk space is used.
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 2200LL * 1024 * 1024), 0);
    }
    EXPECT_GT (stemsArchiveBound (files, "Big"), maxStemsArchiveBytes);
    const auto zip = out.file ("Big.zip");
    zip.replaceWithText ("old");

    const auto result = writeStemsArchive (zip, files);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Could not write Big.zip");
    EXPECT_EQ (zip.loadFileAsString(), "old");
    EXPECT_EQ (out.fileCount(), 1);

    // One file of the same total size is just as refused.
    EXPECT_GT (stemsArchiveBound ({ files[0] }, "Big"), 2200LL * 1024 * 1024);
    EXPECT_LT (stemsArchiveBound ({ files[0] }, "Big"), maxStemsArchiveBytes);
}

TEST (StemsArchive, AFolderInTheWayFailsWithTheZipsName)
{
    ExportFolder stems, out;
    stems.file ("master.wav").replaceWithText ("master");
    const auto blocked = out.file ("Beat.zip");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    const auto result = writeStemsArchive (blocked, { stems.file ("master.wav") });
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Could not write Beat.zip");
    EXPECT_EQ (out.folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}
} // namespace
