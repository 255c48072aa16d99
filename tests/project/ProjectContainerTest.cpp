/*
 * Writes whole projects to a zip in memory or on disk and reads them back, checking entry names,
 * order, compression, times, sample accuracy, size limits, progress, cancelling and clean-up. A
 * save to a file first stages its audio in a folder under TMPDIR and then writes the zip. The
 * fixture therefore points TMPDIR at a folder of its own and sets the time zone to UTC around each
 * test, and both settings are process-wide. Most tests start from one shared bundle with a stereo
 * pad A1 and a mono pad D8 that has a base.
 */
#include "project/format/ProjectContainer.h"
#include "project/ContainerTestSupport.h"
#include "project/format/AtomicFileReplace.h"
#include "project/format/ContainerReader.h"
#include "project/format/History.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tulo::project;
using namespace tulo;

namespace
{
/** Staging folders go to a temporary folder of the test's own, so a scan sees only this test's. */
class ProjectContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied into a std::string because the pointer from getenv may no longer be
        // valid once setenv has changed the variable.
        if (const char* previous = std::getenv ("TMPDIR"))
            savedTmp = previous;
        if (const char* zone = std::getenv ("TZ"))
            savedZone = zone;
        ::setenv ("TMPDIR", temp.folder.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
        // Pointing TMPDIR at a path does not create it, and the staging folders need an existing
        // parent.
        temp.folder.getChildFile ("tmp").createDirectory();
        ::setenv ("TZ", "UTC", 1); // zip times are written from local fields
        ::tzset();
    }

    // The environment belongs to the whole process, so later tests would inherit these values if
    // they were not put back. tzset has to follow the change of TZ for the C library to pick it
    // up.
    void TearDown() override
    {
        restore ("TMPDIR", savedTmp);
        restore ("TZ", savedZone);
        ::tzset();
    }

    // A variable that was not set before is removed again, since an empty value is not the same as
    // an absent one.
    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    juce::File stagingParent() const { return temp.folder.getChildFile ("tmp"); }

    // Uses the first and the last position, A1 and D8, with different channel counts and lengths,
    // so audio swapped between entries cannot pass. The buffer made with 1.7f is the one that
    // reads back with a gainShift of 1.
    static ProjectBundle twoPadsWithBase()
    {
        std::vector<PadAudioRecord> pads;
        pads.push_back (test::padRecord (0, 0, test::sineBuffer (2, 3000, 3.0)));
        pads.push_back (test::padRecord (3, 7, test::sineBuffer (1, 2000, 5.0, 1.7f)));
        BaseAudioRecord base;
        base.audio = test::sineBuffer (1, 1500, 2.0);
        base.sourceRate = 26040.0;
        base.channels = 1;
        base.lengthSamples = 1500;
        pads.back().base = std::move (base);
        return test::bundleWith (std::move (pads));
    }

    // The check does not stop the test, so after a failed encode the caller goes on with whatever
    // bytes were produced.
    static juce::MemoryBlock encode (ProjectBundle& bundle)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (encodeBundleToMemory (bundle, bytes).ok);
        return bytes;
    }

    // Without a store, no receipt can be resolved and the bundle reports that the sample store is
    // not available.
    static ProjectBundle decode (const juce::MemoryBlock& bytes, const juce::File* store = nullptr)
    {
        ProjectBundle bundle;
        const auto result = decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), store);
        EXPECT_TRUE (result.ok) << result.message;
        return bundle;
    }

    static std::vector<juce::String> names (const juce::MemoryBlock& zip)
    {
        std::vector<juce::String> result;
        for (const auto& entry : test::listZip (zip))
            result.push_back (entry.name);
        return result;
    }

    test::TestFolder temp { "tulo-container-test" };
    std::optional<std::string> savedTmp, savedZone;
};

// Turns a bundle's current audio into a history with a single checkpoint, starting from an empty
// one. If the checkpoint is refused, an empty history comes back and the checks in the calling
// test fail.
History historyOf (const ProjectBundle& bundle)
{
    CheckpointBlobCache cache;
    Checkpoint checkpoint;
    std::map<juce::String, HistoryBlob> blobs;
    EXPECT_TRUE (buildCheckpoint (bundle, "cp", "t", History(), nullptr, cache, checkpoint, blobs).ok);
    return History::withCheckpoint (History(), checkpoint, blobs, false).value_or (History());
}
} // namespace

