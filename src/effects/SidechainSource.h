#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The sidechain source code of a slot's `sidechainSource` text: "pad:" and a number below 32
    gives that pad (0..31), "channel:" and a group number 1..32 gives 32..63, and every other
    text (empty, signs, spaces, trailing characters) gives -1. Any thread. */
int parseSidechainSource (const juce::String& text) noexcept;
} // namespace tulo
