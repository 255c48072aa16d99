/*
 * Checks which bytes the document hands a host: fresh ones after a change, the published ones when
 * nothing changed, and earlier ones while an apply or an offline render is going on. The tests
 * write state through one helper and compare whole blocks, or read the state cache's counters to
 * see whether work was done. A clock moved by hand drives the retry of a failed audio store. Edits
 * and writes come in a strict order, since each expectation depends on what was published last.
 */
#include "project/document/DocumentTestSupport.h"
#include "project/format/ContainerReader.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    struct HostStateFixture : DocumentFixture
    {
        HostStateFixture()
        {
            giveSample (0, "stock:kick", 0.5f);
            giveSample (1, "stock:snare", 0.4f, 3000, 2);
            // Starts the tests unmodified, so the later check of the flag shows that writing host
            // state does not set it.
            doc().clearModifiedAfterConstruction();
            doc().setMillisecondClock ([this]
                                       { return now; });
        }

        // The store base is set by a free function and outlives the fixture, so it is put back for
        // the next test.
        ~HostStateFixture() override { setAudioStoreBase ({}); }

        juce::MemoryBlock write (int mode = 0)
        {
            juce::MemoryBlock block;
            const auto result = doc().writeHostState (block, mode);
            EXPECT_TRUE (result.ok) << result.message;
            return block;
        }

        // Milliseconds read by the document through the lambda above; time stands still unless a
        // test moves it.
        juce::uint32 now = 1000;
    };
} // namespace

TEST (ProjectDocumentHostState, UnchangedProjectGivesTheSameBytesWithoutEncoding)
{
    HostStateFixture f;
    const auto first = f.write();
    ASSERT_GT (first.getSize(), 4u);
    EXPECT_EQ (static_cast<const char*> (first.getData())[0], 'P');
    // Counters are taken after the first write, so a second write that encoded or published again
    // would show up as a difference.
    const auto encodes = f.doc().getStateCache().getEncodeCount();
    const auto writes = f.doc().getStateCache().getWriteCount();

    const auto second = f.write();
    EXPECT_EQ (first, second);
    EXPECT_EQ (f.doc().getStateCache().getEncodeCount(), encodes);
    EXPECT_EQ (f.doc().getStateCache().getWriteCount(), writes);
    ASSERT_NE (f.doc().getStateCache().currentChunk(), nullptr);
    EXPECT_EQ (*f.doc().getStateCache().currentChunk(), second);
    EXPECT_FALSE (f.doc().isModified());

    ProjectBundle bundle;
    ASSERT_TRUE (decodeBundleBytes (bundle, second.getData(), second.getSize(), nullptr).ok);
    EXPECT_EQ (bundle.pads.size(), 2u);
}

TEST (ProjectDocumentHostState, ApplyAndOfflineRenderNeverSnapshot)
{
    HostStateFixture f;
    // The processor publishes its first chunk as it is built, before the fixture's pads.
    const auto seeded = f.doc().getStateCache().currentChunk();
    ASSERT_NE (seeded, nullptr);
    {
        ProjectDocument::ApplyScope scope (f.doc());
        juce::MemoryBlock during;
        EXPECT_TRUE (f.doc().writeHostState (during, 0).ok);
        EXPECT_EQ (during, *seeded) << "the published bytes, not a snapshot of the pads given since";
    }

    const auto before = f.write();
    {
        ProjectDocument::ApplyScope scope (f.doc());
        // Both edits would alter a fresh snapshot, so equal bytes prove that the write inside the
        // scope did not take one.
        juce::ValueTree (f.pad (0).getTree()).setProperty (ids::volume, 0.1, nullptr);
        f.engine().setMasterFaderGain (0.25f);
        EXPECT_EQ (f.write(), before);
    }
    // The apply dropped the published chunk; the one from before it stays in hand.
    EXPECT_EQ (f.doc().getStateCache().currentChunk(), nullptr);
    {
        ProjectDocument::ApplyScope scope (f.doc());
        EXPECT_EQ (f.write(), before);
    }

    // Volume and fader now differ from what the earlier bytes hold, yet rendering offline still
    // returns those. Only the write after rendering ends picks the changes up.
    f.engine().setOfflineRendering (true);
    EXPECT_EQ (f.write(), before);
    f.engine().setOfflineRendering (false);

    const auto after = f.write();
    EXPECT_NE (after, before);
    f.engine().setOfflineRendering (true);
    EXPECT_EQ (f.write(), after);
    f.engine().setOfflineRendering (false);

    // Bytes a restore handed the cache count as published too, through later applies.
    const auto restored = std::make_shared<const juce::MemoryBlock> ("PK\3\4restored", 12);
    f.doc().getStateCache().setChunk (restored);
    {
        // An empty apply comes first, so the next one shows that the restored bytes survive an
        // apply that has already ended.
        ProjectDocument::ApplyScope scope (f.doc());
    }
    {
        ProjectDocument::ApplyScope scope (f.doc());
        EXPECT_EQ (f.write(), *restored);
    }
}

TEST (ProjectDocumentHostState, FailedStoreIsLeftOutForOneInterval)
{
    HostStateFixture f;
    const auto blocker = f.root.getChildFile ("not-a-folder");
    // A plain file used as the store's base leaves no folder to create the store in, so storing
    // fails while the write itself must still succeed.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto storeBase = f.root.getChildFile ("store");

    setAudioStoreBase (blocker);
    f.write (1);
    EXPECT_TRUE (f.doc().storeReferenceSet().empty());

    setAudioStoreBase (storeBase);
    // The failure happened at 1000, so this is one millisecond short of the retry time and the
    // working base must not be used yet. The next step of 1 reaches it exactly.
    f.now += ProjectDocument::storeRetryIntervalMs - 1;
    f.write (1);
    EXPECT_TRUE (f.doc().storeReferenceSet().empty());

    f.now += 1;
    f.write (1);
    EXPECT_EQ (f.doc().storeReferenceSet().size(), 2u);
    EXPECT_TRUE (storeBase.getChildFile ("AudioStore").isDirectory());

    // After a load the store is tried at once.
    f.doc().setStoreReferences (nullptr, {});
    // Fails once more without moving the clock afterwards, so the interval cannot explain the
    // later success; only the apply scope can.
    setAudioStoreBase (blocker);
    f.write (1);
    setAudioStoreBase (storeBase);
    {
        ProjectDocument::ApplyScope scope (f.doc());
    }
    f.write (1);
    EXPECT_EQ (f.doc().storeReferenceSet().size(), 2u);
}

TEST (ProjectDocumentHostState, SerializeToMemoryPublishesWhatItEncodes)
{
    HostStateFixture f;
    juce::MemoryBlock block;
    ASSERT_TRUE (f.doc().serializeToMemory (block).ok);
    ASSERT_NE (f.doc().getStateCache().currentChunk(), nullptr);
    EXPECT_EQ (*f.doc().getStateCache().currentChunk(), block);

    int hookCalls = 0;
    // Installed after the first encode, so the single call counted belongs to the write below.
    f.doc().preSerializeHook = [&hookCalls] (juce::MemoryBlock&, int)
    { ++hookCalls; };
    f.write();
    EXPECT_EQ (hookCalls, 1);
}
} // namespace tulo::project
