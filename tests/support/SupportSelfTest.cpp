// The measuring tools that the audio tests rely on, checked on signals of known content.

#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

using namespace tulo::test;

// 8192 is a power of two, so the transform covers the whole sine. Its bins are 3.18 Hz apart and
// the nearest one lies at about 1001.3 Hz, so the 1 Hz tolerance is met only through the
// interpolation between bins.
TEST (TestSupport, MeasuresLevelAndPitchOfASine)
{
    const auto sine = makeSine (1000.0, 26040.0, 8192, 0.5f);
    EXPECT_NEAR (rms (sine.data(), 8192), 0.5f / std::sqrt (2.0f), 1.0e-3f);
    EXPECT_NEAR (peak (sine.data(), 8192), 0.5f, 1.0e-3f);
    EXPECT_NEAR (dominantFrequency (sine.data(), 8192, 26040.0), 1000.0, 1.0);
    EXPECT_NEAR (toneAmplitude (sine.data(), 8192, 26040.0, 1000.0), 0.5, 1.0e-3);
    EXPECT_LT (toneAmplitude (sine.data(), 8192, 26040.0, 3000.0), 1.0e-3);
}

TEST (TestSupport, FindsClicksAndTheEndOfASound)
{
    auto sine = makeSine (100.0, 26040.0, 2000, 0.5f);
    const auto smooth = maxStep (sine.data(), 2000);
    // The untouched sine moves at most about 0.012 per sample; the raised sample makes a step of
    // about 0.4, well over ten times that.
    sine[1000] += 0.4f;
    EXPECT_GT (maxStep (sine.data(), 2000), smooth * 10.0f);

    std::vector<float> burst (100, 0.0f);
    burst[10] = 0.5f;
    burst[40] = -0.5f;
    EXPECT_EQ (firstAbove (burst.data(), 100, 0.1f), 10);
    // The last loud sample is at 40, so the end is 41; its negative sign shows that magnitude
    // counts.
    EXPECT_EQ (endOfSound (burst.data(), 100, 0.1f), 41);
}

TEST (TestSupport, CountsAllocationsOfTheCallingThreadOnly)
{
    AllocationCounter counter;
    auto p = std::make_unique<int> (4);
    EXPECT_EQ (counter.allocations(), 1u);
    p.reset();
    EXPECT_EQ (counter.deallocations(), 1u);
}

TEST (TestSupport, PumpsPostedMessagesUntilAConditionHolds)
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&]
                                     { delivered = true; });
    // callAsync only queues the lambda, so delivered changes once the pump dispatches it.
    EXPECT_TRUE (pumpUntil ([&]
                            { return delivered; },
                            1000));
    // A condition that never holds must end in false at the time limit.
    EXPECT_FALSE (pumpUntil ([]
                             { return false; },
                             20));
}

TEST (TestSupport, CountsTheFrameworksBufferAllocations)
{
    // JUCE buffers take their memory from malloc rather than operator new, so the count below
    // needs malloc to be counted.
    if (! AllocationCounter::countsMalloc())
        GTEST_SKIP() << "the sanitizers own malloc in this build";

    AllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    EXPECT_GE (counter.allocations(), 1u);
    EXPECT_EQ (buffer.getSample (1, 511), 0.0f);
}

TEST (TestSupport, PeakBytesFollowWhatIsHeldAtOnce)
{
    AllocationCounter counter;
    {
        std::vector<char> first (1 << 20);
        std::vector<char> second (1 << 20);
        EXPECT_EQ (first.size() + second.size(), 2u << 20);
    }
    std::vector<char> third (1 << 20);
    // Two MiB were held together once; the third came after they were freed.
    EXPECT_GE (counter.peakBytes(), 2ll << 20);
    // Three MiB were requested in all; a counter that added up requests would exceed this limit.
    EXPECT_LT (counter.peakBytes(), (2ll << 20) + 65536);

    AllocationCounter later;
    // third is still held here, yet a new counter starts from 0: it sees only what comes after its
    // construction.
    EXPECT_EQ (later.peakBytes(), 0);
    juce::MemoryBlock block (1000);
    block.setSize (4 << 20); // a realloc holds the old block and the new one for a moment
    if (AllocationCounter::countsMalloc())
    {
        EXPECT_GE (later.peakBytes(), 4ll << 20);
        EXPECT_LT (later.peakBytes(), (5ll << 20));
    }
}
