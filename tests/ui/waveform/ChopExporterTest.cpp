/*
 * Runs ChopExporter from regions on a source pad to cached samples on the pads of a target bank.
 * ExportFixture puts a ramp on pad 0 and wires the exporter to the pads, the sample cache and a
 * RecordingCommitter, which stands between exporter and engine so that cuts can be counted and
 * commits made to fail. Results are then read back from the project tree and the cache. Banks hold
 * eight pads, so bank 2 starts at pad 16. The last test goes through exportChopsToBank, which adds
 * the undo step and the bank switch.
 */
#include "ui/waveform/ChopExporter.h"
#include "ui/waveform/ChopExportAction.h"
#include "ui/waveform/ExportCommand.h"

#include "edit/PadEditFixture.h"
#include "edit/SamplePoint.h"
#include "engine/StockKit.h"
#include "project/format/ProjectBundle.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** The engine's committer, with the cuts it was asked for on record and a switch to fail. */
struct RecordingCommitter : ISampleCommitter
{
    explicit RecordingCommitter (ISampleCommitter& engineCommitter) : engine (engineCommitter) {}

    LoadResult commitSampleToPad (const juce::String& key, std::unique_ptr<juce::AudioBuffer<float>> buffer, double rate) override
    {
        // The left test comes first, so commits is counted only while failing is switched on. With
        // failFrom at 0 the first commit fails; with 2, two would pass and the third fail. A
        // failed commit returns before the engine is reached, so nothing is cached by it.
        if (failFrom >= 0 && commits++ >= failFrom)
            return LoadResult::failure (failMessage);
        return engine.commitSampleToPad (key, std::move (buffer), rate);
    }
    void cutPadForCommit (int pad) override
    {
        // Noted in call order before it is passed on, so a test can check both which pads were cut
        // and that none was cut twice.
        cuts.push_back (pad);
        engine.cutPadForCommit (pad);
    }

    ISampleCommitter& engine;
    std::vector<int> cuts;
    // Negative means that no commit is made to fail.
    int failFrom = -1;
    int commits = 0;
    juce::String failMessage;
};

/** A 1,000-frame stereo ramp, so each chop's frames tell where it was cut. */
struct ExportFixture : PadEditFixture
{
    static constexpr int frames = 1000;

    ExportFixture()
    {
        juce::AudioBuffer<float> ramp (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            // Frame i holds i / 1000 on the left and the same value negated on the right, so one
            // sample gives away both its source frame and its channel.
            ramp.setSample (0, i, static_cast<float> (i) / frames);
            ramp.setSample (1, i, -static_cast<float> (i) / frames);
        }
        engine.getSampleCache().store (sourceId, std::make_unique<juce::AudioBuffer<float>> (ramp), padEditRate);
        pad (0).assignSampleId (sourceId);
        // Volume, pitch and channel get values that the tests look for on the target pads, to tell
        // which settings travel with a chop.
        pad (0).setVolume (0.5f);
        pad (0).setPitch (3.0f);
        pad (0).setChannelAssignment (5);
        exporter.setPadManager (&pads);
        exporter.setSampleCache (&engine.getSampleCache());
        exporter.setSampleCommitter (&committer);
        exporter.setCheckpointCapture ([this] (const juce::String& label)
                                       {
                                           // The label is kept for the tests, and the returned 1
                                           // stands in for a checkpoint that was captured.
                                           checkpoints.add (label);
                                           return std::optional<int> (1); });
    }

    void setRegions (std::vector<PadRegion> regions) { pad (0).setRegions (regions); }
    const juce::AudioBuffer<float>* cached (const juce::String& key) { return engine.getSampleCache().find (key); }
    // Reads the id from the project tree and not from the pad's live snapshot, which keeps at most
    // 1023 bytes of it.
    juce::String idOf (int index) { return padTree (index)[ids::sampleId].toString(); }

    juce::String sourceId { "/home/me/drums/Kick.wav#rev" };
    // Declared before the exporter, which holds a pointer to it, so the committer is destroyed
    // after the exporter.
    RecordingCommitter committer { engine };
    ChopExporter exporter;
    juce::StringArray checkpoints;
};

