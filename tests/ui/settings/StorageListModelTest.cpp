/*
 * Runs the storage list model against real files in a temporary folder. The fixture writes files
 * of a chosen size and age, and `refresh (now)` turns them into rows. A test then ticks rows and
 * calls `deleteSelected`, which passes a question and a delete action to a callback. The rows hold
 * what the last refresh saw, while `referenced` and the files may change after it, and the
 * deletion test relies on that gap.
 */
#include "ui/settings/StorageListModel.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using tulo::StorageListModel;

constexpr juce::int64 minute = 60000;

/** A store folder with finished entries, temp files and a foreign file, each with a set
    modification time relative to `now`. */
struct StoreFolder : ::testing::Test
{
    juce::File folder = tulo::test::createUniqueTemporaryFolder ("tulo-audiostore");
    // Read once, so that file ages and `refresh (now)` share one instant and an age of exactly ten
    // minutes stays exact however slowly the test runs.
    juce::int64 now = juce::Time::currentTimeMillis();
    std::set<juce::String> referenced;
    // Declared after `folder` and `referenced` because members are built in order. The lambda
    // returns a copy of the set as it is at the call, so a later insert is seen without telling
    // the model.
    StorageListModel model { folder, [this]
                             { return referenced; } };

    ~StoreFolder() override { folder.deleteRecursively(); }

    static juce::String hash (char digit) { return juce::String::repeatedString (juce::String::charToString (digit), 32); }

    juce::File write (const juce::String& name, int bytes, juce::int64 ageMs)
    {
        auto file = folder.getChildFile (name);
        juce::MemoryBlock block (static_cast<size_t> (bytes), true);
        file.replaceWithData (block.getData(), block.getSize());
        // Set after the write, which would otherwise stamp the file with the current time.
        file.setLastModificationTime (juce::Time (now - ageMs));
        return file;
    }

    juce::File entry (char digit, int bytes, juce::int64 ageMs) { return write (hash (digit) + ".wav", bytes, ageMs); }
    juce::File temp (const juce::String& tag, juce::int64 ageMs) { return write (hash ('e') + "_temp" + tag + ".wav", 100, ageMs); }

    const StorageListModel::Row* rowFor (const juce::File& file) const
    {
        for (const auto& row : model.rows)
            if (row.file == file)
                return &row;
        return nullptr;
    }

    void select (const juce::File& file)
    {
        for (auto& row : model.rows)
            if (row.file == file)
                row.selected = true;
    }
};
} // namespace

TEST (StorageListModelFormat, ByteSizesUseOneDecimalAboveBytes)
{
    // Bytes run to 1023 and 1024 starts KB: 1536 / 1024 is 1.5. MB is the largest unit here, so
    // 5368709120 / 1048576 is shown as 5120.0 MB.
    const std::vector<std::pair<juce::int64, juce::String>> cases { { 0, "0 B" }, { 512, "512 B" }, { 1023, "1023 B" }, { 1024, "1.0 KB" }, { 1536, "1.5 KB" }, { 1572864, "1.5 MB" }, { 12582912, "12.0 MB" }, { 5368709120, "5120.0 MB" } };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ (tulo::formatByteSize (bytes), text) << bytes;
}

