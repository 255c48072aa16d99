/*
 * Renders short test signals offline and checks the length, level and channel layout of what comes
 * back. Each test fills in a Render, which passes its settings on to OfflineVoiceRender::render,
 * and then measures the returned buffer. One test plays the same hit through a live PadVoice and
 * demands identical samples. The rest cover where a render ends: after the declick, after a short
 * silence, at the tail limit or at ten minutes.
 */
#include "engine/voice/OfflineVoiceRender.h"
#include "engine/voice/PadVoice.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using tulo::OfflineVoiceRender;

namespace
{
constexpr double rate = 26040.0;
constexpr int declickSamples = 39;

// Gives each channel its own tone, so the frequencies found in a result tell which source channels
// went into it.
juce::AudioBuffer<float> stereoSine (int length, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, length);
    const auto left = tulo::test::makeSine (440.0, rate, length, amplitude);
    const auto right = tulo::test::makeSine (660.0, rate, length, amplitude);
    buffer.copyFrom (0, 0, left.data(), length);
    buffer.copyFrom (1, 0, right.data(), length);
    return buffer;
}

// A level that never changes makes any fade or declick visible as a departure from the value.
juce::AudioBuffer<float> constant (int length, float value)
{
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, value);
    return buffer;
}

// Bundles the arguments of one render. With the defaults the pitch is unshifted and both rates are
// equal, so a test sets only what it is about.
struct Render
{
    float pitch = 0.0f;
    tulo::EnvelopeSettings envelope;
    tulo::FilterSettings filter;
    tulo::VoiceSettings voice;
    OfflineVoiceRender::RenderConfig config;
    double sourceRate = rate;
    double outputRate = rate;

    OfflineVoiceRender::Result of (const juce::AudioBuffer<float>& source) const
    {
        return OfflineVoiceRender::render (source, sourceRate, outputRate, pitch, envelope, filter, voice, config);
    }
};
} // namespace

TEST (OfflineVoiceRender, ChannelsFollowTheAudioMode)
{
    const auto source = stereoSine (5000);
    struct Case
    {
        int mode, channels;
        double low, high; // 440 and 660 Hz in the first channel
    };
    // Mode 0 keeps both channels, mode 1 averages them (each tone at half of 0.5), mode 2 takes
    // the left and mode 3 the right.
    for (const auto& c : { Case { 0, 2, 0.5, 0.0 }, Case { 1, 1, 0.25, 0.25 }, Case { 2, 1, 0.5, 0.0 }, Case { 3, 1, 0.0, 0.5 } })
    {
        Render render;
        render.voice.audioMode = c.mode;
        const auto result = render.of (source);
        ASSERT_EQ (result.buffer.getNumChannels(), c.channels) << c.mode;
        EXPECT_EQ (result.sampleRate, rate);
        // Playback ends one sample short of the 5000 in the source, and the declick follows it.
        EXPECT_EQ (result.buffer.getNumSamples(), 4999 + declickSamples) << c.mode;
        // Measures samples 500 to 4499, clear of the start and of the end at 4999.
        const auto* samples = result.buffer.getReadPointer (0, 500);
        EXPECT_NEAR (tulo::test::toneAmplitude (samples, 4000, rate, 440.0), c.low, 0.01) << c.mode;
        EXPECT_NEAR (tulo::test::toneAmplitude (samples, 4000, rate, 660.0), c.high, 0.01) << c.mode;
    }
}

TEST (OfflineVoiceRender, EmptySourceOrRateGivesAnEmptyResult)
{
    Render render;
    EXPECT_EQ (render.of (juce::AudioBuffer<float> (2, 0)).buffer.getNumSamples(), 0);
    render.outputRate = 0.0;
    EXPECT_EQ (render.of (stereoSine (100)).buffer.getNumSamples(), 0);
}