TEST (ChopExporter, ChopsBecomeCachedSamplesOnTheBanksPads)
{
    ExportFixture f;
    // Three shapes of region: one of no length, one with a typed label and one over the whole
    // sample with no label. Positions are fractions of the last frame, 999, so 0.1 is 99.9 and
    // becomes frame 100, and 0.3 is 299.7 and becomes 300.
    f.setRegions ({ { 0.5f, 0.5f, 0, "Chop 1" }, { 0.1f, 0.3f, 1, "Loop-2" }, { 0.0f, 1.0f, 2, {} } });

    const auto result = f.exporter.exportChops (0, 2, false);
    ASSERT_EQ (result.status, ChopExportResult::exported) << result.message;
    EXPECT_EQ (result.count, 3);
    EXPECT_EQ (f.checkpoints, juce::StringArray ("Export Chops C"));

    // Both frame numbers in a key are inclusive. The region of no length at 0.5 is widened to
    // frames 499 and 500, the two-frame minimum.
    const auto key = f.sourceId + "#chop1:499-500";
    EXPECT_EQ (f.idOf (16), key) << "the source's tags come first";
    const auto* chop = f.cached (key);
    ASSERT_NE (chop, nullptr);
    ASSERT_EQ (chop->getNumSamples(), 2);
    // Sample 0 of the chop is source frame 499, and sample 1 is frame 500, negated on the right
    // channel.
    EXPECT_FLOAT_EQ (chop->getSample (0, 0), 0.499f);
    EXPECT_FLOAT_EQ (chop->getSample (1, 1), -0.5f);
    EXPECT_EQ (f.idOf (17), f.sourceId + "#chop2:100-300");
    EXPECT_EQ (f.idOf (18), f.sourceId + "#chop3:0-999");

    EXPECT_EQ (f.pad (16).getPadName(), "Kick-1") << "a generated label gives way to the base name";
    EXPECT_EQ (f.pad (17).getPadName(), "Loop-2") << "a typed label stays";
    EXPECT_EQ (f.pad (18).getPadName(), "Kick-3");
    EXPECT_FLOAT_EQ (static_cast<float> (f.padTree (17)[ids::volume]), 0.5f);
    EXPECT_FLOAT_EQ (static_cast<float> (f.padTree (17)[ids::pitch]), 3.0f);
    EXPECT_NE (static_cast<int> (f.padTree (17)[ids::channelAssignment]), 5) << "the channel stays unless asked for";
    // The source pad's regions describe the whole sample, so they are not carried over to a chop.
    EXPECT_TRUE (f.pad (17).getRegions().empty());
    EXPECT_EQ (f.committer.cuts, (std::vector<int> { 16, 17, 18 }));
    EXPECT_EQ (f.idOf (19), "") << "slots past the chops are left alone";

    // Bank 3 starts at pad 24, so pad 25 takes the second chop. The last argument now asks for the
    // channel to be copied.
    f.exporter.exportChops (0, 3, true);
    EXPECT_EQ (static_cast<int> (f.padTree (25)[ids::channelAssignment]), 5);
}

TEST (ChopExporter, TenRegionsGiveEightChops)
{
    ExportFixture f;
    std::vector<PadRegion> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back ({ 0.05f * (float) i, 0.05f * (float) i + 0.04f, i, {} });
    // The records are put straight into the regions tree instead of through setRegions, and the
    // assert below confirms that the pad really reports ten before the export runs.
    f.pad (0).getRegionsTree().removeAllChildren (nullptr);
    for (const auto& region : ten)
        f.pad (0).getRegionsTree().appendChild (PadParameters::makeRegionTree (region), nullptr);
    ASSERT_EQ (f.pad (0).getRegions().size(), 10u);

    const auto result = f.exporter.exportChops (0, 1, false);
    ASSERT_EQ (result.status, ChopExportResult::exported) << result.message;
    EXPECT_EQ (result.count, 8);
    // Pad 15 is the last of bank 1, so the eighth chop ends the bank and regions nine and ten are
    // dropped.
    EXPECT_TRUE (f.idOf (15).contains ("#chop8:"));
}

