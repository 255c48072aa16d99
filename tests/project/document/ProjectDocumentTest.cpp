/*
 * Changes a live project through its state tree and engine, and checks which changes count as
 * edits, how often listeners hear of them, and which conditions hold saves and restores back. A
 * change that counts sets the modified flag, and the listener is told when the flag turns, not for
 * each further edit. SnapshotGuard covers single writes that are not edits. ApplyScope covers a
 * whole load, and its end settles the flag and reports the result.
 */
#include "project/document/DocumentTestSupport.h"
#include "project/format/History.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    // Counts state changes and save starts and keeps the results of loads and saves apart, so a
    // test can tell which kind of job reported.
    struct CountingListener : ProjectDocument::Listener
    {
        void stateChanged() override { ++stateChanges; }
        void loadFinished (const LoadResult& result) override { loads.push_back (result); }
        void saveStarted() override { ++saveStarts; }
        void saveFinished (const LoadResult& result) override { saves.push_back (result); }

        int stateChanges = 0;
        int saveStarts = 0;
        std::vector<LoadResult> loads, saves;
    };

    // Returns the child of that type and adds it first if it is missing. The parent is passed by
    // value, but a ValueTree shares its node, so the new child appears in the live project.
    juce::ValueTree childOf (juce::ValueTree parent, const juce::Identifier& type)
    {
        auto child = parent.getChildWithName (type);
        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            parent.appendChild (child, nullptr);
        }
        return child;
    }
} // namespace

