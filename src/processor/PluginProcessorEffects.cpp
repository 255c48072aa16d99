#include "processor/PluginProcessor.h"

#include "edit/MixOverlaySource.h"
#include "edit/effects/EffectTargetRegistrar.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/EngineChainSet.h"
#include "processor/RegistryControlLookup.h"
#include "state/MixesModel.h"
#include "state/PadManager.h"
#include "state/SongModel.h"

void PluginProcessor::createEffects()
{
    effectChains = std::make_unique<tulo::EngineChainSet> (*audioEngine);
    effectsController = std::make_unique<tulo::EffectsController> (projectState, *padManager, *effectChains, editHistory);
    effectsController->bindToProjectState();
    effectTargetRegistrar = std::make_unique<tulo::EffectTargetRegistrar> (*effectsController, controlRegistry);
    registryControls = std::make_unique<tulo::RegistryControlLookup> (controlRegistry);

    // The weak reference's shared part is made here, so that a prepare on the host's thread
    // that posts an overlay refresh only reads it.
    [[maybe_unused]] const juce::WeakReference<PluginProcessor> made (this);
}

void PluginProcessor::rebindEffectChains()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (effectsController == nullptr)
    {
        audioEngine->rebuildAllChains();
        return;
    }

    // Binding tells no listener: the registrar reads every chain of the new project itself.
    effectsController->bindToProjectState();
    effectTargetRegistrar->registerAllChains();
}

void PluginProcessor::refreshMixOverlay()
{
    // The models belong to the message thread: a prepare on the host's thread asks there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([weak = juce::WeakReference<PluginProcessor> (this)]
                                         {
                                             if (auto* processor = weak.get())
                                                 processor->refreshMixOverlay(); });
        return;
    }

    auto& host = audioEngine->getEffectChainHost();
    const auto active = tulo::readActiveSong (*songModel);
    if (songMode && songModel->getSongsTree().getNumChildren() > 0 && songModel->songHasSteps (active))
        tulo::mixOverlaySource::rebuild (host, songModel->getOrCreateSong (active), *mixesModel,
                                         audioEngine->getSampleRate(), audioEngine->getMaximumBlockSize());
    else
        host.invalidateOverlay();
}
