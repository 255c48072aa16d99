/*
 * Plays short hits through a pad's or a group's effect chain and measures what still comes out
 * once the voice has ended. Each test installs its chain before the hit starts, renders well past
 * the end of the hit and then searches the buffer for onsets, levels and the last sample that is
 * not zero. The fixture keeps its state from one render to the next, so a second render carries on
 * where the first stopped; the last two tests depend on that.
 */
#include "HostTestSupport.h"

#include "effects/ChainTestSupport.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo::test;

constexpr int hitLength = 1302; // 50 ms at 26,040 Hz
constexpr int msSamples = 26; // 1 ms, rounded down

enum class Where
{
    padChain,
    groupChain
};

const char* nameOf (Where where) { return where == Where::padChain ? "pad chain" : "group chain"; }

/** Puts the chain on pad 0's chain or on the chain of its group 1. */
void installChain (HostFixture& f, Where where, juce::ValueTree node)
{
    // The tests play pad 0 in group 1, so either chain lies in the path of the hit. The tree has
    // to be in place before the rebuild that works from it.
    auto& chain = where == Where::padChain ? f.host.padChain (0) : f.host.groupChain (1);
    chain.tree = node;
    chain.rebuildFromTree();
}

juce::ValueTree echoChain (float timeMs, float feedback, float wetDry)
{
    // Time is in milliseconds and feedback in percent: 300, 50 gives repeats 300 ms apart, each
    // half as loud as the one before. The wet share is a property of the slot itself, not one of
    // the effect's parameters.
    auto slot = makeSlot (tulo::EffectType::delay, 1, 0, { { "mode", 0.0f }, { "time", timeMs }, { "feedback", feedback }, { "tone", 100.0f }, { "wobble", 0.0f } });
    slot.setProperty (tulo::ids::wetDry, wetDry, nullptr);
    return chainOf ({ slot });
}

float decibelsBetween (float level, float reference) { return toDecibels (level / reference); }
} // namespace

TEST (PadVoiceHostTail, AShortHitEchoesAfterItEndsThroughAPadOrAGroupChain)
{
    for (const auto where : { Where::padChain, Where::groupChain })
    {
        SCOPED_TRACE (nameOf (where));
        HostFixture f;

        // Half wet: the first echo is half the hit, the 50 % feedback halves each repeat again.
        installChain (f, where, echoChain (300.0f, 50.0f, 0.5f));
        const auto hit = sampleBuffer (makeSine (500.0, hostRate, hitLength, 0.5f));
        f.start (0, 0, 1, &hit);
        // 0.8 s is 20,832 samples: the second echo ends near 16,926 and fits, a third at 23,436
        // does not.
        const auto out = f.render (static_cast<int> (hostRate * 0.8));

        const auto* left = out.getReadPointer (0);
        const auto onset = firstAbove (left, out.getNumSamples(), 0.01f);
        // Samples 200 to 1100 of the 1302 leave out both edges of the hit; the echoes are measured
        // at the same offsets, so that like is compared with like.
        const auto hitLevel = rms (out, 0, onset + 200, 900);
        ASSERT_GT (hitLevel, 0.2f);

        // Starting 500 samples after the hit keeps its own end from being taken for the echo. The
        // search returns an offset from there, hence the sum.
        const auto searchFrom = onset + hitLength + 500;
        const auto first = searchFrom + firstAbove (left + searchFrom, out.getNumSamples() - searchFrom, 0.01f);
        EXPECT_NEAR (first - onset, 7812, msSamples) << "300 ms after the hit";
        EXPECT_NEAR (decibelsBetween (rms (out, 0, first + 200, 900), hitLevel), -6.02f, 0.5f);
        EXPECT_LT (rms (out, 0, onset + hitLength + 100, 6000), 1.0e-4f) << "silence between the hit and its echo";

        const auto secondFrom = first + hitLength + 500;
        const auto second = secondFrom + firstAbove (left + secondFrom, out.getNumSamples() - secondFrom, 0.01f);
        EXPECT_NEAR (second - onset, 15624, msSamples) << "600 ms after the hit";
        EXPECT_NEAR (decibelsBetween (rms (out, 0, second + 200, 900), hitLevel), -12.04f, 1.0f);
    }
}

TEST (PadVoiceHostTail, ATailWindowClosesAfterFourSecondsWithAFadeOnAPadOrAGroupChain)
{
    for (const auto where : { Where::padChain, Where::groupChain })
    {
        SCOPED_TRACE (nameOf (where));
        HostFixture f;

        // A fully wet echo every 100 ms of a 100 ms burst never falls silent by itself.
        installChain (f, where, echoChain (100.0f, 95.0f, 1.0f));
        // 2604 samples are exactly 100 ms, so each repeat begins where the last one ends. After 40
        // repeats, four seconds, 0.95^40 still leaves about 13 % of the level.
        const auto burst = sampleBuffer (makeNoise (2604, 0.5f));
        f.start (0, 0, 1, &burst);
        const auto out = f.render (static_cast<int> (hostRate * 6));

        const auto end = endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.0f);
        EXPECT_LE (end, 2816 + static_cast<int> (hostRate * 4)) << "four seconds after the last span with input";
        EXPECT_GT (end, static_cast<int> (hostRate * 4));
        EXPECT_GT (rms (out, 0, end - 1000, 800), 1.0e-3f) << "still ringing when the window closed";
        EXPECT_LT (std::abs (out.getSample (0, end - 1)), 0.02f * peak (out, 0, end - 1000, 800)) << "faded, not cut";
    }
}

