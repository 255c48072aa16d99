#include "engine/mix/ChannelStrip.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using tulo::ChannelStrip;
using tulo::ChannelStripSettings;
using tulo::StripField;
namespace test = tulo::test;

namespace
{
constexpr double rate = 26040.0;

juce::AudioBuffer<float> stereo (const std::vector<float>& left, const std::vector<float>& right)
{
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());
    return buffer;
}

juce::AudioBuffer<float> stereoSine (double frequency, int numSamples, float amplitude = 1.0f)
{
    const auto sine = test::makeSine (frequency, rate, numSamples, amplitude);
    return stereo (sine, sine);
}

ChannelStripSettings with (std::initializer_list<std::pair<StripField, float>> values)
{
    ChannelStripSettings settings;
    for (const auto& [kind, value] : values)
        settings.set (kind, value);
    return settings;
}

// Runs the buffer through the strip in blocks, as the render does.
void render (ChannelStrip& strip, juce::AudioBuffer<float>& buffer, int blockSize, bool compressorFirst = false)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        strip.process (block, n, compressorFirst);
        strip.applyFader (block, n);
    }
}

double levelDb (const juce::AudioBuffer<float>& buffer, int start, int length, double frequency)
{
    return 20.0 * std::log10 (test::toneAmplitude (buffer.getReadPointer (0, start), length, rate, frequency));
}
} // namespace

TEST (ChannelStrip, ADefaultStripPassesAudioBitForBit)
{
    ChannelStrip strip;
    strip.prepare (rate);
    EXPECT_TRUE (strip.isBypassed());

    const auto input = stereo (test::makeNoise (4096, 0.9f, 3), test::makeNoise (4096, 0.9f, 4));
    auto buffer = input;
    render (strip, buffer, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    // Back at rest after a ramp to an EQ boost and down again, it is bypassed once more.
    strip.setSettings (with ({ { StripField::eqHi, 6.0f } }));
    render (strip, buffer, 256);
    strip.setSettings ({});
    EXPECT_FALSE (strip.isBypassed()); // still ramping back
    render (strip, buffer, 256);
    EXPECT_TRUE (strip.isBypassed());

    strip.setHoldActive (true);
    EXPECT_FALSE (strip.isBypassed());
}

TEST (ChannelStrip, AnEqChangeRampsOver25MillisecondsInStepsOfTheGrid)
{
    // 651 samples at 26,040 Hz; each 64-sample cell is designed for the value at its end,
    // whatever the blocks (217 here) the strip is handed.
    constexpr int block = 217;
    constexpr int cell = tulo::GlideGrid::cell;
    constexpr double tone = 10000.0; // well inside the 6 kHz high shelf
    ChannelStrip ramped;
    ramped.prepare (rate);
    ramped.setSettings (with ({ { StripField::eqHi, 6.0f } }));

    auto buffer = stereoSine (tone, block * 6, 0.25f);
    render (ramped, buffer, block);

    for (const auto k : { 1, 4, 7, 10, 14 })
    {
        const auto reached = 6.0f * juce::jmin (1.0f, static_cast<float> ((k + 1) * cell) / 651.0f);
        ChannelStrip fixed;
        fixed.prepare (rate);
        fixed.setSettingsNow (with ({ { StripField::eqHi, reached } }));
        auto steady = stereoSine (tone, block * 6, 0.25f);
        render (fixed, steady, block);

        EXPECT_NEAR (levelDb (buffer, k * cell + 16, cell - 16, tone), levelDb (steady, k * cell + 16, cell - 16, tone), 0.2)
            << "cell " << k;
    }
}

TEST (ChannelStrip, GlidesGiveTheSameBitsAtEveryBlockSize)
{
    // Gain, EQ, compressor and fader all on their way, changed again mid-glide at a sample
    // where every block size here ends a block.
    const auto run = [] (int blockSize)
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::comp, 0.3f } }));
        auto buffer = stereo (test::makeNoise (7168, 0.7f, 5), test::makeNoise (7168, 0.7f, 6));
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            if (start == 0)
                strip.setSettings (with ({ { StripField::gain, -9.0f }, { StripField::eqHiMid, 7.0f }, { StripField::comp, 0.9f }, { StripField::fader, 0.3f } }));
            if (start == 3584)
                strip.setSettings (with ({ { StripField::gain, 4.0f }, { StripField::eqLow, -8.0f }, { StripField::fader, 1.2f } }));
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            strip.process (block, n, false);
            strip.applyFader (block, n);
        }
        return buffer;
    };

    const auto reference = run (512);
    for (const auto blockSize : { 1, 7, 64, 128 })
    {
        const auto audio = run (blockSize);
        auto same = true;
        for (int c = 0; c < 2 && same; ++c)
            for (int i = 0; i < audio.getNumSamples() && same; ++i)
                same = std::memcmp (audio.getReadPointer (c, i), reference.getReadPointer (c, i), sizeof (float)) == 0;
        EXPECT_TRUE (same) << "blocks of " << blockSize;
    }
}

