/*
 * Exercises a folder of audio bytes in which an entry is found by the hash of its content. The
 * tests write through the store, then reach behind it to damage, replace or add files, and check
 * what later calls notice. Failed results are compared by message, which tells the refusals apart.
 * A store built from {} has no folder and covers calls without one. The last test lets two threads
 * race on one hash.
 */
#include "project/format/SharedSampleStore.h"
#include "project/format/FormatHelpers.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace tulo::project;

namespace
{
// The same size and seed give the same bytes on each run, so the hashes stay fixed too. Another
// seed stands for other content.
juce::MemoryBlock bytesOf (int size, int seed)
{
    juce::MemoryBlock block (static_cast<size_t> (size));
    juce::Random random (seed);
    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = static_cast<char> (random.nextInt (256));
    return block;
}

class SharedSampleStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = tulo::test::createUniqueTemporaryFolder ("tulo-store-test");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // The root is named here but not created. writeEntry creates it when needed, while tests
        // that place files before any write must create it themselves.
        root = folder.getChildFile ("AudioStore");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, root;
};
} // namespace

TEST_F (SharedSampleStoreTest, WritesOnceAndReadsBackChecked)
{
    SharedSampleStore store (root);
    const auto bytes = bytesOf (5000, 1);
    const auto hash = contentHashHex (bytes);

    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);
    const auto file = store.entryFile (hash);
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock read;
    ASSERT_TRUE (store.readEntry (hash, 5000, read).ok);
    EXPECT_EQ (read, bytes);

    // A verified entry is not read again on the next write: damage of the same size stays.
    auto damaged = bytes;
    damaged[0] = static_cast<char> (damaged[0] ^ 1);
    ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);
    juce::MemoryBlock onDisk;
    file.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, damaged);

    // A read finds the damage, and then the next write repairs the entry.
    EXPECT_EQ (store.readEntry (hash, 5000, read).message, "hash mismatch");
    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);
    juce::MemoryBlock repaired;
    file.loadFileAsData (repaired);
    EXPECT_EQ (repaired, bytes);
    // The one child is the entry itself, so neither the first write nor the repair left a
    // temporary behind.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SharedSampleStoreTest, SameSizeWrongBytesAreRewritten)
{
    SharedSampleStore store (root);
    const auto bytes = bytesOf (300, 2);
    const auto hash = contentHashHex (bytes);
    ASSERT_TRUE (root.createDirectory().wasOk());
    const auto wrong = bytesOf (300, 3);
    // This store has not verified the entry yet, so writeEntry has to look at the content and
    // cannot go by the matching size of 300.
    ASSERT_TRUE (store.entryFile (hash).replaceWithData (wrong.getData(), wrong.getSize()));

    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);
    juce::MemoryBlock onDisk;
    store.entryFile (hash).loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, bytes);
}

TEST_F (SharedSampleStoreTest, WriteRefusals)
{
    SharedSampleStore store (root);
    const auto bytes = bytesOf (10, 4);
    EXPECT_EQ (store.writeEntry ("0123456789ABCDEF0123456789abcdef", bytes).message, "bad hash");
    EXPECT_EQ (store.writeEntry (contentHashHex (bytes), {}).message, "empty entry");
    EXPECT_EQ (SharedSampleStore ({}).writeEntry (contentHashHex (bytes), bytes).message, "store unavailable");

    // The parent is a plain file, so the store folder cannot be created, whatever rights the
    // process has.
    const auto blocker = folder.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_EQ (SharedSampleStore (blocker.getChildFile ("AudioStore")).writeEntry (contentHashHex (bytes), bytes).message, "store unavailable");
}

TEST_F (SharedSampleStoreTest, EveryReadFailureLeavesTheOutputEmpty)
{
    SharedSampleStore store (root);
    const auto bytes = bytesOf (64, 5);
    const auto hash = contentHashHex (bytes);
    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);

    const auto other = contentHashHex (bytesOf (64, 6));
    const auto wrongContent = bytesOf (64, 7);
    // The file has the expected 64 bytes but other content, so the size check passes and the hash
    // check has to refuse it.
    ASSERT_TRUE (store.entryFile (other).replaceWithData (wrongContent.getData(), wrongContent.getSize()));

    struct Case
    {
        SharedSampleStore store;
        juce::String hash;
        juce::int64 bytes;
        const char* message;
    };
    // 1073741825 is 2^30 + 1. Asking for 63 of 64 bytes is refused as a mismatch, not answered
    // with a shortened read.
    const Case cases[] = {
        { store, "0123", 64, "bad hash" },
        { store, hash, 0, "bytes out of range" },
        { store, hash, 1073741825, "bytes out of range" },
        { SharedSampleStore ({}), hash, 64, "no store" },
        { store, contentHashHex (bytesOf (8, 8)), 8, "missing" },
        { store, hash, 63, "size mismatch" },
        { store, other, 64, "hash mismatch" },
    };

    for (const auto& c : cases)
    {
        // The output starts with 16 bytes, so a failure that left it untouched would not pass as
        // empty.
        auto out = bytesOf (16, 9);
        const auto result = c.store.readEntry (c.hash, c.bytes, out);
        EXPECT_FALSE (result.ok) << c.message;
        EXPECT_EQ (result.message, c.message);
        EXPECT_TRUE (out.isEmpty()) << c.message;
    }
}

