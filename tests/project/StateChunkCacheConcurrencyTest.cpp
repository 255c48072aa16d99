#include "project/format/StateChunkCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tulo::project;

// The host may ask for the state on its own thread while the document encodes and invalidates
// on others: a chunk is published only for the generation it was built under.
TEST (StateChunkCacheConcurrency, PublishedChunksNeverOutliveTheirGeneration)
{
    StateChunkCache cache;
    std::atomic<bool> stop { false };
    std::atomic<int> published { 0 };

    std::thread encoder ([&]
                         {
                             while (! stop.load())
                             {
                                 const auto generation = cache.generation();
                                 auto chunk = std::make_shared<juce::MemoryBlock> (&generation, sizeof (generation));
                                 if (cache.publishIfCurrent (std::move (chunk), generation))
                                     ++published;
                             } });
    std::thread host ([&]
                      {
                          while (! stop.load())
                          {
                              const auto chunk = cache.currentChunk();
                              const auto now = cache.generation();
                              if (chunk != nullptr)
                              {
                                  juce::uint64 built = 0;
                                  std::memcpy (&built, chunk->getData(), sizeof (built));
                                  EXPECT_LE (built, now);
                              }
                          } });

    for (int round = 0; round < 2000; ++round)
    {
        cache.invalidate();
        std::this_thread::yield();
    }
    // With the invalidations over, the encoder's next chunk is current and stays published.
    const auto settled = published.load();
    while (published.load() == settled)
        std::this_thread::yield();
    stop = true;
    encoder.join();
    host.join();

    const auto chunk = cache.currentChunk();
    ASSERT_NE (chunk, nullptr);
    juce::uint64 built = 0;
    std::memcpy (&built, chunk->getData(), sizeof (built));
    EXPECT_EQ (built, cache.generation());

    cache.invalidate();
    EXPECT_EQ (cache.currentChunk(), nullptr);
}
