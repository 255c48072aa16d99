#pragma once

#include "PadEditFixture.h"
#include "engine/interfaces/ISampleCommitter.h"

#include <vector>

namespace tulo::test
{
/** A committer that counts what reaches it and can be told to fail. */
struct CountingCommitter : ISampleCommitter
{
    LoadResult commitSampleToPad (const juce::String& key, std::unique_ptr<juce::AudioBuffer<float>> buffer, double) override
    {
        if (fail)
            return { false, "refused" };
        keys.push_back (key);
        lastLength = buffer != nullptr ? buffer->getNumSamples() : 0;
        return { true, {} };
    }

    void cutPadForCommit (int pad) override { cuts.push_back (pad); }

    bool fail = false;
    std::vector<juce::String> keys;
    std::vector<int> cuts;
    int lastLength = 0;
};

/** A stereo sine of the length, as a render would hand it over. */
inline juce::AudioBuffer<float> toneRender (int numSamples, double frequency = 440.0, float level = 0.5f)
{
    return makeToneBuffer (2, frequency, padEditRate, numSamples, level);
}

/** Hits the pad and renders `seconds` of the pads' output. */
inline juce::AudioBuffer<float> hitAndRender (PadEditFixture& f, int pad, double seconds = 0.25)
{
    f.engine.triggerPad (pad, 1.0f);
    const auto total = (int) (padEditRate * seconds);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> piece (2, PadEditFixture::blockSize);
    for (int done = 0; done < total; done += PadEditFixture::blockSize)
    {
        const auto n = juce::jmin (PadEditFixture::blockSize, total - done);
        piece.clear();
        f.engine.renderPadBlock (piece, n);
        out.copyFrom (0, done, piece, 0, 0, n);
        out.copyFrom (1, done, piece, 1, 0, n);
    }
    f.engine.releasePad (pad);
    // Let the voice die away so the next hit starts from silence.
    for (int i = 0; i < 40; ++i)
    {
        piece.clear();
        f.engine.renderPadBlock (piece, PadEditFixture::blockSize);
    }
    return out;
}

/** The pitch a listener hears from the pad: the strongest frequency of its first 0.2 s. */
inline double heardFrequency (PadEditFixture& f, int pad)
{
    const auto out = hitAndRender (f, pad, 0.2);
    return dominantFrequency (out.getReadPointer (0), out.getNumSamples(), padEditRate);
}
} // namespace tulo::test
