/*
 * Checks the pad envelope's timing, levels and rounding by collecting its gains sample by sample
 * or in runs. An envelope is prepared with the sample rate, optionally set to quantise, started
 * with table indices and a region length in seconds, and later released. Two tests compare it with
 * a second envelope stepped in parallel: another PadEnvelope fed one call at a time, and a plain
 * reference class with the earlier smoothing.
 */
#include "engine/voice/PadEnvelope.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// Truncates to whole samples: 250 ms is 6510.
int msToSamples (double ms) { return static_cast<int> (ms * rate / 1000.0); }
} // namespace

TEST (PadEnvelope, AttackRisesToFullLevelInAboutItsTableTime)
{
    for (const auto index : { 4, 8, 20 })
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        // The indices are attack, decay, sustain and release. Decay 31 holds, so the level stays
        // at the top once the attack is over and the last sample can be compared with full level.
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
    // With attack 0 the envelope begins at full level, as the check on the first sample shows.
    falling.start ({ 0, 10, 15, 0 }, 1.0); // 370 ms towards 15 / 31
    const auto out = run (falling, msToSamples (800.0));
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out.back(), 15.0f / 31.0f, 0.002f);
    EXPECT_EQ (falling.getStage(), PadEnvelope::Stage::sustain);

    PadEnvelope holding;
    holding.prepare (rate);
    holding.start ({ 0, 31, 0, 0 }, 1.0);
    const auto held = run (holding, msToSamples (20000.0));
    // Exactly 1 after 20 s means the last decay is a true hold. Its table value of 100000 ms,
    // taken as a real decay to 0, would have let the level fall to about a quarter by then.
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
    // Up to 2.5 s the region length changes nothing; beyond it the decay grows in proportion, here
    // 10 / 2.5 = 4 times, to 1000 ms. After 250 ms that is only a quarter of the way down.
    EXPECT_GT (levelAfter (10.0), levelAfter (2.5) * 10.0f); // four times as long
}

TEST (PadEnvelope, ReleaseIsSilentAfterItsTableTime)
{
    for (const auto index : { 1, 5, 12, 24, 31 })
    {
        PadEnvelope envelope;
        envelope.prepare (rate);
        // Holds full level through decay 31, so every release starts from 1 and has its whole
        // range to fall.
        envelope.start ({ 0, 31, 0, index }, 1.0);
        run (envelope, 1000);
        envelope.release();

        const auto releaseMs = PadEnvelope::releaseTable[static_cast<size_t> (index)];
        // The two extra stretches of 104 samples leave room for the level to change in ticks, not
        // at every sample.
        const auto out = run (envelope, msToSamples (releaseMs) + 2 * 104);
        EXPECT_GT (out[static_cast<size_t> (msToSamples (releaseMs * 0.5))], 0.01f) << index;
        EXPECT_EQ (out.back(), 0.0f) << index;
        EXPECT_TRUE (envelope.isIdle()) << index;
    }

    PadEnvelope instant;
    instant.prepare (rate);
    instant.start ({ 0, 31, 0, 0 }, 1.0);
    instant.release();
    // Release index 0 goes idle inside release() itself, before another gain is asked for.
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
    // 82.26 rounds to 82. The two results differ by about 0.001, far more than the tolerance, so
    // neither check can pass with the other's value.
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

// The voice takes its gains a run at a time: through attack, decay, sustain, a release part
// way (with and without the zipper) and on into idle, any run length must give the samples
// one call at a time gives, bit for bit.
// A run between ticks is a fill where the output holds (a sustain, the endless decay, a
// full sustain level): every run gives the bits of the one-at-a-time steps, held or moving.
TEST (PadEnvelope, GainsARunAtATimeMatchOneAtATime)
{
    // Between them these reach a moving attack and decay, a partial sustain, the endless decay, a
    // full sustain, a fall to silence and an instant release.
    const EnvelopeSettings shapes[] = { { 6, 12, 10, 9 }, { 0, 31, 0, 0 }, { 3, 4, 31, 2 }, { 0, 8, 0, 0 } };
    for (const auto& shape : shapes)
        for (const bool zipper : { false, true })
            for (const int runLength : { 1, 5, 64, 177, 1000 })
            {
                SCOPED_TRACE (testing::Message() << "envelope " << shape.attackTime << "/" << shape.decayTime << "/" << shape.sustainLevel
                                                 << "/" << shape.releaseTime << ", zipper " << zipper << ", runs of " << runLength);
                PadEnvelope single, runs;
                for (auto* envelope : { &single, &runs })
                {
                    envelope->prepare (rate);
                    envelope->setQuantise (zipper);
                    envelope->start (shape, 1.0);
                }

                constexpr int length = 30000, releaseAt = 9000;
                std::vector<float> gains ((size_t) length);
                for (int done = 0; done < length;)
                {
                    // Cuts a run short at the release, so that it takes effect on the same sample
                    // in both envelopes. With runs of 177, the one starting at 8850 gets 150
                    // samples and ends on 9000.
                    const auto n = std::min ({ runLength, length - done, done < releaseAt ? releaseAt - done : length });
                    runs.nextOutputs (gains.data() + done, n);
                    done += n;
                    if (done == releaseAt)
                        runs.release();
                }

                for (int i = 0; i < length; ++i)
                {
                    if (i == releaseAt)
                        single.release();
                    // Comparing the bits also tells 0 from -0, which == would let pass.
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (gains[(size_t) i]), std::bit_cast<std::uint32_t> (single.nextOutput()))
                        << "sample " << i;
                }
                EXPECT_TRUE (single.isIdle());
                EXPECT_TRUE (runs.isIdle());
                // Guards against a match between two envelopes that never rose.
                EXPECT_GT (*std::max_element (gains.begin(), gains.end()), 0.9f);
            }
}

