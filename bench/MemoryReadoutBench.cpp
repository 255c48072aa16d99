#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/HeaderComponent.h"
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachineView.h"

// The machine view's timer refreshes the SP-1200 memory readout every 83 ms: in Reissue mode
// with all 32 pads loaded the refresh (pad collection, fit, and the sequence measure on every
// 12th) should take under 0.5 % of one core.

namespace
{
constexpr double tickSeconds = 0.083;
constexpr double aim = 0.005;

void BM_MemoryReadoutTickReissue32Pads (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // the machine view builds its face
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    processor.getSettingsStore().set (tulo::ids::sp1200Mode, 2);
    auto& engine = processor.getAudioEngine();
    for (int pad = 0; pad < tulo::numPads; ++pad)
    {
        const auto key = "bench:" + juce::String (pad);
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, 12000);
        buffer->clear();
        engine.getSampleCache().store (key, std::move (buffer), engine.getSp1200SampleRate());
        processor.getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
    }

    MachineView view (processor);
    tulo::HeaderComponent header;
    view.getMemory().setRemReadoutSink ([&header] (const juce::String& text, juce::Colour colour, bool visible, float fraction)
                            { header.setRemReadout (text, colour, visible, fraction); });
    for (int i = 0; i < 24; ++i)
        view.updateRemReadout();

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        view.updateRemReadout();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / tickSeconds;
    state.counters["core_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction < aim);
}
} // namespace

BENCHMARK (BM_MemoryReadoutTickReissue32Pads)->Iterations (240)->Unit (benchmark::kMicrosecond);
