#include "processor/PluginProcessor.h"

#include "effects/EffectCatalogue.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"

void PluginProcessor::createPluginHosting()
{
    // The maker is this instance's while it lives: a host that closes one of two instances
    // keeps hosted effects in the other, and one that closes the last finds the catalogue as it was.
    hostedEffectMaker = std::make_unique<tulo::effectCatalogue::HostedEffectFactoryInstall> (&tulo::HostedEffect::create);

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
