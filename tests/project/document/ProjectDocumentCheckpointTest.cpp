/*
 * Tests the checkpoint history of a project: taking, listing, restoring, clearing, saving and
 * reopening it. CheckpointFixture runs jobs inline, puts one sample on pad 0 and starts from an
 * unmodified document; the tests then change pad 2's volume or pad 0's sample to tell one state
 * from another. Restoring first stores the current state as "Before restore", so a restore can
 * itself be undone. Taking returns an empty optional when refused, while restoring returns a
 * result whose message gives the reason.
 */
#include "project/document/DocumentTestSupport.h"
#include "project/format/History.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulo::project
{
namespace
{
    struct CheckpointListener : ProjectDocument::Listener
    {
        void loadFinished (const LoadResult& result) override { loads.push_back (result); }
        std::vector<LoadResult> loads;
    };

    struct CheckpointFixture : test::DocumentFixture
    {
        CheckpointFixture()
        {
            doc().setRunJobsInline (true);
            giveExactSample (0, "stock:kick", 0.5f, 3000);
            // Clears any modified mark left by the setup above, so the tests can check the mark
            // from a known start.
            doc().clearModifiedAfterConstruction();
            doc().addListener (&listener);
        }
        // The listener is a member here and dies before the base fixture does, so the document
        // must let go of it first.
        ~CheckpointFixture() override { doc().removeListener (&listener); }

        /** Samples on the 24-bit grid, so that a stored copy comes back exactly. */
        void giveExactSample (int index, const juce::String& key, float level, int frames)
        {
            auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, frames);
            // Rounds to multiples of 1/8,388,608 (2 to the 23rd): 0.1 scales to 838,860.8 and is
            // kept as 838,861 steps. A float holds such values exactly, so a 24-bit store and
            // reload can be compared sample for sample.
            for (int i = 0; i < frames; ++i)
                buffer->setSample (0, i, std::round (level * std::sin (0.013f * (float) i) * 8388608.0f) / 8388608.0f);
            cache().store (key, std::move (buffer), engine().getSp1200SampleRate());
            pad (index).assignSampleId (key);
        }

        std::vector<float> padAudio (int index)
        {
            const auto* buffer = cache().find (pad (index).getSampleId());
            if (buffer == nullptr)
                return {};
            return { buffer->getReadPointer (0), buffer->getReadPointer (0) + buffer->getNumSamples() };
        }

        // Copies of a ValueTree share one node, so setting the property on the copy edits the
        // pad's own tree. The null undo manager keeps the edit out of undo.
        void setVolume (double v) { juce::ValueTree (pad (2).getTree()).setProperty (ids::volume, v, nullptr); }
        double volume() { return pad (2).getTree()[ids::volume]; }
        std::vector<juce::String> labels()
        {
            std::vector<juce::String> out;
            for (const auto& row : doc().listCheckpoints())
                out.push_back (row.label);
            return out;
        }

        CheckpointListener listener;
    };
} // namespace

TEST (ProjectDocumentCheckpoint, TakingRefusesAnUnchangedProjectAndARepeatedLabel)
{
    CheckpointFixture f;
    const auto first = f.doc().takeCheckpoint ("Clear Bank");
    ASSERT_TRUE (first.has_value());
    EXPECT_FALSE (f.doc().takeCheckpoint ("Swap Pads").has_value()); // nothing changed
    // A real change, so that the refusal that follows can come from the repeated label alone.
    f.setVolume (0.2);
    EXPECT_FALSE (f.doc().takeCheckpoint ("Clear Bank").has_value()); // the same label again
    // With the mark cleared, the check below shows that taking a checkpoint does not set it again.
    f.doc().clearModifiedAfterConstruction();
    const auto second = f.doc().takeCheckpoint ("Swap Pads");
    ASSERT_TRUE (second.has_value());
    EXPECT_GT (*second, *first);
    EXPECT_FALSE (f.doc().isModified());

    const auto rows = f.doc().listCheckpoints();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].id, *second);
    // Ordinals count from the newest row, so a checkpoint's number shifts as others are added,
    // unlike its id.
    EXPECT_EQ (rows[0].ordinal, 1);
    EXPECT_EQ (rows[1].ordinal, 2);
    EXPECT_EQ (rows[1].label, "Clear Bank");
    EXPECT_FALSE (rows[0].audioMissing);
    EXPECT_TRUE (rows[0].createdAt.containsChar ('T'));

    // The processor's capture and take-back are the same verbs.
    f.setVolume (0.3);
    const auto captured = f.p().captureCheckpoint ("Copy Pad");
    ASSERT_TRUE (captured.has_value());
    // A checkpoint can be dropped while it is the newest, and *captured lies on top of *second
    // here. Once dropped, its id is refused and *second is the newest again.
    EXPECT_FALSE (f.p().dropCheckpoint (*second));
    EXPECT_TRUE (f.p().dropCheckpoint (*captured));
    EXPECT_FALSE (f.p().dropCheckpoint (*captured));
    EXPECT_EQ (f.doc().listCheckpoints().front().id, *second);
}

