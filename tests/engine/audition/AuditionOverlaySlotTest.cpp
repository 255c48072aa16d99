/*
 * Publishes records into an overlay slot and follows each one from current to retired to
 * reclaimed. A record that is replaced or cleared is only retired. Reclaiming it takes both the
 * end of its grace time and the end of any render that had begun before the swap, which the tests
 * stage by setting the RenderCounters by hand.
 */
#include "engine/audition/AuditionOverlaySlot.h"

#include <gtest/gtest.h>

namespace
{
// A tick at which the grace time of a record retired just now is over.
juce::int64 later() { return tulo::util::highResolutionTicks() + 5000; }
} // namespace

TEST (AuditionOverlaySlot, PublishedRecordCarriesPadBufferRateAndTag)
{
    tulo::AuditionOverlaySlot slot;
    juce::AudioBuffer<float> buffer (1, 8);
    EXPECT_EQ (slot.current(), nullptr);

    slot.publish (5, &buffer, 44100.0, 77);
    const auto* record = slot.current();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->pad, 5);
    EXPECT_EQ (record->buffer, &buffer);
    EXPECT_EQ (record->rate, 44100.0);
    EXPECT_EQ (record->tag, 77);

    slot.clear();
    EXPECT_EQ (slot.current(), nullptr);
    EXPECT_EQ (slot.numRetired(), 1);
    slot.clear();
    EXPECT_EQ (slot.numRetired(), 1) << "clearing an empty slot retires nothing";
}

TEST (AuditionOverlaySlot, RetiredRecordOutlivesGraceAndTheRenderInFlight)
{
    tulo::RenderCounters counters;
    tulo::AuditionOverlaySlot slot;
    slot.setRenderCounters (&counters);
    juce::AudioBuffer<float> buffer (1, 8);

    slot.publish (1, &buffer, 1.0, 1);
    counters.rendersStarted = 4; // three finished renders, and one still reading the record
    counters.rendersFinished = 3;
    slot.publish (2, &buffer, 1.0, 2);

    // At the present tick the grace time alone still holds the record back.
    EXPECT_EQ (slot.countReclaimable (tulo::util::highResolutionTicks()), 0);
    EXPECT_EQ (slot.reclaim (later()), 0) << "a render that had begun before the swap is still running";
    counters.rendersFinished = 4;
    // Counting frees nothing, so the reclaim after it still finds its one record.
    EXPECT_EQ (slot.countReclaimable (later()), 1);
    EXPECT_EQ (slot.reclaim (later()), 1);
    EXPECT_EQ (slot.current()->pad, 2);
}

TEST (AuditionOverlaySlot, ReleaseAllEmptiesTheSlot)
{
    tulo::RenderCounters counters;
    tulo::AuditionOverlaySlot slot;
    slot.setRenderCounters (&counters);
    slot.publish (1, nullptr, 1.0, 1);
    slot.publish (2, nullptr, 1.0, 2);

    slot.releaseAll (false);
    EXPECT_EQ (slot.current(), nullptr);
    EXPECT_EQ (slot.numRetired(), 0);

    slot.publish (3, nullptr, 1.0, 3);
    counters.rendersStarted = 1;
    // One render has started and none has finished, yet the record comes due at the present tick.
    slot.releaseAll (true);
    EXPECT_EQ (slot.reclaim (tulo::util::highResolutionTicks()), 1) << "made due at once";
}
