#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tulo::project
{
/** How one export or capture ended, as the document's listeners hear it. */
struct ExportOutcome
{
    bool ok = false;
    juce::String message; // empty on success
    juce::String title; // the verb's title ("Record Beat", "Export Stems", "Export Pad")
    juce::String subtitle; // the target's name without its extension
    juce::Array<juce::File> files; // the files that now exist
    juce::StringArray notes; // short lines for the user
    std::int64_t clippedSamples = 0; // clamped by the writers to the files' integer range
    // Clipped on the way out before a writer saw them: held at the output stage's limit, or
    // at full scale (|x| ≥ 1) where the engine or the pad handed them over. Either count
    // makes a clipped export.
    std::int64_t limitedSamples = 0;
    std::int32_t stemCount = 0;
    bool cancelled = false;
    juce::String detail;
};
} // namespace tulo::project