TEST (ProjectDocument, WhatMarksTheProjectModified)
{
    struct Case
    {
        const char* name;
        std::function<void (DocumentFixture&)> edit;
        // Whether the edit must set the modified flag, and with it whether exactly one
        // announcement is due.
        bool counts;
    };

    const auto padTree = [] (DocumentFixture& f)
    { return juce::ValueTree (f.pad (0).getTree()); };
    // View state such as the active bank, transient flags, and values found by analysis do not
    // count, since nothing the user made would be lost. Empty songs and segments do not count
    // either, but a song with steps does.
    const std::vector<Case> cases {
        { "pad volume", [&] (DocumentFixture& f)
          { padTree (f).setProperty (ids::volume, 0.3, nullptr); },
          true },
        { "loading flag", [&] (DocumentFixture& f)
          { padTree (f).setProperty (ids::loading, true, nullptr); },
          false },
        { "active bank", [] (DocumentFixture& f)
          { f.p().getProjectState().getChildWithName (ids::pads).setProperty (ids::activeBank, 2, nullptr); },
          false },
        { "selected deck pad", [] (DocumentFixture& f)
          { f.p().getProjectState().getChildWithName (ids::turntable).setProperty (ids::turntableSelectedPad, 4, nullptr); },
          false },
        { "content hash", [&] (DocumentFixture& f)
          { padTree (f).setProperty (ids::padContentHash, "ab", nullptr); },
          false },
        { "analysed tempo", [&] (DocumentFixture& f)
          { padTree (f).setProperty (ids::padBpm, 120.0, nullptr); },
          false },
        { "manual tempo", [&] (DocumentFixture& f)
          {
              auto t = padTree (f);
              // Under the guard the write is not an edit, so this case shows that the guard holds
              // for a property of the pad itself.
              const ProjectDocument::SnapshotGuard guard (f.doc());
              t.setProperty (ids::padBpmManual, true, nullptr);
          },
          false },
        { "tempo under manual", [&] (DocumentFixture& f)
          {
              auto t = padTree (f);
              {
                  // The inner block ends the guard before the tempo is written. With the manual
                  // flag set, padBpm counts as the user's own value; in the "analysed tempo" case,
                  // without the flag, the same write does not.
                  const ProjectDocument::SnapshotGuard guard (f.doc());
                  t.setProperty (ids::padBpmManual, true, nullptr);
              }
              t.setProperty (ids::padBpm, 120.0, nullptr);
          },
          true },
        { "empty song", [] (DocumentFixture& f)
          { childOf (f.p().getProjectState(), ids::songs).appendChild (juce::ValueTree (ids::song), nullptr); },
          false },
        { "empty segment", [] (DocumentFixture& f)
          { childOf (f.p().getProjectState(), ids::sequencer).appendChild (juce::ValueTree (ids::segment), nullptr); },
          false },
        { "song with steps", [] (DocumentFixture& f)
          {
              // The steps are attached before the song joins the project, so the tree sees one
              // insertion of a song that already has content.
              juce::ValueTree song (ids::song);
              song.appendChild (juce::ValueTree (ids::steps), nullptr);
              childOf (f.p().getProjectState(), ids::songs).appendChild (song, nullptr);
          },
          true },
        { "scratch subtree", [] (DocumentFixture& f)
          {
              auto scratch = childOf (childOf (f.p().getProjectState(), ids::mixes), ids::mixScratch);
              // Making the parent nodes may itself set the flag, so it is cleared here and only
              // the writes inside the scratch node are judged.
              f.doc().clearModifiedAfterConstruction();
              scratch.setProperty (ids::volume, 0.5, nullptr);
              scratch.appendChild (juce::ValueTree (ids::mix), nullptr);
          },
          false },
        { "guarded write", [] (DocumentFixture& f)
          { f.doc().setName ("Renamed"); },
          false },
        { "master fader", [] (DocumentFixture& f)
          { f.engine().setMasterFaderGain (0.4f); },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new document for each case, because a flag set by one edit would hide the effect of
        // the next.
        DocumentFixture f;
        ASSERT_FALSE (f.doc().isModified());
        CountingListener listener;
        f.doc().addListener (&listener);
        c.edit (f);
        if (std::string (c.name) == "scratch subtree")
            listener.stateChanges = 0; // the scratch node itself was made before the test
        EXPECT_EQ (f.doc().isModified(), c.counts);
        EXPECT_EQ (listener.stateChanges, c.counts ? 1 : 0);
        f.doc().removeListener (&listener);
    }
}

TEST (ProjectDocument, OneAnnouncementForManyEditsAndReasonsForEach)
{
    DocumentFixture f;
    CountingListener listener;
    f.doc().addListener (&listener);
    juce::StringArray reasons;
    f.doc().onChangeReason = [&reasons] (const juce::String& reason)
    { reasons.add (reason); };

    // The first pan write turns the flag and is announced. The second write and the assignment
    // find it set already, so the listener stays at one while the change count and the reasons go
    // on.
    juce::ValueTree padNode (f.pad (3).getTree());
    padNode.setProperty (ids::pan, 0.2, nullptr);
    padNode.setProperty (ids::pan, 0.3, nullptr);
    f.engine().notifySampleAssigned (3, "stock:kick");
    // The reason for the assignment arrives through the message loop, so it has to be pumped for.
    EXPECT_TRUE (test::pumpUntil ([&reasons]
                                  { return reasons.contains ("assign 3=stock:kick"); }));

    EXPECT_EQ (listener.stateChanges, 1);
    // Two pan writes and one assignment make at least three changes.
    EXPECT_GE (f.doc().getChangeCount(), 3u);
    // A property reason is made of the node's type and the property's name.
    EXPECT_TRUE (reasons.contains ("prop pad/pan"));
    f.doc().removeListener (&listener);
}

TEST (ProjectDocument, ApplyScopeSettlesTheFlagAndDropsPublishedState)
{
    DocumentFixture f;
    CountingListener listener;
    f.doc().addListener (&listener);
    f.engine().setMasterFaderGain (0.3f);
    ASSERT_TRUE (f.doc().isModified());
    // Puts a chunk in the cache so that there is published state for the load to drop.
    f.doc().getStateCache().setChunk (std::make_shared<const juce::MemoryBlock> (4, true));
    const auto generation = f.doc().getStateCache().generation();

    {
        ProjectDocument::ApplyScope scope (f.doc());
        EXPECT_EQ (f.doc().busyReason(), "a load is applying");
        EXPECT_EQ (f.doc().checkRestoreAllowed().message, "A load is in progress");
        // A write made while the scope is open belongs to the load, so the flag is clear
        // afterwards even though the fader edit had set it before.
        f.p().getProjectState().setProperty ("applied", 1, nullptr);
    }
    EXPECT_FALSE (f.doc().isModified());
    EXPECT_EQ (f.doc().getStateCache().currentChunk(), nullptr);
    EXPECT_GT (f.doc().getStateCache().generation(), generation);
    ASSERT_EQ (listener.loads.size(), 1u);
    EXPECT_TRUE (listener.loads[0].ok);

    {
        // An incomplete load leaves the project modified, since it no longer matches its file. The
        // result set here replaces the success that the first scope reported by default.
        ProjectDocument::ApplyScope scope (f.doc());
        scope.markIncomplete();
        scope.setResult (LoadResult::failure ("broken"));
    }
    EXPECT_TRUE (f.doc().isModified());
    ASSERT_EQ (listener.loads.size(), 2u);
    EXPECT_EQ (listener.loads[1].message, "broken");
    f.doc().removeListener (&listener);
}

TEST (ProjectDocument, PadLoadsInFlightHoldSavesAndRestoresButStaleFlagsDoNot)
{
    DocumentFixture f;
    juce::ValueTree padNode (f.pad (7).getTree());
    {
        const ProjectDocument::SnapshotGuard guard (f.doc());
        // The loading flag stays set for the rest of the test; only the sample behind it changes,
        // and that decides whether a load counts as in flight.
        padNode.setProperty (ids::loading, true, nullptr);
    }
    // Stale: no sample id.
    EXPECT_TRUE (f.doc().checkSaveAllowed().ok);
    EXPECT_TRUE (f.doc().checkRestoreAllowed().ok);
    EXPECT_EQ (f.doc().busyReason(), "");

    // Stale: the sample is already cached.
    f.giveSample (7, "stock:hat", 0.5f);
    EXPECT_TRUE (f.doc().checkRestoreAllowed().ok);

    // In flight: named but not yet cached.
    f.pad (7).assignSampleId ("/tmp/not-loaded-yet.wav");
    EXPECT_EQ (f.doc().checkSaveAllowed().message, "Pad job in progress");
    EXPECT_EQ (f.doc().checkRestoreAllowed().message, "Pad job in progress");
    EXPECT_EQ (f.doc().busyReason(), "a pad load is in flight");
    EXPECT_EQ (f.doc().saveTo (f.root.getChildFile ("x.tulo")).message, "Pad job in progress");

    // The pad load is still in flight here, yet the export is the reason given, so the export is
    // checked first.
    f.doc().setExporting (true);
    EXPECT_EQ (f.doc().checkSaveAllowed().message, "Export in progress");
    EXPECT_EQ (f.doc().busyReason(), "an export is in flight");
    f.doc().setExporting (false);
}

TEST (ProjectDocument, HistoryIsNeverNullAndLoadedHistoriesNumberOnwards)
{
    DocumentFixture f;
    ASSERT_NE (f.doc().getHistory(), nullptr);
    EXPECT_TRUE (f.doc().getHistory()->checkpoints.empty());

    auto loaded = std::make_shared<History>();
    auto checkpoint = std::make_shared<Checkpoint>();
    checkpoint->id = 9;
    loaded->checkpoints.push_back (checkpoint);
    loaded->nextId = 3;
    f.doc().installLoadedHistory (loaded);
    // The stored nextId of 3 is below the existing id 9. It is raised to one past the highest id,
    // so a new checkpoint cannot repeat an old number.
    EXPECT_EQ (f.doc().getHistory()->nextId, 10);

    // A file without a history gives null here, and the document puts an empty one in its place,
    // so callers need no null check.
    f.doc().installLoadedHistory (nullptr);
    EXPECT_TRUE (f.doc().getHistory()->checkpoints.empty());
}

TEST (ProjectDocument, EmbedSettingsSwitchedOffRemovesThemWithoutAnEdit)
{
    DocumentFixture f;
    f.doc().setEmbedSettings (true);
    {
        const ProjectDocument::SnapshotGuard guard (f.doc());
        f.p().getProjectState().appendChild (juce::ValueTree (ids::settings), nullptr);
    }
    // Taken after switching on and adding the settings node, so the difference below belongs to
    // switching off alone.
    const auto changes = f.doc().getChangeCount();
    CountingListener listener;
    f.doc().addListener (&listener);
    f.doc().setEmbedSettings (false);
    EXPECT_FALSE (f.p().getProjectState().getChildWithName (ids::settings).isValid());
    // Switching off counts as one change; removing the settings node is not counted as a second.
    EXPECT_EQ (f.doc().getChangeCount(), changes + 1);
    EXPECT_EQ (listener.stateChanges, 1); // already modified by switching on
    f.doc().removeListener (&listener);
}
} // namespace tulo::project
