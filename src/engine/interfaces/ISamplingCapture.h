#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The part of the sampling capture that file sampling drives: sizing the take for the
    source's rate and width (message thread) and taking the source block by block (audio
    thread). */
class ISamplingCapture
{
public:
    virtual ~ISamplingCapture() = default;

    /** Sizes the capture for this rate and 1 or 2 channels. */
    virtual void prepare (double sampleRate, int numChannels) = 0;

    /** One block of input; what is heard of it is added to `monitorOut`. Must not allocate,
        lock or wait. */
    virtual void process (const float* const* input, int inputChannels, int numSamples, juce::AudioBuffer<float>& monitorOut) noexcept = 0;
};
} // namespace tulo
