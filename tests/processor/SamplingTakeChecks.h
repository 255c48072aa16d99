#pragma once

#include "engine/sampling/SamplingCapture.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tulo::test
{
/** The live input stage off: the take holds the device's samples as they came. */
inline void passInputUnchanged (SamplingCapture& capture)
{
    capture.setInputStage ({ false, false, false, false, false, false });
    capture.setInputGain (1.0f);
    capture.setMonitorGain (1.0f);
}

enum class TakeBlock
{
    input, // the device's block, sample for sample, on both channels
    silence,
    other
};

/** What block `block` of a take of a fake device's signal holds; `left` is what the device
    delivered on its left channel (the right one is its negation). */
inline TakeBlock classifyTakeBlock (const juce::AudioBuffer<float>& take, const std::vector<float>& left, int block, int blockSize)
{
    const auto start = block * blockSize;
    if (take.getNumChannels() < 2 || start + blockSize > take.getNumSamples() || start + blockSize > (int) left.size())
        return TakeBlock::other;

    auto same = true, silent = true;
    for (int i = start; i < start + blockSize; ++i)
    {
        const auto l = take.getSample (0, i), r = take.getSample (1, i);
        same = same && l == left[(size_t) i] && r == -left[(size_t) i];
        silent = silent && l == 0.0f && r == 0.0f;
    }
    if (same)
        return TakeBlock::input;
    return silent ? TakeBlock::silence : TakeBlock::other;
}
} // namespace tulo::test