TEST_F (StoreFolder, RowsAreClassifiedAndOrderedFinishedFirstThenLeastRecentlySeen)
{
    const auto recent = entry ('a', 10, 1 * minute);
    const auto old = entry ('b', 20, 40 * 24 * 60 * minute);
    const auto used = entry ('c', 30, 90 * 24 * 60 * minute);
    // The age limit for a temp file includes ten minutes itself: nine is busy, ten may be
    // selected.
    const auto busy = temp ("00000001", 9 * minute);
    const auto free = temp ("00000002", 10 * minute);
    // Neither of these two may appear: one has no hash as its stem, the other has a different
    // extension. So seven files give five rows.
    write ("notes.wav", 5, 0);
    write (hash ('d') + ".txt", 5, 0);
    referenced.insert (hash ('c'));
    referenced.insert (hash ('e'));

    model.refresh (now);
    ASSERT_EQ (model.rows.size(), 5u);
    std::vector<juce::File> order;
    for (const auto& row : model.rows)
        order.push_back (row.file);
    // Finished entries come at 90 days, 40 days and 1 minute, then temp files at 10 and 9 minutes.
    // Being in use doesn't change the place.
    EXPECT_EQ (order, (std::vector<juce::File> { used, old, recent, free, busy }));

    EXPECT_TRUE (rowFor (used)->inUse);
    EXPECT_FALSE (rowFor (used)->selectable);
    EXPECT_FALSE (rowFor (busy)->selectable);
    EXPECT_FALSE (rowFor (busy)->inUse);
    EXPECT_TRUE (rowFor (free)->selectable);
    EXPECT_FALSE (rowFor (free)->inUse) << "a temp file is never in use";
    EXPECT_EQ (rowFor (old)->hash, hash ('b'));
    EXPECT_EQ (rowFor (old)->sizeBytes, 20);

    // Selection survives a refresh by path, and is dropped when the row became in use.
    select (old);
    select (recent);
    referenced.insert (hash ('a'));
    model.refresh (now);
    EXPECT_TRUE (rowFor (old)->selected);
    EXPECT_FALSE (rowFor (recent)->selected);
}

TEST_F (StoreFolder, TheQuestionCountsTheSelectionAndIsOnlyAskedForOne)
{
    const auto one = entry ('a', 1048576, 0);
    const auto two = entry ('b', 524288, 0);
    model.refresh (now);

    auto asked = 0;
    juce::String question;
    const auto confirm = [&] (const juce::String& message, std::function<void()>)
    {
        ++asked;
        question = message;
    };
    model.deleteSelected (confirm);
    EXPECT_EQ (asked, 0);

    select (one);
    model.deleteSelected (confirm);
    EXPECT_EQ (question, "Delete 1 sample (1.0 MB)? Projects that still use them will open with those pads silent. This cannot be undone.");
    // The first tick is still set after the unanswered question, so this one counts both: 1048576
    // + 524288 bytes is 1.5 MB.
    select (two);
    model.deleteSelected (confirm);
    EXPECT_TRUE (question.startsWith ("Delete 2 samples (1.5 MB)? ")) << question;
    EXPECT_TRUE (one.existsAsFile()) << "asking deletes nothing";
}

TEST_F (StoreFolder, DeletionRechecksReferencesAndTempWritesAtTheLastMoment)
{
    const auto gone = entry ('a', 10, 0);
    const auto kept = entry ('b', 10, 0);
    const auto staleTemp = temp ("0000000a", 20 * minute);
    const auto revivedTemp = temp ("0000000b", 20 * minute);
    const auto foreign = write ("notes.wav", 5, 0);
    model.refresh (now);
    for (const auto& file : { gone, kept, staleTemp, revivedTemp })
        select (file);

    std::function<void()> action;
    model.deleteSelected ([&] (const juce::String&, std::function<void()> a)
                          { action = std::move (a); });
    ASSERT_TRUE (action != nullptr);
    // Between the question and the answer the project took up an entry and a save resumed.
    referenced.insert (hash ('b'));
    // The row still dates from when the file was twenty minutes old, so only a fresh look at the
    // disk can spare it.
    revivedTemp.setLastModificationTime (juce::Time::getCurrentTime());
    action();

    EXPECT_FALSE (gone.existsAsFile());
    EXPECT_FALSE (staleTemp.existsAsFile());
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_TRUE (revivedTemp.existsAsFile());
    EXPECT_TRUE (foreign.existsAsFile());
    EXPECT_TRUE (model.lastDeleteOk) << model.lastDeleteError;
    // No refresh is called here: the action has renewed the rows itself, leaving the two spared
    // files without their ticks.
    ASSERT_EQ (model.rows.size(), 2u);
    for (const auto& row : model.rows)
        EXPECT_FALSE (row.selected);
}

TEST (StorageListModelMissing, AMissingOrUnsetFolderListsNothing)
{
    for (const auto& folder : { juce::File(), juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-no-such-store") })
    {
        StorageListModel model (folder, {});
        model.refresh (juce::Time::currentTimeMillis());
        EXPECT_TRUE (model.rows.empty());
    }
}
