/*
 * Turns times, names and fader positions into the texts and numbers that displays and sampling
 * need. The functions keep no changing state and do not depend on call order; those that take a
 * fader share one clamp, so stray input ends at one of the fader's ends.
 */
#include "ui/lcd/FaceValueHelpers.h"

#include "state/MachineCounts.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    // Infinities go to the end they point at: plus infinity gives 1, minus infinity 0.
    float clampedFader (float value) noexcept
    {
        // A value that is not a number counts as the bottom of the fader.
        return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : (value > 0.0f ? 1.0f : 0.0f);
    }
} // namespace

juce::String formatMinutesSeconds (double seconds)
{
    // The check comes before the cast, because converting a non-finite double to an integer is
    // undefined.
    const auto whole = std::isfinite (seconds) && seconds > 0.0 ? static_cast<juce::int64> (std::floor (seconds)) : juce::int64 { 0 };
    return juce::String (whole / 60).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

juce::String bankLetter (int bank)
{
    return bank >= 0 && bank < numBanks ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : juce::String ("?");
}

juce::String pageNameLimit (const juce::String& name)
{
    constexpr int pageNameMax = 18;
    // Cutting to 17 characters leaves room for the mark: a name of 19 becomes 17 and "~", while
    // one of exactly 18 stays whole.
    return name.length() > pageNameMax ? name.substring (0, pageNameMax - 1) + "~" : name;
}

juce::String shortenedPath (const juce::String& path)
{
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    if (separator < 0)
        return path;
    // "Loaded C:\Kits\Kick.wav" has its last blank before the final separator after "Loaded", so
    // "Loaded Kick.wav" remains. With no blank the index is -1, the kept front is empty and only
    // the file name is left.
    const auto blank = path.substring (0, separator).lastIndexOfChar (' ');
    return path.substring (0, blank + 1) + path.substring (separator + 1);
}

juce::String counterTitle (const juce::String& title, int index, int count)
{
    constexpr int columns = 20;
    const auto counter = juce::String (index + 1) + "/" + juce::String (count);
    const auto blanks = columns - title.length() - counter.length();
    // A title of 10 characters with "3/12" gets 6 blanks, which fills the 20 columns.
    return (blanks > 0 ? title + juce::String::repeatedString (" ", blanks) + counter : title + counter).substring (0, columns);
}

float inputGainForStep (int step) noexcept
{
    // Built once, on the first call; step 1 gives about 1.78 and step 3 about 5.62.
    static const std::array<float, 5> gains { 1.0f, std::pow (10.0f, 5.0f / 20.0f), std::pow (10.0f, 10.0f / 20.0f),
                                              std::pow (10.0f, 15.0f / 20.0f), 10.0f };
    return gains[static_cast<size_t> (juce::jlimit (0, 4, step))];
}

float thresholdGainFromFader (float value) noexcept
{
    // The middle of the fader, 0.5, means -30 dB, a factor of about 0.032.
    return std::pow (10.0f, (60.0f * clampedFader (value) - 60.0f) / 20.0f);
}

int thresholdColumnFromFader (float value) noexcept
{
    // A full fader computes 20, one past the last column, so the limit brings it back to 19.
    return juce::jlimit (0, 19, static_cast<int> (std::floor (clampedFader (value) * 20.0f)));
}

float sampleLengthSecondsFromFader (float value) noexcept
{
    // The exponential scale gives short times more travel: 0.5 yields about 2.45 seconds, rounded
    // to 2.4, and 1 yields 60.
    const auto seconds = std::pow (600.0, static_cast<double> (clampedFader (value))) * 0.1;
    return juce::jlimit (0.1f, 60.0f, static_cast<float> (std::round (seconds * 10.0) / 10.0));
}
} // namespace tulo
