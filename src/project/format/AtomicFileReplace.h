#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** fsync(2) on a file or a folder; false when it cannot be opened or synced. Any thread. */
bool syncPath (const juce::File& path, bool folder);

/** One rename(2) in one folder: the target is the old file or the new one at every instant,
    and never missing. There is deliberately no copy fallback, which would delete the target
    first. Retries a busy target a few times. Any thread. */
bool replaceAtomically (const juce::File& temporary, const juce::File& target);
} // namespace tulo::project