TEST (ProjectDocumentCheckpoint, NothingIsTakenOffTheMessageThreadOrWhileBusy)
{
    CheckpointFixture f;
    // Both start with a value, so an empty optional afterwards proves that the call on the worker
    // returned one.
    std::optional<juce::int32> offThread { 1 };
    std::optional<int> processorOffThread { 1 };
    std::thread worker ([&]
                        {
                            offThread = f.doc().takeCheckpoint ("Off");
                            processorOffThread = f.p().captureCheckpoint ("Off"); });
    worker.join();
    EXPECT_FALSE (offThread.has_value());
    EXPECT_FALSE (processorOffThread.has_value());

    // A pad load in flight: its sample is not in the cache yet.
    auto padTree = juce::ValueTree (f.pad (5).getTree());
    f.pad (5).assignSampleId ("file:/pending.wav");
    padTree.setProperty (ids::loading, true, nullptr);
    EXPECT_FALSE (f.doc().takeCheckpoint ("Busy").has_value());
    // Clears the loading flag and takes the checkpoint in one step; its success shows that the
    // flag was what refused "Busy".
    const auto id = [&]
    {
        padTree.setProperty (ids::loading, false, nullptr);
        return f.doc().takeCheckpoint ("Idle");
    }();
    ASSERT_TRUE (id.has_value());
    padTree.setProperty (ids::loading, true, nullptr);
    EXPECT_EQ (f.doc().restoreCheckpoint (*id).message, "Pad job in progress");
    padTree.setProperty (ids::loading, false, nullptr);

    f.doc().setExporting (true);
    EXPECT_EQ (f.doc().restoreCheckpoint (*id).message, "Export in progress");
    EXPECT_FALSE (f.p().captureCheckpoint ("Export").has_value());
    f.doc().setExporting (false);
    EXPECT_EQ (f.doc().restoreCheckpoint (9999).message, "No such checkpoint");
}

TEST (ProjectDocumentCheckpoint, RestoreBringsBackTheAudioExactlyAndKeepsBeforeRestore)
{
    CheckpointFixture f;
    f.doc().setName ("Keep Me");
    f.setVolume (0.25);
    const auto original = f.padAudio (0);
    ASSERT_FALSE (original.empty());
    const auto id = f.doc().takeCheckpoint ("Clear Bank");
    ASSERT_TRUE (id.has_value());

    f.giveExactSample (0, "stock:snare", 0.9f, 1000);
    f.setVolume (0.75);
    f.doc().setName ("Renamed");
    ASSERT_NE (f.padAudio (0), original);
    ASSERT_TRUE (f.doc().isModified());
    f.listener.loads.clear();

    ASSERT_TRUE (f.doc().restoreCheckpoint (*id).ok);
    EXPECT_EQ (f.padAudio (0), original);
    EXPECT_DOUBLE_EQ (f.volume(), 0.25);
    EXPECT_EQ (f.doc().getName(), "Renamed"); // the project's name and dates stay
    EXPECT_TRUE (f.doc().isModified());
    EXPECT_FALSE (f.doc().isRestoring());
    ASSERT_EQ (f.listener.loads.size(), 1u);
    EXPECT_TRUE (f.listener.loads[0].ok);
    EXPECT_EQ (f.labels(), (std::vector<juce::String> { "Before restore", "Clear Bank" }));

    // Back to the edited project, audio and all.
    const auto before = f.doc().listCheckpoints().front().id;
    ASSERT_TRUE (f.doc().restoreCheckpoint (before).ok);
    EXPECT_DOUBLE_EQ (f.volume(), 0.75);
    EXPECT_EQ (f.padAudio (0).size(), 1000u);
    // "Before restore" is never refused for its label.
    EXPECT_EQ (f.labels().front(), "Before restore");
    // Both restores stored the state they replaced on top of the original checkpoint, which makes
    // 2 + 1 rows.
    EXPECT_EQ (f.labels().size(), 3u);
}