TEST (ChannelStrip, TheCompressorSettlesWhereItsCurvePutsAFullScaleSine)
{
    struct Case
    {
        float amount;
        double expectedDb; // −3.01 dB of level, the curve's gain change, then makeup
    };
    // amount 1: 6:1 above −30 dB, over 26.99 → −22.49 dB, +6 dB makeup.
    // amount 0.5: 3.5:1 above −15 dB, over 11.99 → −8.56 dB, +5.36 dB makeup.
    for (const auto& c : { Case { 1.0f, -22.49 + 6.0 }, Case { 0.5f, -8.565 + 5.357 } })
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::comp, c.amount } }));

        auto buffer = stereoSine (1000.0, (int) rate * 2);
        render (strip, buffer, 512);
        EXPECT_NEAR (levelDb (buffer, (int) rate, (int) rate / 2, 1000.0), c.expectedDb, 0.15) << "amount " << c.amount;
    }
}

TEST (ChannelStrip, TheOrderSettingPutsTheCompressorBeforeOrAfterTheEq)
{
    // A 12 dB low boost before the 6:1 compressor is squeezed to about 2 dB; after it, it stays 12.
    const auto run = [] (bool compressorFirst)
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::eqLow, 12.0f }, { StripField::comp, 1.0f } }));
        auto buffer = stereoSine (40.0, (int) rate * 2, 0.25f);
        render (strip, buffer, 512, compressorFirst);
        return levelDb (buffer, (int) rate, (int) rate / 2, 40.0);
    };

    const auto difference = run (true) - run (false);
    EXPECT_GT (difference, 8.5);
    EXPECT_LT (difference, 11.0);
}

TEST (ChannelStrip, SettingsAreSanitisedAndTheFaderIsAppliedByItsOwner)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        StripField kind;
        float in, stored;
    };
    for (const auto& c : { Case { StripField::fader, 4.0f, 3.9810717f }, Case { StripField::fader, 3.9810717f, 3.9810717f },
                           Case { StripField::fader, nan, 1.0f }, Case { StripField::fader, -2.0f, 0.0f },
                           Case { StripField::gain, 30.0f, 24.0f }, Case { StripField::eqLoMid, nan, 0.0f },
                           Case { StripField::comp, -0.5f, 0.0f }, Case { StripField::comp, nan, 0.0f } })
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { c.kind, c.in } }));
        EXPECT_EQ (strip.getSettings().get (c.kind), c.stored) << "kind " << (int) c.kind << " value " << c.in;
    }

    // A fader of 4.0 plays at +12 dB: process leaves it alone, applyFader applies it.
    ChannelStrip strip;
    strip.prepare (rate);
    strip.setSettingsNow (with ({ { StripField::fader, 4.0f } }));
    auto buffer = stereoSine (500.0, 1024, 0.2f);
    strip.process (buffer, 1024, false);
    EXPECT_NEAR (test::peak (buffer, 0), 0.2f, 1.0e-4f);
    strip.applyFader (buffer, 1024);
    EXPECT_NEAR (test::peak (buffer, 0), 0.2f * 3.9810717f, 1.0e-3f);
}

TEST (ChannelStrip, GainIsAppliedAndANonFiniteSampleDoesNotPoisonTheEq)
{
    ChannelStrip strip;
    strip.prepare (rate);
    strip.setSettingsNow (with ({ { StripField::gain, -6.0f }, { StripField::eqHiMid, 4.0f } }));

    auto buffer = stereoSine (100.0, 4096, 0.5f);
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    render (strip, buffer, 256);

    EXPECT_TRUE (test::allFinite (buffer));
    EXPECT_NEAR (levelDb (buffer, 2048, 2048, 100.0), 20.0 * std::log10 (0.5) - 6.0, 0.1);
}
