#include "ChainTestSupport.h"

#include "effects/EffectMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>

using namespace tulo;

namespace
{
constexpr int blockSize = 512;

// A burst of NaN, +Inf and -Inf samples inside block 32, which at 120 BPM also falls in a
// slice the stutter records and then repeats.
constexpr int burstStart = 32 * blockSize + 100;
constexpr int burstLength = 24;
constexpr int burstEnd = burstStart + burstLength;
constexpr int length = 78120; // three seconds at the engine rate

float burstSample (int index)
{
    const auto third = (index - burstStart) * 3 / burstLength;
    if (third == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return third == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

/** Two tones, with the burst in the middle, or with silence where the burst would be. */
juce::AudioBuffer<float> tone (bool withBurst)
{
    auto buffer = test::makeBuffer ({ test::makeSine (220.0, test::engineRate, length, 0.5f),
                                      test::makeSine (330.0, test::engineRate, length, 0.4f) });
    for (int c = 0; c < 2; ++c)
        for (int i = burstStart; i < burstEnd; ++i)
            buffer.setSample (c, i, withBurst ? burstSample (i) : 0.0f);
    return buffer;
}

void render (Effect& effect, juce::AudioBuffer<float>& buffer, const float* key)
{
    EffectTransport transport { 120.0, 0.0, true };
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        effect.process (view, n, &transport, key != nullptr ? key + start : nullptr);
        transport.ppqPosition += transport.bpm / 60.0 * n / effect.sampleRate;
    }
}

/** The first sample from `start` on that is not finite, or -1. */
int firstNonFinite (const juce::AudioBuffer<float>& buffer, int start)
{
    for (int i = start; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (! std::isfinite (buffer.getSample (c, i)))
                return i;
    return -1;
}

/** The largest difference between the buffers over a span; infinite when either is not finite. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = start; i < end; ++i)
        {
            const auto difference = std::abs (a.getSample (c, i) - b.getSample (c, i));
            if (! std::isfinite (difference))
                return std::numeric_limits<float>::infinity();
            largest = std::fmax (largest, difference);
        }
    return largest;
}

using Settings = std::vector<std::pair<const char*, float>>;

/** Values that put each effect to work on the tone (defaults elsewhere). */
const Settings& settingsFor (EffectType type)
{
    static const std::map<EffectType, Settings> moved {
        { EffectType::graphicEq, { { "band1", 9.0f }, { "band3", 6.0f }, { "band5", -6.0f }, { "band8", 6.0f } } },
        { EffectType::qv560Eq, { { "band2", 9.0f }, { "band4", -6.0f }, { "band6", 6.0f } } },
        { EffectType::limiter, { { "ceiling", -9.0f } } },
        { EffectType::sampleRateReduce, { { "downsample", 6.0f } } },
        { EffectType::saturation, { { "drive", 12.0f } } },
        { EffectType::autoWah, { { "mode", 1.0f } } },
        { EffectType::phaser, { { "feedback", 90.0f }, { "stages", 3.0f } } },
        { EffectType::flanger, { { "feedback", 90.0f } } },
        { EffectType::chorus, { { "feedback", 60.0f } } },
        { EffectType::filter, { { "resonance", 8.0f }, { "cutoff", 300.0f } } },
        { EffectType::delay, { { "feedback", 80.0f }, { "time", 120.0f } } },
    };
    static const Settings defaults;
    const auto found = moved.find (type);
    return found != moved.end() ? found->second : defaults;
}

/** The burst against the same tone with silence in its place, heard by two new instances:
    the output is finite from the burst's end on, and from one block later it is the
    reference's, sample for sample. */
void expectRecovery (EffectType type)
{
    SCOPED_TRACE (effectCatalogue::keyFor (type));
    auto heard = tone (true);
    auto reference = tone (false);

    // The ducker only listens to its key: the key carries the burst.
    const auto keyed = type == EffectType::ducker;
    const auto heardKey = tone (true);
    const auto referenceKey = tone (false);

    auto makeEffect = [type]
    {
        auto effect = effectCatalogue::createEffect (type);
        for (const auto& [id, value] : settingsFor (type))
            effect->setParam (id, value);
        effect->prepare (test::engineRate, blockSize);
        return effect;
    };
    auto burstEffect = makeEffect();
    auto freshEffect = makeEffect();
    render (*burstEffect, heard, keyed ? heardKey.getReadPointer (0) : nullptr);
    render (*freshEffect, reference, keyed ? referenceKey.getReadPointer (0) : nullptr);

    EXPECT_EQ (firstNonFinite (heard, burstEnd), -1);
    EXPECT_LE (largestDifference (heard, reference, burstEnd + blockSize, length), 1.0e-6f);
    EXPECT_GT (test::rms (heard, 0, length - blockSize, blockSize), 0.001f); // still sounding
}
} // namespace

TEST (EffectNonFinite, EveryTypeRecoversFromABurstWithinOneBlock)
{
    for (const auto type : test::builtEffectTypes())
        expectRecovery (type);
}

TEST (EffectNonFinite, AChainOfEveryTypeOutputsOnlyFiniteSamples)
{
    for (const auto type : test::builtEffectTypes())
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        test::ChainFixture fixture (blockSize);
        fixture.add (test::makeSlot (type, 1));
        fixture.chain.rebuildFromTree();

        auto heard = tone (true);
        const EffectTransport transport { 120.0, 0.0, true };
        fixture.render (heard, blockSize, &transport);
        EXPECT_EQ (firstNonFinite (heard, 0), -1);
    }
}

TEST (EffectNonFinite, ChainSilencesWhatAHostedEffectEmitsBeforeTheNextEffectHearsIt)
{
    const float emitted[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };
    for (const auto wetDry : { 1.0f, 0.5f })
        for (const auto value : emitted)
        {
            SCOPED_TRACE ("emitting " + juce::String (value) + " at wet/dry " + juce::String (wetDry));

            // A plug-in that misbehaves for one block, then a delay full of feedback after it.
            // The reference's plug-in is silent for that block instead.
            auto renderChain = [&] (float misbehaviour)
            {
                test::ChainFixture fixture (blockSize);
                auto hosted = test::makeSlot (EffectType::hostedPlugin, 1);
                hosted.setProperty (ids::wetDry, wetDry, nullptr);
                fixture.add (hosted);
                fixture.add (test::makeSlot (EffectType::delay, 2, -1, { { "feedback", 80.0f }, { "time", 60.0f } }));
                fixture.chain.rebuildFromTree();

                auto buffer = tone (false);
                for (int start = 0; start < length; start += blockSize)
                {
                    fixture.fake (1).values[0].store (start / blockSize == 10 ? misbehaviour : 1.0f);
                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, length - start));
                    fixture.chain.process (view, view.getNumSamples(), 0, nullptr);
                }
                return buffer;
            };

