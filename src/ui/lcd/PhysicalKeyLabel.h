#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The label shown for a PhysicalKey code in hint badges and on the LCD: the key's caption in
    the current layout; empty for a code without one. Message thread. */
juce::String physicalKeyLabel (int key);
} // namespace tulo
