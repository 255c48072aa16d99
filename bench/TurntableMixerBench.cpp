/*
 * Times one frame of the mixer and the cue strip drawn together while playback moves through a
 * long sample. Both views share one view model, whose hooks read the play position and the sample
 * from local variables here. The frame lambda advances the position, updates the mixer's window,
 * then paints each view into its own image. The aim is met only if the time is low enough and no
 * artwork was rebuilt during the timed frames.
 */
#include "RealTime.h"

#include "state/Identifiers.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/turntable/CueStripComponent.h"
#include "ui/turntable/MixerComponent.h"

#include <cmath>

// While the record turns the deck's timer scrolls the mixer's waveform window and repaints the
// mixer and the cue strip 60 times a second. Over a 10-minute sample the window still draws only
// its span; the artwork is resampled only when the size or the scale changes. A frame of both
// should take under 10 % of the 16.7 ms budget.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double aim = 0.10;

void BM_TurntableMixerAndCueStripFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        constexpr double rate = 44100.0;
        // 26,460,000 samples in each of two channels, about 212 MB of floats.
        juce::AudioBuffer<float> sample (2, static_cast<int> (rate * 600.0));
        for (int c = 0; c < 2; ++c)
        {
            // A tone with a period of about 203 samples under a much slower sine of about 314,000
            // samples, roughly 7 s, so the level keeps changing along the waveform. The peak stays
            // within 0.5.
            auto* data = sample.getWritePointer (c);
            for (int i = 0; i < sample.getNumSamples(); ++i)
                data[i] = 0.5f * std::sin (static_cast<float> (i) * 0.031f) * std::sin (static_cast<float> (i) * 0.00002f);
        }

        juce::ValueTree tree (tulo::ids::turntable);
        juce::int64 position = 0;
        // 1.8 s is one turn at 33⅓ rpm, 79,380 samples. It is handed over as half the view's span,
        // so the whole window covers two turns.
        const auto samplesPerRevolution = static_cast<juce::int64> (rate * 1.8);
        tulo::TurntableViewModel model;
        model.setStateTree (tree);
        tulo::TurntableViewModel::EngineHooks hooks;
        // Captured by reference, so the model sees each new position without being told. The
        // position and the sample are declared before the model and outlive it.
        hooks.playPosition = [&position]
        { return position; };
        hooks.viewHalfSpan = [samplesPerRevolution]
        { return samplesPerRevolution; };
        hooks.boundPadSample = [&sample]
        { return tulo::TurntableViewModel::BoundPadSample { &sample, rate, sample.getNumSamples() }; };
        model.setEngineHooks (std::move (hooks));

        tulo::MixerComponent mixer;
        tulo::CueStripComponent strip;
        mixer.setViewModel (&model);
        strip.setViewModel (&model);
        mixer.setBounds (0, 0, 340, 800);
        strip.setBounds (0, 0, 188, 800);

        juce::Image mixerFrame (juce::Image::ARGB, mixer.getWidth(), mixer.getHeight(), true);
        juce::Image stripFrame (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        const auto frame = [&]
        {
            // One frame of playback is 735 samples, and the position wraps to the start at the end
            // of the sample.
            position = (position + static_cast<juce::int64> (rate / 60.0)) % sample.getNumSamples();
            mixer.updatePlayWindow();
            {
                juce::Graphics g (mixerFrame);
                mixer.paintEntireComponent (g, false);
            }
            juce::Graphics g (stripFrame);
            strip.paintEntireComponent (g, false);
        };
        for (int i = 0; i < 3; ++i)
            frame();
        // Read after the untimed frames, so artwork built for the first paint does not count as a
        // rebuild.
        const auto rebuildsBefore = mixer.getArtworkRebuilds() + strip.getArtworkRebuilds();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            frame();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }

        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        const auto rebuilds = mixer.getArtworkRebuilds() + strip.getArtworkRebuilds() - rebuildsBefore;
        state.counters["frame_fraction"] = fraction;
        state.counters["artwork_rebuilds"] = rebuilds;
        tulo::bench::reportAim (state, aim, fraction < aim && rebuilds == 0);
        // Both views let go of the model while it still exists.
        mixer.setViewModel (nullptr);
        strip.setViewModel (nullptr);
    }
    // Runs after the inner block has closed, when the components that draw with the assets are
    // gone.
    MachineAssets::releaseAll();
}
BENCHMARK (BM_TurntableMixerAndCueStripFrame)->Unit (benchmark::kMicrosecond);
} // namespace