TEST (ChopExporter, LongSampleIdsReachTheKeysAndSnapshotsWhole)
{
    ExportFixture f;
    // Longer than the 1023 bytes the live snapshot keeps of an id.
    const auto longId = "/" + juce::String::repeatedString ("folder/", 200) + "Kick.wav";
    // The id is 1 + 200 x 7 + 8 = 1409 bytes long. Were any step to read it from the live
    // snapshot, the key would lose its file name and the chop would be stored under another id.
    ASSERT_GT (longId.getNumBytesAsUTF8(), 1023u);
    f.engine.getSampleCache().store (longId, std::make_unique<juce::AudioBuffer<float>> (*f.cached (f.sourceId)), padEditRate);
    f.pad (0).assignSampleId (longId);
    f.setRegions ({ { 0.1f, 0.2f, 0, {} } });

    ASSERT_EQ (f.exporter.exportChops (0, 1, false).status, ChopExportResult::exported);
    const auto key = longId + "#chop1:100-200";
    EXPECT_EQ (f.idOf (8), key);
    EXPECT_NE (f.cached (key), nullptr);
    // The undo snapshot has to hold the full key as well, or restoring it would point the pad at a
    // sample that the cache does not know.
    EXPECT_EQ (captureExportPadState (f.pad (8), 8).sampleId, key);
    EXPECT_EQ (f.pad (8).getPadName(), "Kick-1");
}

TEST (ChopExporter, EveryRefusalWritesNothing)
{
    // One refused export: arrange spoils the fixture, and the rest is the call to make and the
    // result it must give. Status 1, with an empty message, is expected just for a pad without
    // regions; the other cases expect 2 and a text for the user.
    struct Case
    {
        const char* what;
        std::function<void (ExportFixture&)> arrange;
        int sourcePad, targetBank;
        int status;
        juce::String message;
    };
    // The pads run from 0 to 31 and the banks from 0 to 3, so pad 32 and bank 4 are the first
    // values out of range. Slot numbers in messages count from 1: pad 10 is bank 1's third pad,
    // hence "Target pad 3". In the case that ends at frame 0 the first region is good, so the
    // regions must be checked before the first pad is written. There is no earlier frame to widen
    // the bad one with.
    const std::vector<Case> cases {
        { "no manager", [] (ExportFixture& f)
          { f.exporter.setPadManager (nullptr); },
          0, 1, 2, "Export unavailable" },
        { "no committer", [] (ExportFixture& f)
          { f.exporter.setSampleCommitter (nullptr); },
          0, 1, 2, "Export unavailable" },
        { "pad 32", [] (ExportFixture&) {}, 32, 1, 2, "Export unavailable" },
        { "bank 4", [] (ExportFixture&) {}, 0, 4, 2, "Export unavailable" },
        { "no regions", [] (ExportFixture& f)
          { f.pad (0).clearRegions(); },
          0, 1, 1, "" },
        { "no sample", [] (ExportFixture& f)
          { f.pad (0).assignSampleId ({}); },
          0, 1, 2, "No sample to export" },
        { "not cached", [] (ExportFixture& f)
          { f.pad (0).assignSampleId ("/gone.wav"); },
          0, 1, 2, "Sample unavailable" },
        { "one frame", [] (ExportFixture& f)
          {
              f.engine.getSampleCache().store ("one", std::make_unique<juce::AudioBuffer<float>> (2, 1), padEditRate);
              f.pad (0).assignSampleId ("one");
          },
          0, 1, 2, "Sample too short to export" },
        { "instrument on slot 3", [] (ExportFixture& f)
          { f.padTree (10).appendChild (juce::ValueTree (ids::padInstrument), nullptr); },
          0, 1, 2, "Target pad 3 hosts an instrument - clear it first" },
        { "region ends at frame 0", [] (ExportFixture& f)
          { f.setRegions ({ { 0.2f, 0.4f, 0, {} }, { 0.0f, 0.0f, 1, {} }, {}, {} }); },
          0, 1, 2, "Region too small to export" },
        { "commit fails", [] (ExportFixture& f)
          {
              f.committer.failFrom = 0;
              f.committer.failMessage = "Cache full";
          },
          0, 1, 2, "Cache full" },
        { "commit fails silently", [] (ExportFixture& f)
          { f.committer.failFrom = 0; },
          0, 1, 2, "Export failed" },
    };
    for (const auto& c : cases)
    {
        ExportFixture f;
        // Four good regions make slots 1 to 4 targets, which is why an instrument on slot 3
        // matters. They are set before arrange runs, so that a case can replace or clear them.
        f.setRegions ({ { 0.1f, 0.2f, 0, {} }, { 0.3f, 0.4f, 1, {} }, { 0.5f, 0.6f, 2, {} }, { 0.7f, 0.8f, 3, {} } });
        c.arrange (f);
        // Copied after arrange, so that the case's own changes to the project do not count as
        // writes by the exporter.
        const auto before = f.project.createCopy();
        const auto result = f.exporter.exportChops (c.sourcePad, c.targetBank, true);
        EXPECT_EQ (result.status, c.status) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        EXPECT_TRUE (f.project.isEquivalentTo (before)) << c.what << ": a pad was written";
        // Cutting a voice is heard at once, so a refused export must not do it either.
        EXPECT_TRUE (f.committer.cuts.empty()) << c.what;
    }
}

