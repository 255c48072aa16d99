/*
 * Covers what setStateInformation does with the forms a host may hand back: a bundle chunk, the
 * framework's XML form in current and older layouts, and bytes that cannot be read. Most tests
 * edit one fixture, capture or encode its state and restore it into another, then compare the
 * project, the cached chunk and the pending notice. The processor holds a single notice until it
 * is taken, so the tests also depend on how often and in what order it is read. Macro mappings are
 * followed through the same round trip.
 */
#include "processor/HostParamBridge.h"
#include "processor/HostSlotMappingCommand.h"
#include "processor/HostStateDocument.h"
#include "processor/ProcessorTestSupport.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ProjectContainer.h"
#include "state/Identifiers.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

// Looked up afresh on each call, because a restore may put the project on another tree. The handle
// shares its data with the project, so setProperty on the result edits the project itself.
juce::ValueTree metadata (PluginProcessor& p)
{
    return p.getProjectState().getChildWithName (ids::metadata);
}

// Listens to the host state document and keeps a copy of each result, so a test can check both how
// many loads ended and how.
struct LoadLog : tulo::HostStateDocument::Listener
{
    void loadFinished (const tulo::project::LoadResult& result) override { results.push_back (result); }
    std::vector<tulo::project::LoadResult> results;
};

bool beginsWithZipSignature (const juce::MemoryBlock& b)
{
    const auto* bytes = static_cast<const unsigned char*> (b.getData());
    // The size test comes first, so a block shorter than four bytes is never read. The four values
    // are the signature of a zip entry's local header.
    return b.getSize() >= 4 && bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x03 && bytes[3] == 0x04;
}

TEST (HostState, AChunkRestoresTheProjectAndStaysTheCachedChunk)
{
    ProcessorFixture source;
    metadata (source.p()).setProperty (ids::name, "Groove", nullptr);
    source.p().setProjectBpm (133.0);
    const auto chunk = capture (source.p());
    ASSERT_TRUE (beginsWithZipSignature (chunk));
    ASSERT_NE (source.p().getHostStateDocument().getCachedChunk(), nullptr);
    EXPECT_EQ (*source.p().getHostStateDocument().getCachedChunk(), chunk);

    ProcessorFixture target;
    target.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (metadata (target.p())[ids::name].toString(), "Groove");
    EXPECT_DOUBLE_EQ (target.p().getProjectBpm(), 133.0);
    // The restored bytes themselves become the cached chunk, so a host asking next gets back what
    // it gave.
    EXPECT_EQ (*target.p().getHostStateDocument().getCachedChunk(), chunk);
    // This holds only if loading leaves nothing changed that would be written out again.
    EXPECT_EQ (capture (target.p()), chunk) << "get, set, get: the same bytes";
    EXPECT_FALSE (target.p().takePendingNotice().has_value());
}

TEST (HostState, TheFrameworksXmlFormRestoresOnlyAProjectStateTree)
{
    ProcessorFixture f;
    // The smallest tree used here: the root with one metadata child and no pads. The models must
    // still come up on it, which the pad check below confirms.
    juce::ValueTree state (ids::projectState);
    juce::ValueTree meta (ids::metadata);
    meta.setProperty (ids::name, "From XML", nullptr);
    state.appendChild (meta, nullptr);

    juce::MemoryBlock other;
    // Properly wrapped XML whose root tag is not a project's. It is passed over without a notice,
    // unlike the unreadable chunks further down, which leave one.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("somethingElse"), other);
    f.p().setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_NE (metadata (f.p())[ids::name].toString(), "From XML");
    EXPECT_FALSE (f.p().takePendingNotice().has_value());

    juce::MemoryBlock xml;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), xml);
    f.p().setStateInformation (xml.getData(), (int) xml.getSize());
    EXPECT_EQ (metadata (f.p())[ids::name].toString(), "From XML");
    EXPECT_EQ (f.p().getPadManager().getPadParametersByIndex (0) != nullptr, true) << "the models stand on the new tree";
    // The restore brought XML, yet the cached chunk must be a zip container, so it has to be
    // encoded from the restored project.
    const auto cached = f.p().getHostStateDocument().getCachedChunk();
    ASSERT_NE (cached, nullptr) << "never missing, even after a restore without bundle bytes";
    EXPECT_TRUE (beginsWithZipSignature (*cached));
}

