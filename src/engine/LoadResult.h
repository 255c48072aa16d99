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

    /** A success that says what the user should know of the sound: a notice about the file
        (it was cut short), then how many samples were silenced. */
    static LoadResult successReplacing (int nonFinite, const juce::String& notice = {})
    {
        juce::StringArray said;
        said.add (notice);
        if (nonFinite > 0)
            said.add (juce::String (nonFinite) + (nonFinite == 1 ? " invalid sample" : " invalid samples") + " (NaN or infinite) replaced with silence");
        said.removeEmptyStrings();
        return { true, said.joinIntoString ("; "), std::max (nonFinite, 0) };
    }
};
} // namespace tulo
