/*
 * Checks the checkpoint history from index text to restored project. Index tests build JSON by
 * hand and read it back, while the others go through addCheckpoint(), which turns a snapshot into
 * a checkpoint plus its audio blobs and derives a new History from them. Restoring takes the
 * opposite path, from a checkpoint and its blobs into a ProjectBundle. Within a test, one
 * CheckpointBlobCache is shared by successive builds.
 */
#include "project/format/History.h"
#include "project/ContainerTestSupport.h"
#include "project/format/FormatHelpers.h"
#include "project/format/PadAudioEntry.h"
#include "project/format/StateTreeJson.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

using namespace tulo::project;
using namespace tulo;

namespace
{
// Has the form of a content hash but belongs to no real audio, and its first eight digits,
// 01234567, reappear in a problem text below.
const juce::String kHashA ("0123456789abcdef0123456789abcdef");

// The same text is embedded by checkpointRecord(), so a test can find it there with a literal
// replace and swap in a bad state.
juce::String stateJson()
{
    return writeJsonText (encodeTreeToJson (juce::ValueTree (ids::projectState)), false);
}

// The id goes in unquoted, so a caller chooses its JSON type: 5 gives a number and "\"3\"" gives a
// string.
juce::String checkpointRecord (const juce::String& id, const juce::String& label = "cp")
{
    return "{\"id\":" + id + ",\"label\":\"" + label + "\",\"createdAt\":\"t\",\"engineRate\":26040.0,\"embedSettings\":false,"
           + "\"formatVersion\":4,\"state\":" + stateJson() + ",\"pads\":[]}";
}

juce::String indexWith (const juce::StringArray& records, const juce::String& blobs = {})
{
    return "{\"schemaVersion\":1,\"blobs\":[" + blobs + "],\"checkpoints\":[" + records.joinIntoString (",") + "]}";
}

// Uses EXPECT because a gtest ASSERT can only leave a function that returns void. A null history
// therefore still reaches the caller, after the reader's error has been reported.
std::shared_ptr<History> read (const juce::String& text)
{
    juce::String error;
    auto history = readHistoryIndex (text, error);
    EXPECT_NE (history, nullptr) << error;
    return history;
}

// Two snapshots with the same level and token count as the same project. The level decides the
// audio, and the metadata holds old values that a restore can be checked against.
ProjectBundle snapshotWithPad (float level, juce::uint64 token)
{
    std::vector<PadAudioRecord> pads;
    pads.push_back (test::padRecord (0, 0, test::sineBuffer (1, 800, 2.0, level)));
    pads.back().cacheKey = "pad:A:1";
    // The key is the same in every snapshot, so callers that share a blob cache give each level
    // its own token.
    pads.back().cacheToken = token;
    auto bundle = test::bundleWith (std::move (pads));
    juce::ValueTree metadata (ids::metadata);
    metadata.setProperty (ids::name, "Old name", nullptr);
    metadata.setProperty (ids::createdAt, "2001", nullptr);
    bundle.state.appendChild (metadata, nullptr);
    return bundle;
}

// Works in two steps: buildCheckpoint() fills the checkpoint and its blobs, then withCheckpoint()
// returns a new History, or nothing when it refuses. On a refusal the old history comes back, so
// the failure is reported without an empty optional being read.
History addCheckpoint (const History& history, const ProjectBundle& snapshot, const juce::String& label, CheckpointBlobCache& cache)
{
    Checkpoint checkpoint;
    std::map<juce::String, HistoryBlob> blobs;
    EXPECT_TRUE (buildCheckpoint (snapshot, label, "now", history, nullptr, cache, checkpoint, blobs).ok);
    auto next = History::withCheckpoint (history, checkpoint, blobs, false);
    EXPECT_TRUE (next.has_value());
    return next.value_or (history);
}
} // namespace