TEST_F (ProjectContainerTest, WritesEveryEntryInOrderWithTheFixedTimeAndCompression)
{
    auto bundle = twoPadsWithBase();
    // Its pad holds different audio from both pads of the project, so its blob cannot be taken
    // from a pad entry and has to be written under history/blobs.
    auto older = test::bundleWith ({});
    older.pads.push_back (test::padRecord (1, 1, test::sineBuffer (1, 900, 7.0)));
    bundle.history = std::make_shared<const History> (historyOf (older));
    bundle.legacyConfigJson.append ("{}", 2);
    bundle.diskImageSp12.setSize (824546, true);
    bundle.diskImageHfe.setSize (2540544, true);

    const auto bytes = encode (bundle);
    const auto listed = test::listZip (bytes);
    const auto blobHash = bundle.history->blobs.begin()->first;
    EXPECT_EQ (names (bytes),
               std::vector<juce::String> ({ "project.json",
                                            "bank-A/pad-1.wav",
                                            "bank-D/pad-8.wav",
                                            "bank-D/pad-8.base.wav",
                                            "legacy/config.json",
                                            "sp12/original.sp12",
                                            "sp12/original.hfe",
                                            "history/index.json",
                                            "history/blobs/" + blobHash + ".wav" }));
    for (const auto& entry : listed)
    {
        const bool audio = entry.name.endsWith (".wav");
        // Method 0 is stored and 8 is deflate: audio goes in as it is, while the JSON and the disk
        // images are compressed.
        EXPECT_EQ (entry.method, audio ? 0 : 8) << entry.name;
        EXPECT_EQ (entry.dosTime, 0) << entry.name;
        // A DOS date keeps the years since 1980 in the upper bits, then month and day: 20, 1 and 1
        // make 1 January 2000. With a time of 0 that is midnight, so the time of saving leaves no
        // trace in the entry headers.
        EXPECT_EQ (entry.dosDate, (20 << 9) | (1 << 5) | 1) << entry.name;
    }

    const auto back = decode (bytes);
    ASSERT_EQ (back.pads.size(), 2u);
    EXPECT_EQ (back.legacyConfigJson.getSize(), 2u);
    EXPECT_EQ (back.diskImageSp12.getSize(), 824546u);
    EXPECT_EQ (back.diskImageHfe.getSize(), 2540544u);
    ASSERT_NE (back.history, nullptr);
    EXPECT_TRUE (back.history->hasBlobData (blobHash));
}

TEST_F (ProjectContainerTest, ReadsBackEveryPadSampleForSample)
{
    auto bundle = twoPadsWithBase();
    const auto bytes = encode (bundle);
    const auto back = decode (bytes);
    ASSERT_EQ (back.pads.size(), 2u);
    for (size_t index = 0; index < 2; ++index)
    {
        // Encoding to memory leaves the bundle's buffers in place, so they can still be compared
        // here; a save to a file releases them.
        const auto& written = *bundle.pads[index].audio;
        const auto& read = *back.pads[index].audio;
        ASSERT_FALSE (back.pads[index].audioInvalid) << back.pads[index].audioProblem;
        ASSERT_EQ (read.getNumChannels(), written.getNumChannels());
        ASSERT_EQ (read.getNumSamples(), written.getNumSamples());
        // The tolerance is one step of a 24-bit sample, scaled by the gain shift: 2^-23 for a
        // shift of 0 and 2^-22 for a shift of 1, because a pad that was scaled down to fit loses
        // one bit.
        const auto step = std::ldexp (1.0f, back.pads[index].gainShift - 23);
        for (int channel = 0; channel < read.getNumChannels(); ++channel)
            for (int frame = 0; frame < read.getNumSamples(); ++frame)
                ASSERT_NEAR (read.getSample (channel, frame), written.getSample (channel, frame), step);
    }
    EXPECT_EQ (back.pads[1].gainShift, 1);
    ASSERT_TRUE (back.pads[1].base.has_value());
    EXPECT_EQ (back.pads[1].base->audio->getNumSamples(), 1500);
    EXPECT_FALSE (back.sampleStoreAvailable);
}

TEST_F (ProjectContainerTest, EmptyProjectIsProjectJsonAlone)
{
    auto bundle = test::bundleWith ({});
    EXPECT_EQ (names (encode (bundle)), std::vector<juce::String> { "project.json" });
}

