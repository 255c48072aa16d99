/*
 * Checks the compressor's gain computation against a plain scalar reference, bit for bit. makeLaw
 * builds the settings and levelsFor the detector levels; followOneLoop and the function under test
 * then walk the same levels in stretches, each carrying its own gain change and release memory
 * from one stretch to the next. compressorGain::follow is tried with one compressor at a time and
 * compressorGain::followLanes with several at once. A further test checks the settled value
 * against the ratio's arithmetic, without the reference.
 */
#include "effects/dynamics/CompressorGainLaw.h"
#include "effects/EffectMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tulo;
using compressorGain::GainLaw;

namespace
{
/** The gain's recursion as it was written before its passes were split: every quantity worked
    out in the one loop, sample after sample. The split form must give these bits. */
void followOneLoop (const GainLaw& law, const float* levels, float& gainChangeDb, float& releaseMemory, float* changes, float* gains, int m)
{
    // The order of the comparison matters for the bits: a NaN fails it and gives the floor, and -0
    // against a floor of 0 gives +0. atMost likewise turns a NaN into the ceiling.
    const auto atLeast = [] (float value, float floor)
    { return value > floor ? value : floor; };
    const auto atMost = [] (float value, float ceiling)
    { return value < ceiling ? value : ceiling; };
    // One minus the reciprocal of the time in samples: 3 ms at 26,040 Hz is 78.12 samples and
    // gives about 0.9872. A time shorter than one sample would go negative and is held at 0, which
    // jumps straight to the target.
    const auto linearCoefficient = [atLeast] (float milliseconds, float sampleRate)
    { return atLeast (1.0f - 1.0f / (milliseconds * 0.001f * sampleRate), 0.0f); };

    auto change = gainChangeDb;
    auto memory = releaseMemory;
    for (int i = 0; i < m; ++i)
    {
        const auto overshoot = levels[i] - law.thresholdDb;
        auto effective = atLeast (overshoot, 0.0f);
        // Inside the knee a parabola replaces the corner, in both modes. With a 12 dB knee, an
        // overshoot of 0 gives 6 * 6 / 24 = 1.5 dB; at -6 the curve starts from 0 and at +6 it
        // gives 6, so it meets the straight parts at both ends. The first condition keeps a zero
        // knee out of the division.
        if (law.kneeDb > 0.0001f && overshoot > -law.kneeDb * 0.5f && overshoot < law.kneeDb * 0.5f)
        {
            const auto into = overshoot + law.kneeDb * 0.5f;
            effective = into * into / (2.0f * law.kneeDb);
        }
        // The slope is negative for ratios above 1, so the target is a reduction: 12 dB over at
        // 4:1 gives -9 dB.
        const auto target = effective * law.slope;
        auto attackCoefficient = law.manualAttack;
        auto releaseCoefficient = law.manualRelease;
        if (! law.manual)
        {
            // The further over the threshold, the faster the attack: 0 dB over gives 37.5 ms,
            // limited to 30, 12 dB gives about 9.4 ms, and 46 dB or more gives 3 ms.
            const auto autoAttackMs = juce::jlimit (3.0f, 30.0f, 150.0f / (effective + 4.0f));
            // The memory climbs while the level is over and drains otherwise, within 0 to 1. It is
            // updated before the release is derived from it, so this sample already counts; the
            // release runs from 80 ms at 0 to 400 ms at 1.
            memory = effective > 0.0f ? atMost (memory + law.memoryRise, 1.0f) : atLeast (memory - law.memoryFall, 0.0f);
            attackCoefficient = linearCoefficient (autoAttackMs, law.rate);
            releaseCoefficient = linearCoefficient (80.0f + 320.0f * memory, law.rate);
        }
        // A target below the current change means more reduction, so the attack applies; otherwise
        // the release does. The coefficient is the share of the distance that remains. An infinite
        // level makes the target minus infinity and this sum NaN, which is what flushed then
        // receives.
        change = target + (change - target) * (target < change ? attackCoefficient : releaseCoefficient);
        // The flushed value is both the output and the start of the next sample, so flushing only
        // the output would let the two forms drift apart.
        change = effectMath::flushed (change);
        changes[i] = change;
        gains[i] = change + law.outputDb;
    }
    // Written back so that the next stretch goes on where this one ended, whatever its length.
    gainChangeDb = change;
    releaseMemory = memory;
}

// Turns a ratio into a slope (4:1 becomes -0.75) and times into per-sample values: 2 ms attack and
// 150 ms release for manual mode, and a memory that fills in 250 ms and empties in 500 ms. At
// 26,040 Hz it fills in 6,510 samples. The values are given by position, so their order must
// follow the members of GainLaw.
GainLaw makeLaw (float thresholdDb, float kneeDb, float ratio, float outputDb, bool manual, float rate)
{
    const auto msPerSample = 1000.0f / rate;
    return { thresholdDb, kneeDb, 1.0f / ratio - 1.0f, outputDb, manual,
             effectMath::onePoleCoefficientForMs (2.0f, rate), effectMath::onePoleCoefficientForMs (150.0f, rate),
             msPerSample / 250.0f, msPerSample / 500.0f, rate };
}

/** Detector levels in dB: silence, steady, crossings of the threshold and knee, jumps, the
    floor and an infinite level (what an overflowing mean square leaves). */
std::vector<float> levelsFor (const std::string& name, int length)
{
    // The generator starts from the same seed in every call, so a name and a length always give
    // the same levels within a build.
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> jitter (-1.0f, 1.0f);
    std::vector<float> levels ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // A name that matches no branch leaves the levels at 0 dB.
        auto& v = levels[(size_t) i];
        if (name == "silence")
            v = -120.0f;
        else if (name == "steady loud")
            v = -3.0f + 0.01f * jitter (generator);
        else if (name == "slow sweep")
            v = -60.0f + 70.0f * std::sin ((float) i * 0.0015f);
        else if (name == "around the knee")
            v = -20.0f + 8.0f * std::sin ((float) i * 0.05f) + jitter (generator);
        else if (name == "bursts")
            v = (i / 700) % 2 == 0 ? -50.0f + jitter (generator) : 2.0f + jitter (generator);
        else if (name == "random jumps")
            v = -120.0f + 130.0f * (0.5f + 0.5f * jitter (generator));
        else if (name == "infinite now and then")
            v = i % 997 == 500 ? std::numeric_limits<float>::infinity() : -30.0f + 20.0f * jitter (generator);
    }
    return levels;
}
} // namespace

