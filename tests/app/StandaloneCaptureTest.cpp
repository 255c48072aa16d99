#include "support/SignalAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace
{
/** Where the sound of each hit begins, in 5 ms windows of the channels' sum: an audible window
    louder than the loudest of the 50 ms before, which within 30 ms reaches twice that level
    (a hit over a sound still ringing rises less steeply than one out of silence), 150 ms after
    the last onset at least. */
std::vector<double> findOnsets (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto window = static_cast<int> (sampleRate * 0.005);
    std::vector<float> levels;
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
        {
            double mixed = 0.0;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                mixed += audio.getSample (ch, i);
            sum += mixed * mixed;
        }
        levels.push_back (static_cast<float> (std::sqrt (sum / window / audio.getNumChannels())));
    }

    constexpr int before = 10, rise = 6, gap = 30;
    std::vector<double> onsets;
    int last = -gap;
    for (int k = before; k + rise <= static_cast<int> (levels.size()); ++k)
    {
        const auto at = levels.begin() + k;
        const auto earlier = std::max (0.0005f, *std::max_element (at - before, at));
        const auto soon = *std::max_element (at, at + rise);
        if (*at > 0.003f && *at > 1.3f * earlier && soon > 2.0f * earlier && k - last >= gap)
        {
            onsets.push_back (k * 0.005);
            last = k;
        }
    }
    return onsets;
}
} // namespace

// Run by tests/app/standalone-pad-keys.sh on what it recorded of the standalone program.
TEST (StandaloneCapture, EachTappedPadKeySoundsOnePadHit)
{
    const auto* path = std::getenv ("TULO_CAPTURED_PAD_KEYS");
    if (path == nullptr)
        GTEST_SKIP() << "run by standalone-pad-keys.sh on its recording (TULO_CAPTURED_PAD_KEYS unset)";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String::fromUTF8 (path))));
    ASSERT_NE (reader, nullptr) << "no readable recording at " << path;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    ASSERT_GT (audio.getNumSamples(), static_cast<int> (reader->sampleRate * 5.0)) << "the recording is too short";

    const auto onsets = findOnsets (audio, reader->sampleRate);
    std::ostringstream times;
    for (const auto t : onsets)
        times << t << " ";
    ASSERT_EQ (onsets.size(), 8u) << "onsets at " << times.str();
    // The keys were tapped 0.6 s apart; the hits follow them.
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], 0.6, 0.3) << "onsets at " << times.str();
}
