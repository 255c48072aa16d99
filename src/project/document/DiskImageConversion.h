#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

namespace tulo::project
{
/** An SP-1200 disk image (".sp12" or HFE floppy image) as a project bundle, with a line for
    everything the project format cannot hold. A file of neither kind answers
    "Unrecognized sampler\nfile format". */
LoadResult convertDiskImage (const juce::File& file, ProjectBundle& bundle, juce::StringArray& reportLines);
} // namespace tulo::project
