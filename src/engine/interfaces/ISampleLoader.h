#pragma once

#include "engine/LoadResult.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
/** Puts sounds on pads: a file at once, a file or a link in the background, or nothing.
    The undoable sample loader of the edit history wraps it. Message thread. */
class ISampleLoader
{
public:
    virtual ~ISampleLoader() = default;

    /** Loads the file on the calling thread; on failure the pad stays as it was. */
    virtual LoadResult loadSampleToPad (int pad, const juce::File& file) = 0;

    /** Loads a local file or an http(s) link in the background. The pad names the source
        and shows it is loading until the result; `onDone` is always called later, never
        before this returns, and only the pad's newest load changes the pad. */
    virtual void assignSampleToPadAsync (int pad, const juce::URL& source, std::function<void (LoadResult)> onDone) = 0;

    /** Empties the pad and makes every load or resample of it still running stale. */
    virtual void clearPadSample (int pad) = 0;

    /** The engine clears; the undoable loader records the removal as a pad deletion. */
    virtual void deletePadSample (int pad) = 0;
};
} // namespace tulo
