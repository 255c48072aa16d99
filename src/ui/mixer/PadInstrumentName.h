#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class IPadManager;

/** The `pluginName` of the hosted instrument of pad 0..31; empty without one or for other
    pads. Message thread. */
juce::String padInstrumentName (IPadManager& pads, int pad);
} // namespace tulo
