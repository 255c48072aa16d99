/*
 * Exports beats, stems and pads through the document and checks the files, notes, names and
 * refusals that come of it. Each verb first passes a gate and its own checks and may refuse at
 * once with a message; otherwise it starts a job, and finish() brings back the outcome. Beat and
 * stem renders borrow the engine, and expectEngineGivenBack() checks for its return, while a pad
 * export leaves it running. The written WAV files are decoded, so the outcome is not the sole
 * evidence.
 */
#include "project/document/ExportDocumentSupport.h"

#include "effects/chain/EffectChain.h"
#include "processor/ChannelRoutingModel.h"
#include "project/document/ExportPlan.h"
#include "state/BankMultiMode.h"
#include "state/PadGroupModel.h"

#include <map>

namespace tulo::project
{
namespace
{
    using test::decodeWav;
    using test::ExportDocumentFixture;

    /** Points the temporary folder, where stems are staged, at one of the test's own. */
    struct PrivateTempFolder
    {
        int stemsFolders() const { return temp.getFolder().getNumberOfChildFiles (juce::File::findDirectories, "tulo-stems-*"); }

        test::ScopedFolderVariable temp { "TMPDIR", "tulo-tmp" };
    };

    /** The zip's entries by name, each decoded. */
    std::map<juce::String, test::DecodedWav> unzip (const juce::File& zip, const juce::File& into)
    {
        // The map keeps the entries sorted by name, so the name lists in the tests do not depend
        // on the order inside the zip.
        std::map<juce::String, test::DecodedWav> entries;
        juce::ZipFile archive (zip);
        EXPECT_TRUE (archive.uncompressTo (into).wasOk());
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto name = archive.getEntry (i)->filename;
            entries[name] = decodeWav (into.getChildFile (name));
        }
        return entries;
    }

    std::vector<juce::String> namesOf (const std::map<juce::String, test::DecodedWav>& entries)
    {
        std::vector<juce::String> names;
        for (const auto& [name, wav] : entries)
            names.push_back (name);
        return names;
    }
} // namespace

TEST (ProjectDocumentExport, SettingsChooseTheFileRateAndDepth)
{
    struct Case
    {
        int rateSetting, bitsSetting;
        double rate;
        int bits, frames;
    };
    // Settings outside the supported values fall back: a rate of 22,050 becomes 44,100, and depths
    // of 8 and 32 become 24. The length in seconds stays the same, as 128,000 / 48,000 and 117,600
    // / 44,100 are both 2.667.
    for (const auto& c : { Case { 48000, 16, 48000.0, 16, 128000 }, Case { 22050, 8, 44100.0, 24, 117600 },
                           Case { 44100, 32, 44100.0, 24, 117600 } })
    {
        ExportDocumentFixture f;
        f.giveSample (0, "test:hit", 0.4f);
        f.setting (ids::exportSampleRate, c.rateSetting);
        f.setting (ids::exportBitDepth, c.bitsSetting);
        const auto file = f.folder.file ("beat.wav");
        ASSERT_TRUE (f.doc().recordBeat (file).ok);
        // The export counts as running until finish() is called, so a second export and a save can
        // be refused in between.
        EXPECT_TRUE (f.doc().isExporting());
        EXPECT_EQ (f.doc().recordBeat (f.folder.file ("other.wav")).message, "Export in progress");
        EXPECT_EQ (f.doc().saveTo (f.root.getChildFile ("p.tulo")).message, "Export in progress");

        const auto& outcome = f.finish();
        ASSERT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.title, "Record Beat");
        EXPECT_EQ (outcome.subtitle, "beat");
        EXPECT_EQ (outcome.files, juce::Array<juce::File> { file });
        EXPECT_EQ (f.listener.started, std::vector<juce::String> { "Record Beat|beat" });
        const auto wav = decodeWav (file);
        EXPECT_EQ (wav.rate, c.rate) << c.rateSetting;
        EXPECT_EQ (wav.bits, c.bits) << c.bitsSetting;
        EXPECT_EQ (wav.audio.getNumSamples(), c.frames);
        EXPECT_GT (wav.audio.getMagnitude (0, wav.audio.getNumSamples()), 0.05f);
        EXPECT_EQ (f.folder.fileCount(), 1);
        f.expectEngineGivenBack();
    }
    EXPECT_EQ (exportRateForSetting (0), 44100.0);
    EXPECT_EQ (exportBitDepthForSetting (0), 24);
}

