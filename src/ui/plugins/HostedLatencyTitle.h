#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo::pluginViews
{
/** The title suffix that shows a hosted plug-in's latency: empty for none, else two spaces
    and "(latency n ms)", or "(latency n smp)" when the milliseconds round to 0 or the rate is
    unknown. An empty provider means 44100 Hz. */
inline juce::String latencyTitleSuffix (int latencySamples, const std::function<double()>& sampleRateProvider)
{
    if (latencySamples <= 0)
        return {};

    const auto samplesForm = "  (latency " + juce::String (latencySamples) + " smp)";
    const auto rate = sampleRateProvider ? sampleRateProvider() : 44100.0;
    if (! (rate > 0.0))
        return samplesForm;

    const auto ms = juce::roundToInt (latencySamples * 1000.0 / rate);
    return ms > 0 ? "  (latency " + juce::String (ms) + " ms)" : samplesForm;
}
} // namespace tulo::pluginViews
