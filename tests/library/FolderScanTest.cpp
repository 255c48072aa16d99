/*
 * Builds small folder trees on disk and checks which files library::scanFolder accepts and how
 * many entries it counts as skipped, along with the helpers that classify one path, derive its
 * folder tag and fill its file record. The fixture gives each test its own base folder with the
 * scan root below it, so a test can also place files outside the root. Accepted files are compared
 * as sorted relative paths, which keeps the order of the walk out of the result. Links and exact
 * file times are set through POSIX calls.
 */
#include "library/FolderScan.h"

#include "AudioFileMaker.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulo::test
{
namespace
{
    using library::ScanVerdict;

    class FolderScanTest : public ::testing::Test
    {
    protected:
        // Deletes base and not just root, because tests also put folders beside the root. Links
        // are removed without being followed.
        ~FolderScanTest() override { base.deleteRecursively(); }

        // Writes 100 silent frames and creates the folders on the way. The check is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        juce::File make (const juce::String& relative)
        {
            const auto file = root.getChildFile (relative);
            EXPECT_TRUE (writeWav (file, 100)) << relative;
            return file;
        }

        // The folder of `at` must exist already and `at` itself must not, or symlink fails. A
        // failed ASSERT leaves only this helper, and the test goes on.
        static void link (const juce::File& target, const juce::File& at)
        {
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
        }

        // Nothing is merged here, so a file accepted twice appears twice and fails the comparison.
        std::vector<juce::String> acceptedNames (const library::ScanResult& result) const
        {
            std::vector<juce::String> names;
            for (const auto& file : result.accepted)
                names.push_back (file.getRelativePathFrom (root));
            std::sort (names.begin(), names.end());
            return names;
        }

        // Must stay declared before root, whose initialiser uses it.
        juce::File base = createUniqueTemporaryFolder ("tulo-scan");
        juce::File root = base.getChildFile ("Samples");
    };

    TEST_F (FolderScanTest, HiddenEntriesAndVideosCountAsSkippedAndOtherFilesAreIgnored)
    {
        make ("a.wav");
        make (".b.wav");
        for (int i = 0; i < 50; ++i)
            make (".cache/c" + juce::String (i) + ".wav");
        root.getChildFile ("clip.mp4").replaceWithText ("not really a video");
        root.getChildFile ("notes.txt").replaceWithText ("notes");

        const auto result = library::scanFolder (root, {});
        EXPECT_EQ (acceptedNames (result), std::vector<juce::String> { "a.wav" });
        // The three are .b.wav, the folder .cache counted once despite its 50 files, and clip.mp4.
        // notes.txt adds nothing.
        EXPECT_EQ (result.skipped, 3);

        // A package holds audio files that are no samples: it counts once.
        make ("pkg.vst3/Contents/Resources/one.wav");
        make ("pkg.vst3/Contents/Resources/two.wav");
        const auto withPackage = library::scanFolder (root, {});
        EXPECT_EQ (acceptedNames (withPackage), std::vector<juce::String> { "a.wav" });
        // Both files in the package together add one to the three from before.
        EXPECT_EQ (withPackage.skipped, 4);
    }

    TEST_F (FolderScanTest, HiddenFolderAboveTheRootDoesNotMatter)
    {
        // The root moves below a hidden folder. Only the parts of a path below the root may decide
        // whether an entry is hidden.
        root = base.getChildFile (".hidden/Samples");
        make ("Drums/kick.wav");
        const auto result = library::scanFolder (root, {});
        EXPECT_EQ (acceptedNames (result), std::vector<juce::String> { "Drums/kick.wav" });
        EXPECT_EQ (result.skipped, 0);
    }

    TEST_F (FolderScanTest, LinksInsideTheRootAreFollowedAndLinksOutsideAreSkippedPerFile)
    {
        make ("Real/kick.wav");
        link (root.getChildFile ("Real/kick.wav"), root.getChildFile ("Alias.wav"));
        const auto outside = base.getChildFile ("Elsewhere");
        ASSERT_TRUE (writeWav (outside.getChildFile ("one.wav"), 100));
        ASSERT_TRUE (writeWav (outside.getChildFile ("two.wav"), 100));
        // This link accounts for two of the three skips, one.wav and two.wav. The link to a single
        // file adds the third, although it leads to one.wav again.
        link (outside, root.getChildFile ("Outside"));
        link (outside.getChildFile ("one.wav"), root.getChildFile ("single.wav"));

        const auto result = library::scanFolder (root, {});
        EXPECT_EQ (acceptedNames (result), (std::vector<juce::String> { "Alias.wav", "Real/kick.wav" }));
        // Each file reached through a link to outside counts, with no grouping by folder.
        EXPECT_EQ (result.skipped, 3);
    }

    TEST_F (FolderScanTest, FolderLinkInsideTheRootIsNeverSkipped)
    {
        make ("Real/kick.wav");
        link (root.getChildFile ("Real"), root.getChildFile ("Alias"));
        const auto result = library::scanFolder (root, {});
        // A folder reached twice is walked once, under whichever name the walk meets first.
        ASSERT_EQ (result.accepted.size(), 1u);
        // Only the file name is checked, since the path may read Real/kick.wav or Alias/kick.wav.
        EXPECT_EQ (result.accepted[0].getFileName(), "kick.wav");
        EXPECT_EQ (result.skipped, 0);
    }

    TEST_F (FolderScanTest, LinkCycleEnds)
    {
        make ("Loop/kick.wav");
        link (root.getChildFile ("Loop"), root.getChildFile ("Loop/again"));
        const auto result = library::scanFolder (root, {});
        EXPECT_FALSE (result.accepted.empty());
        // The bound leaves room for the file to be met under more than one name, such as
        // Loop/kick.wav and Loop/again/kick.wav, but not for a walk that keeps going round.
        EXPECT_LE (result.accepted.size(), 3u);
    }

    TEST_F (FolderScanTest, CancelCheckEndsTheWalkEarly)
    {
        for (int i = 0; i < 20; ++i)
            make ("f" + juce::String (i) + ".wav");
        int calls = 0;
        // The check turns true on its sixth call. Exactly five accepted files mean that it is
        // asked once per file, before the file is taken, and that a cancelled scan still returns
        // what it had found.
        const auto result = library::scanFolder (root, [&]
                                                 { return ++calls > 5; });
        EXPECT_EQ (result.accepted.size(), 5u);
    }

    TEST_F (FolderScanTest, VerdictsFollowTheCheckOrder)
    {
        struct Case
        {
            const char* relative;
            ScanVerdict verdict;
            // The hidden or package folder that decided the verdict, relative to the root; null
            // when the file itself decided it or no such folder is involved.
            const char* folder;
        };
        // None of these files is created, so the verdicts have to come from the paths. The
        // upper-case extensions check that case does not matter.
        const Case cases[] = {
            { "kick.WAV", ScanVerdict::Accept, nullptr },
            { "Drums/loop.flac", ScanVerdict::Accept, nullptr },
            { ".hidden.wav", ScanVerdict::Hidden, nullptr },
            { ".git/Drums/kick.wav", ScanVerdict::Hidden, ".git" },
            { "Drums/.cache/kick.wav", ScanVerdict::Hidden, "Drums/.cache" },
            { "Synth.vst3/Contents/a.wav", ScanVerdict::InsidePackage, "Synth.vst3" },
            { "movie.MOV", ScanVerdict::Video, nullptr },
            { "readme.txt", ScanVerdict::NotMedia, nullptr },
            { "noextension", ScanVerdict::NotMedia, nullptr },
        };
        for (const auto& c : cases)
        {
            const auto classification = library::classifyScanEntry (root.getChildFile (c.relative), root);
            EXPECT_EQ (classification.verdict, c.verdict) << c.relative;
            // value_or turns a missing folder into an empty File, so the comparison fails with a
            // message and no empty optional is read.
            if (c.folder != nullptr)
                EXPECT_EQ (classification.folder.value_or (juce::File()), root.getChildFile (c.folder)) << c.relative;
            else
                EXPECT_FALSE (classification.folder.has_value()) << c.relative;
        }
    }

    TEST (FolderTag, StartsWithTheRootNameAndGoesOnWithTheFoldersBelow)
    {
        const juce::File root ("/data/Samples");
        struct Case
        {
            const char* file;
            const char* rootName;
            std::optional<juce::String> tag;
        };
        // An empty rootName leaves the root's own name out of the tag. A file directly in the root
        // then has no folder left to name and gets no tag at all, as does a file outside the root.
        const Case cases[] = {
            { "/data/Samples/Drums/Kicks/k.wav", "Samples", juce::String ("Samples/Drums/Kicks") },
            { "/data/Samples/k.wav", "Samples", juce::String ("Samples") },
            { "/data/Samples/k.wav", "", std::nullopt },
            { "/data/Samples/Drums/k.wav", "", juce::String ("Drums") },
            { "/elsewhere/k.wav", "", std::nullopt },
        };
        for (const auto& c : cases)
            EXPECT_EQ (library::folderTagFor (juce::File (c.file), root, c.rootName), c.tag) << c.file << " / " << c.rootName;
        EXPECT_EQ (library::rootNameOf (root), "Samples");
    }

    TEST (FileRecord, NameAndFormatComeFromTheLastPathParts)
    {
        struct Case
        {
            const char* path;
            const char* name;
            const char* format;
        };
        // The format is what follows the last dot of the file name, with its case kept:
        // loop.120.aif gives aif. A dot in a folder name does not count.
        const Case cases[] = {
            { "/x/Kick.WAV", "Kick.WAV", "WAV" },
            { "/x/kick", "kick", "" },
            { "/my.folder/kick", "kick", "" },
            { "/x/loop.120.aif", "loop.120.aif", "aif" },
        };
        for (const auto& c : cases)
        {
            const auto record = library::makeFileRecord (juce::File (c.path), juce::String ("T"));
            EXPECT_EQ (record.path, c.path);
            EXPECT_EQ (record.name, c.name) << c.path;
            EXPECT_EQ (record.format, c.format) << c.path;
            // Files that do not exist have no attributes to read.
            EXPECT_EQ (record.fileSize, 0);
            EXPECT_EQ (record.mtime, 0);
            EXPECT_EQ (record.tags, juce::String ("T"));
        }
    }

    TEST_F (FolderScanTest, FileRecordOfARealFileCarriesSizeAndTimeInMilliseconds)
    {
        const auto file = make ("k.wav");
        // JUCE counts months from 0, so this is January. The 250 milliseconds matter: with a whole
        // second, a record that dropped the fraction would pass too.
        const auto modified = juce::Time (2024, 0, 15, 10, 30, 5, 250);
        // Set with nanoseconds: the milliseconds must survive into the record.
        const auto ms = modified.toMilliseconds();
        // The first entry is the access time and the second the modification time. The remainder
        // of 250 milliseconds becomes 250000000 nanoseconds.
        const timespec times[2] = { { ms / 1000, (ms % 1000) * 1000000 }, { ms / 1000, (ms % 1000) * 1000000 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
        const auto record = library::makeFileRecord (file, std::nullopt);
        EXPECT_EQ (record.fileSize, file.getSize());
        EXPECT_GT (record.fileSize, 0);
        EXPECT_EQ (record.mtime, modified.toMilliseconds());
        // A record made without a tag keeps the optional empty, which is distinct from an empty
        // string.
        EXPECT_FALSE (record.tags.has_value());
    }
} // namespace
} // namespace tulo::test