TEST (HistoryIndex, ReadingKeepsSixteenValidRecordsInFileOrder)
{
    // Ids run from 20 down to 1, newest first, so the sixteen records kept are 20 to 5 and the
    // next id is 20 + 1 = 21.
    juce::StringArray records;
    for (int id = 20; id >= 1; --id)
        records.add (checkpointRecord (juce::String (id)));
    const auto history = read (indexWith (records));
    ASSERT_EQ (history->checkpoints.size(), 16u);
    EXPECT_EQ (history->checkpoints.front()->id, 20);
    EXPECT_EQ (history->checkpoints.back()->id, 5);
    EXPECT_EQ (history->nextId, 21);
}

TEST (HistoryIndex, BadRecordsAreSkippedSilently)
{
    // An empty type makes the state undecodable as a project, which must cost this record alone
    // and not the whole index.
    const auto badState = checkpointRecord ("6").replace (stateJson(), "{\"type\":\"\",\"props\":{},\"children\":[]}");
    // Ids must be numbers from 1 to 1000000000, so 0, 1000000001 and the quoted 3 drop out. The
    // first record with id 5 wins over its duplicate, and its label of 50 characters is cut to 40.
    const auto history = read (indexWith ({ checkpointRecord ("0"),
                                            checkpointRecord ("1000000001"),
                                            checkpointRecord ("\"3\""),
                                            checkpointRecord ("5", juce::String::repeatedString ("x", 50)),
                                            checkpointRecord ("5", "again"),
                                            badState,
                                            checkpointRecord ("1000000000") },
                                          "{\"hash\":\"" + kHashA + "\",\"bytes\":10}"));
    ASSERT_EQ (history->checkpoints.size(), 2u);
    EXPECT_EQ (history->checkpoints[0]->id, 5);
    EXPECT_EQ (history->checkpoints[0]->label, juce::String::repeatedString ("x", 40));
    EXPECT_EQ (history->checkpoints[1]->id, 1000000000);
    EXPECT_TRUE (history->blobs.empty()); // no checkpoint names the blob
}

TEST (HistoryIndex, WholeIndexFaultsAreReported)
{
    // The last row gives blobs as an object and leaves checkpoints out, and either is enough to
    // lack the arrays the reader needs.
    const struct
    {
        juce::String text;
        juce::String error;
    } cases[] = {
        { "[1]", "index: not a JSON object" },
        { "{\"schemaVersion\":2,\"blobs\":[],\"checkpoints\":[]}", "index: unknown schemaVersion" },
        { "{\"schemaVersion\":1,\"blobs\":{}}", "index: blobs / checkpoints missing" },
    };
    for (const auto& row : cases)
    {
        juce::String error;
        EXPECT_EQ (readHistoryIndex (row.text, error), nullptr);
        EXPECT_EQ (error, row.error);
    }
    // A million nested arrays would exhaust the stack of a parser that recursed without a limit.
    // Only the prefix is compared, so the parser's own wording may change.
    juce::String error;
    EXPECT_EQ (readHistoryIndex (juce::String::repeatedString ("[", 1000000), error), nullptr);
    EXPECT_TRUE (error.startsWith ("index: ")) << error;
}

TEST (HistoryIndex, WritesTheGoldenText)
{
    CheckpointBlobCache cache;
    auto bundle = snapshotWithPad (0.5f, 1);
    // Drops the metadata child, so the state in the expected text is a bare node with no
    // properties or children.
    bundle.state = juce::ValueTree (ids::projectState);
    const auto history = addCheckpoint (History(), bundle, "First", cache);
    const auto& pad = history.checkpoints[0]->pads[0];
    const auto blob = history.blobs.begin()->second;

    // Hash, byte count and CRC are taken from the built checkpoint because they follow from the
    // encoded audio. Everything else, including key order and number format, is spelled out.
    const auto expected = "{\"schemaVersion\":1,\"blobs\":[{\"hash\":\"" + blob.hash + "\",\"bytes\":" + juce::String (blob.bytes)
                          + "}],\"checkpoints\":[{\"id\":1,\"label\":\"First\",\"createdAt\":\"now\",\"engineRate\":26040.0,"
                            "\"embedSettings\":false,\"formatVersion\":4,\"state\":{\"type\":\"projectState\",\"props\":{},\"children\":[]},"
                            "\"pads\":[{\"bank\":0,\"pad\":0,\"engineRate\":26040.0,\"sourceRate\":26040.0,\"channels\":1,"
                            "\"lengthSamples\":800,\"crc32\":\""
                          + hex8 (pad.record.crc32)
                          + "\",\"gainShift\":0,\"edits\":{\"source\":\"stock:test\",\"liveSampled\":false,\"layers\":[]},\"blob\":\""
                          + blob.hash + "\"}]}]}";
    EXPECT_EQ (writeHistoryIndex (history), expected);

    // Reading the text and writing it again must reproduce it exactly, so nothing is lost or
    // reordered on the way.
    const auto reread = read (expected);
    EXPECT_EQ (writeHistoryIndex (*reread), expected);
}

