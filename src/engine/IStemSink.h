#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** Receives each pad's and group's audio while stems render offline. Audio thread (the
    export's render thread). */
class IStemSink
{
public:
    virtual ~IStemSink() = default;

    /** The frame count of the coming block. */
    virtual void beginBlock (int numFrames) = 0;

    /** Group 1..32: the first two channels of `block`, frames [0, numFrames), land at
        `firstFrame` of the block. */
    virtual void captureGroup (int group, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) = 0;

    /** Pad 0..31, as captureGroup. */
    virtual void capturePad (int pad, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) = 0;
};
} // namespace tulo
