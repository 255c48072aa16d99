#include "engine/voice/PadEnvelope.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using tulo::EnvelopeSettings;
using tulo::PadEnvelope;

namespace
{
constexpr double rate = 26040.0;

std::vector<float> run (PadEnvelope& envelope, int samples)
{
    std::vector<float> out;
    for (int i = 0; i < samples; ++i)
        out.push_back (envelope.nextOutput());
    return out;
}

int msToSamples (double ms) { return static_cast<int> (ms * rate / 1000.0); }
} // namespace

TEST (PadEnvelope, AttackRisesToFullLevelInAboutItsTableTime)
{
    for (const auto index : { 4, 8, 20 })
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        envelope.start ({ index, 31, 0, 0 }, 1.0);
        const auto attackMs = PadEnvelope::attackTable[static_cast<size_t> (index)];
        const auto out = run (envelope, msToSamples (attackMs * 2.0 + 50.0));

        EXPECT_EQ (out[0], 0.0f);
        EXPECT_LT (out[static_cast<size_t> (msToSamples (attackMs * 0.3))], 0.9f) << index;
        EXPECT_GT (out.back(), 0.999f) << index;
        EXPECT_EQ (envelope.getStage(), PadEnvelope::Stage::decay);
    }
}

TEST (PadEnvelope, DecayFallsToSustainAndTheLastDecayHolds)
{
    PadEnvelope falling;
    falling.prepare (rate);
    falling.start ({ 0, 10, 15, 0 }, 1.0); // 370 ms towards 15 / 31
    const auto out = run (falling, msToSamples (800.0));
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out.back(), 15.0f / 31.0f, 0.002f);
    EXPECT_EQ (falling.getStage(), PadEnvelope::Stage::sustain);

    PadEnvelope holding;
    holding.prepare (rate);
    holding.start ({ 0, 31, 0, 0 }, 1.0);
    const auto held = run (holding, msToSamples (20000.0));
    EXPECT_EQ (*std::min_element (held.begin(), held.end()), 1.0f);
}

TEST (PadEnvelope, LongRegionsStretchTheDecay)
{
    const auto levelAfter = [] (double regionSeconds)
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        envelope.start ({ 0, 8, 0, 0 }, regionSeconds); // 250 ms
        return run (envelope, msToSamples (250.0)).back();
    };
    EXPECT_EQ (levelAfter (1.0), levelAfter (2.5));
    EXPECT_GT (levelAfter (10.0), levelAfter (2.5) * 10.0f); // four times as long
}

TEST (PadEnvelope, ReleaseIsSilentAfterItsTableTime)
{
    for (const auto index : { 1, 5, 12, 24, 31 })
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        envelope.start ({ 0, 31, 0, index }, 1.0);
        run (envelope, 1000);
        envelope.release();

        const auto releaseMs = PadEnvelope::releaseTable[static_cast<size_t> (index)];
        const auto out = run (envelope, msToSamples (releaseMs) + 2 * 104);
        EXPECT_GT (out[static_cast<size_t> (msToSamples (releaseMs * 0.5))], 0.01f) << index;
        EXPECT_EQ (out.back(), 0.0f) << index;
        EXPECT_TRUE (envelope.isIdle()) << index;
    }

    PadEnvelope instant;
    instant.prepare (rate);
    instant.start ({ 0, 31, 0, 0 }, 1.0);
    instant.release();
    EXPECT_TRUE (instant.isIdle());
    EXPECT_EQ (instant.nextOutput(), 0.0f);
}

TEST (PadEnvelope, ZipperQuantisesTheLevelToStepsOf1Over255)
{
    const auto settledSustain = [] (bool quantise)
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        envelope.setQuantise (quantise);
        envelope.start ({ 0, 0, 10, 0 }, 1.0); // 10 ms down to 10 / 31 = 82.26 / 255
        return run (envelope, msToSamples (300.0)).back();
    };
    EXPECT_NEAR (settledSustain (false), 10.0f / 31.0f, 1.0e-5f);
    EXPECT_NEAR (settledSustain (true), 82.0f / 255.0f, 1.0e-5f);
}

TEST (PadEnvelope, IndicesOutsideTheTablesAreClamped)
{
    EXPECT_EQ (PadEnvelope::attackMsFor (-4), 0.0f);
    EXPECT_EQ (PadEnvelope::decayMsFor (99), 100000.0f);
    EXPECT_EQ (PadEnvelope::releaseMsFor (40), 2000.0f);
    EXPECT_EQ (PadEnvelope::sustainFor (31), 1.0f);
    EXPECT_EQ (PadEnvelope::sustainFor (-1), 0.0f);
}
