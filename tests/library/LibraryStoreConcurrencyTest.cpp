/*
 * Checks that an import batch is visible either whole or not at all, across a killed process, an
 * open transaction and a second thread. Batches carry their name as the tag of each row, so
 * grouping rows by tag and counting them reveals a partial batch. In the crash test a child
 * process runs batchWriter on the same database file and logs committed tags to a report; the
 * parent kills it, reopens the database and compares the counts with the report. The other two
 * tests read while a separate connection or thread writes.
 */
#include "library/LibraryTestSupport.h"
#include "support/ChildProcess.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;

namespace
{
constexpr int batchSize = 500;

// The batch name becomes both folder and tag, which keeps paths unique between batches. Batch
// "r0b1" at index 2 gives "/import/r0b1/hit 2.wav" with size 1002.
std::vector<LibraryStore::FileRecord> batchFiles (const juce::String& batch, int size)
{
    std::vector<LibraryStore::FileRecord> files;
    for (int index = 0; index < size; ++index)
    {
        LibraryStore::FileRecord file;
        file.name = "hit " + juce::String (index) + ".wav";
        file.path = "/import/" + batch + "/" + file.name;
        file.format = "wav";
        file.fileSize = 1000 + index;
        file.mtime = 1700000000000 + index;
        file.tags = batch;
        files.push_back (file);
    }
    return files;
}

/** The import side of the crash check: registers batches until killed and appends each
    batch's tag to the report once its commit has returned. */
int batchWriter (const juce::StringArray& args)
{
    LibraryStore store;
    store.open (juce::File (childArgument (args, "db")));
    // Each failing step has its own exit code, 2 to 5, so the code tells where the child stopped.
    if (! store.isOpen())
        return 2;
    const auto round = childArgument (args, "round");
    // Plain write calls have no buffer inside the process, so a line that was written survives
    // SIGKILL. A buffered stream could lose tags of batches already committed.
    const int report = ::open (childArgument (args, "report").toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (report < 0)
        return 3;
    for (int batch = 0; batch < 100000; ++batch)
    {
        const auto tag = "r" + round + "b" + juce::String (batch);
        // A failed batch returns an empty list, so the size tells success from failure.
        if (store.insertPendingBatch (batchFiles (tag, batchSize)).size() != static_cast<size_t> (batchSize))
            return 4;
        const auto line = (tag + "\n").toStdString();
        if (::write (report, line.data(), line.size()) != static_cast<ssize_t> (line.size()))
            return 5;
    }
    ::close (report);
    return 0;
}

// The name must match the one the crash test passes to spawnChildMode.
const ChildMode batchWriterMode ("library-batch-writer", batchWriter);

int crashRounds()
{
    // A few rounds in the ordinary run; TULO_CRASH_CHECK_ROUNDS=200 for a long one by hand.
    if (const char* rounds = std::getenv ("TULO_CRASH_CHECK_ROUNDS"))
        return juce::jmax (1, juce::String (rounds).getIntValue());
    // Gives three rounds of each kind, as odd and even rounds kill at different moments.
    return 6;
}

// Also called while the child may not have created the report yet; a missing file loads as empty
// text and gives an empty list.
juce::StringArray reportedBatches (const juce::File& report)
{
    // Only whole lines: the kill may land between a commit and its line.
    auto text = report.loadFileAsString();
    // With "r1b0", a line break and then "r1b", just "r1b0" is kept.
    text = text.upToLastOccurrenceOf ("\n", false, false);
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST (LibraryStoreCrash, KilledImportLeavesWholeBatchesOnly)
{
    // All rounds share this one database, so each later round works on a file that has already
    // been through the earlier kills.
    LibraryFolder library;
    // A fixed seed repeats the same series of delays on each run, though the child's progress
    // within them still varies.
    juce::Random random (20261227);
    // Collects reported batches over all rounds, so a batch lost in a later round is noticed as
    // well.
    std::map<juce::String, int64_t> expectedAtLeast;

    for (int round = 0; round < crashRounds(); ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        // The round number is in the report's name and in the tags. Without it in the tags, a
        // later round would meet paths that are already registered.
        const auto report = library.folder.getChildFile ("report-" + juce::String (round));
        const auto child = spawnChildMode ("library-batch-writer", { "--db=" + library.file.getFullPathName(), "--report=" + report.getFullPathName(),
                                                                     "--round=" + juce::String (round) });
        // Must hold before the kill below: kill() with 0 or -1 signals whole groups of processes
        // instead of one child.
        ASSERT_GT (child, 0);

        // Half the rounds kill at once, during opening or the first batch; the others once
        // batches are being committed.
        if (round % 2 == 1)
        {
            // Waits for the first complete line, for at most 20 seconds, and stops early if the
            // child has ended.
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;
            while (reportedBatches (report).isEmpty() && juce::Time::getMillisecondCounter() < deadline && ! reapChild (child, false))
                juce::Thread::sleep (2);
        }
        juce::Thread::sleep (random.nextInt (150));
        ::kill (child, SIGKILL);
        // The child is reaped before the database is reopened, so it no longer holds the file.
        reapChild (child, true);

        LibraryStore store;
        store.open (library.file);
        ASSERT_TRUE (store.isOpen());
        RawDatabase db (library.file);
        EXPECT_EQ (db.scalar ("PRAGMA integrity_check"), "ok");

        std::map<juce::String, int64_t> counts;
        // A row reads like "r1b0:500" and is split at the colon into tag and count.
        for (const auto& row : db.column ("SELECT tags || ':' || COUNT(*) FROM samples GROUP BY tags"))
            counts[row.upToFirstOccurrenceOf (":", false, false)] = row.fromFirstOccurrenceOf (":", false, false).getLargeIntValue();
        // Covers batches that were committed but not reported as well: whatever is in the table
        // must be complete.
        for (const auto& [tag, count] : counts)
            EXPECT_EQ (count, batchSize) << tag;
        for (const auto& tag : reportedBatches (report))
        {
            // Looking up a missing tag yields 0, so a lost batch fails the comparison.
            EXPECT_EQ (counts[tag], batchSize) << tag;
            expectedAtLeast[tag] = batchSize;
        }
        for (const auto& [tag, count] : expectedAtLeast)
            EXPECT_EQ (counts[tag], count) << tag;
        if (HasFailure())
            break;
    }
    // Without this, the test could pass without a single reported batch having been checked.
    EXPECT_FALSE (expectedAtLeast.empty());
}

TEST (LibraryReadWhileWriting, ReaderGetsTheLastCommittedRowsAtOnce)
{
    LibraryFolder library;
    LibraryStore store;
    store.open (library.file);
    ASSERT_TRUE (store.isOpen());
    ASSERT_EQ (store.insertPendingBatch (batchFiles ("Committed", 3)).size(), 3u);

    // The import's writer in the middle of a batch.
    RawDatabase writer (library.file);
    // Takes the write lock at once and holds it until the COMMIT below, so the reads in between
    // run against an unfinished write.
    ASSERT_TRUE (writer.exec ("BEGIN IMMEDIATE"));
    ASSERT_TRUE (writer.exec ("INSERT INTO samples (path, name, tags) VALUES ('/import/Open/x.wav', 'x.wav', 'Open')"));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (store.queryRecords ({}).size(), 3u);
    // The first field is empty because no root was added to this library.
    EXPECT_EQ (store.listFolderTags(), (std::vector<LibraryStore::FolderTagRow> { { {}, "Committed" } }));
    EXPECT_FALSE (store.findIdByPath ("/import/Open/x.wav").has_value());
    // Well inside the busy time-out of 5 s that a waiting reader would sit out.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);

    ASSERT_TRUE (writer.exec ("COMMIT"));
    EXPECT_EQ (store.queryRecords ({}).size(), 4u);
}

TEST (LibraryStoreConcurrency, SearchesDuringAnImportSeeWholeBatches)
{
    LibraryFolder library;
    LibraryStore store;
    store.open (library.file);
    ASSERT_TRUE (store.isOpen());

    constexpr int batches = 40;
    constexpr int size = 200;
    std::atomic<bool> finished { false };
    std::atomic<int> failures { 0 };

    // The import thread owns the writer connection, the test's thread the reader.
    std::thread importer ([&]
                          {
                              for (int batch = 0; batch < batches; ++batch)
                              {
                                  const auto ids = store.insertPendingBatch (batchFiles ("b" + juce::String (batch), size));
                                  // Failures are counted in an atomic and checked after the join,
                                  // on the test's own thread.
                                  if (ids.size() != static_cast<size_t> (size))
                                      ++failures;
                                  // Batches 4, 9, up to 39 each remove the batch before them,
                                  // eight removals in all. Removing "b3" must report 200 rows and
                                  // leave "b30" alone.
                                  if (batch % 5 == 4 && store.removeFolder ("b" + juce::String (batch - 1)) != size)
                                      ++failures;
                              }
                              finished = true; });

    size_t lastCount = 0;
    int reads = 0;
    LibraryStore::Query byFolder;
    // Batch 0 is never removed, so its count can only go from 0 to 200.
    byFolder.folderPrefix = juce::String ("b0");
    for (;;)
    {
        // Read before the queries on purpose: once it is true, the pass that follows sees the
        // final state. Read afterwards, the last count could predate the last batch.
        const auto done = finished.load();
        // One statement reads one committed state: every batch in it is whole.
        const auto records = store.queryRecords ({});
        std::map<juce::String, int> perBatch;
        for (const auto& record : records)
            ++perBatch[record.tags.value_or ("")];
        for (const auto& [tag, count] : perBatch)
            EXPECT_EQ (count, size) << tag;
        // A separate statement that may see a later state than the one above, so it is checked on
        // its own.
        const auto folder = store.queryRecords (byFolder).size();
        EXPECT_TRUE (folder == 0 || folder == static_cast<size_t> (size)) << folder;
        lastCount = records.size();
        ++reads;
        if (done || HasFailure())
            break;
    }
    // Nothing between starting the thread and this line may return early, as an ASSERT would:
    // destroying a thread that was not joined ends the program.
    importer.join();

    EXPECT_EQ (failures.load(), 0);
    // 40 batches less 8 removed leaves 32, times 200 rows is 6400.
    EXPECT_EQ (lastCount, static_cast<size_t> ((batches - batches / 5) * size));
    // Two passes mean that the first one began before the import had finished.
    EXPECT_GT (reads, 1);
}
