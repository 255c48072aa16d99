#pragma once

#include "../instrument/FakeHostedInstrument.h"
#include "effects/EffectTestSupport.h"
#include "engine/AudioEngine.h"
#include "engine/midi/PadNoteSink.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "support/SignalAnalysis.h"

#include <array>
#include <atomic>
#include <vector>

namespace tulo::test
{
inline constexpr double engineTestRate = 26040.0;

/** Counts the pad notices the engine sends to MIDI output, in a fixed log. */
struct FakePadNoteSink : PadNoteSink
{
    void padNote (const PadNoteEvent& event) override
    {
        if (count < (int) events.size())
            events[(size_t) count++] = event;
    }

    void beginBlock (int) override { ++blocks; }

    int noteOns (int pad = -1) const
    {
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (events[(size_t) i].noteOn && (pad < 0 || events[(size_t) i].pad == pad))
                ++n;
        return n;
    }

    std::array<PadNoteEvent, 1024> events {};
    int count = 0;
    int blocks = 0;
};

/** An engine over a fresh project, prepared at 26,040 Hz for blocks of 128, with a fake
    instrument factory and helpers to give pads sounds. */
struct EngineFixture
{
    static constexpr int blockSize = 128;

    EngineFixture()
    {
        engine.prepare (engineTestRate, blockSize);
        engine.setPadNoteSink (&sink);
        engine.instrumentHost().setInstrumentFactory ([this]
                                                      {
                                                          auto made = std::make_unique<FakeHostedInstrument>();
                                                          lastInstrument = made.get();
                                                          return made; });
    }

    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }

    /** Stores the samples in the cache under a key of the pad and assigns it. */
    void load (int padIndex, const juce::AudioBuffer<float>& buffer, double rate = engineTestRate)
    {
        const auto key = "test:" + juce::String (padIndex) + ":" + juce::String (++loads);
        engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (buffer), rate);
        pad (padIndex).assignSampleId (key);
    }

    FakeHostedInstrument& hostInstrument (int padIndex, int rootNote = -1)
    {
        engine.instrumentHost().rebuildPad (padIndex, makeInstrumentNode (5, rootNote));
        return *lastInstrument;
    }

    /** Renders the samples in blocks into a fresh stereo buffer. */
    juce::AudioBuffer<float> render (int numSamples, int block = blockSize)
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        juce::AudioBuffer<float> piece (2, block);
        for (int done = 0; done < numSamples; done += block)
        {
            const auto n = juce::jmin (block, numSamples - done);
            piece.clear();
            engine.renderPadBlock (piece, n);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, piece, c, 0, n);
        }
        return out;
    }

    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    SequencerModel sequencer { project };
    FakePadNoteSink sink;
    AudioEngine engine { pads };
    FakeHostedInstrument* lastInstrument = nullptr;
    int loads = 0;
};

/** Whether the pad's node says a sound is on its way to it. */
inline bool isLoading (EngineFixture& f, int pad) { return static_cast<bool> (f.pad (pad).getTree().getProperty (ids::loading, false)); }

inline juce::AudioBuffer<float> toneBuffer (double frequency, double seconds, float level = 0.5f)
{
    return makeToneBuffer (2, frequency, engineTestRate, static_cast<int> (engineTestRate * seconds), level);
}
} // namespace tulo::test
