#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Deepest nesting of arrays and objects a JSON file from outside may have. */
constexpr int kMaxJsonNesting = 512;

/** Scans JSON text, outside its strings, for what the framework's parser cannot survive: it
    recurses once per level without a limit, accumulates integers in 64 bits without an
    overflow check, and reads past the end of a text that stops after a "-". Gives our fault
    text, or an empty text when the parser may have the text. */
juce::String checkJsonTextLimits (const juce::String& text);
} // namespace tulo