TEST (HistoryOperations, AddingRefusesAnUnchangedProjectAndKeepsSixteen)
{
    CheckpointBlobCache cache;
    History history;
    history = addCheckpoint (history, snapshotWithPad (0.5f, 1), "one", cache);

    // The label and the time differ from the first checkpoint, but only the project content
    // decides whether there is something new to keep.
    Checkpoint same;
    std::map<juce::String, HistoryBlob> blobs;
    ASSERT_TRUE (buildCheckpoint (snapshotWithPad (0.5f, 1), "other label", "later", history, nullptr, cache, same, blobs).ok);
    EXPECT_FALSE (History::withCheckpoint (history, same, blobs, false).has_value());

    // Sixteen more levels, 0.02 to 0.17, follow the first checkpoint. That makes seventeen, so id
    // 1 falls out and ids 17 to 2 remain, each with audio of its own.
    for (int step = 2; step <= 17; ++step)
        history = addCheckpoint (history, snapshotWithPad (0.01f * static_cast<float> (step), static_cast<juce::uint64> (step)), "s", cache);
    ASSERT_EQ (history.checkpoints.size(), 16u);
    EXPECT_EQ (history.checkpoints.front()->id, 17);
    EXPECT_EQ (history.checkpoints.back()->id, 2);
    EXPECT_EQ (history.blobs.size(), 16u); // the oldest blob went with its checkpoint

    // No checkpoint fits in ten bytes, so trimming may empty the history completely, while the
    // default budget removes none of these.
    EXPECT_TRUE (History::trimmedToBytes (history, {}, 10).checkpoints.empty());
    EXPECT_EQ (History::trimmedToBytes (history, {}, History::kDefaultBudgetBytes).checkpoints.size(), 16u);
    const auto without = History::withoutCheckpoint (history, 17);
    EXPECT_EQ (without.findCheckpoint (17), nullptr);
    // Removing a checkpoint also raises the revision, so a holder of the older history can tell
    // that the two differ.
    EXPECT_GT (without.revision, history.revision);
}

TEST (HistoryRestore, RestoresAudioAndKeepsTheCurrentNameAndDates)
{
    CheckpointBlobCache cache;
    const auto original = snapshotWithPad (0.5f, 1);
    auto history = std::make_shared<const History> (addCheckpoint (History(), original, "one", cache));

    auto current = snapshotWithPad (0.1f, 2);
    // A ValueTree is a handle to shared data, so these edits reach current.state without being put
    // back.
    auto metadata = current.state.getChildWithName (ids::metadata);
    metadata.setProperty (ids::name, "Current", nullptr);
    // The checkpoint's metadata has a createdAt of 2001, so its absence after the restore proves
    // that the old date is not brought in.
    metadata.removeProperty (ids::createdAt, nullptr);
    metadata.setProperty (ids::modifiedAt, "2026", nullptr);

    const auto& checkpoint = *history->checkpoints.front();
    // The history is passed twice: by reference as the source of the blobs, and as the shared
    // pointer that the bundle holds afterwards.
    ASSERT_TRUE (applyCheckpointToBundle (current, checkpoint, *history, history, {}).ok);
    const auto restored = current.state.getChildWithName (ids::metadata);
    EXPECT_EQ (restored[ids::name].toString(), "Current");
    EXPECT_FALSE (restored.hasProperty (ids::createdAt));
    EXPECT_EQ (restored[ids::modifiedAt].toString(), "2026");
    ASSERT_EQ (current.pads.size(), 1u);
    ASSERT_NE (current.pads[0].audio, nullptr);
    EXPECT_NEAR (current.pads[0].audio->getMagnitude (0, 0, 800), 0.5f, 1.0e-3f);
    EXPECT_EQ (current.history, history);
}

