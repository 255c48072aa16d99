#pragma once

#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"

#include <cmath>
#include <memory>
#include <random>

namespace tulo::bench
{
/** Gives every pad stereo noise of its own, on a channel of its own and in mix group
    1 + pad % 8. Each pad's sound lasts `seconds (pad)` and falls by a factor e every
    `decaySamples` (no fall when 0). */
template <typename Seconds>
void loadNoisePads (AudioEngine& engine, PadManager& pads, const juce::String& keyPrefix, unsigned seed, double rate,
                    Seconds&& seconds, float decaySamples = 0.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
    for (int pad = 0; pad < numPads; ++pad)
    {
        auto sample = std::make_unique<juce::AudioBuffer<float>> (2, static_cast<int> (rate * seconds (pad)));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sample->getNumSamples(); ++i)
                sample->setSample (c, i, decaySamples > 0.0f ? noise (generator) * std::exp (-i / decaySamples) : noise (generator));
        const auto key = keyPrefix + juce::String (pad);
        engine.getSampleCache().store (key, std::move (sample), rate);
        auto& parameters = *pads.getPadParametersByIndex (pad);
        parameters.assignSampleId (key);
        parameters.setChannelAssignment (pad);
        parameters.setMixGroup (1 + pad % 8);
    }
}
} // namespace tulo::bench
