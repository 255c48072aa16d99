/*
 * Stores constant-valued buffers under string keys and checks lookup, replacement and the release
 * of what was replaced. A store that changes an entry retires the old buffer, and the table that
 * lookups read is replaced and retired as well. collectRetired frees these once the grace time is
 * over, the renders begun before have finished and, for buffers, the guard lets go. The last test
 * runs lookups on a second thread against stores and collection.
 */
#include "engine/cache/SampleCache.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Buffer = juce::AudioBuffer<float>;

// Fills both channels with one value, so two calls with the same arguments give identical audio
// and any single sample identifies the buffer.
std::unique_ptr<Buffer> makeBuffer (int length, float value = 0.5f)
{
    auto buffer = std::make_unique<Buffer> (2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer->getWritePointer (c), value, length);
    return buffer;
}

// A tick past the grace time of anything retired up to now, which leaves the render counters and
// guards to decide.
juce::int64 later() { return tulo::util::highResolutionTicks() + 5000; }
} // namespace

TEST (SampleCache, StoredBufferIsFoundByKeyAndByItsBytes)
{
    tulo::SampleCache cache;
    auto buffer = makeBuffer (100);
    const auto* address = buffer.get();
    const juce::String key = juce::CharPointer_UTF8 ("/samples/Kick \xc3\xa9.wav");

    EXPECT_FALSE (cache.contains (key));
    EXPECT_EQ (cache.sourceRateFor (key), 0.0);
    EXPECT_TRUE (cache.store (key, std::move (buffer), 26040.0).ok);

    EXPECT_TRUE (cache.contains (key));
    EXPECT_EQ (cache.find (key), address);
    EXPECT_EQ (cache.sourceRateFor (key), 26040.0);

    // The audio lookup goes by the key's UTF-8 bytes, so the accented letter must match as its two
    // bytes.
    const auto bytes = key.toStdString();
    const auto found = cache.findForAudio (bytes);
    EXPECT_EQ (found.buffer, address);
    EXPECT_EQ (found.rate, 26040.0);
    // The beginning of a stored key is not a match.
    EXPECT_EQ (cache.findForAudio ("/samples/Kick").buffer, nullptr);
    EXPECT_EQ (cache.findForAudio ("").buffer, nullptr);
}

TEST (SampleCache, IdenticalAudioKeepsTheEntryAndDifferentAudioReplacesIt)
{
    tulo::SampleCache cache;
    auto first = makeBuffer (10);
    const auto* firstAddress = first.get();
    ASSERT_TRUE (cache.store ("a", std::move (first), 44100.0).ok);

    // The same audio under the same settings: voices keep playing the buffer they have.
    EXPECT_TRUE (cache.store ("a", makeBuffer (10), 44100.0).ok);
    EXPECT_EQ (cache.find ("a"), firstAddress);
    EXPECT_EQ (cache.numRetiredBuffers(), 0);

    struct Change
    {
        const char* what;
        std::unique_ptr<Buffer> buffer;
        double rate;
    };
    auto oneChannel = std::make_unique<Buffer> (1, 10);
    oneChannel->clear();
    auto oneSample = makeBuffer (10);
    oneSample->setSample (1, 9, 0.25f);
    Change changes[] = {
        { "length", makeBuffer (20), 44100.0 },
        { "rate", makeBuffer (20), 48000.0 },
        { "channels", std::move (oneChannel), 48000.0 },
        { "samples", std::move (oneSample), 48000.0 },
    };

    int retired = 0;
    // Each change is stored over the one before it, so the retired count climbs by one a row, from
    // 1 to 4.
    for (auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        // The address must be taken before the buffer is moved into the cache.
        const auto* address = change.buffer.get();
        EXPECT_TRUE (cache.store ("a", std::move (change.buffer), change.rate).ok);
        EXPECT_EQ (cache.find ("a"), address);
        EXPECT_EQ (cache.findForAudio ("a").buffer, address);
        EXPECT_EQ (cache.sourceRateFor ("a"), change.rate);
        EXPECT_EQ (cache.numRetiredBuffers(), ++retired);
    }

    cache.incrementGeneration();
    EXPECT_FALSE (cache.isCurrentGeneration ("a"));
    EXPECT_TRUE (cache.store ("a", makeBuffer (10), 48000.0).ok);
    EXPECT_TRUE (cache.isCurrentGeneration ("a")) << "a stale entry is replaced even by the same audio";
    EXPECT_EQ (cache.numRetiredBuffers(), ++retired);

    const auto result = cache.store ("b", nullptr, 1.0);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Null processed buffer");
    EXPECT_FALSE (cache.contains ("b"));
}

