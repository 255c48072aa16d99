#pragma once

#include "EngineTestSupport.h"
#include "engine/midi/MidiIntentSource.h"

#include <array>
#include <vector>

namespace tulo::test
{
/** Hands the engine a fixed list of intents for the next block, then none. */
struct FakeMidiSource : MidiIntentSource
{
    MidiIntentList process (const juce::MidiBuffer&, int numSamples) override
    {
        lastBlock = numSamples;
        // The engine reads the list during this render; the next `add` starts a new one.
        const auto list = MidiIntentList { pending.data(), count };
        count = 0;
        return list;
    }

    void setClock (const MidiClockState& clock) override { lastClock = clock; }

    void add (int offset, int pad, float velocity, bool noteOn, int note = -1)
    {
        pending[(size_t) count++] = { offset, pad, velocity, noteOn, note };
    }

    std::array<MidiIntent, 64> pending {};
    int count = 0;
    int lastBlock = 0;
    MidiClockState lastClock;
};

/** An engine fixture rendering through the whole block render. */
struct BlockRenderFixture : EngineFixture
{
    BlockRenderFixture() { engine.setMidiIntentSource (&midi); }

    /** Renders in blocks through renderBlock into a fresh buffer of `channels`. */
    juce::AudioBuffer<float> renderBlocks (int numSamples, int block = blockSize, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        out.clear();
        juce::AudioBuffer<float> piece (channels, block);
        for (int done = 0; done < numSamples; done += block)
        {
            const auto n = juce::jmin (block, numSamples - done);
            juce::AudioBuffer<float> view (piece.getArrayOfWritePointers(), channels, n);
            engine.renderBlock (view, noMidi);
            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, done, view, c, 0, n);
        }
        return out;
    }

    void play (double bpm = 120.0, double position = 0.0, int numerator = 4, int denominator = 4)
    {
        auto& t = engine.getInternalTransport();
        t.bpm = bpm;
        t.positionQuarterNotes = position;
        t.numerator = numerator;
        t.denominator = denominator;
        t.playing = true;
    }

    void stop() { engine.getInternalTransport().playing = false; }

    FakeMidiSource midi;
    juce::MidiBuffer noMidi;
};

/** A constant level: its onset shows at the first sample a voice renders. */
inline juce::AudioBuffer<float> dcBuffer (double seconds, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (engineTestRate * seconds));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, buffer.getNumSamples());
    return buffer;
}

/** Starts of sounds: samples above the threshold after at least `gap` quiet ones. */
inline std::vector<int> onsets (const juce::AudioBuffer<float>& buffer, int channel, float threshold = 1.0e-3f, int gap = 400)
{
    std::vector<int> found;
    const auto* samples = buffer.getReadPointer (channel);
    int quiet = gap;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (std::abs (samples[i]) > threshold)
        {
            if (quiet >= gap)
                found.push_back (i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return found;
}
} // namespace tulo::test