            const auto heard = renderChain (value);
            const auto reference = renderChain (0.0f);
            EXPECT_EQ (firstNonFinite (heard, 0), -1);
            EXPECT_LE (largestDifference (heard, reference, 11 * blockSize, length), 1.0e-6f);
            EXPECT_GT (test::rms (heard, 0, length - blockSize, blockSize), 0.001f);
        }
}

// The guard every effect runs over its buffer gives each sample what the one-sample guard
// gives it, bit for bit, on every clone of its loop: the edges of its range, both zeros,
// denormals, the infinities and NaN, in the vector body and in the tail of every length.
TEST (EffectNonFinite, TheBufferGuardGivesEverySampleTheOneSampleGuardsBits)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f,
                             -0.0f,
                             1.0e-40f,
                             -1.0e-45f,
                             0.5f,
                             -1.0f,
                             1.0e30f,
                             -1.0e30f,
                             std::nextafter (1.0e30f, inf),
                             -std::nextafter (1.0e30f, inf),
                             3.0e38f,
                             inf,
                             -inf,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN() };
    constexpr int numValues = (int) std::size (values);
    for (const int length : { 1, 7, 8, 9, 31, 70, 128 })
    {
        juce::AudioBuffer<float> buffer (2, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, values[(i + 5 * c) % numValues]);
        effectMath::zeroNonFinite (buffer, 2, length);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const auto expected = effectMath::finiteOrZero (values[(i + 5 * c) % numValues]);
                EXPECT_EQ (std::bit_cast<std::uint32_t> (buffer.getSample (c, i)), std::bit_cast<std::uint32_t> (expected))
                    << "channel " << c << ", sample " << i << " of " << length;
            }
    }
}
