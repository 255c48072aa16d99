#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"

void PluginProcessor::prepareOfflineRender()
{
    exportCancelRequested.store (false, std::memory_order_release);

    // Stops the transport, previews and auditions and sets the engine's offline flag; a
    // re-prepare asked for meanwhile waits for the housekeeping tick after the render.
    suspendRendering();

    takeRenderLockSpinning();
    // The chains the export plays are the project's as it stands, each from a clean start.
    audioEngine->rebuildAllChains();
    audioEngine->resetDspState (true);
    offlineRenderActive.store (true, std::memory_order_release);
    renderGate.leave();
}

void PluginProcessor::finishOfflineRender()
{
    jassert (isRenderLockHeld());
    audioEngine->setOfflineRendering (false);
    outputPath->resetConverter();
    offlineRenderActive.store (false, std::memory_order_release);
    exportCancelRequested.store (false, std::memory_order_release);
    renderGate.setSuspended (false);
    renderGate.leave();
    suspendProcessing (false);
}
