#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** What every bundle, container and document operation that can fail answers: ok, or a short
    text for the user (two lines joined by "\n" fit the 20-character LCD lines). */
struct LoadResult
{
    bool ok = true;
    juce::String message;

    static LoadResult success() { return {}; }
    static LoadResult failure (juce::String text) { return { false, std::move (text) }; }
};
} // namespace tulo::project
