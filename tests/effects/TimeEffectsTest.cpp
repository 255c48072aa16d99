#include "EffectTestSupport.h"

#include "effects/time/DelayEffect.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{

/** Renders block by block; a playing transport moves on with the blocks. */
juce::AudioBuffer<float> render (Effect& effect, juce::AudioBuffer<float> buffer, const EffectTransport* transport = nullptr, int blockSize = 512)
{
    auto moving = transport != nullptr ? *transport : EffectTransport {};
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        effect.process (view, length, transport != nullptr ? &moving : nullptr, nullptr);
        moving.ppqPosition += moving.bpm / 60.0 * length / test::engineRate;
    }
    return buffer;
}

juce::AudioBuffer<float> impulse (int length, bool rightToo = true)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    if (rightToo)
        buffer.setSample (1, 0, 1.0f);
    return buffer;
}

/** Where the echoes of an impulse land on one channel: the local maxima above the floor. */
std::vector<int> echoesOf (const juce::AudioBuffer<float>& buffer, int channel, float floor = 0.02f)
{
    std::vector<int> found;
    const auto* x = buffer.getReadPointer (channel);
    for (int i = 0; i + 1 < buffer.getNumSamples(); ++i)
    {
        const auto before = i > 0 ? std::abs (x[i - 1]) : 0.0f;
        if (std::abs (x[i]) > floor && std::abs (x[i]) >= before && std::abs (x[i]) > std::abs (x[i + 1]))
            found.push_back (i);
    }
    return found;
}

} // namespace

TEST (TimeEffects, TheFirstEchoLandsOneDelayTimeLate)
{
    // 350 ms at 26,040 Hz is 9,114 samples; the digital echo lands exactly there.
    const auto digital = render (*test::preparedEffect (EffectType::delay, { { "mode", 0.0f } }), impulse (30000));
    const auto echoes = echoesOf (digital, 0);
    ASSERT_GE (echoes.size(), 3u);
    EXPECT_EQ (echoes[0], 0);
    EXPECT_EQ (echoes[1], 9114);
    EXPECT_NEAR (digital.getSample (0, 9114), 1.0f, 1.0e-3f); // the first echo is not filtered
    EXPECT_LT (std::abs (digital.getSample (0, echoes[2])), 0.4f); // the next one has passed feedback and tone

    // The tape's wobble moves it by at most 12 ms * 25 %, about 78 samples.
    const auto tape = render (*test::preparedEffect (EffectType::delay), impulse (30000));
    const auto tapeEchoes = echoesOf (tape, 0, 0.2f);
    ASSERT_GE (tapeEchoes.size(), 2u);
    EXPECT_NEAR (tapeEchoes[1], 9114, 79);
    EXPECT_NE (tapeEchoes[1], 9114);
}

TEST (TimeEffects, PingPongAlternatesSides)
{
    const auto out = render (*test::preparedEffect (EffectType::delay, { { "mode", 2.0f }, { "time", 100.0f } }), impulse (20000, false));
    const auto left = echoesOf (out, 0, 0.01f);
    const auto right = echoesOf (out, 1, 0.01f);

    // 100 ms is 2,604 samples: right after one delay, left after two, right after three.
    ASSERT_GE (left.size(), 2u);
    ASSERT_GE (right.size(), 2u);
    EXPECT_EQ (left[0], 0);
    EXPECT_NEAR (right[0], 2604, 1);
    EXPECT_NEAR (left[1], 2 * 2604, 2);
    EXPECT_NEAR (right[1], 3 * 2604, 3);
    const auto first = std::abs (out.getSample (1, right[0]));
    const auto second = std::abs (out.getSample (0, left[1]));
    const auto third = std::abs (out.getSample (1, right[1]));
    EXPECT_LT (second, first * 0.4f); // weaker by the feedback, darker by the tone
    EXPECT_LT (third, second);
}

TEST (TimeEffects, SyncFollowsTheTempoWithinTwoSeconds)
{
    struct Case
    {
        float sync;
        double bpm;
        bool withTransport;
        float expectedMs;
    };
    const Case cases[] = {
        { 2.0f, 120.0, true, 500.0f }, // "1/4" at 120 BPM
        { 2.0f, 60.0, true, 1000.0f }, // at 60 BPM
        { 1.0f, 30.0, true, 2000.0f }, // "1/2" at 30 BPM would be 4 s
        { 2.0f, 120.0, false, 350.0f }, // no transport: the time knob
        { 2.0f, 0.0, true, 350.0f }, // no tempo either
        { 4.0f, 120.0, true, 1000.0f / 6.0f }, // "1/8t"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sync) + " at " + juce::String (c.bpm));
        EXPECT_NEAR (DelayEffect::delayTimeMs (350.0f, static_cast<int> (c.sync), c.withTransport ? c.bpm : 0.0), c.expectedMs, 1.0e-3f);

        auto delay = test::preparedEffect (EffectType::delay, { { "mode", 0.0f }, { "sync", c.sync } });
        EXPECT_FALSE (delay->isParamEnabled (DelayEffect::time));
        const EffectTransport transport { c.bpm, 0.0, true };
        const auto out = render (*delay, impulse (60000), c.withTransport ? &transport : nullptr);
        const auto echoes = echoesOf (out, 0);
        ASSERT_GE (echoes.size(), 2u);
        EXPECT_NEAR (echoes[1], c.expectedMs * test::engineRate / 1000.0, 1.0);
    }
}

