#include "engine/voice/VoiceFilters.h"

#include <juce_core/juce_core.h>

namespace tulo
{
void VoiceFilters::prepare (double rate) noexcept
{
    ssm.prepare (rate);
    chebyshevLeft.prepare (rate);
    chebyshevRight.prepare (rate); // each re-applies its preset
    multiFilter.prepare (rate);
}

void VoiceFilters::configure (const FilterSettings& settings) noexcept
{
    ssm.setBypass (settings.ssmBypassed);
    ssm.setParams (settings.cutoff, settings.resonance, settings.envAmount);
    setChebyshev (settings.chebyshevPreset, settings.chebyshevBrightness);
    multiFilter.configure (settings.channelFilterEnabled, settings.channelFilterMode,
                           settings.channelFilterCutoff, settings.channelFilterResonance);
}

void VoiceFilters::start (const FilterSettings& settings) noexcept
{
    configure (settings);
    ssm.clear();
    ssm.trigger();
    multiFilter.reset();
    multiFilter.clearState();
}

void VoiceFilters::apply (const FilterSettings& settings) noexcept
{
    configure (settings);
}

void VoiceFilters::setChebyshev (int preset, float brightness) noexcept
{
    chebyshevPreset = juce::jlimit (0, ChebyshevFilter::numPresets, preset);
    for (auto* filter : { &chebyshevLeft, &chebyshevRight })
    {
        filter->setPreset (chebyshevPreset);
        filter->setBrightness (brightness);
    }
}

void VoiceFilters::clear() noexcept
{
    ssm.clear();
    ssm.setParams (500.0f, 3.2f, 100.0f);
    chebyshevLeft.clear();
    chebyshevRight.clear();
    multiFilter.clearState();
    multiFilter.reset();
}
} // namespace tulo