// The export plays the chains the project holds, even an edit the live chain has not taken yet.
TEST (ProjectDocumentExport, TheRenderRebuildsTheChainsFromTheProject)
{
    ExportDocumentFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    // The chain is bound and rebuilt while the node is empty, so the slot added later is in the
    // project's tree but not yet in the live chain.
    auto node = juce::ValueTree (ids::masterEffects);
    f.p().getProjectState().appendChild (node, nullptr);
    f.engine().getMasterChain().bindTree (node);
    f.engine().getMasterChain().rebuildFromTree();

    auto peakOfExport = [&f] (const juce::String& name)
    {
        EXPECT_TRUE (f.doc().recordBeat (f.folder.file (name)).ok);
        EXPECT_TRUE (f.finish().ok);
        const auto wav = decodeWav (f.folder.file (name));
        return wav.audio.getMagnitude (0, wav.audio.getNumSamples());
    };
    const auto open = peakOfExport ("open.wav");

    juce::ValueTree slot (ids::effectSlot);
    slot.setProperty (ids::slotIndex, 0, nullptr);
    slot.setProperty (ids::effectType, "gain", nullptr);
    slot.setProperty (ids::effectInstanceId, (juce::int64) 4242, nullptr);
    slot.setProperty (ids::bypass, false, nullptr);
    slot.setProperty (ids::wetDry, 1.0, nullptr);
    juce::ValueTree params (ids::effectParams);
    params.setProperty ("gain", -40.0, nullptr);
    slot.appendChild (params, nullptr);
    // No rebuildFromTree() follows, so the export has to build the chain from the tree itself for
    // the gain to be heard.
    node.appendChild (slot, nullptr);

    const auto attenuated = peakOfExport ("quiet.wav");
    // Keeps the comparison meaningful, as a silent first export would say nothing about
    // attenuation. A gain of -40 dB is a factor of 0.01, well below the limit of 0.05.
    EXPECT_GT (open, 0.05f);
    EXPECT_LT (attenuated, open * 0.05f);
}

TEST (ProjectDocumentExport, NotesTellOfGroupsOnOtherOutputsAndTheDeck)
{
    // The same routing is tried with four device outputs and with two; with two, no group is noted
    // as missing from the mix and the deck's note stands alone.
    for (const auto outputs : { 4, 2 })
    {
        ExportDocumentFixture f ({ { 0, 0 }, { 1, 960 } });
        f.giveSample (0, "test:a", 0.4f);
        f.giveSample (1, "test:b", 0.4f);
        f.pad (0).setMixGroup (1);
        f.pad (1).setMixGroup (2);
        // Pad groups are numbered from 1 while the routing channels count from 0, so groups 1 and
        // 2 are channels 0 and 1.
        f.p().getChannelRoutingModel().setChannelOutput (0, 2, 2);
        f.p().getChannelRoutingModel().setChannelOutput (1, 2, 2);
        f.p().setDeviceOutputChannels (outputs);
        f.engine().setRoutedChannelsStayInMain (false);
        f.engine().setTurntableEngaged (true);

        ASSERT_TRUE (f.doc().recordBeat (f.folder.file ("beat.wav")).ok);
        const auto& outcome = f.finish();
        ASSERT_TRUE (outcome.ok) << outcome.message;
        const auto expected = outputs == 4 ? juce::StringArray { "2 grp not in mix", "Deck not exported" }
                                           : juce::StringArray { "Deck not exported" };
        EXPECT_EQ (outcome.notes, expected) << outputs;
        f.engine().setTurntableEngaged (false);
    }
}

TEST (ProjectDocumentExport, ClippedIsNotedOnSuccessOnly)
{
    ExportDocumentFixture f;
    f.storeSample ("test:loud", 1.5f, 26040);
    f.pad (0).assignSampleId ("test:loud");

    ASSERT_TRUE (f.doc().exportPad (0, f.folder.file ("loud.wav")).ok);
    const auto loud = f.finish();
    ASSERT_TRUE (loud.ok) << loud.message;
    EXPECT_GT (loud.clippedSamples, 0);
    EXPECT_EQ (loud.notes, juce::StringArray { "Clipped!" });

    // The same clipping, but the disk fills up: no "Clipped!" on a failure.
    {
        // Even at two channels of 16 bits, 16,384 bytes hold no more than 4,096 frames, far fewer
        // than the pad's 26,040, so the write fails part way.
        const test::FileSizeLimit limit (16384);
        ASSERT_TRUE (f.doc().exportPad (0, f.folder.file ("full.wav")).ok);
        const auto full = f.finish();
        EXPECT_FALSE (full.ok);
        EXPECT_EQ (full.message, "Could not write full.wav");
        EXPECT_GT (full.clippedSamples, 0);
        EXPECT_TRUE (full.notes.isEmpty());
    }
    EXPECT_FALSE (f.folder.file ("full.wav").exists());
    EXPECT_EQ (f.folder.fileCount(), 1);
}

