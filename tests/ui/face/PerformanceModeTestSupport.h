#pragma once

#include "../../processor/ProcessorTestSupport.h"
#include "edit/EditHistory.h"
#include "state/PadParameters.h"
#include "ui/face/PerformanceModeManager.h"

#include <cmath>

namespace tulo::test
{
/** A performance manager over a real processor: its pads, history, effects and sample store. */
struct PerformanceFixture : ProcessorFixture
{
    PerformanceFixture()
    {
        manager.setEditHistory (&history());
        manager.setEffectsController (&p().getEffectsController());
        manager.setSampleStore (&engine().getSampleCache(), &engine());
    }

    EditHistory& history() { return p().getEditHistory(); }
    IPadManager& pads() { return p().getPadManager(); }
    PadParameters& pad (int index) { return *pads().getPadParametersByIndex (index); }
    const PadLiveSnapshot& live (int index) { return pad (index).getLiveSnapshot(); }
    juce::String lastStep() { return history().getUndoManager().getUndoDescription(); }

    /** The undoable steps, newest last. */
    int countSteps() { return history().getUndoManager().getUndoDescriptions().size(); }

    /** One grab, move and release of a fader. */
    void drag (int fader, int value)
    {
        manager.beginFaderGesture (fader);
        manager.setFaderValue (fader, value);
        manager.endFaderGesture (fader);
    }

    /** A sample of `frames` frames under its own key on the pad: a sine of `period` frames, or
        a constant when the period is 0. */
    juce::String loadSample (int padIndex, int frames, double period = 0.0, double rate = 48000.0)
    {
        juce::AudioBuffer<float> sample (1, frames);
        for (int i = 0; i < frames; ++i)
            sample.setSample (0, i, period > 0.0 ? static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * (i + 0.5) / period)) : 0.5f);
        const auto key = "test:perf:" + juce::String (padIndex) + ":" + juce::String (frames);
        engine().getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (sample), rate);
        pad (padIndex).assignSampleId (key);
        return key;
    }

    PerformanceModeManager manager { p().getPadManager() };
};
} // namespace tulo::test