TEST (HostState, AnXmlChunkOfTheCurrentLayoutRestoresAsItIsAndAnOldOneMigrates)
{
    ProcessorFixture source;
    // Called for its effect on the tree: the checks below look for a stored segment with index 5,
    // or 6 after migration.
    source.p().getSequencerModel().getSegment (5);
    juce::ValueTree (source.p().getSequencerModel().getSequencerTree()).setProperty (ids::activeSegment, 3, nullptr);
    source.p().getSongModel().getOrCreateSong (2);
    source.p().getProjectState().getChildWithName (ids::songs).setProperty (ids::activeSong, 2, nullptr);
    // A deep copy. The cases copy it again because they alter their trees, and plain ValueTree
    // copies would share one set of data.
    const auto current = source.p().getProjectState().createCopy();

    // Taking the tree by value copies only the handle, so stripping changes the caller's data.
    // That is why a fresh createCopy is passed in.
    const auto withoutPitchModes = [] (juce::ValueTree tree)
    {
        // A std::function, so that the lambda can call itself through the captured reference while
        // it walks down the children.
        std::function<void (juce::ValueTree)> strip = [&strip] (juce::ValueTree node)
        {
            node.removeProperty (ids::pitchMode, nullptr);
            for (auto child : node)
                strip (child);
        };
        strip (tree);
        return tree;
    };
    // Everything but the version property keeps the current layout, so this case shows that the
    // version alone is enough to start a migration.
    const auto withRetiredVersion = [] (juce::ValueTree tree)
    {
        tree.getChildWithName (ids::metadata).setProperty (ids::version, "1.2", nullptr);
        return tree;
    };

    struct Case
    {
        const char* layout;
        juce::ValueTree tree;
        bool migrates;
    };
    const Case cases[] = {
        { "current", current.createCopy(), false },
        { "pads without a pitch mode", withoutPitchModes (current.createCopy()), true },
        { "a retired metadata version", withRetiredVersion (current.createCopy()), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);
        ProcessorFixture f;
        juce::MemoryBlock xml;
        juce::AudioProcessor::copyXmlToBinary (*c.tree.createXml(), xml);
        f.p().setStateInformation (xml.getData(), (int) xml.getSize());

        // Migration moves segment and song indices up by one. The active segment 3 becomes 4,
        // segment 5 becomes 6 and song 2 becomes 3, while a current tree keeps its numbers.
        const auto shift = c.migrates ? 1 : 0;
        const auto sequencer = f.p().getSequencerModel().getSequencerTree();
        EXPECT_EQ (static_cast<int> (sequencer[ids::activeSegment]), 3 + shift);
        const auto segments = sequencer.getChildWithName (ids::segments);
        EXPECT_TRUE (segments.getChildWithProperty (ids::index, 5 + shift).isValid());
        // The index the other outcome would give: 6 for a current tree, 5 for a migrated one.
        // Finding it would mean the shift was wrongly applied or left out.
        EXPECT_FALSE (segments.getChildWithProperty (ids::index, 5 + 1 - shift).isValid());
        const auto songs = f.p().getProjectState().getChildWithName (ids::songs);
        EXPECT_EQ (static_cast<int> (songs[ids::activeSong]), 2 + shift);
        EXPECT_TRUE (songs.getChildWithProperty (ids::index, 2 + shift).isValid());

        const auto notice = f.p().takePendingNotice();
        // An absent notice reads as empty here, so the current layout must restore silently.
        EXPECT_EQ (notice.value_or (""), c.migrates ? "Project updated from format v0." : "");
    }
}

