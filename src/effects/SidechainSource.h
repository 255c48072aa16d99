#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The sidechain source code of a slot's `sidechainSource` text: "pad:" and a number below 32
    gives that pad (0..31), "channel:" and a group number 1..32 gives 32..63, and every other
    text (empty, signs, spaces, trailing characters) gives -1. Any thread. */
int parseSidechainSource (const juce::String& text) noexcept;

/** The other forms of a source: a code 0..64 (0 none, else the source + 1), the stored text
    and a fader position 0..127. Codes outside 1..64 read as none. Any thread. */
int sidechainCodeFromText (const juce::String& text) noexcept;
juce::String sidechainTextFromCode (int code);
int sidechainFaderFromCode (int code) noexcept;
int sidechainCodeFromFader (int value) noexcept;

/** "None", the pad label "A1".."D8" or "GR " and the group number, for the LCD. */
juce::String sidechainDisplayName (int code);
} // namespace tulo