TEST (ProjectDocumentExport, StemsPerGroupAreZippedBesideTheMasterAllOneLength)
{
    // Each pair is a pad and the tick it is played at. A group gets a stem if it has a pad with
    // both a sample and an event: group 1 has both, and so has group 3, though its sample is
    // silent. Group 5 is not played and group 6 has no sample, which leaves two stems.
    ExportDocumentFixture f ({ { 0, 0 }, { 2, 960 }, { 6, 1920 } });
    f.giveSample (0, "test:kick", 0.4f);
    f.pad (0).setPadName ("Kick");
    f.pad (0).setMixGroup (1);
    f.p().getPadGroupModel().setGroupName (1, "Drums");
    f.storeSample ("test:silent", 0.0f);
    f.pad (2).assignSampleId ("test:silent");
    f.pad (2).setMixGroup (3);
    f.giveSample (5, "test:unplayed", 0.4f); // content, but no event plays it
    f.pad (5).setMixGroup (5);
    f.pad (6).setMixGroup (6); // played, but empty

    const auto zip = f.folder.file ("Beat-stems.zip");
    ASSERT_TRUE (f.doc().exportStems (zip).ok);
    const auto& outcome = f.finish();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    EXPECT_EQ (outcome.title, "Export Stems");
    // The master is in the zip as well but is not counted as a stem.
    EXPECT_EQ (outcome.stemCount, 2);
    EXPECT_EQ (outcome.files, juce::Array<juce::File> { zip });
    EXPECT_EQ (f.folder.fileCount(), 1);

    const test::ExportFolder unpacked;
    const auto entries = unzip (zip, unpacked.folder);
    // A stem carries its group's number in two digits and then the group's name, or "Group 3"
    // where none was set.
    EXPECT_EQ (namesOf (entries), (std::vector<juce::String> { "Beat-stems/01-Drums.wav", "Beat-stems/03-Group 3.wav", "Beat-stems/master.wav" }));
    for (const auto& [name, wav] : entries)
    {
        ASSERT_TRUE (wav.ok) << name;
        EXPECT_EQ (wav.audio.getNumSamples(), 117600) << name;
    }
    EXPECT_GT (entries.at ("Beat-stems/01-Drums.wav").audio.getMagnitude (0, 117600), 0.05f);
    EXPECT_LT (entries.at ("Beat-stems/03-Group 3.wav").audio.getMagnitude (0, 117600), 1.0e-3f);
    f.expectEngineGivenBack();
}

TEST (ProjectDocumentExport, StemsPerPadNameTheirSlotsAndAMultiModePadPlaysAsItsSource)
{
    // Banks hold eight pads, so pads 8 to 15 are bank index 1: pad 10 is B3 and pad 12 is B5.
    ExportDocumentFixture f ({ { 0, 0 }, { 12, 960 } });
    f.addHit (10, 1920);
    f.setting (ids::stemsExportMode, 1);
    f.giveSample (0, "test:kick", 0.4f);
    f.pad (0).setPadName ("Kick");
    f.giveSample (10, "test:source", 0.4f);
    auto* bank = f.p().getPadManager().getBankMultiMode (1);
    ASSERT_NE (bank, nullptr);
    // Turns the bank into levels of pad 10, so pad 12 sounds although it was given no sample of
    // its own.
    bank->applyState (BankMultiMode::makeMultiLevelState (f.pad (10), 2));
    ASSERT_NE (bank->getActiveMode(), 0);

    const auto zip = f.folder.file ("pads.zip");
    ASSERT_TRUE (f.doc().exportStems (zip).ok);
    const auto& outcome = f.finish();
    ASSERT_TRUE (outcome.ok) << outcome.message;
    const test::ExportFolder unpacked;
    const auto entries = unzip (zip, unpacked.folder);
    // Pad 12 gets no stem of its own. The number in a name is the pad index plus one, followed by
    // the slot and, where it has been set, the pad's name.
    EXPECT_EQ (namesOf (entries), (std::vector<juce::String> { "pads/01-A1-Kick.wav", "pads/11-B3.wav", "pads/master.wav" }));
    for (const auto& [name, wav] : entries)
        EXPECT_EQ (wav.audio.getNumSamples(), 117600) << name;
    const auto& source = entries.at ("pads/11-B3.wav").audio;
    const auto& master = entries.at ("pads/master.wav").audio;
    EXPECT_GT (source.getMagnitude (0, 117600), 0.05f);
    // The bank's other pad (tick 960, frame 29,400) is heard in the source pad's stem.
    EXPECT_NEAR (source.getMagnitude (0, 29000, 3000), master.getMagnitude (0, 29000, 3000), 0.1f);
}

