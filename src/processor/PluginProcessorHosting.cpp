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
    audioEngine->instrumentHost().setInstrumentFactory ([this, context]
                                                        { return std::make_unique<tulo::HostedInstrument> (context, [this]
                                                                                                           {
                                                                                                              if (onHostedPluginReady)
                                                                                                                  onHostedPluginReady(); }); });
}
