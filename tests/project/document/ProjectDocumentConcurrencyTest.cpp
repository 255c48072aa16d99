/*
 * Uses the document from several threads at once and checks that saves, published host state and
 * restores stay whole. In the first test one thread decodes the published chunk, a second posts
 * restores to the message thread, and the message thread itself edits, saves and writes host state
 * for sixty rounds. The second test destroys the processor right after a save has started. Both
 * read the written file back as a bundle, the second if there is one.
 */
#include "project/document/DocumentTestSupport.h"
#include "project/format/ContainerReader.h"
#include "project/format/History.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    struct SaveCounter : ProjectDocument::Listener
    {
        void saveFinished (const LoadResult& result) override
        {
            ++finished;
            failures += result.ok ? 0 : 1;
        }
        int finished = 0;
        int failures = 0;
    };
} // namespace

// Host threads read the published state and restore chunks (through the message thread, as
// the host-state hand-off does) while the message thread edits, saves in the background and
// writes host state.
TEST (ProjectDocumentConcurrency, HostStateDuringSavesAndEdits)
{
    DocumentFixture f;
    f.giveSample (0, "stock:kick", 0.5f);
    f.giveSample (1, "stock:snare", 0.3f, 4000, 2);
    SaveCounter saves;
    f.doc().addListener (&saves);

    // Encoded once up front and afterwards read by the setter thread alone, so the buffer needs no
    // lock.
    juce::MemoryBlock seed;
    ASSERT_TRUE (f.doc().writeHostState (seed, 0).ok);

    std::atomic<bool> running { true };
    std::atomic<int> chunksRead { 0 }, restoresPosted { 0 }, restoresApplied { 0 };
    juce::WeakReference<ProjectDocument> weak (&f.doc());
    auto* processor = &f.p();
    auto* documentOnHostThread = &f.doc();

    std::thread getter ([&]
                        {
                            while (running.load())
                            {
                                auto& document = *documentOnHostThread;
                                const auto chunk = document.getStateCache().currentChunk();
                                if (chunk != nullptr)
                                {
                                    // A chunk is counted if it decodes as a bundle, so the final
                                    // count shows that whole chunks were seen and not just bytes.
                                    ProjectBundle bundle;
                                    if (decodeBundleBytes (bundle, chunk->getData(), chunk->getSize(), nullptr).ok)
                                        ++chunksRead;
                                }
                                (void) document.getApplyDepth();
                                (void) document.getSaveProgress();
                                (void) document.storeReferenceSet();
                                (void) document.getHistory();
                                std::this_thread::yield();
                            } });

    std::thread setter ([&]
                        {
                            while (running.load())
                            {
                                auto bundle = std::make_shared<ProjectBundle>();
                                // Lets at most two restores wait at a time, so the message thread
                                // does not fall behind. With three posted and one applied the
                                // difference is 2, and nothing is posted until another has run.
                                // This thread alone raises restoresPosted, so the limit cannot be
                                // overshot.
                                if (decodeBundleBytes (*bundle, seed.getData(), seed.getSize(), nullptr).ok && restoresPosted.load() - restoresApplied.load() < 2)
                                {
                                    ++restoresPosted;
                                    // The bundle is shared with the lambda because this loop moves
                                    // on before it runs. The weak reference covers a document that
                                    // is gone by then.
                                    juce::MessageManager::callAsync ([weak, bundle, processor, &restoresApplied]
                                                                     {
                                                                         if (auto* document = weak.get())
                                                                         {
                                                                             const ProjectDocument::ApplyScope scope (*document);
                                                                             ProjectSerializer::read (*bundle, *processor, nullptr, true);
                                                                         }
                                                                         ++restoresApplied;
                                                                     });
                                }
                                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                            } });

    const auto file = f.root.getChildFile ("race.tulo");
    int savesStarted = 0;
    for (int round = 0; round < 60; ++round)
    {
        juce::ValueTree (f.pad (round % 8).getTree()).setProperty (ids::volume, 0.01 * round, nullptr);
        f.engine().setMasterFaderGain (0.5f + 0.001f * (float) round);
        // A save is tried when none is running, and savesStarted counts the accepted ones, which
        // is the number of outcomes to expect.
        if (! f.doc().isSaving() && f.doc().saveTo (file).ok)
            ++savesStarted;
        juce::MemoryBlock block;
        EXPECT_TRUE (f.doc().writeHostState (block, 0).ok);
        // Lets the posted restores run; without pumping, the setter would stop posting after two.
        test::pumpFor (2);
    }

    running.store (false);
    // Both threads end first, so no restore can be posted after this. The pump then drains what is
    // left, whose callbacks still refer to a counter on this stack.
    getter.join();
    setter.join();
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return saves.finished == savesStarted && restoresApplied.load() == restoresPosted.load(); },
                                  20000));
    EXPECT_EQ (saves.failures, 0);
    EXPECT_GT (savesStarted, 0);
    EXPECT_GT (chunksRead.load(), 0);

    ProjectBundle written;
    EXPECT_TRUE (readBundleFromFile (written, file, nullptr).ok);
    f.doc().removeListener (&saves);
}

// Destroying the document while its save runs waits for the job instead of killing it, and
// the outcome arriving afterwards finds nobody.
TEST (ProjectDocumentConcurrency, DestroyedWhileSaving)
{
    DocumentFixture f;
    // Large, at 200,000 stereo frames, to make it likely that the job is still at work when the
    // processor goes.
    f.giveSample (0, "stock:kick", 0.5f, 200000, 2);
    const auto file = f.root.getChildFile ("late.tulo");
    ASSERT_TRUE (f.doc().saveTo (file).ok);
    f.processor.reset();
    // Delivers whatever the job has posted, now that the document no longer exists.
    test::pumpFor (20);
    // The job either stopped before replacing the target or wrote it whole.
    if (file.exists())
    {
        ProjectBundle written;
        EXPECT_TRUE (readBundleFromFile (written, file, nullptr).ok);
    }
    EXPECT_TRUE (f.root.findChildFiles (juce::File::findFiles, false, "*_temp*").isEmpty());
}
} // namespace tulo::project
