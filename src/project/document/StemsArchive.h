#pragma once

#include "project/format/LoadResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tulo::project
{
/** The most an archive may hold: the framework's zip writer has no zip64 form, so sizes and
    offsets must fit 32 bits. */
constexpr std::int64_t maxStemsArchiveBytes = 0xffffffffLL;

/** What the archive of these files can come to at most (incompressible audio, every header
    and the directory), checked before anything is read. */
std::int64_t stemsArchiveBound (const juce::Array<juce::File>& files, const juce::String& folderName);

/** Zips the files as "<zip name>/<file name>" entries (level 6, the files' own times) into a
    temporary file beside the target and moves it over the target; on any failure the
    temporary file goes, the target stays as it was, and the message is "Could not write " and
    the zip's file name. Files too large for a plain zip are refused before anything is
    written. Any thread. */
LoadResult writeStemsArchive (const juce::File& zipTarget, const juce::Array<juce::File>& files);
} // namespace tulo::project