TEST (TimeEffects, FeedbackNeverPassesNinetyFivePercent)
{
    auto delay = test::preparedEffect (EffectType::delay, { { "mode", 0.0f }, { "time", 20.0f }, { "tone", 100.0f }, { "feedback", 100.0f } });
    EXPECT_EQ (delay->values[DelayEffect::feedback].load(), 95.0f);

    const auto out = render (*delay, impulse (26040));
    const auto echoes = echoesOf (out, 0, 1.0e-4f);
    ASSERT_GE (echoes.size(), 40u);
    for (size_t k = 2; k < 40; ++k)
        EXPECT_LE (std::abs (out.getSample (0, echoes[k])), std::abs (out.getSample (0, echoes[k - 1])) * 0.951f) << k;

    // A loud signal into full feedback stays bounded: the line never holds more than 4.
    auto loud = render (*delay, test::makeBuffer ({ test::makeNoise (26040, 3.0f, 1) }));
    EXPECT_TRUE (test::allFinite (loud));
    EXPECT_LE (test::peak (loud, 0), 3.0f + 4.0f);
}

TEST (TimeEffects, StutterRepeatsTheFirstSliceOfEveryGroup)
{
    // 1/16 at 120 BPM is 3,255 samples; of every five slices the first plays and is
    // recorded, the next four repeat it.
    auto stutter = test::preparedEffect (EffectType::stutter, { { "smooth", 0.0f } });
    const auto noise = test::makeNoise (3255 * 11, 0.5f, 12);
    const EffectTransport transport { 120.0, 0.0, true };
    const auto out = render (*stutter, test::makeBuffer ({ noise, noise }), &transport);

    const int edge = 80; // the 3 ms crossfade after each jump, and the 5 ms fade-in at the start
    for (int slice = 0; slice < 11; ++slice)
    {
        const auto groupStart = (slice / 5) * 5 * 3255;
        for (int k = 140; k < 3255 - 2; ++k)
        {
            const auto i = slice * 3255 + k;
            const auto source = slice % 5 == 0 ? i : groupStart + k;
            ASSERT_EQ (out.getSample (0, i), noise[(size_t) source]) << "slice " << slice << " offset " << k;
        }
    }

    // Every jump is smoothed: nothing steps further than the noise itself does.
    EXPECT_LE (test::maxStep (out.getReadPointer (0, edge), out.getNumSamples() - edge), test::maxStep (noise.data(), (int) noise.size()));

    // Playback starts with a 5 ms fade-in.
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    for (int i = 1; i < 130; ++i)
        ASSERT_NEAR (out.getSample (0, i), noise[(size_t) i] * (float) i / 130.0f, 1.0e-6f) << i;
}

TEST (TimeEffects, StutterTripletSlicesFillTheBeat)
{
    auto stutter = test::preparedEffect (EffectType::stutter, { { "slice", 2.0f }, { "smooth", 0.0f }, { "repeats", 2.0f } });
    const auto noise = test::makeNoise (13020 * 2, 0.5f, 13);
    const EffectTransport transport { 120.0, 0.0, true };
    const auto out = render (*stutter, test::makeBuffer ({ noise }), &transport, 300);

    // "1/8t" at 120 BPM: 4,340 samples; slices 0 and 3 are live, 1, 2, 4 and 5 repeat.
    for (const auto& [slice, source] : { std::pair { 1, 0 }, std::pair { 2, 0 }, std::pair { 3, 3 }, std::pair { 4, 3 }, std::pair { 5, 3 } })
        for (int k = 200; k < 4300; ++k)
            ASSERT_EQ (out.getSample (0, slice * 4340 + k), noise[(size_t) (source * 4340 + k)]) << slice << " " << k;
}

TEST (TimeEffects, ASeededStutterIsTheSameForTheSameSeedAndPosition)
{
    const auto noise = test::makeNoise (26040 * 2, 0.5f, 14);
    const auto input = test::makeBuffer ({ noise, noise });
    const EffectTransport transport { 96.0, 8.0, true };

    auto a = test::preparedEffect (EffectType::stutter, { { "seed", 17.0f } });
    auto b = test::preparedEffect (EffectType::stutter, { { "seed", 17.0f } });
    auto c = test::preparedEffect (EffectType::stutter, { { "seed", 18.0f } });
    const auto first = render (*a, input, &transport);
    EXPECT_TRUE (test::identical (first, render (*b, input, &transport, 333)));
    EXPECT_FALSE (test::identical (first, render (*c, input, &transport)));
    EXPECT_FALSE (test::identical (first, input));

    // A seed takes "Slice" out of use; seed 0 brings the grid and the knob back.
    EXPECT_FALSE (a->isParamEnabled (0));
    a->setParam ("seed", 0.0f);
    EXPECT_TRUE (a->isParamEnabled (0));
}

TEST (TimeEffects, StutterCrossfadesAChangeOfRepeats)
{
    auto stutter = test::preparedEffect (EffectType::stutter, { { "smooth", 0.0f } });
    const auto noise = test::makeNoise (20000, 0.5f, 15);
    const auto input = test::makeBuffer ({ noise });
    auto out = input;

    juce::AudioBuffer<float> first (out.getArrayOfWritePointers(), 1, 0, 5000);
    render (*stutter, first);
    stutter->setParam ("repeats", 2.0f);
    juce::AudioBuffer<float> second (out.getArrayOfWritePointers(), 1, 5000, 15000);
    render (*stutter, second);

    // Without a transport it runs on its own clock; the change itself is smoothed.
    EXPECT_LE (test::maxStep (out.getReadPointer (0, 4990), 200), test::maxStep (noise.data(), 20000));
    EXPECT_TRUE (test::allFinite (out));
}