TEST_F (SharedSampleStoreTest, PathsNeverLeaveTheRoot)
{
    SharedSampleStore store (root);
    // The first text is a 32 character path that climbs out of the root, and the second is hex
    // with one capital. Both give an empty juce::File, as does the empty text.
    for (const auto* hash : { "../../../../../../../../etc/pass", "0123456789abcdef0123456789abcdeF", "" })
        EXPECT_EQ (store.entryFile (hash), juce::File()) << hash;

    ASSERT_TRUE (root.createDirectory().wasOk());
    const auto outside = folder.getChildFile ("abcd_temp0000001f.wav");
    ASSERT_TRUE (outside.replaceWithText ("keep"));

    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto behindLink = elsewhere.getChildFile ("abcd_temp0000002f.wav");
    ASSERT_TRUE (behindLink.replaceWithText ("keep"));
    // The link's path lies under the root but its target does not, so comparing path prefixes
    // alone would let the delete through.
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), root.getChildFile ("link").getFullPathName().toRawUTF8()), 0);

    const auto notTemp = root.getChildFile ("abcd.wav");
    ASSERT_TRUE (notTemp.replaceWithText ("keep"));

    for (const auto& file : { juce::File (root.getFullPathName() + "/../abcd_temp0000001f.wav"), root.getChildFile ("link/abcd_temp0000002f.wav"),
                              outside, notTemp, root.getChildFile ("abcd_temp0000001f.wav/..") })
        EXPECT_EQ (store.deleteTemp (file).message, "not a store temp") << file.getFullPathName();

    // The message alone would not prove that nothing was deleted, so the files themselves are
    // checked.
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (behindLink.existsAsFile());
    EXPECT_TRUE (notTemp.existsAsFile());
    EXPECT_EQ (SharedSampleStore ({}).deleteTemp (outside).message, "not a store temp");

    const auto temp = root.getChildFile ("abcd_temp0000003f.wav");
    ASSERT_TRUE (temp.replaceWithText ("x"));
    EXPECT_TRUE (store.deleteTemp (temp).ok);
    EXPECT_FALSE (temp.exists());
}

TEST_F (SharedSampleStoreTest, ListsEntriesAndTemporariesOnly)
{
    SharedSampleStore store (root);
    const auto bytes = bytesOf (100, 10);
    const auto hash = contentHashHex (bytes);
    ASSERT_TRUE (store.writeEntry (hash, bytes).ok);
    // Of these names the first is listed, with eight hex digits after _temp. The second has nine
    // digits and XYZ is not hex. Foreign files are skipped without an error.
    for (const auto* name : { "abcd_temp0000001f.wav", "abcd_temp123456789.wav", "abcd_tempXYZ.wav", "notes.txt", "ABCD.wav" })
        ASSERT_TRUE (root.getChildFile (name).replaceWithText ("x"));

    auto entries = store.listEntries();
    // The sort makes the result independent of the listing order. Index 0 holds the hash because
    // it sorts before abcd_temp0000001f.wav. Seed 10 fixes that hash, and another seed could swap
    // the two.
    std::sort (entries.begin(), entries.end(), [] (auto& a, auto& b)
               { return a.path < b.path; });
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].name, hash);
    EXPECT_EQ (entries[0].sizeBytes, 100);
    EXPECT_FALSE (entries[0].isTemp);
    EXPECT_GT (entries[0].modifiedMs, 0);
    EXPECT_TRUE (entries[1].name.isEmpty());
    EXPECT_TRUE (entries[1].isTemp);
    EXPECT_TRUE (entries[1].path.endsWith ("abcd_temp0000001f.wav"));

    EXPECT_TRUE (SharedSampleStore ({}).listEntries().empty());
}

