/*
 * Exercises the editing of audio buffers: replacing a range, converting a clip to another rate and
 * width for pasting, and the shared clipboard. Most inputs are ramps whose sample values tell
 * their own position and channel, so an expected result can be read as a list of where each sample
 * came from. Results arrive as optionals that are empty when an edit is refused, which is why each
 * test asserts has_value() before it looks inside. Several tests also compare the source with an
 * earlier copy, since an edit must leave its input alone.
 */
#include "sampleproc/AudioEdit.h"

#include "sampleproc/MediaFixtures.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tulo;

namespace
{
// Sample i of channel c holds i + channelOffset * c: with the default offset, 103 is sample 3 of
// the second channel. An offset of 0 makes all channels alike.
juce::AudioBuffer<float> ramp (int channels, int length, float channelOffset = 100.0f)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, static_cast<float> (i) + channelOffset * static_cast<float> (c));
    return buffer;
}

// Copies the channel into a vector, so that EXPECT_EQ compares every sample as well as the length.
std::vector<float> samplesOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return { data, data + buffer.getNumSamples() };
}

using test::sameAudio;
} // namespace

TEST (AudioEdit, ReplaceRangeCutsInsertsAndClamps)
{
    const auto source = ramp (1, 10);
    const auto original = source;
    const juce::AudioBuffer<float> empty;

    // The end is exclusive: samples 3 to 6 go and 7 stays. With an empty insert this is a plain
    // cut.
    const auto cut = audioEdit::replaceRange (source, 3, 7, empty);
    ASSERT_TRUE (cut.has_value());
    EXPECT_EQ (samplesOf (*cut, 0), (std::vector<float> { 0, 1, 2, 7, 8, 9 }));

    auto insert = ramp (1, 2);
    insert.applyGain (-1.0f);
    // The range is clamped to 0..10, so all of the source is replaced. The insert is the negated
    // ramp, and its first sample, -0, compares equal to 0.
    const auto whole = audioEdit::replaceRange (source, -5, 100, insert);
    ASSERT_TRUE (whole.has_value());
    EXPECT_EQ (samplesOf (*whole, 0), (std::vector<float> { 0, -1 }));

    // An end before the start removes nothing: the insert goes in at 6 and the source keeps its
    // ten samples.
    const auto inserted = audioEdit::replaceRange (source, 6, 2, insert);
    ASSERT_TRUE (inserted.has_value());
    EXPECT_EQ (samplesOf (*inserted, 0), (std::vector<float> { 0, 1, 2, 3, 4, 5, 0, -1, 6, 7, 8, 9 }));
    EXPECT_TRUE (sameAudio (source, original));
}

TEST (AudioEdit, ReplaceRangeFitsTheInsertToTheSourceWidth)
{
    const auto stereo = ramp (2, 4);
    const auto monoInsert = ramp (1, 2, 0.0f);
    // A mono insert goes into both channels: the right one reads 100, then 0 and 1, then 101
    // onwards.
    const auto intoStereo = audioEdit::replaceRange (stereo, 1, 1, monoInsert);
    ASSERT_TRUE (intoStereo.has_value());
    EXPECT_EQ (samplesOf (*intoStereo, 0), (std::vector<float> { 0, 0, 1, 1, 2, 3 }));
    EXPECT_EQ (samplesOf (*intoStereo, 1), (std::vector<float> { 100, 0, 1, 101, 102, 103 }));

    // A wider insert gives only its first channel. Its samples are 0 and 50, and the result ends
    // in 0, where averaging would give 25. Pasting through convertForPaste does average.
    const auto intoMono = audioEdit::replaceRange (ramp (1, 2, 0.0f), 2, 2, ramp (2, 1, 50.0f));
    ASSERT_TRUE (intoMono.has_value());
    EXPECT_EQ (intoMono->getNumChannels(), 1);
    EXPECT_EQ (samplesOf (*intoMono, 0), (std::vector<float> { 0, 1, 0 }));

    // A source without channels still yields one channel, filled from the insert's first.
    const auto intoNothing = audioEdit::replaceRange (juce::AudioBuffer<float>(), 0, 0, ramp (2, 3));
    ASSERT_TRUE (intoNothing.has_value());
    EXPECT_EQ (intoNothing->getNumChannels(), 1);
    EXPECT_EQ (samplesOf (*intoNothing, 0), (std::vector<float> { 0, 1, 2 }));
}

