#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The outcome of one of the engine's sample operations: success, or a short message the
    caller shows (LCD line, toast or dialog). */
struct LoadResult
{
    bool ok = false;
    juce::String message;

    static LoadResult success() { return { true, {} }; }
    static LoadResult failure (const juce::String& text) { return { false, text }; }
};
} // namespace tulo
