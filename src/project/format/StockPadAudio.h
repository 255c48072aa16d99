#pragma once

#include "project/format/LoadResult.h"

#include <juce_core/juce_core.h>

namespace tulo
{
class SampleCache;
}

namespace tulo::project
{
/** Whether a pad's sample id can be saved as the id alone: a stock id whose sound is in the
    built-in kit and whose render tokens all rebuild exactly from it. Such pads travel
    without audio and are rebuilt on reading. */
bool storedByStockId (const juce::String& sampleId);

/** Puts the sound of a stock id into the cache under the id, decoded from the kit and with
    its render tokens replayed; each shorter key on the way is kept too, as the renders that
    made the id left them. Keys already cached are used as they are. Fails for an id that
    `storedByStockId` refuses or whose sound cannot be decoded. Message thread. */
LoadResult rebuildStockAudio (SampleCache& cache, const juce::String& sampleId);
} // namespace tulo::project