TEST (ProjectDocumentExport, APadLeavesAtItsOwnRateWithMonoOnBothSides)
{
    ExportDocumentFixture f;
    // Differs from the sample's rate, so a file that followed the export setting would be caught.
    f.setting (ids::exportSampleRate, 48000);
    auto mono = std::make_unique<juce::AudioBuffer<float>> (1, 3200);
    for (int i = 0; i < 3200; ++i)
        mono->setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    f.cache().store ("test:mono", std::move (mono), 32000.0);
    f.pad (0).assignSampleId ("test:mono");
    f.doc().setExportFolderOverride (f.folder.folder.getFullPathName());

    const auto pads = f.folder.folder.getChildFile ("Pads");
    // The second pass exports the same pad again and must get a new name instead of replacing the
    // first file.
    for (const auto* expected : { "A1.wav", "A1-2.wav" })
    {
        // The cache may have moved the sample to the engine's rate meanwhile: the file takes
        // whatever rate the sample has when the export starts, never the export setting.
        const auto sampleRate = f.cache().sourceRateFor ("test:mono");
        const auto sampleLength = f.cache().find ("test:mono")->getNumSamples();
        // Were the two rates equal, the rate check below could pass for the wrong reason.
        ASSERT_NE (sampleRate, 48000.0);
        ASSERT_TRUE (f.doc().exportPadToPadsFolder (0).ok);
        const auto& outcome = f.finish();
        ASSERT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.title, "Export Pad");
        EXPECT_EQ (outcome.files, juce::Array<juce::File> { pads.getChildFile (expected) });
        const auto wav = decodeWav (pads.getChildFile (expected));
        ASSERT_TRUE (wav.ok) << expected;
        EXPECT_EQ (wav.rate, sampleRate);
        EXPECT_EQ (wav.channels, 2);
        EXPECT_EQ (wav.audio.getNumSamples(), sampleLength);
        EXPECT_EQ (wav.integers[0], wav.integers[1]);
        EXPECT_GT (wav.audio.getMagnitude (0, 0, sampleLength), 0.45f);
    }
    // A pad export leaves the engine running.
    EXPECT_FALSE (f.p().isRenderingSuspended());
}

TEST (ProjectDocumentExport, GateRefusesInItsOrder)
{
    ExportDocumentFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    // Four obstacles are set up together and then removed one by one, so each message shows which
    // check comes first: running export, save, sampling, recording.
    auto& sampling = f.engine().getSamplingCapture();
    sampling.reset();
    sampling.setWaitForThreshold (true);
    ASSERT_TRUE (sampling.isActive());
    f.engine().setRecordArmed (true);
    // Has to start before setExporting (true), since a running export refuses saves.
    ASSERT_TRUE (f.doc().saveTo (f.root.getChildFile ("busy.tulo")).ok);
    f.doc().setExporting (true);

    const auto file = f.folder.file ("beat.wav");
    EXPECT_EQ (f.doc().recordBeat (file).message, "Export in progress");
    f.doc().setExporting (false);
    // The save must still count as running here, so the pump that lets it finish comes after this
    // check.
    EXPECT_EQ (f.doc().exportStems (file).message, "A save is in progress");
    ASSERT_TRUE (test::pumpUntil ([&f]
                                  { return ! f.doc().isSaving(); },
                                  10000));
    EXPECT_EQ (f.doc().exportPad (0, file).message, "Stop sampling first");
    sampling.setWaitForThreshold (false);
    EXPECT_EQ (f.doc().exportPadToPadsFolder (0).message, "Stop recording first");
    f.engine().setRecordArmed (false);
    EXPECT_TRUE (f.doc().checkExportAllowed().ok);
    EXPECT_EQ (f.folder.fileCount(), 0);
    EXPECT_TRUE (f.listener.started.empty());
}

