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
/** The level of each 5 ms window of a signal. */
std::vector<float> windowLevels (const std::vector<float>& signal, int window)
{
    std::vector<float> levels;
    for (size_t start = 0; start + static_cast<size_t> (window) <= signal.size(); start += static_cast<size_t> (window))
    {
        double sum = 0.0;
        for (size_t i = start; i < start + static_cast<size_t> (window); ++i)
            sum += static_cast<double> (signal[i]) * signal[i];
        levels.push_back (static_cast<float> (std::sqrt (sum / window)));
    }
    return levels;
}

/** The windows where a hit begins: audible, louder than the loudest of the 50 ms before for
    15 ms, and within 30 ms twice that level (a hit over a sound still ringing rises less steeply
    than one out of silence). The click of an audio cycle that a loaded machine made the program
    miss lasts a window or two, a hit longer. */
std::vector<int> risingWindows (const std::vector<float>& levels)
{
    constexpr int before = 10, rise = 6, lasts = 3;
    std::vector<int> found;
    for (int k = before; k + rise <= static_cast<int> (levels.size()); ++k)
    {
        const auto at = levels.begin() + k;
        const auto earlier = std::max (0.0005f, *std::max_element (at - before, at));
        const auto soon = *std::max_element (at, at + rise);
        const auto held = *std::min_element (at, at + lasts);
        if (*at > 0.003f && held > 1.3f * earlier && soon > 2.0f * earlier)
            found.push_back (k);
    }
    return found;
}

/** Where the sound of each hit begins, in seconds: rises of the whole signal or of its part
    below 200 Hz (a low drum under a ringing cymbal barely moves the whole), 150 ms apart. */
std::vector<double> findOnsets (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::vector<float> mixed (static_cast<size_t> (audio.getNumSamples()));
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mixed[static_cast<size_t> (i)] += audio.getSample (ch, i);

    const auto coefficient = static_cast<float> (std::exp (-2.0 * juce::MathConstants<double>::pi * 200.0 / sampleRate));
    std::vector<float> low (mixed.size());
    float first = 0.0f, second = 0.0f;
    for (size_t i = 0; i < mixed.size(); ++i)
    {
        first = (1.0f - coefficient) * mixed[i] + coefficient * first;
        second = (1.0f - coefficient) * first + coefficient * second;
        low[i] = second;
    }

    const auto window = static_cast<int> (sampleRate * 0.005);
    auto rises = risingWindows (windowLevels (mixed, window));
    const auto lowRises = risingWindows (windowLevels (low, window));
    rises.insert (rises.end(), lowRises.begin(), lowRises.end());
    std::sort (rises.begin(), rises.end());

    constexpr int gap = 30;
    std::vector<double> onsets;
    int last = -gap;
    for (const auto k : rises)
    {
        if (k - last >= gap)
        {
            onsets.push_back (k * 0.005);
            last = k;
        }
    }
    return onsets;
}
/** A recording of the program's outputs, read whole; empty (with a failure) when unreadable. */
struct ProgramRecording
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

ProgramRecording readRecording (const char* path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String::fromUTF8 (path))));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "no readable recording at " << path;
        return {};
    }
    ProgramRecording recording;
    recording.sampleRate = reader->sampleRate;
    recording.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true);
    return recording;
}

std::string listedTimes (const std::vector<double>& times)
{
    std::ostringstream text;
    for (const auto t : times)
        text << t << " ";
    return text.str();
}
} // namespace

// Run by tests/app/standalone-pad-keys.sh on what it recorded of the standalone program.
TEST (StandaloneCapture, EachTappedPadKeySoundsOnePadHit)
{
    const auto* path = std::getenv ("TULO_CAPTURED_PAD_KEYS");
    if (path == nullptr)
        GTEST_SKIP() << "run by standalone-pad-keys.sh on its recording (TULO_CAPTURED_PAD_KEYS unset)";

    const auto recording = readRecording (path);
    ASSERT_GT (recording.audio.getNumSamples(), static_cast<int> (recording.sampleRate * 5.0)) << "the recording is too short";

    const auto onsets = findOnsets (recording.audio, recording.sampleRate);
    ASSERT_EQ (onsets.size(), 8u) << "onsets at " << listedTimes (onsets);
    // The keys were tapped 0.8 s apart: no hit doubles another. (A loaded machine may stall
    // the program's audio for a moment, so a hit can come later than its tap.)
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_GT (onsets[i] - onsets[i - 1], 0.45) << "onsets at " << listedTimes (onsets);
}

// Run by tests/app/standalone-search-box-keys.sh on what it recorded of the standalone program
// while text was typed into the library's search box, and while a pad key was tapped on the face.
TEST (StandaloneCapture, TextTypedIntoTheSearchBoxSoundsNoPadWhereAPadKeyOnTheFaceIsHeard)
{
    const auto* typing = std::getenv ("TULO_CAPTURED_TYPING");
    const auto* faceKey = std::getenv ("TULO_CAPTURED_FACE_KEY");
    if (typing == nullptr || faceKey == nullptr)
        GTEST_SKIP() << "run by standalone-search-box-keys.sh on its recordings (TULO_CAPTURED_TYPING or TULO_CAPTURED_FACE_KEY unset)";

    // The pads sound into these recordings at all: the silence below means something.
    const auto heard = readRecording (faceKey);
    ASSERT_GT (heard.audio.getNumSamples(), 0);
    EXPECT_FALSE (findOnsets (heard.audio, heard.sampleRate).empty()) << "the pad key tapped on the face was not heard";

    for (const auto& path : juce::StringArray::fromTokens (juce::String::fromUTF8 (typing), ":", ""))
    {
        SCOPED_TRACE (path.toStdString());
        const auto recording = readRecording (path.toRawUTF8());
        ASSERT_GT (recording.audio.getNumSamples(), static_cast<int> (recording.sampleRate * 1.0)) << "the recording is too short";
        const auto onsets = findOnsets (recording.audio, recording.sampleRate);
        EXPECT_TRUE (onsets.empty()) << "hits at " << listedTimes (onsets) << "s, peak " << recording.audio.getMagnitude (0, recording.audio.getNumSamples());
    }
}