TEST (HistoryRestore, MissingAudioAndNewProblemsFailOrMark)
{
    CheckpointBlobCache cache;
    auto history = std::make_shared<History> (addCheckpoint (History(), snapshotWithPad (0.5f, 1), "one", cache));
    const auto& checkpoint = *history->checkpoints.front();

    auto bundle = snapshotWithPad (0.2f, 3);
    // The callback sees the restored bundle before it is accepted, and a pad it marks invalid
    // turns the restore into a failure.
    EXPECT_EQ (applyCheckpointToBundle (bundle, checkpoint, *history, history, [] (ProjectBundle& b)
                                        { b.pads[0].audioInvalid = true; })
                   .message,
               "Checkpoint damaged");
    EXPECT_EQ (applyCheckpointToBundle (bundle, checkpoint, *history, nullptr, {}).message, "Checkpoint damaged");

    // Without its blob data the pad needs a receipt.
    auto unloaded = *history;
    // This works on a copy, so the original history keeps its audio loaded.
    for (auto& [hash, blob] : unloaded.blobs)
        blob.data = nullptr;
    EXPECT_TRUE (unloaded.missingAudio (checkpoint));
    EXPECT_EQ (applyCheckpointToBundle (bundle, checkpoint, unloaded, history, {}).message, "Checkpoint audio\nmissing");
    EXPECT_NEAR (bundle.pads[0].audio->getMagnitude (0, 0, 800), 0.2f, 1.0e-3f); // unchanged

    // With a receipt the restore succeeds although the audio is absent. The pad is then marked
    // invalid and unresolved, and the problem names the receipt's hash, not that of the blob.
    auto withReceipt = checkpoint;
    withReceipt.pads[0].record.receipt = Receipt { kHashA, 100 };
    ASSERT_TRUE (applyCheckpointToBundle (bundle, withReceipt, unloaded, history, {}).ok);
    EXPECT_TRUE (bundle.pads[0].audioInvalid);
    EXPECT_TRUE (bundle.pads[0].receiptUnresolved);
    EXPECT_EQ (bundle.pads[0].audioProblem, "receipt missing (01234567)");
}

TEST (HistoryBuild, CarriedPadsNeedAReceiptAndBuffersAreRequired)
{
    CheckpointBlobCache cache;
    Checkpoint out;
    std::map<juce::String, HistoryBlob> blobs;

    auto carried = snapshotWithPad (0.5f, 1);
    // A carried pad is recorded through its receipt and not by encoding its buffer, so the blob
    // takes the receipt's hash and its size of 77 bytes.
    carried.pads[0].carriedOver = true;
    EXPECT_EQ (buildCheckpoint (carried, "x", "t", History(), nullptr, cache, out, blobs).message, "pad A1 is carried without a receipt");
    carried.pads[0].receipt = Receipt { kHashA, 77 };
    ASSERT_TRUE (buildCheckpoint (carried, "x", "t", History(), nullptr, cache, out, blobs).ok);
    EXPECT_EQ (out.pads[0].blob, kHashA);
    EXPECT_EQ (blobs.at (kHashA).bytes, 77);

    auto empty = snapshotWithPad (0.5f, 1);
    empty.pads[0].audio.reset();
    EXPECT_EQ (buildCheckpoint (empty, "x", "t", History(), nullptr, cache, out, blobs).message, "pad A1 has no audio");
    // Banks count from 0 to letters and pads from 0 to numbers starting at 1, so bank 1, pad 2
    // reads B3.
    EXPECT_EQ (padSlotText (1, 2), "B3");
}