TEST (CompressorGainLaw, SplitPassesGiveTheOneLoopsBitsOnEverySignal)
{
    struct Law
    {
        const char* name;
        GainLaw law;
    };
    const Law laws[] = {
        { "auto, hard knee", makeLaw (-24.0f, 0.0f, 4.0f, 3.0f, false, 26040.0f) },
        { "auto, steep", makeLaw (-36.0f, 0.0f, 40.0f, -6.0f, false, 48000.0f) },
        { "manual, hard knee", makeLaw (-20.0f, 0.0f, 6.0f, 0.0f, true, 26040.0f) },
        { "manual, soft knee", makeLaw (-18.0f, 12.0f, 3.0f, 2.0f, true, 26040.0f) },
        { "manual, widest knee", makeLaw (-30.0f, 24.0f, 8.0f, 0.0f, true, 44100.0f) },
        { "auto with a knee set", makeLaw (-12.0f, 6.0f, 2.0f, 1.0f, false, 26040.0f) },
    };
    const char* signals[] = { "silence", "steady loud", "slow sweep", "around the knee", "bursts", "random jumps", "infinite now and then" };
    // None of 64, 7 and 33 divides 20,000, so those runs end on a shorter stretch, of 32, 1 and 2
    // samples.
    const int stretches[] = { 64, 1, 7, 33 };

    constexpr int length = 20000;
    for (const auto& l : laws)
        for (const auto* signal : signals)
            for (const auto stretch : stretches)
            {
                const auto levels = levelsFor (signal, length);
                std::vector<float> changes ((size_t) length), gains ((size_t) length), expectedChanges ((size_t) length), expectedGains ((size_t) length);
                // The two forms keep separate states, so a single differing bit is carried on
                // instead of being corrected by the reference.
                float change = 0.0f, memory = 0.0f, expectedChange = 0.0f, expectedMemory = 0.0f;
                for (int start = 0; start < length; start += stretch)
                {
                    const auto m = std::min (stretch, length - start);
                    const auto at = (size_t) start;
                    compressorGain::follow (l.law, levels.data() + at, change, memory, changes.data() + at, gains.data() + at, m);
                    followOneLoop (l.law, levels.data() + at, expectedChange, expectedMemory, expectedChanges.data() + at, expectedGains.data() + at, m);
                }
                // Differences are counted, so a failing combination reports once and not up to
                // 20,000 times. Comparing bits also tells -0 from +0 and lets equal NaNs match.
                int differing = 0;
                for (size_t i = 0; i < (size_t) length; ++i)
                    differing += std::bit_cast<std::uint32_t> (changes[i]) != std::bit_cast<std::uint32_t> (expectedChanges[i])
                                 || std::bit_cast<std::uint32_t> (gains[i]) != std::bit_cast<std::uint32_t> (expectedGains[i]);
                EXPECT_EQ (differing, 0) << l.name << ", " << signal << ", stretch " << stretch;
                EXPECT_EQ (std::bit_cast<std::uint32_t> (change), std::bit_cast<std::uint32_t> (expectedChange)) << l.name << ", " << signal;
                // The outputs do not show the memory directly, so its final value is compared too;
                // in manual mode it must still be 0.
                EXPECT_EQ (std::bit_cast<std::uint32_t> (memory), std::bit_cast<std::uint32_t> (expectedMemory)) << l.name << ", " << signal;
            }
}