TEST (HostState, ABadChunkLosesNothingAndLeavesItsReasonAsTheNotice)
{
    ProcessorFixture source;
    const auto good = capture (source.p());

    tulo::project::ProjectBundle newer;
    newer.state = source.p().getProjectState().createCopy();
    // It is the minimum reader version that shuts this build out. With format 5 and minimum reader
    // 4, a bundle still loads, as a later test shows.
    newer.formatVersion = newer.minReaderVersion = 5;
    juce::MemoryBlock needsV5;
    ASSERT_TRUE (tulo::project::encodeBundleToMemory (newer, needsV5).ok);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String message; // empty: the container reader's own
    };
    // Half of a good chunk keeps the zip signature but loses the directory at the archive's end,
    // so it fails later than the foreign bytes do. Its wording is left open by the empty message.
    const Case cases[] {
        { "empty", {}, "Not a Tulo project (empty data)" },
        { "foreign", juce::MemoryBlock ("hello, world", 12), "Not a Tulo project (bad container signature)" },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2), {} },
        { "newer reader", needsV5, "Saved by newer Tulo\nneeds v5, reads v4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorFixture f;
        metadata (f.p()).setProperty (ids::name, "Keep me", nullptr);
        // Captured after the rename, so the cached chunk noted next already holds the new name.
        capture (f.p());
        const auto cachedBefore = f.p().getHostStateDocument().getCachedChunk();
        // An undoable edit, so that there is a history for the failed restore to leave alone.
        tulo::HostSlotChange edit;
        edit.slot = 4;
        edit.newInstanceId = "fx.1";
        edit.newParamKey = "mix";
        ASSERT_TRUE (f.p().applyHostSlotMappings ({ edit }, PluginProcessor::MacroEdit::setDefault));
        LoadLog log;
        f.p().getHostStateDocument().addListener (&log);

        f.p().setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());

        const auto notice = f.p().takePendingNotice();
        ASSERT_TRUE (notice.has_value());
        EXPECT_TRUE (notice->endsWith ("\nUpdate Tulo to open it."));
        // With no fixed wording, the notice only has to be longer than its closing line, which
        // means that some reason was given.
        if (c.message.isNotEmpty())
            EXPECT_EQ (*notice, c.message + "\nUpdate Tulo to open it.");
        else
            EXPECT_GT (notice->length(), (int) juce::String ("\nUpdate Tulo to open it.").length());
        ASSERT_EQ (log.results.size(), 1u);
        EXPECT_FALSE (log.results[0].ok);
        // The advice to update belongs to the notice alone. Listeners get the bare reason.
        EXPECT_FALSE (log.results[0].message.contains ("Update Tulo"));
        EXPECT_EQ (metadata (f.p())[ids::name].toString(), "Keep me");
        // Compares the pointers, not the bytes, so encoding an equal chunk anew would fail here
        // too.
        EXPECT_EQ (f.p().getHostStateDocument().getCachedChunk(), cachedBefore);
        EXPECT_TRUE (f.p().getEditHistory().getUndoManager().canUndo()) << "the undo history stays";
        // The log is destroyed before the fixture, so it has to leave the document first.
        f.p().getHostStateDocument().removeListener (&log);
    }
}

TEST (HostState, NoticesAfterARead)
{
    // A null notice stands for the newer-build text, which is too long to repeat in the table.
    struct Case
    {
        int version;
        bool migrated, newer;
        const char* summary;
        const char* notice;
    };
    const juce::String newerText = "\"Beat\" was saved by a newer Tulo. Newer features were kept in the file but not applied by this build. Saving keeps them.";
    const Case cases[] {
        { 2, true, false, "", "Project updated from format v2." },
        { 2, true, false, "Missing audio: Kick. That pad is silent.", "Missing audio: Kick. That pad is silent." },
        { 5, false, true, "", nullptr },
        { 5, false, true, "Missing audio: Kick. That pad is silent.", "" },
        { 4, false, false, "", "" },
    };
    for (const auto& c : cases)
    {
        auto expected = c.notice == nullptr ? newerText : juce::String (c.notice);
        // A newer file with a summary shows both, summary first: the expected text is the missing
        // audio sentence, a space, then newerText. For a migrated file the summary takes the place
        // of the update message instead.
        if (c.newer && juce::String (c.summary).isNotEmpty())
            expected = juce::String (c.summary) + " " + newerText;
        EXPECT_EQ (PluginProcessor::composeRestoreNotice (c.version, c.migrated, c.newer, c.summary, "Beat"), expected) << c.version << " " << c.summary;
    }
}