TEST (AudioEdit, ResultsOf2To30SamplesAreRefused)
{
    // Views of one real sample claiming 2^29 each: the refusal comes before any of it is read.
    float sample = 0.0f;
    float* channels[] = { &sample };
    const juce::AudioBuffer<float> half (channels, 1, 1 << 29);
    // 2^29 + 2^29 is exactly 2^30, so the limit itself is already refused.
    EXPECT_FALSE (audioEdit::replaceRange (half, 0, 0, half).has_value());
    EXPECT_TRUE (audioEdit::replaceRange (ramp (1, 10), 0, 10, ramp (1, 3)).has_value());

    const auto clip = ramp (2, 1000);
    // 1000 samples at 1,100,000 times the rate would make 1.1e9, just above 2^30 (about 1.07e9).
    EXPECT_FALSE (audioEdit::convertForPaste (clip, 1.0, 1.1e6, 2).has_value());
    // A rate that is zero, negative or not a number is refused on either side.
    for (const auto& [from, to] : std::vector<std::pair<double, double>> { { 0.0, 44100.0 }, { 44100.0, -1.0 }, { std::nan (""), 26040.0 } })
        EXPECT_FALSE (audioEdit::convertForPaste (clip, from, to, 2).has_value()) << from << " " << to;
    EXPECT_TRUE (sameAudio (clip, ramp (2, 1000)));
}

TEST (AudioEdit, PastedAudioTakesTheTargetRateAndWidth)
{
    const auto tone = test::makeSineBuffer (2, 44100, 44100.0, 1000.0, 0.5f);
    const auto original = tone;

    const auto converted = audioEdit::convertForPaste (tone, 44100.0, 26040.0, 2);
    ASSERT_TRUE (converted.has_value());
    // One second stays one second: 44100 samples become 26040, and the tone keeps its 1000 Hz.
    EXPECT_EQ (converted->getNumSamples(), 26040);
    EXPECT_EQ (converted->getNumChannels(), 2);
    EXPECT_NEAR (test::dominantFrequency (converted->getReadPointer (0), converted->getNumSamples(), 26040.0), 1000.0, 5.0);
    EXPECT_NEAR (test::rms (*converted, 0, 2000, 20000), 0.5f / std::sqrt (2.0f), 0.02f);

    // Rates only 0.05 Hz apart count as equal, and the samples come back untouched instead of
    // resampled.
    const auto unchanged = audioEdit::convertForPaste (tone, 44100.0, 44100.05, 2);
    ASSERT_TRUE (unchanged.has_value());
    EXPECT_TRUE (sameAudio (*unchanged, tone));

    const auto up = audioEdit::convertForPaste (test::makeSineBuffer (1, 26040, 26040.0, 500.0, 0.5f), 26040.0, 44100.0, 2);
    ASSERT_TRUE (up.has_value());
    EXPECT_EQ (up->getNumSamples(), 44100);
    EXPECT_EQ (samplesOf (*up, 0), samplesOf (*up, 1));
    EXPECT_NEAR (test::dominantFrequency (up->getReadPointer (1), up->getNumSamples(), 44100.0), 500.0, 5.0);
    EXPECT_TRUE (sameAudio (tone, original));

    // Empty audio is a valid result, not a refusal, and a requested width of 0 is raised to one
    // channel.
    const auto empty = audioEdit::convertForPaste (juce::AudioBuffer<float>(), 44100.0, 26040.0, 0);
    ASSERT_TRUE (empty.has_value());
    EXPECT_EQ (empty->getNumChannels(), 1);
    EXPECT_EQ (empty->getNumSamples(), 0);
}

TEST (AudioEdit, StereoIntoMonoIsTheAverageOfBothSides)
{
    juce::AudioBuffer<float> stereo (2, 4);
    for (int i = 0; i < 4; ++i)
    {
        stereo.setSample (0, i, 0.8f);
        stereo.setSample (1, i, 0.2f);
    }
    const auto mono = audioEdit::convertForPaste (stereo, 26040.0, 26040.0, 1);
    ASSERT_TRUE (mono.has_value());
    EXPECT_EQ (mono->getNumChannels(), 1);
    for (const auto value : samplesOf (*mono, 0))
        EXPECT_FLOAT_EQ (value, 0.5f);

    // Extra channels repeat the source's in turn: 2 takes 0 and 3 takes 1.
    const auto four = audioEdit::remapChannels (ramp (2, 2), 4);
    EXPECT_EQ (samplesOf (four, 2), samplesOf (four, 0));
    EXPECT_EQ (samplesOf (four, 3), samplesOf (four, 1));
}

TEST (AudioEdit, TheClipboardKeepsACopyUntilEmptied)
{
    auto& clipboard = AudioClipboard::instance();
    auto source = ramp (2, 8);
    clipboard.set (source, 44100.0);
    // Holds on to the buffer itself, so that the last check can still read it after the clipboard
    // has let go.
    const auto held = clipboard.buffer;
    source.clear();
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->getSample (1, 3), 103.0f);
    EXPECT_EQ (clipboard.sampleRate, 44100.0);

    // Audio of zero length empties the clipboard: the rate falls back to 0 and the 48000 passed in
    // isn't kept. It also leaves the shared instance empty for whatever runs next.
    clipboard.set (juce::AudioBuffer<float> (2, 0), 48000.0);
    EXPECT_EQ (clipboard.buffer, nullptr);
    EXPECT_EQ (clipboard.sampleRate, 0.0);
    EXPECT_EQ (held->getSample (0, 7), 7.0f); // an earlier reader keeps its copy
}
