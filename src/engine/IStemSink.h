#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** Receives each pad's and group's audio while stems render offline. The render calls
    `beginBlock` before every block; the voice host calls `capturePad` and `captureGroup` for
    every pad and group it renders while a sink is set. Audio thread (the export's render
    thread); nothing may allocate or lock. */
class IStemSink
{
public:
    virtual ~IStemSink() = default;

    /** A block of `numFrames` frames begins: every stem starts it silent, and the calls that
        follow write from its start. */
    virtual void beginBlock (int numFrames) = 0;

    /** Group 1..32: the first two channels of `block`, frames [0, numFrames), land at
        `firstFrame` of the current block, cut at the stem's end; a block marked clear gives
        silence there. */
    virtual void captureGroup (int group, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) = 0;

    /** Pad 0..31, as captureGroup. */
    virtual void capturePad (int pad, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) = 0;
};
} // namespace tulo
