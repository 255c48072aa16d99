#pragma once

#include "state/ChannelStripSettings.h"

#include <juce_core/juce_core.h>

namespace tulo
{
/** The words and numbers a mixer strip prints for its controls: the caption under each knob
    and the read-outs of a knob and the fader while they are held or pointed at. Plain
    functions; the look is `MixerStripComponent`'s (0 pad, 1 group, 2 master). */
namespace stripReadout
{
    /** "GAIN" ("TRIM" on the master), "COMP", "HI", "HI MID", "LO MID", "LOW", "FADER". */
    juce::String knobCaption (StripField field, int look);

    /** A knob's value as it reads: a pad's gain and comp in percent ("80%"), decibels with a
        sign and one decimal for the rest ("+3.5 dB", "0.0 dB", "-12.0 dB"). */
    juce::String knobValueText (StripField field, int look, double value);

    /** A linear fader gain in decibels with one decimal ("+12.0 dB", "0.0 dB", "-6.0 dB");
        "-inf dB" at no gain. */
    juce::String faderGainText (float gain);
} // namespace stripReadout
} // namespace tulo
