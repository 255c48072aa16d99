#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class PadParameters;

namespace samplenames
{
    /** The name a pad's sample is shown by: the stock kit's name for a stock sound, else the
        file name of its source without the extension; empty when neither says anything. */
    juce::String padDisplayName (const PadParameters& pad);
} // namespace samplenames
} // namespace tulo
