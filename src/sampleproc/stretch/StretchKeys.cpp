/*
 * Turns stretch options into the key token that names a render, and reads a key's last stretch
 * back into options. Percent travels as tenths, so 50 % becomes 500.
 */
#include "sampleproc/stretch/StretchKeys.h"

#include "sampleproc/RenderVariantKey.h"

#include <cmath>

namespace tulo::timeStretch
{
juce::String variantSuffix (TimeStretchEngine::Options& options)
{
    normaliseOptions (options);
    juce::String text ("#ts:");
    text << juce::String (std::lround (static_cast<double> (options.percent) * 10.0));
    if (options.algorithm == TimeStretchEngine::clean)
        return text + "-c";
    if (options.mono)
        return text + "-v-m";
    // The cycle is written for Poly alone: Clean and mono renders ignore it, so requests differing
    // only there share a suffix.
    return text + "-v-c" + juce::String (std::lround (options.cycleMs));
}

TimeStretchEngine::Options optionsFromKey (const juce::String& key)
{
    TimeStretchEngine::Options options;
    const auto parsed = RenderVariantKey::parse (key);
    const auto index = parsed.lastTimeStretchIndex();
    if (index < 0)
        return options;

    options.percent = static_cast<float> (std::round (renderKey::stretchPercentOf (key) * 10.0) / 10.0);
    const auto& stretch = std::get<RenderVariantKey::TimeStretch> (parsed.tokens[(size_t) index]);
    if (stretch.s950)
    {
        options.algorithm = TimeStretchEngine::s950;
        options.mono = stretch.mono;
        // A token without a cycle gets the 25 ms default; others are held to 5..50.
        options.cycleMs = stretch.hasCycle ? static_cast<float> (juce::jlimit (5, 50, stretch.cycleMs)) : 25.0f;
    }
    return options;
}
} // namespace tulo::timeStretch
