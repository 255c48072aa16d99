#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** Reads JSON text into a `juce::var` as the framework's parser does (objects keep their
    member order, integers are 32-bit when they fit and 64-bit otherwise, an empty text is
    void), except that every number with a point or an exponent is read correctly rounded, so
    a double written with 17 significant digits reads back to the same bits. A failure text
    is "line:column: error: " and what went wrong. Any thread. */
juce::Result parseJsonText (const juce::String& text, juce::var& result);
} // namespace tulo::project