TEST_F (SharedSampleStoreTest, DeletesCountTheFailures)
{
    SharedSampleStore store (root);
    juce::StringArray hashes;
    for (int i = 0; i < 2; ++i)
    {
        const auto bytes = bytesOf (20, 20 + i);
        hashes.add (contentHashHex (bytes));
        ASSERT_TRUE (store.writeEntry (hashes[i], bytes).ok);
    }

    // A folder that is not empty cannot be deleted, even by root.
    const auto stuck = contentHashHex (bytesOf (20, 30));
    ASSERT_TRUE (store.entryFile (stuck).getChildFile ("inside").create().wasOk());
    hashes.add (stuck);
    // A text that is no hash is not counted as a failure: two entries go, the folder stays and
    // this one is passed over, so the count is 1.
    hashes.add ("not a hash");

    EXPECT_EQ (store.deleteEntries (hashes).message, "1 entries could not be deleted");
    EXPECT_FALSE (store.entryFile (hashes[0]).exists());
    EXPECT_FALSE (store.entryFile (hashes[1]).exists());
    EXPECT_TRUE (store.deleteEntries ({ hashes[0] }).ok); // already gone: nothing fails
    EXPECT_EQ (SharedSampleStore ({}).deleteEntries ({}).message, "no store");
}

TEST_F (SharedSampleStoreTest, TouchRefreshesOnlyStaleTimes)
{
    ASSERT_TRUE (root.createDirectory().wasOk());
    const auto stale = root.getChildFile ("a.wav"), fresh = root.getChildFile ("b.wav");
    ASSERT_TRUE (stale.replaceWithText ("x") && fresh.replaceWithText ("x"));
    // Both ages derive from one clock reading. The stale limit lies between 2 hours and 2 days:
    // the older file must land within a minute of now, while the newer must stay 7200000 ms back,
    // give or take 2 seconds.
    const auto now = juce::Time::getCurrentTime();
    stale.setLastModificationTime (now - juce::RelativeTime::days (2));
    fresh.setLastModificationTime (now - juce::RelativeTime::hours (2));

    SharedSampleStore::touch (stale);
    SharedSampleStore::touch (fresh);
    EXPECT_LT (std::abs (stale.getLastModificationTime().toMilliseconds() - now.toMilliseconds()), 60000);
    EXPECT_NEAR (static_cast<double> (fresh.getLastModificationTime().toMilliseconds()),
                 static_cast<double> ((now - juce::RelativeTime::hours (2)).toMilliseconds()), 2000.0);
}

// Adds nothing to the fixture but a suite name of its own, by which the threaded test can be
// selected.
class SharedSampleStoreConcurrency : public SharedSampleStoreTest
{
};

TEST_F (SharedSampleStoreConcurrency, TwoWritersOfOneHashLeaveOneWholeEntry)
{
    SharedSampleStore store (root);
    // With the folder made beforehand, the race concerns the entry and not the creation of the
    // folder.
    ASSERT_TRUE (store.ensureFolder());

    for (int round = 0; round < 20; ++round)
    {
        // A new seed each round gives a new hash, so no entry from an earlier round is there to be
        // reused.
        const auto bytes = bytesOf (256 * 1024, 100 + round);
        const auto hash = contentHashHex (bytes);
        std::atomic<int> waiting { 2 };
        LoadResult results[2];

        auto writer = [&] (int index)
        {
            // Each thread counts down and then spins until both have arrived, so the two writes
            // start close together.
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            results[index] = store.writeEntry (hash, bytes);
        };

        std::thread a (writer, 0), b (writer, 1);
        // Each thread fills its own element of results, so no lock is needed, but both joins must
        // come before the reads. They also keep the locals captured by reference alive while the
        // threads use them.
        a.join();
        b.join();

        EXPECT_TRUE (results[0].ok) << results[0].message;
        EXPECT_TRUE (results[1].ok) << results[1].message;
        juce::MemoryBlock read;
        EXPECT_TRUE (store.readEntry (hash, static_cast<juce::int64> (bytes.getSize()), read).ok);
    }

    // No temporaries are left behind, and every entry is whole.
    for (const auto& entry : store.listEntries())
    {
        EXPECT_FALSE (entry.isTemp) << entry.path;
        EXPECT_EQ (entry.sizeBytes, 256 * 1024);
    }
    // Twenty rounds with different content leave twenty entries, one per hash and not one per
    // writer.
    EXPECT_EQ (store.listEntries().size(), 20u);
}