TEST (OfflineVoiceRender, SoundsLikeThePadVoice)
{
    // The same hit through a pad voice panned hard left (unity gain) and through the render.
    const auto source = stereoSine (8000);
    Render render;
    render.pitch = 3.0f;
    render.voice.audioMode = 1;
    render.voice.endFraction = 0.8f;
    render.envelope = { 5, 12, 10, 3 };
    render.filter.ssmBypassed = false;
    render.filter.cutoff = 900.0f;
    render.filter.chebyshevPreset = 2;
    render.filter.channelFilterEnabled = true;
    render.filter.channelFilterMode = 1;
    render.filter.channelFilterCutoff = 200.0f;
    const auto offline = render.of (source);

    tulo::PadVoice voice;
    voice.prepare (rate);
    auto voiceSettings = render.voice;
    voiceSettings.pan = -1.0f;
    voice.start (&source, 1.0f, 0, render.pitch, render.envelope, render.filter, voiceSettings, nullptr, rate, false, -1, true);
    juce::AudioBuffer<float> live (2, 10000);
    live.clear();
    for (int first = 0; first < 10000; first += 128)
        voice.render (live, first, 128);

    ASSERT_EQ (offline.buffer.getNumChannels(), 1);
    const auto length = offline.buffer.getNumSamples();
    EXPECT_GT (length, 5000);
    // The voice must be silent from the very sample where the render stops, so the render has cut
    // nothing off.
    EXPECT_EQ (tulo::test::peak (live, 0, length, 10000 - length), 0.0f);
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (offline.buffer.getSample (0, i), live.getSample (0, i)) << i;
}

TEST (OfflineVoiceRender, PitchShortensTheRender)
{
    const auto source = stereoSine (10000);
    Render render;
    render.pitch = 12.0f;
    const auto result = render.of (source);
    // Twelve semitones double the speed: half the samples, and 440 Hz becomes 880 Hz.
    EXPECT_EQ (result.buffer.getNumSamples(), 5000 + declickSamples);
    EXPECT_NEAR (tulo::test::dominantFrequency (result.buffer.getReadPointer (0, 200), 4096, rate), 880.0, 1.0);
}

TEST (OfflineVoiceRender, QuietTailEndsEarlyWithoutAFade)
{
    // Everything after the end is below the threshold, so a short silence ends the render
    // before the declick has finished, and the sound before it keeps its level.
    const auto source = constant (3000, 0.3f);
    Render render;
    // The whole sound, at 0.3, lies below this threshold. It still plays to its end, because the
    // silence is only counted from there.
    render.config.tailThresholdDb = -6.0; // 0.5
    render.config.silenceMs = 0.5f; // 14 samples
    render.config.fadeMs = 20.0f;
    const auto result = render.of (source);

    const auto silenceRun = 14;
    // 0.5 ms is 13.02 samples, rounded up to 14, fewer than the 39 of the declick.
    ASSERT_EQ (result.buffer.getNumSamples(), 2999 + silenceRun);
    EXPECT_FLOAT_EQ (result.buffer.getSample (0, 2998), 0.3f);
    // A 20 ms fade (521 samples) over the 3013 rendered would begin near sample 2492, so full
    // level here shows that none was applied.
    EXPECT_FLOAT_EQ (result.buffer.getSample (0, 2500), 0.3f);
}

TEST (OfflineVoiceRender, TailLimitFadesTheEnd)
{
    const auto source = constant (3000, 0.3f);
    Render render;
    // So low that the tail can't count as silent before the time limit cuts it.
    render.config.tailThresholdDb = -200.0;
    render.config.tailSeconds = 0.0005; // 14 samples after the end
    render.config.fadeMs = 5.0f; // 131 samples
    const auto result = render.of (source);

    const auto length = result.buffer.getNumSamples();
    ASSERT_EQ (length, 2999 + 14);
    const auto* samples = result.buffer.getReadPointer (0);
    // The last sample before the 131 of the fade. The one at length - 66 lies about half way
    // through it, and the step limit rules out a click.
    EXPECT_FLOAT_EQ (samples[length - 132], 0.3f);
    EXPECT_LT (samples[length - 1], 0.001f);
    EXPECT_LT (samples[length - 66], 0.2f);
    EXPECT_LT (tulo::test::maxStep (samples, length), 0.02f);
}

TEST (OfflineVoiceRender, StopsAtTenMinutesWithAFade)
{
    // A 100 s sound at an eighth of its speed would last 800 s.
    const auto source = constant (100000, 0.3f);
    Render render;
    // Three octaves down is an eighth of the speed. The 1000 Hz rates keep the ten-minute result
    // at 600000 samples.
    render.pitch = -36.0f;
    render.sourceRate = 1000.0;
    render.outputRate = 1000.0;
    const auto result = render.of (source);

    const auto length = result.buffer.getNumSamples();
    ASSERT_EQ (length, 600000);
    // The fade takes at most the last five samples at this rate, so the sixth from the end is
    // still at full level.
    EXPECT_FLOAT_EQ (result.buffer.getSample (0, length - 6), 0.3f);
    EXPECT_LT (result.buffer.getSample (0, length - 1), 0.1f * 0.3f);
}
