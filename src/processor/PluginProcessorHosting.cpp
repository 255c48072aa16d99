#include "processor/PluginProcessor.h"

#include "effects/EffectCatalogue.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"

void PluginProcessor::createPluginHosting()
{
    tulo::effectCatalogue::setHostedEffectFactory (&tulo::HostedEffect::create);

    const auto context = pluginListStore->hostingContext();
    audioEngine->setHostingContext (context);

    auto tellReady = [this]
    {
        if (onHostedPluginReady)
            onHostedPluginReady();
    };
    audioEngine->instrumentHost().setInstrumentFactory ([context, tellReady]
                                                        { return std::make_unique<tulo::HostedInstrument> (context, tellReady); });
}