TEST (HostState, ANewerNoticeReplacesOneNotYetTakenAndAQuietRestoreKeepsIt)
{
    ProcessorFixture f;
    // Three restores in a row: no data, foreign bytes, then a good chunk. The first two each leave
    // a reason and the third leaves none, so the notice found at the end must be the second one's.
    f.p().setStateInformation (nullptr, 0);
    juce::MemoryBlock foreign ("nope", 4);
    f.p().setStateInformation (foreign.getData(), (int) foreign.getSize());

    ProcessorFixture source;
    const auto good = capture (source.p());
    f.p().setStateInformation (good.getData(), (int) good.getSize());

    const auto notice = f.p().takePendingNotice();
    ASSERT_TRUE (notice.has_value());
    EXPECT_TRUE (notice->startsWith ("Not a Tulo project (bad container signature)"));
    EXPECT_FALSE (f.p().takePendingNotice().has_value()) << "taken once";
}

TEST (HostState, ABundleFromANewerBuildSaysSo)
{
    ProcessorFixture source;
    metadata (source.p()).setProperty (ids::name, "Beat", nullptr);
    tulo::project::ProjectBundle newer;
    newer.state = source.p().getProjectState().createCopy();
    newer.name = "Beat";
    // Written in format 5 but readable from version 4 on, so it loads and the notice only informs.
    // The name is set in both the metadata and the bundle, so the text holds whichever is used.
    newer.formatVersion = 5;
    newer.minReaderVersion = 4;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (tulo::project::encodeBundleToMemory (newer, bytes).ok);

    ProcessorFixture f;
    f.p().setStateInformation (bytes.getData(), (int) bytes.getSize());
    const auto notice = f.p().takePendingNotice();
    ASSERT_TRUE (notice.has_value());
    EXPECT_TRUE (notice->startsWith ("\"Beat\" was saved by a newer Tulo."));
}

TEST (HostState, AMacroMapRestoresAsSavedAndAStateWithoutOneStartsAtTheDefaultMap)
{
    const auto targets = [] (PluginProcessor& p)
    {
        juce::StringArray texts;
        // Macro slots count from 1 and the array from 0, so macro 1 is found at index 0.
        for (int macro = 1; macro <= tulo::HostParamBridge::numMacros; ++macro)
            texts.add (p.getHostParamBridge().mappingTextForSlot (macro));
        return texts;
    };
    // Joined as instance, slash, parameter to match mappingTextForSlot. The comparison also needs
    // the default mappings to be listed in macro order.
    juce::StringArray defaults;
    for (const auto& mapping : tulo::HostParamBridge::defaultSlotMappings())
        defaults.add (mapping.instanceId + "/" + mapping.paramKey);

    ProcessorFixture source;
    ASSERT_EQ (targets (source.p()), defaults) << "a new instance";
    ASSERT_TRUE (source.p().mapMacro (1, "pad.5", "pan"));
    // Only the slot is filled in. The empty target is what unmaps macro 2.
    tulo::HostSlotChange clear;
    clear.slot = 2;
    ASSERT_TRUE (source.p().applyHostSlotMappings ({ clear }, PluginProcessor::MacroEdit::clear));
    // The expected map differs from the default in two places: index 0 is macro 1, now on
    // pad.5/pan, and index 1 is macro 2, now empty.
    auto custom = defaults;
    custom.set (0, "pad.5/pan");
    custom.set (1, "");
    const auto chunk = capture (source.p());

    ProcessorFixture target;
    target.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (targets (target.p()), custom) << "an unmapped macro stays unmapped";
    // Macro 1 sits at parameter index 2. The pad number in pad.5 counts from zero, so the name
    // shown to the host says Pad 6.
    EXPECT_EQ (target.p().getHostParamBridge().parameter (2).getName (100), "M1: Pad 6 Pan");

    // A project tree without a macro map: the default map, not the last project's.
    juce::ValueTree state (ids::projectState);
    state.appendChild (juce::ValueTree (ids::metadata), nullptr);
    juce::MemoryBlock xml;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), xml);
    // The target still carries the custom map from the restore above, so finding the defaults
    // afterwards proves that they were put back.
    target.p().setStateInformation (xml.getData(), (int) xml.getSize());
    EXPECT_EQ (targets (target.p()), defaults);
}
} // namespace
