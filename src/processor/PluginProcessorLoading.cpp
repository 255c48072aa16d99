/*
 * Builds the undoable sample loader and wires it to the rest of the processor through callbacks. A
 * load takes a checkpoint when it starts and gives it back by id when it fails; the memory hooks
 * let the loader ask for the current mode, rate and space at the time of each load.
 */
#include "processor/PluginProcessor.h"

#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

tulo::ISampleLoader& PluginProcessor::getSampleLoader() noexcept
{
    return *sampleLoader;
}

void PluginProcessor::createSampleLoader()
{
    auto& engine = *audioEngine;
    sampleLoader = std::make_unique<tulo::UndoableSampleLoader> (engine, *padManager, &engine);
    sampleLoader->setHistory (&editHistory);

    sampleLoader->onLoadStarted = [this] (const juce::String& label)
    { return captureCheckpoint (label); };
    sampleLoader->onLoadFailed = [this] (int id)
    { dropCheckpoint (id); };

    auto& hooks = sampleLoader->memoryHooks;
    hooks.memoryMode = [&engine]
    { return engine.getSp1200Mode(); };
    hooks.allowanceForPad = [this] (int pad)
    {
        const auto allowance = sp1200RegionAllowanceSpSamples (pad);
        // A negative allowance means the mode is off, which the loader sees as the largest int, in
        // effect no limit.
        return allowance < 0 ? 2147483647 : allowance;
    };
    hooks.sampleFramesOfPad = [this, &engine] (int pad)
    {
        if (pad < 0 || pad > 31)
            return 0;
        const auto* parameters = padManager->getPadParametersByIndex (pad);
        if (parameters == nullptr)
            return 0;
        const auto key = parameters->getSampleId();
        if (key.isEmpty())
            return 0;
        // Counted at the render rate, as the machine's memory holds it.
        const auto* buffer = engine.getSampleCache().findPlaying (key);
        // A sample the cache does not find counts as 0 frames, the same as an empty pad.
        return buffer == nullptr ? 0 : buffer->getNumSamples();
    };
    hooks.engineRate = [this]
    { return getEngineRate(); };
}
