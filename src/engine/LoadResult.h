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

    /** Samples of the source that were NaN or infinite and became silence. A load that
        replaced some still succeeds, and its message says how many. */
    int nonFiniteReplaced = 0;

    static LoadResult success() { return { true, {}, 0 }; }
    static LoadResult failure (const juce::String& text) { return { false, text, 0 }; }

    static LoadResult successReplacing (int nonFinite)
    {
        if (nonFinite <= 0)
            return success();
        return { true, juce::String (nonFinite) + (nonFinite == 1 ? " invalid sample" : " invalid samples") + " (NaN or infinite) replaced with silence", nonFinite };
    }
};
} // namespace tulo