TEST_F (ProjectContainerTest, CarriedOverRecordKeepsItsFactsWithoutAnEntry)
{
    auto bundle = twoPadsWithBase();
    auto& carried = bundle.pads[0];
    // The flag lets a record without audio through; without it the save would stop with "pad A1
    // has no audio buffer to write".
    carried.carriedOver = true;
    carried.audio.reset();
    carried.crc32 = 0x12345678;
    carried.gainShift = 3;
    carried.receipt = Receipt { "0123456789abcdef0123456789abcdef", 4321 };

    const auto bytes = encode (bundle);
    const auto listed = names (bytes);
    EXPECT_EQ (std::count (listed.begin(), listed.end(), "bank-A/pad-1.wav"), 0);
    const auto back = decode (bytes);
    EXPECT_EQ (back.pads[0].crc32, 0x12345678u);
    EXPECT_EQ (back.pads[0].gainShift, 3);
    ASSERT_TRUE (back.pads[0].receipt.has_value());
    EXPECT_EQ (back.pads[0].receipt->bytes, 4321);
    EXPECT_TRUE (back.pads[0].receiptUnresolved);
    // The message shows only the first eight characters of the receipt id.
    EXPECT_EQ (back.pads[0].audioProblem, "receipt missing (01234567)");
    EXPECT_GE (back.minReaderVersion, 2);
}

TEST_F (ProjectContainerTest, HistoryBlobsEqualToPadsComeFromThePadEntries)
{
    auto bundle = twoPadsWithBase();
    // The checkpoint is taken from the same audio that is being saved, so each of its blobs
    // matches a pad or base entry.
    bundle.history = std::make_shared<const History> (historyOf (bundle));
    const auto bytes = encode (bundle);
    for (const auto& name : names (bytes))
        EXPECT_FALSE (name.startsWith ("history/blobs/")) << name;

    const auto back = decode (bytes);
    ASSERT_NE (back.history, nullptr);
    ASSERT_EQ (back.history->checkpoints.size(), 1u);
    // Three blobs, for A1, D8 and the base of D8, are filled again from the pad entries while
    // reading, so no audio counts as missing although none was stored twice.
    EXPECT_EQ (back.history->blobs.size(), 3u);
    EXPECT_FALSE (back.history->missingAudio (*back.history->checkpoints.front()));
}

TEST_F (ProjectContainerTest, LimitsAreThoseOfAPlainZip)
{
    // The arguments are total bytes and number of entries. Both limits are the largest values that
    // plain zip fields can hold, 65535 entries and 4294967295 bytes, and those values themselves
    // still pass.
    EXPECT_TRUE (checkContainerLimits (100, 65535).ok);
    EXPECT_EQ (checkContainerLimits (100, 65536).message, "Project has too many entries for the container (65536 > 65535)");
    EXPECT_TRUE (checkContainerLimits (4294967295ll, 10).ok);
    EXPECT_EQ (checkContainerLimits (4294967296ll, 10).message, "Project audio is too large for the container (4294967296 bytes >= 4 GiB)");

    // A history that would break them is dropped, and the project itself still fits.
    auto bundle = test::bundleWith ({});
    HistoryEncoding history;
    history.indexJson.append ("{}", 2);
    // Only the stated size counts, so an entry close to 4 GiB can be tried without any audio
    // behind it.
    std::vector<StagedEntry> entries (1);
    entries[0].entryName = "bank-A/pad-1.wav";
    entries[0].byteSize = 4294967296ll - 4000;
    // With 4000 bytes to spare the history fits and is kept. With 100 it does not, and the
    // function empties the caller's HistoryEncoding, so the caller must look at it again before
    // writing history entries.
    encodeProjectJsonWithinLimits (bundle, entries, history);
    EXPECT_EQ (history.indexJson.getSize(), 2u);
    entries[0].byteSize = 4294967296ll - 100;
    const auto projectJson = encodeProjectJsonWithinLimits (bundle, entries, history);
    EXPECT_EQ (history.indexJson.getSize(), 0u);
    EXPECT_FALSE (projectJson.toString().contains ("\"formatVersion\": 3"));
}

TEST_F (ProjectContainerTest, ProgressRunsFromZeroThroughHalfToExactlyOne)
{
    auto bundle = twoPadsWithBase();
    // Starts at -1, a value the save does not report, so the 0 seen at the first check must have
    // been set by the save.
    std::atomic<float> progress { -1.0f };
    std::vector<float> seen;
    // The cancel check doubles as a probe: it notes the progress at each call and never cancels.
    const CancelCheck watch = [&]
    {
        seen.push_back (progress.load());
        return false;
    };
    const auto target = temp.folder.getChildFile ("p.tulo");
    ASSERT_TRUE (writeBundleToFile (bundle, target, &progress, watch).ok);
    ASSERT_GE (seen.size(), 4u);
    EXPECT_EQ (seen.front(), 0.0f);
    // Staging takes the first half and is shared by two pads, so one finished pad is worth 0.25.
    // Writing the zip takes the rest, from 0.5 up to 1.
    EXPECT_EQ (seen[1], 0.25f);
    EXPECT_TRUE (std::find (seen.begin(), seen.end(), 0.5f) != seen.end());
    EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
    EXPECT_EQ (progress.load(), 1.0f);
    EXPECT_EQ (bundle.pads[0].audio, nullptr); // released as it was staged

    ProjectBundle back;
    ASSERT_TRUE (readBundleFromFile (back, target, nullptr).ok);
    EXPECT_EQ (back.pads.size(), 2u);
    EXPECT_TRUE (test::listFolder (stagingParent()).isEmpty());
}