TEST (SampleCache, ReplacedBufferWaitsForTheRenderInFlightAndItsGuard)
{
    tulo::RenderCounters counters;
    tulo::SampleCache cache;
    cache.setRenderCounters (&counters);
    bool inUse = true;
    // The factory is given a buffer and returns a test for it; as long as that test answers true,
    // the retired buffer is kept.
    cache.setRetireGuardFactory ([&inUse] (const Buffer*)
                                 { return [&inUse]
                                   { return inUse; }; });

    ASSERT_TRUE (cache.store ("a", makeBuffer (10), 1.0).ok);
    // The first store replaced the empty table. Collecting that one now keeps it out of the counts
    // below.
    cache.collectRetired (later()); // the empty first table
    counters.rendersStarted = 1; // a render began and still holds the old table and buffer
    // The next store brings the same audio at the same rate, which would keep the entry; in a new
    // generation it is replaced, and there is a buffer to retire.
    cache.incrementGeneration();
    ASSERT_TRUE (cache.store ("a", makeBuffer (10), 1.0).ok);

    EXPECT_EQ (cache.collectRetired (tulo::util::highResolutionTicks()), 0) << "grace time first";
    EXPECT_EQ (cache.collectRetired (later()), 0) << "the render in flight has not finished";
    counters.rendersFinished = 1;
    EXPECT_EQ (cache.collectRetired (later()), 1) << "the replaced table goes; the buffer is still played";
    EXPECT_EQ (cache.numRetiredBuffers(), 1);
    inUse = false;
    // With the guard released, the buffer itself is the one item collected.
    EXPECT_EQ (cache.collectRetired (later()), 1);
}

TEST (SampleCache, AudioLookupAllocatesNothing)
{
    tulo::SampleCache cache;
    for (int i = 0; i < 50; ++i)
        cache.store ("sample " + juce::String (i), makeBuffer (4), 1.0);
    // Both keys are built before the counter starts, so that only the lookups are measured. Half
    // of the 1000 lookups use the stored key, hence 500 found.
    const std::string key = "sample 17";
    const std::string missing (1023, 'x');

    tulo::test::AllocationCounter counter;
    int found = 0;
    for (int i = 0; i < 1000; ++i)
        found += cache.findForAudio (i % 2 == 0 ? std::string_view (key) : std::string_view (missing)).buffer != nullptr ? 1 : 0;
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (found, 500);
}

TEST (SampleCache, ReadsTheBasicFormatsAndMp3)
{
    tulo::SampleCache cache;
    // An extension is recognised with or without its leading dot.
    for (const auto* extension : { "wav", ".aiff", "flac", "ogg", "mp3" })
        EXPECT_TRUE (cache.canReadExtension (extension)) << extension;
    EXPECT_FALSE (cache.canReadExtension ("txt"));
}

TEST (SampleCacheConcurrency, LookupsDuringStoresSeeWholeEntries)
{
    tulo::RenderCounters counters;
    tulo::SampleCache cache;
    cache.setRenderCounters (&counters);
    std::atomic<bool> running { true };

    std::thread audio ([&]
                       {
                           while (running.load())
                           {
                               // The start is counted before the first lookup and the finish after
                               // the last read. A buffer read outside that span would not be
                               // protected from collection.
                               counters.rendersStarted.fetch_add (1);
                               for (int i = 0; i < 8; ++i)
                               {
                                   const std::string key { 'k', static_cast<char> ('0' + i) };
                                   const auto found = cache.findForAudio (key);
                                   // Early on, a key may not have been stored yet.
                                   if (found.buffer != nullptr)
                                   {
                                       // A buffer is whole and alive while this render runs.
                                       EXPECT_EQ (found.buffer->getSample (1, found.buffer->getNumSamples() - 1), found.rate);
                                   }
                               }
                               counters.rendersFinished.fetch_add (1);
                           } });

    for (int round = 0; round < 300; ++round)
    {
        cache.incrementGeneration();
        const auto rate = static_cast<double> (round + 1);
        // Every sample holds the rate it is stored with, and whole numbers up to 300 are exact as
        // floats. A lookup that paired one store's buffer with another's rate would fail the
        // comparison on the audio thread.
        cache.store ("k" + juce::String (round % 8), makeBuffer (64 + round, static_cast<float> (rate)), rate);
        cache.collectRetired (later());
    }

    running = false;
    audio.join();
}
