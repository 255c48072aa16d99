/*
 * Checks when a list of retired objects destroys them: after a grace time, once the render running
 * at retirement has finished, and when the entry's own guard lets go. The fixture gives the list a
 * clock and render counters that a test sets by hand, so no test has to wait.
 */
#include "engine/DeferredReleaseList.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own destruction, to see exactly when the list frees it.
struct Tracked
{
    explicit Tracked (int& counter) : destroyed (counter) {}
    ~Tracked() { ++destroyed; }
    int& destroyed;
};

struct Fixture
{
    juce::int64 now = 1000;
    tulo::RenderCounters counters;
    // The clock captures `this`, so a Fixture must stay where it was built and not be copied or
    // moved.
    tulo::DeferredReleaseList<Tracked> list { &counters, 4000, [this]
                                              { return now; } };
    int destroyed = 0;

    void retire (tulo::DeferredReleaseList<Tracked>::StillInUse guard = {})
    {
        list.retire (std::make_unique<Tracked> (destroyed), std::move (guard));
    }
};
} // namespace

TEST (DeferredReleaseList, FreesOnlyAfterTheGraceTime)
{
    Fixture f;
    f.retire();

    EXPECT_EQ (f.list.collect (f.now + 3999), 0);
    EXPECT_EQ (f.destroyed, 0);
    // Counting frees nothing: the collect that follows still finds the entry.
    EXPECT_EQ (f.list.countExpired (f.now + 4000), 1);
    EXPECT_EQ (f.list.collect (f.now + 4000), 1);
    EXPECT_EQ (f.destroyed, 1);
}

TEST (DeferredReleaseList, ARenderInFlightAtRetirementKeepsTheEntry)
{
    Fixture f;
    f.counters.rendersStarted = 5;
    f.counters.rendersFinished = 4; // render 5 is running
    f.retire();

    EXPECT_EQ (f.list.collect (f.now + 10000), 0);
    f.counters.rendersStarted = 6; // a later render already sees the new pointer
    EXPECT_EQ (f.list.collect (f.now + 10000), 0);
    // Render 6 is still running, but the entry waits only for the five renders started before it
    // was retired.
    f.counters.rendersFinished = 5;
    EXPECT_EQ (f.list.collect (f.now + 10000), 1);
    EXPECT_EQ (f.destroyed, 1);
}

TEST (DeferredReleaseList, GuardsHoldEntriesIndependently)
{
    Fixture f;
    bool firstInUse = true;
    f.retire ([&]
              { return firstInUse; });
    f.retire();

    EXPECT_EQ (f.list.collect (f.now + 5000), 1); // the later entry goes first
    EXPECT_EQ (f.list.size(), 1);
    EXPECT_EQ (f.list.expireAll (false), 0); // the guard still applies
    firstInUse = false;
    EXPECT_EQ (f.list.collect (f.now + 5000), 1);
    EXPECT_EQ (f.destroyed, 2);
}

TEST (DeferredReleaseList, ExpireAllSkipsGraceAndCountersButDrainAllFreesEverything)
{
    Fixture f;
    f.counters.rendersStarted = 3;
    f.retire();
    EXPECT_EQ (f.list.expireAll (false), 1);

    f.retire ([]
              { return true; });
    // A null object adds no entry, so the size below stays 1 even with a guard given.
    f.list.retire (nullptr, []
                   { return true; });
    EXPECT_EQ (f.list.size(), 1);
    // Draining frees the entry although its guard still answers true.
    EXPECT_EQ (f.list.drainAll(), 1);
    EXPECT_EQ (f.destroyed, 2);
}