TEST (ChopExporter, TheAllowanceShortensChopsLongerThanIt)
{
    ExportFixture f;
    // With 1,000 source frames these become frames 0 to 500 and 0 to 50, that is 501 and 51
    // frames.
    f.setRegions ({ { 0.0f, 0.5f, 0, {} }, { 0.0f, 0.05f, 1, {} } });
    // The allowance is asked for by target pad, here pads 8 and 9 of bank 1, and is counted in
    // frames.
    f.exporter.setRegionAllowance ([] (int pad)
                                   { return pad == 8 || pad == 9 ? juce::int64 (100) : juce::int64 (0); });
    ASSERT_EQ (f.exporter.exportChops (0, 1, false).status, ChopExportResult::exported);

    const auto length = f.cached (f.idOf (8))->getNumSamples();
    // The cached chop keeps its full 501 frames; the allowance only moves the pad's end point.
    ASSERT_EQ (length, 501);
    const auto [coarse, fine] = samplePoint::endToCoarseFine (100, length);
    // The end point and its two faders describe one position, so they must agree: 100 / 501 is
    // about 0.2, and the faders come from the same 100 frames.
    EXPECT_FLOAT_EQ (static_cast<float> (f.padTree (8)[ids::endPoint]), 100.0f / 501.0f);
    EXPECT_EQ (static_cast<int> (f.padTree (8)[ids::coarseEndFader]), coarse);
    EXPECT_EQ (static_cast<int> (f.padTree (8)[ids::fineEndFader]), fine);
    // Rules out a fader left at its top position, where the end point is the end of the sample.
    EXPECT_LT (coarse, 127);

    EXPECT_FLOAT_EQ (static_cast<float> (f.padTree (9)[ids::endPoint]), 1.0f) << "51 frames fit 100";
    EXPECT_EQ (static_cast<int> (f.padTree (9)[ids::coarseEndFader]), 127);
    EXPECT_EQ (static_cast<int> (f.padTree (9)[ids::fineEndFader]), 127);
}

