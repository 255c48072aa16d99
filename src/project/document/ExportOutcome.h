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
    std::int64_t clippedSamples = 0;
    std::int32_t stemCount = 0;
    bool cancelled = false;
    juce::String detail;
};
} // namespace tulo::project
