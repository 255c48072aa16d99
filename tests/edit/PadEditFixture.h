#pragma once

#include "FakeInstrumentPlugin.h"
#include "edit/EditHistory.h"
#include "edit/InstrumentController.h"
#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulo::test
{
inline constexpr double padEditRate = 26040.0;

/** An engine over a fresh project, prepared at the engine rate, whose instruments are fake
    tone plug-ins, with the history and the instrument controller over them. */
struct PadEditFixture
{
    static constexpr int blockSize = 128;

    PadEditFixture()
    {
        engine.prepare (padEditRate, blockSize);
        engine.instrumentHost().setInstrumentFactory ([this]
                                                      {
                                                          auto made = std::make_unique<FakePluginInstrument> (world);
                                                          lastInstrument = made.get();
                                                          return made; });
        controller = std::make_unique<InstrumentController> (pads, engine, history);
    }

    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }
    juce::ValueTree padTree (int index) { return pad (index).getTree(); }
    juce::ValueTree instrumentOf (int index) { return padTree (index).getChildWithName (ids::padInstrument); }

    /** Stores a sine under a fresh key and assigns it to the pad. */
    void loadTone (int index, double frequency = 220.0, float level = 0.5f, double seconds = 1.0)
    {
        const auto buffer = makeToneBuffer (2, frequency, padEditRate, (int) (padEditRate * seconds), level);
        const auto key = "test:" + juce::String (index) + ":" + juce::String (++loads);
        engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (buffer), padEditRate);
        pad (index).assignSampleId (key);
    }

    /** Hits the pad and renders `seconds` of the pads' output; the RMS of the left side. */
    float hitAndMeasure (int index, double seconds = 0.2)
    {
        engine.triggerPad (index, 1.0f);
        const auto total = (int) (padEditRate * seconds);
        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> piece (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - done);
            piece.clear();
            engine.renderPadBlock (piece, n);
            out.copyFrom (0, done, piece, 0, 0, n);
            out.copyFrom (1, done, piece, 1, 0, n);
        }
        engine.releasePad (index);
        return rms (out, 0);
    }

    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    AudioEngine engine { pads };
    EditHistory history;
    FakeInstrumentWorld world;
    FakePluginInstrument* lastInstrument = nullptr;
    std::unique_ptr<InstrumentController> controller;
    int loads = 0;
};
} // namespace tulo::test
