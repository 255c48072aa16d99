#pragma once

namespace tulo
{
/** The part of the sampling capture that a file-sampling source needs before it plays:
    sizing the take for the source's rate and width. Message thread. */
class ISamplingCapture
{
public:
    virtual ~ISamplingCapture() = default;

    /** Sizes the capture for this rate and 1 or 2 channels. */
    virtual void prepare (double sampleRate, int numChannels) = 0;
};
} // namespace tulo