TEST (ProjectDocumentExport, RefusalsTouchNoFile)
{
    ExportDocumentFixture f;
    f.giveSample (0, "test:hit", 0.4f);
    const auto blocker = f.folder.file ("not-a-folder");
    blocker.replaceWithText ("x");

    struct Case
    {
        std::function<LoadResult()> verb;
        juce::String message;
    };
    auto& d = f.doc();
    // An empty file, a name with "_temp" in it, the pad indexes 32 and -1, and pad 3, which was
    // given no sample, are each refused before a job starts.
    const std::vector<Case> cases {
        { [&d]
          { return d.recordBeat ({}); },
          "No file" },
        { [&d]
          { return d.exportStems ({}); },
          "No file" },
        { [&d, &f]
          { return d.recordBeat (f.folder.file ("beat_temp1a2b.wav")); },
          "Choose a new name" },
        { [&d, &f]
          { return d.exportPad (0, f.folder.file ("pad_temp0.wav")); },
          "Choose a new name" },
        { [&d, &f]
          { return d.exportPad (32, f.folder.file ("pad.wav")); },
          "No sample on pad" },
        { [&d, &f]
          { return d.exportPad (3, f.folder.file ("pad.wav")); },
          "No sample on pad" },
        { [&d]
          { return d.exportPadToPadsFolder (-1); },
          "No sample on pad" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.verb().message, c.message);
    EXPECT_TRUE (f.listener.started.empty());

    // A target that cannot be opened fails through the job with the writer's text.
    ASSERT_TRUE (d.recordBeat (blocker.getChildFile ("beat.wav")).ok);
    const auto& outcome = f.finish();
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.message, "Could not create not-a-folder");
    EXPECT_TRUE (outcome.notes.isEmpty());
    EXPECT_EQ (f.folder.fileCount(), 1);
    f.expectEngineGivenBack();

    // An empty project has no length.
    juce::ValueTree (f.p().getSequencerModel().getSegmentsTree()).removeAllChildren (nullptr);
    EXPECT_EQ (d.recordBeat (f.folder.file ("empty.wav")).message, "Nothing to export");
    EXPECT_EQ (d.exportStems (f.folder.file ("empty.zip")).message, "Nothing to export");
    EXPECT_EQ (f.folder.fileCount(), 1);
    EXPECT_FALSE (d.isExporting());
    EXPECT_FALSE (f.p().isRenderingSuspended());
}

TEST (ProjectDocumentExport, CancelMidStemsLeavesNothingAndKeepsTheOldTarget)
{
    // Declared before the fixture and so destroyed after it: the stems are staged in this folder
    // for as long as the document exists.
    const PrivateTempFolder temp;
    ExportDocumentFixture f;
    // At 64 bars the render is long enough for the cancel to land in the middle of it.
    f.p().getSequencerModel().getSegment (1).setLengthBars (64);
    f.giveSample (0, "test:hit", 0.4f);
    const auto zip = f.folder.file ("Beat-stems.zip");
    zip.replaceWithText ("old");

    ASSERT_TRUE (f.doc().exportStems (zip).ok);
    EXPECT_EQ (temp.stemsFolders(), 1); // the stems folder
    // Progress above 2 percent shows that the work is under way, so the cancel does not merely
    // stop a job that had not begun.
    ASSERT_TRUE (test::pumpUntil ([&f]
                                  { return f.doc().getExportProgress() > 0.02f; },
                                  20000));
    f.doc().cancelExport();
    const auto& outcome = f.finish();
    EXPECT_FALSE (outcome.ok);
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_EQ (outcome.message, "Export cancelled");
    EXPECT_TRUE (outcome.files.isEmpty());
    EXPECT_EQ (zip.loadFileAsString(), "old");
    EXPECT_EQ (f.folder.fileCount(), 1);
    EXPECT_EQ (temp.stemsFolders(), 0);
    f.expectEngineGivenBack();
}
} // namespace tulo::project
