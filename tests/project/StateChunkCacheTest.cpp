/*
 * Checks that a cache of encoded project state does again just the work a change calls for: a
 * changed pad is re-encoded, an unchanged project gets its last container back, and a chunk built
 * under a past generation is refused. The tests encode three-pad bundles and read the cache's
 * counters to see what was done. The counters add up over a cache's life, so each test makes its
 * own cache and expects totals across its passes.
 */
#include "project/format/StateChunkCache.h"
#include "project/ContainerTestSupport.h"
#include "project/format/ContainerReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;
using namespace tulo;

namespace
{
// Two calls with different firstToken values differ in the cache key of the first pad alone.
ProjectBundle keyedPads (juce::uint64 firstToken = 1)
{
    std::vector<PadAudioRecord> pads;
    for (int pad = 0; pad < 3; ++pad)
    {
        pads.push_back (test::padRecord (1, pad, test::sineBuffer (2, 1000, 1.0 + pad)));
        pads.back().cacheKey = "pad:B:" + juce::String (pad + 1);
        pads.back().cacheToken = pad == 0 ? firstToken : 1;
    }
    return test::bundleWith (std::move (pads));
}

std::shared_ptr<const juce::MemoryBlock> encodeWith (StateChunkCache& cache, ProjectBundle& bundle)
{
    LoadResult status;
    auto chunk = cache.encodeBundle (bundle, status, 0, std::nullopt);
    EXPECT_TRUE (status.ok) << status.message;
    return chunk;
}
} // namespace

TEST (StateChunkCache, UnchangedProjectReusesTheLastContainer)
{
    StateChunkCache cache;
    auto bundle = keyedPads();
    const auto first = encodeWith (cache, bundle);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cache.getEncodeCount(), 3);
    EXPECT_EQ (cache.getWriteCount(), 1);

    auto again = keyedPads();
    const auto second = encodeWith (cache, again);
    // Compares shared pointers, so the very same block has to come back, not an equal copy.
    EXPECT_EQ (second, first);
    EXPECT_EQ (cache.getEncodeCount(), 3);
    EXPECT_EQ (cache.getReuseCount(), 1);
    EXPECT_EQ (cache.getWriteCount(), 1);

    ProjectBundle back;
    ASSERT_TRUE (decodeBundleBytes (back, second->getData(), second->getSize(), nullptr).ok);
    EXPECT_EQ (back.pads.size(), 3u);
}

TEST (StateChunkCache, ChangedPadAloneIsEncodedAgainAndItsOldEntrySwept)
{
    StateChunkCache cache;
    auto bundle = keyedPads (1);
    encodeWith (cache, bundle);
    auto changed = keyedPads (2);
    changed.pads[0].audio = test::sineBuffer (2, 1000, 9.0);
    const auto chunk = encodeWith (cache, changed);
    // Three encodes in the first pass plus one for the changed pad.
    EXPECT_EQ (cache.getEncodeCount(), 4);
    EXPECT_EQ (cache.getWriteCount(), 2);
    ASSERT_EQ (cache.cachedEntries().size(), 3u);
    for (const auto& entry : cache.cachedEntries())
        EXPECT_NE (entry.key.text, "pad:B:1#1");
}

TEST (StateChunkCache, UnkeyedPadAlwaysRewritesTheContainer)
{
    StateChunkCache cache;
    for (int pass = 1; pass <= 2; ++pass)
    {
        auto bundle = keyedPads();
        // Token 0 leaves the pad unkeyed although its key text is set, and one such pad is enough
        // to force a new container.
        bundle.pads[2].cacheToken = 0;
        encodeWith (cache, bundle);
        EXPECT_EQ (cache.getWriteCount(), pass);
        EXPECT_EQ (cache.getReuseCount(), 0);
    }
    EXPECT_EQ (cache.getEncodeCount(), 4); // the keyed two once, the unkeyed one each pass
}

TEST (StateChunkCache, NanRateNeverHits)
{
    StateChunkCache cache;
    // NaN is unequal to itself, so even the same key object cannot find the entry stored under it.
    const auto key = makeEncodeKey ("pad:A:1", 1, std::numeric_limits<double>::quiet_NaN());
    cache.store (key, EncodedEntry {});
    EXPECT_EQ (cache.find (key), nullptr);
    const auto plain = makeEncodeKey ("pad:A:1", 1, 26040.0);
    cache.store (plain, EncodedEntry {});
    EXPECT_NE (cache.find (plain), nullptr);
}

TEST (StateChunkCache, ChunkFromBeforeAnInvalidationIsNotPublished)
{
    StateChunkCache cache;
    auto chunk = std::make_shared<const juce::MemoryBlock> (10);
    // Read before invalidate(), so it is stale when publishing is tried; the same chunk is
    // accepted with the current generation.
    const auto generation = cache.generation();
    cache.invalidate();
    EXPECT_FALSE (cache.publishIfCurrent (chunk, generation));
    EXPECT_EQ (cache.currentChunk(), nullptr);
    EXPECT_TRUE (cache.publishIfCurrent (chunk, cache.generation()));
    EXPECT_EQ (cache.currentChunk(), chunk);
    cache.invalidate();
    EXPECT_EQ (cache.currentChunk(), nullptr);
}

TEST (StateChunkCache, StoreModeHandsAudioToTheStoreOrFallsBack)
{
    test::TestFolder temp ("tulo-chunk-store-test");
    StateChunkCache cache;
    auto bundle = keyedPads();
    LoadResult status;
    // Starts as true so that the check below proves the call wrote false.
    bool failed = true;
    std::vector<juce::String> hashes;
    const auto chunk = cache.encodeBundle (bundle, status, 1, temp.folder.getChildFile ("AudioStore"), &failed, &hashes);
    ASSERT_TRUE (status.ok);
    EXPECT_FALSE (failed);
    EXPECT_EQ (hashes.size(), 3u);
    EXPECT_EQ (cache.getHashCount(), 3);

    ProjectBundle back;
    const auto root = temp.folder.getChildFile ("AudioStore");
    ASSERT_TRUE (decodeBundleBytes (back, chunk->getData(), chunk->getSize(), &root).ok);
    for (const auto& pad : back.pads)
        EXPECT_FALSE (pad.audioInvalid) << pad.audioProblem;

    // Without a folder the store cannot be used: failed turns true, and the hashes left from the
    // first call are cleared.
    auto again = keyedPads();
    cache.encodeBundle (again, status, 1, std::nullopt, &failed, &hashes);
    EXPECT_TRUE (failed);
    EXPECT_TRUE (hashes.empty());
}