TEST_F (ProjectContainerTest, CancelledSaveLeavesTheTargetAsItWas)
{
    const auto target = temp.folder.getChildFile ("keep.tulo");
    ASSERT_TRUE (target.replaceWithText ("old project"));

    for (const auto cancelAfterChecks : { 2, 5 }) // between the pads, and in the middle of the zip write
    {
        // Built anew for each round, because a save to a file releases the audio as it stages it.
        auto bundle = twoPadsWithBase();
        int checks = 0;
        const CancelCheck cancel = [&]
        { return ++checks >= cancelAfterChecks; };
        EXPECT_EQ (writeBundleToFile (bundle, target, nullptr, cancel).message, "Save cancelled") << cancelAfterChecks;
        EXPECT_EQ (target.loadFileAsString(), "old project");
        EXPECT_TRUE (test::listFolder (stagingParent()).isEmpty());
        // Listing the whole folder also shows that no half-written file was left beside the
        // target.
        EXPECT_EQ (test::listFolder (temp.folder), juce::StringArray ({ "keep.tulo", "tmp" }));
    }
}

TEST_F (ProjectContainerTest, StaleStagingFoldersAreSweptAndFreshOnesKept)
{
    const auto stale = stagingParent().getChildFile ("tulo-save-" + juce::String::repeatedString ("a", 32));
    const auto fresh = stagingParent().getChildFile ("tulo-save-" + juce::String::repeatedString ("b", 32));
    // Old enough to be swept, but its suffix is not the 32 characters the other folders carry, so
    // it must be kept: the sweep may touch only folders that look like its own.
    const auto other = stagingParent().getChildFile ("tulo-save-mine");
    for (const auto& folder : { stale, fresh, other })
        ASSERT_TRUE (folder.createDirectory().wasOk());
    // 601 seconds puts both folders just past ten minutes. The fresh one is equally empty and
    // unclaimed, and is kept for its age alone.
    stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (601.0));
    other.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (601.0));

    // A killed save's folder holds its staged pads and no save holds it: it goes at once.
    const auto killed = stagingParent().getChildFile ("tulo-save-" + juce::String::repeatedString ("c", 32));
    ASSERT_TRUE (killed.createDirectory().wasOk());
    ASSERT_TRUE (killed.getChildFile ("0_a.wav").replaceWithText ("staged"));
    // A live save holds its folder, however old.
    const auto live = stagingParent().getChildFile ("tulo-save-" + juce::String::repeatedString ("d", 32));
    ASSERT_TRUE (live.createDirectory().wasOk());
    ASSERT_TRUE (live.getChildFile ("0_a.wav").replaceWithText ("staged"));
    // Set after the file is written, since adding a file to a folder renews the folder's
    // modification time.
    live.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (601.0));
    // Needs a name: an unnamed temporary would be destroyed at the end of the statement, before
    // the save below runs its sweep.
    const FolderClaim claim (live);

    auto bundle = twoPadsWithBase();
    ASSERT_TRUE (writeBundleToFile (bundle, temp.folder.getChildFile ("s.tulo")).ok);
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (killed.exists());
    EXPECT_TRUE (live.getChildFile ("0_a.wav").existsAsFile());
    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_TRUE (other.isDirectory());
}

TEST_F (ProjectContainerTest, SaveFailuresNameTheirCause)
{
    auto bundle = twoPadsWithBase();
    bundle.pads[0].audio.reset();
    juce::MemoryBlock bytes;
    EXPECT_EQ (encodeBundleToMemory (bundle, bytes).message, "pad A1 has no audio buffer to write");
    // Pad A1 still has no audio here, yet the message is about the file, so the target is checked
    // before any pad is staged.
    EXPECT_EQ (writeBundleToFile (bundle, juce::File()).message, "No file to save to");

    // The pad itself has audio, but a base that is present must have its own, and the message says
    // which of the two is missing.
    auto noBase = twoPadsWithBase();
    noBase.pads[1].base->audio.reset();
    EXPECT_EQ (encodeBundleToMemory (noBase, bytes).message, "pad D8 base has no audio buffer to write");
}