TEST (CompressorGainLaw, TheGainFollowsTheCurve)
{
    // A steady level 12 dB over a 4:1 threshold settles at 9 dB of reduction, in both modes.
    for (const auto manual : { false, true })
    {
        const auto law = makeLaw (-24.0f, 0.0f, 4.0f, 0.0f, manual, 26040.0f);
        std::vector<float> levels (64, -12.0f), changes (64), gains (64);
        float change = 0.0f, memory = 0.0f;
        // 128,000 samples are almost five seconds at this rate, far longer than any attack here,
        // so the change has settled.
        for (int block = 0; block < 2000; ++block)
            compressorGain::follow (law, levels.data(), change, memory, changes.data(), gains.data(), 64);
        EXPECT_NEAR (change, -9.0f, 0.01f) << manual;
        EXPECT_FLOAT_EQ (gains[63], changes[63]);
    }
}

// Compressors side by side, each lane with its own law and its own levels, give each the bits
// of the one loop, whatever their number, the mode they share and the stretch.
TEST (CompressorGainLaw, LanesSideBySideGiveEachTheOneLoopsBits)
{
    const char* signals[] = { "silence", "steady loud", "slow sweep", "around the knee", "bursts", "random jumps", "infinite now and then" };
    constexpr int length = 3000;
    // Both lane counts and stretches vary, so uneven numbers are met in either direction.
    for (const auto manual : { false, true })
        for (const auto lanes : { 1, 5, 8, 9, 16 })
            for (const auto stretch : { 64, 1, 7, 33 })
            {
                SCOPED_TRACE (testing::Message() << (manual ? "manual, " : "auto, ") << lanes << " lanes, stretch " << stretch);
                std::vector<GainLaw> laws;
                std::vector<std::vector<float>> levels, changes, gains, expectedChanges, expectedGains;
                std::vector<float> change ((size_t) lanes, 0.0f), memory ((size_t) lanes, 0.0f);
                for (int k = 0; k < lanes; ++k)
                {
                    // Lane by lane another threshold, knee, ratio and output, another signal,
                    // and a change and memory of its own to start from.
                    laws.push_back (makeLaw (-40.0f + 3.0f * (float) k, manual ? (float) ((k * 5) % 25) : 0.0f, 1.5f + 2.5f * (float) k, (float) (k % 5) - 2.0f,
                                             manual, k % 2 == 0 ? 26040.0f : 48000.0f));
                    // With more than seven lanes the signals start over, but lanes 0 and 7 still
                    // differ in their laws.
                    levels.push_back (levelsFor (signals[(size_t) k % std::size (signals)], length));
                    // Unequal starting values would expose lanes that swap or share their state.
                    // The memory reaches 0.75 in lane 15, inside its range of 0 to 1.
                    change[(size_t) k] = -0.5f * (float) k;
                    memory[(size_t) k] = manual ? 0.0f : 0.05f * (float) k;
                    for (auto* rows : { &changes, &gains, &expectedChanges, &expectedGains })
                        rows->emplace_back ((size_t) length);
                }
                // Copied before the first stretch, since both forms update their states in place
                // and must begin alike.
                auto expectedChange = change, expectedMemory = memory;

                for (int start = 0; start < length; start += stretch)
                {
                    const auto m = std::min (stretch, length - start);
                    const auto at = (size_t) start;
                    // The row pointers are built anew for each stretch because they point at its
                    // first sample, while the states stay in one array with an entry per lane.
                    std::vector<const float*> levelRows;
                    std::vector<float*> changeRows, gainRows;
                    for (int k = 0; k < lanes; ++k)
                    {
                        levelRows.push_back (levels[(size_t) k].data() + at);
                        changeRows.push_back (changes[(size_t) k].data() + at);
                        gainRows.push_back (gains[(size_t) k].data() + at);
                        followOneLoop (laws[(size_t) k], levels[(size_t) k].data() + at, expectedChange[(size_t) k], expectedMemory[(size_t) k],
                                       expectedChanges[(size_t) k].data() + at, expectedGains[(size_t) k].data() + at, m);
                    }
                    compressorGain::followLanes (laws.data(), levelRows.data(), change.data(), memory.data(), changeRows.data(), gainRows.data(), lanes, m);
                }

                // Each lane is judged by itself, so a failure names the lane.
                for (int k = 0; k < lanes; ++k)
                {
                    const auto lane = (size_t) k;
                    int differing = 0;
                    for (size_t i = 0; i < (size_t) length; ++i)
                        differing += std::bit_cast<std::uint32_t> (changes[lane][i]) != std::bit_cast<std::uint32_t> (expectedChanges[lane][i])
                                     || std::bit_cast<std::uint32_t> (gains[lane][i]) != std::bit_cast<std::uint32_t> (expectedGains[lane][i]);
                    EXPECT_EQ (differing, 0) << "lane " << k;
                    EXPECT_EQ (std::bit_cast<std::uint32_t> (change[lane]), std::bit_cast<std::uint32_t> (expectedChange[lane])) << "lane " << k;
                    EXPECT_EQ (std::bit_cast<std::uint32_t> (memory[lane]), std::bit_cast<std::uint32_t> (expectedMemory[lane])) << "lane " << k;
                }
            }
}