TEST (ProjectDocumentCheckpoint, ClearingKeepsIdsRisingAndMarksTheProject)
{
    CheckpointFixture f;
    const auto first = f.doc().takeCheckpoint ("One");
    f.setVolume (0.1);
    const auto second = f.doc().takeCheckpoint ("Two");
    ASSERT_TRUE (first && second);
    f.doc().clearModifiedAfterConstruction();

    f.doc().clearHistory();
    EXPECT_TRUE (f.doc().listCheckpoints().empty());
    EXPECT_TRUE (f.doc().isModified());
    const auto third = f.doc().takeCheckpoint ("Three");
    ASSERT_TRUE (third.has_value());
    EXPECT_GT (*third, *second);
    // *first went with the cleared history and the newest row is now *third, so the id matches
    // nothing that can be dropped.
    EXPECT_FALSE (f.doc().dropNewestCheckpoint (*first));
}

TEST (ProjectDocumentCheckpoint, CheckpointsSurviveSaveAndReopen)
{
    CheckpointFixture f;
    f.setVolume (0.25);
    const auto original = f.padAudio (0);
    const auto id = f.doc().takeCheckpoint ("Clear Bank");
    f.giveExactSample (0, "stock:snare", 0.9f, 1000);
    f.setVolume (0.75);
    ASSERT_TRUE (f.doc().takeCheckpoint ("Swap Pads").has_value());
    const auto file = f.root.getChildFile ("Beat.tulo");
    ASSERT_TRUE (f.doc().saveTo (file).ok);

    ASSERT_TRUE (f.doc().newProject (false).ok);
    EXPECT_TRUE (f.doc().listCheckpoints().empty());
    ASSERT_TRUE (f.doc().loadFileNow (file).ok);
    EXPECT_EQ (f.labels(), (std::vector<juce::String> { "Swap Pads", "Clear Bank" }));
    EXPECT_EQ (f.doc().listCheckpoints()[1].id, *id);

    ASSERT_TRUE (f.doc().restoreCheckpoint (*id).ok);
    EXPECT_EQ (f.padAudio (0), original);
    EXPECT_DOUBLE_EQ (f.volume(), 0.25);
    f.setVolume (0.5);
    // Row 1 is older than the new checkpoint whichever argument is evaluated first, so the
    // comparison holds either way.
    EXPECT_GT (*f.doc().takeCheckpoint ("After"), f.doc().listCheckpoints()[1].id);
}

TEST (ProjectDocumentCheckpoint, ACheckpointWithoutItsAudioIsNotRestored)
{
    CheckpointFixture f;
    const auto id = f.doc().takeCheckpoint ("Clear Bank");
    ASSERT_TRUE (id.has_value());
    // The document hands out its history as const, so a copy is edited and put back. The blob
    // entries stay under their hashes while their data is dropped, which the list then reports as
    // audioMissing.
    auto unloaded = std::make_shared<History> (*f.doc().getHistory());
    for (auto& [hash, blob] : unloaded->blobs)
        blob.data.reset();
    f.doc().setHistory (unloaded);
    f.setVolume (0.9);
    f.listener.loads.clear();

    EXPECT_TRUE (f.doc().listCheckpoints().front().audioMissing);
    EXPECT_EQ (f.doc().restoreCheckpoint (*id).message, "Checkpoint audio\nmissing");
    // Compares pointers: the refused restore must not have put another history in place of this
    // one.
    EXPECT_EQ (f.doc().getHistory(), std::shared_ptr<const History> (unloaded)); // no "Before restore"
    EXPECT_DOUBLE_EQ (f.volume(), 0.9);
    EXPECT_TRUE (f.listener.loads.empty());
}
} // namespace tulo::project
