#pragma once

#include <juce_core/juce_core.h>

/* The conversions and texts the LCD pages and the sampling faders share, so every view reads a
   time, a fader or a name the same way. */
namespace tulo
{
/** "mm:ss" of whole seconds, the minutes at least two digits: 65.7 reads 01:05, 3600 reads
    60:00; a negative or non-finite time reads 00:00. */
juce::String formatMinutesSeconds (double seconds);

/** Two digits at least: 7 reads "07", 123 reads "123". */
juce::String twoDigits (int value);
/** "A" .. "D" for banks 0..3, "?" for any other. */
juce::String bankLetter (int bank);
/** A name as a page line holds it: 18 characters at most, the 18th "~" when it was longer. */
juce::String pageNameLimit (const juce::String& name);
/** The folders of a path go: what follows its last blank before its last separator of either
    kind; a text with no separator stays as it is. */
juce::String shortenedPath (const juce::String& path);
/** A list page's title with "3/12" (the 0-based index shown from 1) at the line's end. */
juce::String counterTitle (const juce::String& title, int index, int count);

/** The input gain of step 0..4: 0, 5, 10, 15 or 20 dB as a factor; the step is clamped. */
float inputGainForStep (int step) noexcept;
/** −60 dB (0.001) at 0 up to 0 dB at 1, the value clamped to 0..1. */
float thresholdGainFromFader (float value) noexcept;
/** The LCD column 0..19 that marks the threshold. */
int thresholdColumnFromFader (float value) noexcept;
/** 600^value × 0.1 seconds to one decimal, 0.1..60.0. */
float sampleLengthSecondsFromFader (float value) noexcept;
} // namespace tulo