TEST (PadVoiceHostTail, AGroupReverbDecaysSmoothlyAfterItsLastPadAndTheNextHitStartsClean)
{
    HostFixture f;
    installChain (f, Where::groupChain, chainOf ({ makeSlot (tulo::EffectType::reverb, 1, 0, { { "ir", 1.0f }, { "size", 3.0f } }) }));

    const auto burst = sampleBuffer (makeNoise (hitLength, 0.5f));
    const auto total = static_cast<int> (hostRate * 2.5);
    f.start (0, 0, 1, &burst);
    const auto out = f.render (total);
    f.start (0, 0, 1, &burst);
    const auto again = f.render (total);

    // 10 ms windows from the end of the burst on.
    constexpr int window = 260;
    const auto reference = rms (out, 0, 0, hitLength);
    const auto end = endOfSound (out.getReadPointer (0), total, 0.0f);
    // The second hit has to find the chain at rest, or the comparison at the end would measure a
    // tail that is still running.
    ASSERT_LT (end, total) << "the tail ended";
    EXPECT_GT (end, hitLength + static_cast<int> (hostRate * 0.3)) << "the reverb rang on without its pad";
    EXPECT_LT (decibelsBetween (rms (out, 0, end - window, window), reference), -60.0f) << "it faded out, it was not cut";

    auto previous = decibelsBetween (rms (out, 0, hitLength + 200, window), reference);
    for (int at = hitLength + 200 + window; at + window <= end; at += window)
    {
        const auto level = decibelsBetween (rms (out, 0, at, window), reference);
        // The previous level is tested, not the new one, so the window that first drops under -60
        // dB is still checked for a step.
        if (previous < -60.0f)
            break;
        EXPECT_GT (level, previous - 10.0f) << "a step down at sample " << at;
        previous = level;
    }

    juce::AudioBuffer<float> difference (1, 2 * hitLength);
    difference.copyFrom (0, 0, again, 0, 0, 2 * hitLength);
    difference.addFrom (0, 0, out, 0, 0, 2 * hitLength, -1.0f);
    EXPECT_LT (rms (difference, 0), 1.0e-3f * rms (out, 0, 0, 2 * hitLength)) << "no frozen tail came back with the next hit";
}

TEST (PadVoiceHostTail, AChainWithoutATailStopsWithItsPadALatentOneOnlyOnceItsDelayIsOut)
{
    // Both chains hold a stand-in plug-in without a tail of its own.
    const struct
    {
        int latency;
    } cases[] { { 0 }, { 100 } };

    auto lastSample = 0;
    // The case without latency has to run first: it stores the end that the latent case is
    // measured against.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latency);
        HostFixture f;
        FakeHostedEffect::Scope fakes;
        installChain (f, Where::padChain, chainOf ({ makeSlot (tulo::EffectType::hostedPlugin, 1, 0, { { "latency", static_cast<float> (c.latency) } }) }));
        installChain (f, Where::groupChain, chainOf ({ makeSlot (tulo::EffectType::hostedPlugin, 2, 0) }));
        auto* padFake = dynamic_cast<FakeHostedEffect*> (f.host.padChain (0).effectFor (1));
        auto* groupFake = dynamic_cast<FakeHostedEffect*> (f.host.groupChain (1).effectFor (2));
        ASSERT_NE (padFake, nullptr);
        ASSERT_NE (groupFake, nullptr);

        // A constant level has no zero crossings, so the last sample that is not zero marks the
        // end of the hit exactly.
        const auto hit = constantBuffer (hitLength, 0.5f);
        f.start (0, 0, 1, &hit);
        const auto out = f.render (hitLength + 512);
        ASSERT_EQ (f.host.activeVoiceCount(), 0);
        const auto end = endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.0f);
        if (c.latency == 0)
            lastSample = end;
        else
            EXPECT_EQ (end, lastSample + c.latency) << "the delayed end of the hit comes out whole";

        const auto padCalls = padFake->processCalls.load(), groupCalls = groupFake->processCalls.load();
        const auto after = f.render (static_cast<int> (hostRate));
        EXPECT_TRUE (isSilent (after, 0.0f));
        EXPECT_EQ (padFake->processCalls.load(), padCalls) << "the pad chain costs nothing once its pad stopped";
        EXPECT_EQ (groupFake->processCalls.load(), groupCalls) << "nor does the group chain";
    }
}