TEST (ChopExporter, OneStepUndoesThePadsAndTheBankAndRedoCutsTheVoices)
{
    ExportFixture f;
    f.setRegions ({ { 0.1f, 0.2f, 0, {} }, { 0.3f, 0.4f, 1, {} } });
    // Slot 1 of bank B held a stock sound, with a name, hash, tempo and regions.
    const auto stockId = juce::String ("stock:") + stockKit::entries()[0].fileName;
    f.pad (8).assignSampleId (stockId);
    {
        // A ValueTree is a reference to shared data, so writing through this local changes the
        // pad's own node.
        auto node = f.padTree (8);
        project::setSampleSource (node, stockId);
    }
    f.pad (8).setPadContentHash (1234);
    f.pad (8).setPadName ("Old Kick");
    f.pad (8).setPadBpm (96.0);
    // Regions and cue points are set as well, because an undo that restored just the sample would
    // lose them.
    f.pad (8).setRegions ({ { 0.2f, 0.3f, 4, "Keep" } });
    f.pad (8).setCuePoints ({ { 2, 0.25f } });
    {
        auto node = f.padTree (0);
        project::setSampleSource (node, "/home/me/drums/Kick.wav");
    }
    // Starts from bank 0, so that the switch to bank 1 and the way back on undo can both be seen.
    f.pads.setActiveBank (0);

    const auto notice = exportChopsToBank (f.exporter, f.pads, &f.committer, f.history, 0, 1, false);
    EXPECT_EQ (notice, "Exported 2 chops to Bank B");
    EXPECT_EQ (f.pads.getActiveBank(), 1);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Export Chops");
    EXPECT_EQ (f.padTree (8)[ids::sampleSource].toString(), "/home/me/drums/Kick.wav") << "the chop is the source's sound, not the stock one";
    EXPECT_EQ (f.pad (8).getPadName(), "Kick-1");
    EXPECT_FALSE (f.pad (8).getPadContentHash().has_value());
    // The export itself has already written and cut the pads when its command enters the history.
    // Cutting again there would list 8 and 9 twice.
    EXPECT_EQ (f.committer.cuts, (std::vector<int> { 8, 9 })) << "the first perform cuts nothing more";

    EXPECT_EQ (ExportCommand::captureSnapshot (f.pad (8), 8).sampleId, f.sourceId + "#chop1:100-200");

    // Cleared before each further step, so the list shows the cuts of that step alone.
    f.committer.cuts.clear();
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.pads.getActiveBank(), 0);
    EXPECT_EQ (f.idOf (8), stockId);
    EXPECT_EQ (f.padTree (8)[ids::sampleSource].toString(), stockId);
    EXPECT_EQ (f.pad (8).getPadContentHash(), std::optional<juce::int64> (1234));
    EXPECT_EQ (f.pad (8).getPadName(), "Old Kick");
    EXPECT_DOUBLE_EQ (f.pad (8).getPadBpm(), 96.0);
    EXPECT_EQ (f.pad (8).getRegions(), (std::vector<PadRegion> { { 0.2f, 0.3f, 4, "Keep" } }));
    EXPECT_EQ (f.pad (8).getCuePoints(), (std::vector<PadCuePoint> { { 2, 0.25f } }));
    EXPECT_EQ (f.idOf (9), "");
    EXPECT_EQ (f.committer.cuts, (std::vector<int> { 8, 9 }));
    // Redo gives the pads their chop ids back, and those are of use only while the audio is still
    // stored under them.
    EXPECT_NE (f.cached (f.sourceId + "#chop1:100-200"), nullptr) << "the chops stay cached";

    f.committer.cuts.clear();
    ASSERT_TRUE (f.history.redo());
    EXPECT_EQ (f.pads.getActiveBank(), 1);
    EXPECT_EQ (f.idOf (8), f.sourceId + "#chop1:100-200");
    EXPECT_EQ (f.pad (9).getPadName(), "Kick-2");
    EXPECT_EQ (f.committer.cuts, (std::vector<int> { 8, 9 }));

    // Pad 5 has no regions, which gives a notice of its own and no undo step to take back.
    EXPECT_EQ (exportChopsToBank (f.exporter, f.pads, &f.committer, f.history, 5, 1, false), "No chops to export");
    f.pad (0).setRegions ({ { 0.1f, 0.2f, 0, {} } });
    EXPECT_EQ (exportChopsToBank (f.exporter, f.pads, &f.committer, f.history, 0, 2, false), "Exported 1 chop to Bank C");
    f.pad (0).assignSampleId ({});
    EXPECT_EQ (exportChopsToBank (f.exporter, f.pads, &f.committer, f.history, 0, 2, false), "No sample to export");
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Export Chops");
}
} // namespace
