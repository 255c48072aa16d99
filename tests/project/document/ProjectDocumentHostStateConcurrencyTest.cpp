/*
 * Stresses host state calls against saving and editing at the same time. Two threads run the same
 * loop of capturing and restoring state, while the main thread pumps messages and starts saves
 * between edits. The threads meet it through an atomic counter, which ends the pumping once both
 * are done. Save results gather in a listener and are checked after everything has settled, as is
 * the file left on disk.
 */
#include "processor/ProcessorTestSupport.h"
#include "project/document/DocumentTestSupport.h"
#include "project/format/ContainerReader.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tulo::project
{
namespace
{
    using test::capture;
    using test::DocumentFixture;

    struct SaveLog : ProjectDocument::Listener
    {
        void saveFinished (const LoadResult& result) override { results.push_back (result); }
        std::vector<LoadResult> results;
    };
} // namespace

// The test's own thread is the message thread: it saves and edits while two host threads
// take and give the state, and the save job writes on the document's pool.
TEST (ProjectDocumentHostStateConcurrency, HostThreadsGetAndSetStateDuringASaveJobAndEdits)
{
    DocumentFixture f;
    f.giveSample (0, "stock:kick", 0.5f, 4000);
    f.giveSample (1, "stock:snare", 0.4f, 3000, 2);
    const auto chunk = capture (f.p());
    ASSERT_GT (chunk.getSize(), 4u);

    SaveLog log;
    f.doc().addListener (&log);
    const auto file = f.root.getChildFile ("busy.tulo");

    std::atomic<int> hostsDone { 0 };
    auto host = [&]
    {
        for (int round = 0; round < 8; ++round)
        {
            const auto saved = capture (f.p());
            // An empty capture is skipped, so only real bytes are handed back; the fixed chunk
            // below is set in each round regardless.
            if (saved.getSize() > 0)
                f.p().setStateInformation (saved.getData(), (int) saved.getSize());
            f.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        ++hostsDone;
    };
    std::thread hostA (host), hostB (host);

    int saves = 0, edits = 0;
    EXPECT_TRUE (test::pumpUntil ([&]
                                  {
                                      if (! f.doc().isSaving() && f.doc().saveTo (file).ok)
                                          ++saves;
                                      // Values cycle so that edits keep changing the project:
                                      // volume runs from 0.30 to 0.79 and tempo from 100 to 139.
                                      juce::ValueTree (f.pad (edits % 2).getTree()).setProperty (ids::volume, 0.3 + 0.01 * (edits % 50), nullptr);
                                      f.p().setProjectBpm (100.0 + edits % 40);
                                      ++edits;
                                      return hostsDone.load() == 2; },
                                  60000));
    // Both threads use locals of this test by reference, so they must end before the checks and
    // before those locals go.
    hostA.join();
    hostB.join();
    EXPECT_TRUE (test::pumpUntil ([&]
                                  { return ! f.doc().isSaving(); },
                                  20000));
    test::pumpFor (20);
    // The log is destroyed before the fixture, so it has to be unregistered here.
    f.doc().removeListener (&log);

    EXPECT_GT (saves, 0);
    ASSERT_FALSE (log.results.empty());
    for (const auto& result : log.results)
        EXPECT_TRUE (result.ok) << result.message;
    EXPECT_FALSE (f.p().isRestoreQueued());

    // Whatever the last save wrote is a whole project with both pads' audio.
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    ProjectBundle bundle;
    ASSERT_TRUE (decodeBundleBytes (bundle, written.getData(), written.getSize(), nullptr).ok);
    EXPECT_EQ (bundle.pads.size(), 2u);
    EXPECT_GT (capture (f.p()).getSize(), 4u);
}
} // namespace tulo::project
