#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tulo;

/* A live rate change: effects that are full of sound are prepared again at 48 kHz and then back
   at the engine rate, without a reset in between, and keep working in milliseconds. */
namespace
{
constexpr int blockSize = 512;
constexpr double rates[] = { test::engineRate, 48000.0, test::engineRate };

/** Renders the buffer through `process (view, n)` in blocks. */
template <typename Process>
void renderBlocks (juce::AudioBuffer<float>& buffer, Process&& process)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        process (view, n);
    }
}

juce::AudioBuffer<float> impulseAt (int index, int length, float height)
{
    auto buffer = test::silence (length);
    for (int c = 0; c < 2; ++c)
        buffer.setSample (c, index, height);
    return buffer;
}

/** The first sample after `from` whose magnitude exceeds the threshold, or -1. */
int nextAbove (const juce::AudioBuffer<float>& buffer, int from, float threshold)
{
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > threshold)
            return i;
    return -1;
}

int samplesFor (double milliseconds, double rate) { return static_cast<int> (std::lround (milliseconds * 0.001 * rate)); }
} // namespace

TEST (EffectRateChange, ADelayFullOfEchoesKeepsItsTimeInMilliseconds)
{
    auto delay = test::preparedEffect (EffectType::delay, { { "mode", 0.0f }, { "feedback", 80.0f } });
    bool first = true;
    for (const auto rate : rates)
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        if (! first)
            delay->prepare (rate, blockSize); // live, with the echoes of the previous rate inside
        first = false;

        // A quiet start (no burst from what the line held), then an impulse and its echoes.
        const auto start = samplesFor (100.0, rate);
        auto buffer = impulseAt (start, samplesFor (1500.0, rate), 1.0f);
        renderBlocks (buffer, [&] (auto& view, int n)
                      { delay->process (view, n, nullptr, nullptr); });

        EXPECT_LE (test::peak (buffer, 0, 0, start), 1.0f);
        EXPECT_LE (test::peak (buffer, 0), 1.0f + 1.0e-4f);
        const auto echo = nextAbove (buffer, start + 1, 0.5f);
        EXPECT_EQ (echo - start, samplesFor (350.0, rate));
        EXPECT_EQ (nextAbove (buffer, echo + 1, 0.1f) - echo, samplesFor (350.0, rate)); // darker, as late again
    }
}

TEST (EffectRateChange, Qv560KeepsItsBandsInHertz)
{
    auto eq = test::preparedEffect (EffectType::qv560Eq, { { "band5", 12.0f } });
    for (const auto rate : rates)
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        eq->prepare (rate, blockSize);

        // Prepared while it still rings with the previous rate's tone: a quiet 1 kHz tone gains
        // the band's 12 dB at either rate, with no burst on the way.
        const auto length = samplesFor (500.0, rate);
        const auto sine = test::makeSine (1000.0, rate, length, 0.05f);
        auto tone = test::makeBuffer ({ sine, sine });
        renderBlocks (tone, [&] (auto& view, int n)
                      { eq->process (view, n, nullptr, nullptr); });
        const auto settled = length / 2;
        EXPECT_NEAR (test::toDecibels (static_cast<float> (test::toneAmplitude (tone.getReadPointer (0) + settled, length - settled, rate, 1000.0)) / 0.05f),
                     12.0f, 0.5f);
        EXPECT_LE (test::peak (tone, 0), 0.05f * 4.5f);

        EXPECT_GT (eq->latencySamples(), 0);
    }
}

TEST (EffectRateChange, AChainWithDryDelaysKeepsItsTimingAndMakesNoBurst)
{
    // A latent plug-in half wet (its dry path runs through the chain's delay line), then a
    // digital delay half wet: an impulse comes out once, the plug-in's latency late, whole,
    // and its echo one delay time after that.
    test::ChainFixture fixture (blockSize);
    auto hosted = fixture.add (test::makeSlot (EffectType::hostedPlugin, 1, -1, { { "latency", 100.0f } }));
    hosted.setProperty (ids::wetDry, 0.5, nullptr);
    auto echo = fixture.add (test::makeSlot (EffectType::delay, 2, -1, { { "mode", 0.0f }, { "feedback", 80.0f } }));
    echo.setProperty (ids::wetDry, 0.5, nullptr);
    fixture.chain.rebuildFromTree();

    for (const auto rate : rates)
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        fixture.chain.prepare (rate, blockSize);
        ASSERT_EQ (fixture.chain.publishedLatencySamples(), 100);

        const auto start = samplesFor (100.0, rate);
        auto buffer = impulseAt (start, samplesFor (1500.0, rate), 1.0f);
        fixture.render (buffer, blockSize);

        EXPECT_LE (test::peak (buffer, 0, 0, start + 100), 1.0e-6f); // nothing before the aligned impulse
        EXPECT_NEAR (buffer.getSample (0, start + 100), 1.0f, 1.0e-4f);
        EXPECT_LE (test::peak (buffer, 0), 1.0f + 1.0e-4f);
        const auto firstEcho = nextAbove (buffer, start + 101, 0.25f);
        EXPECT_EQ (firstEcho - (start + 100), samplesFor (350.0, rate));
    }
}