namespace
{
/** The envelope as it smoothed before its smoothing became a multiply-add (output moved
    by (target − output) · 0.05), with the same ticks: the reference the smoothing is held to. */
class FormerEnvelope
{
public:
    // An attack of 0 ms has coefficient 0 and is skipped: the envelope begins in the decay at full
    // level. The stages are 0 idle, 1 attack, 2 decay, 3 sustain and 4 release.
    FormerEnvelope (const EnvelopeSettings& settings, bool quantiseLevels)
        : period (static_cast<int> (rate / PadEnvelope::controlRate)), quantise (quantiseLevels)
    {
        // The factor by which the remaining distance shrinks at each tick. exp (-6.9078) is 0.001,
        // so a thousandth is left after the given time. Times shorter than one tick count as one.
        const auto coefficient = [] (double ms)
        { return ms <= 0.0 ? 0.0f : static_cast<float> (std::exp (-6.9078 / std::max (ms * PadEnvelope::controlRate / 1000.0, 1.0))); };
        attackCoef = coefficient (PadEnvelope::attackMsFor (settings.attackTime));
        decayCoef = coefficient (PadEnvelope::decayMsFor (settings.decayTime));
        releaseCoef = coefficient (PadEnvelope::releaseMsFor (settings.releaseTime));
        sustain = PadEnvelope::sustainFor (settings.sustainLevel);
        stage = attackCoef > 0.0f ? 1 : 2;
        level = output = stage == 1 ? 0.0f : 1.0f;
        updateTarget();
    }

    void release() noexcept { stage = 4; }

    float nextOutput() noexcept
    {
        if (stage == 0)
            return 0.0f;
        // The level changes once every period samples, while the output below moves 5% of the way
        // to the target at each sample and so rounds off the steps.
        if (++counter >= period)
        {
            counter = 0;
            tick();
        }
        output += (target - output) * 0.05f;
        return output;
    }

private:
    void tick() noexcept
    {
        if (stage == 1)
        {
            level = 1.0f - (1.0f - level) * attackCoef;
            // The curve approaches 1 without reaching it, so the last hundredth is jumped. Without
            // this the attack would never hand over to the decay.
            if (level >= 0.99f)
            {
                level = 1.0f;
                stage = 2;
            }
        }
        else if (stage == 2)
        {
            if (level - sustain > 0.001f)
                level = (level - sustain) * decayCoef + sustain;
            // Snaps to the sustain for the same reason. A sustain of 1 ends the decay on its first
            // tick.
            if (level <= sustain + 0.01f)
            {
                level = sustain;
                stage = 3;
            }
        }
        else if (stage == 4)
        {
            level *= releaseCoef;
            // Clears the output together with the level, since the smoothing alone would leave a
            // remainder after the stage turns idle.
            if (level < 0.001f)
            {
                level = output = 0.0f;
                stage = 0;
            }
        }
        updateTarget();
    }

    void updateTarget() noexcept
    {
        // Adding 0.5 before the cast rounds to the nearest step; the clamp keeps the steps within
        // 0 to 255.
        target = quantise ? static_cast<float> (static_cast<int> (std::min (std::max (level, 0.0f), 1.0f) * 255.0f + 0.5f)) / 255.0f : level;
    }

    int period, counter = 0, stage = 0;
    bool quantise;
    float attackCoef = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f, sustain = 0.0f;
    float level = 0.0f, output = 0.0f, target = 0.0f;
};
} // namespace

// The smoothing is a multiply-add, output · 0.95 + target · 0.05, so that each gain waits on
// the last for one step. Only the rounding changes: through attack, decay, sustain and
// release, with and without the zipper, the gains a run at a time stay within -120 dB of
// the smoothing as it was written before.
TEST (PadEnvelope, MultiplyAddSmoothingStaysWithinRoundingOfTheFormerForm)
{
    // The reference has no endless decay, no instant release and no stretching for long regions.
    // These shapes therefore avoid decay 31 and release 0, and the region stays at 1 s.
    for (const bool zipper : { false, true })
        for (const EnvelopeSettings settings : { EnvelopeSettings { 6, 12, 10, 9 }, EnvelopeSettings { 0, 3, 25, 2 }, EnvelopeSettings { 14, 0, 0, 5 } })
        {
            SCOPED_TRACE (testing::Message() << "zipper " << zipper << ", attack " << settings.attackTime);
            PadEnvelope envelope;
            envelope.prepare (rate);
            envelope.setQuantise (zipper);
            envelope.start (settings, 1.0);
            FormerEnvelope former (settings, zipper);

            // Both numbers must be multiples of 64: the release is only tested for at the start of
            // a block, and the last block must end at the end of the vector.
            constexpr int length = 40000, releaseAt = 64 * 312;
            std::vector<float> gains ((size_t) length);
            float largest = 0.0f;
            for (int done = 0; done < length; done += 64)
            {
                if (done == releaseAt)
                {
                    envelope.release();
                    former.release();
                }
                envelope.nextOutputs (gains.data() + done, 64);
                for (int i = done; i < done + 64; ++i)
                    largest = std::max (largest, std::abs (gains[(size_t) i] - former.nextOutput()));
            }
            // -120 dB is a difference of one millionth of full level.
            EXPECT_LT (tulo::test::toDecibels (largest), -120.0f);
            EXPECT_GT (*std::max_element (gains.begin(), gains.end()), 0.9f);
            EXPECT_TRUE (envelope.isIdle());
        }
}
