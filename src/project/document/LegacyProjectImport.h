#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

namespace tulo::project
{
/** A project of either older generation (a zip of "config.json" and WAV entries) as a bundle
    of format 3, with a report line for every setting that has no counterpart. A failure leaves
    the bundle untouched; a null report discards the lines. Any thread; shares nothing. */
LoadResult importLegacyProjectFile (const juce::File& file, ProjectBundle& bundle, juce::StringArray* report);

/** As `importLegacyProjectFile`, over the file's bytes, which the archive reads in place. */
LoadResult importLegacyProject (const juce::MemoryBlock& bytes, ProjectBundle& bundle, juce::StringArray* report);
} // namespace tulo::project
