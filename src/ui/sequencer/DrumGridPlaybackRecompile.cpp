/*
 * Merges requests through JUCE's single pending-update flag: flush() runs a waiting compile
 * synchronously, and destruction cancels it before the stored function goes away.
 */
#include "DrumGridPlaybackRecompile.h"

namespace tulo
{
DrumGridPlaybackRecompile::DrumGridPlaybackRecompile (std::function<void()> compileCall) : compile (std::move (compileCall)) {}

DrumGridPlaybackRecompile::~DrumGridPlaybackRecompile()
{
    cancelPendingUpdate();
}

void DrumGridPlaybackRecompile::request()
{
    triggerAsyncUpdate();
}

void DrumGridPlaybackRecompile::flush()
{
    handleUpdateNowIfNeeded();
}

void DrumGridPlaybackRecompile::handleAsyncUpdate()
{
    if (compile)
        compile();
}
} // namespace tulo
