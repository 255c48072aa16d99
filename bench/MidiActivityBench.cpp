#include "RealTime.h"

#include "midi/FakeMidiDeviceBackend.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "ui/machine/MachineView.h"
#include "ui/midi/MidiSettingsPanel.h"

// The MIDI page's 125 ms poll with a full monitor tap (255 records waiting) and the paint of
// the list that follows, and the machine view's once-a-second controller watch over 7 plugged
// devices that did not change. "frame_fraction" is one call's thread CPU time as a share of a
// 16 ms frame: aims below 0.05 for the page and below 0.005 for the watch.

namespace
{
constexpr double frameSeconds = 0.016;

void BM_MidiPagePollWithFullTap (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    tulo::MidiSettingsPanel panel (processor);
    panel.setSize (800, 1200);
    panel.setVisible (true);
    auto& list = panel.getMonitorList();

    juce::MidiBuffer burst;
    for (int i = 0; i < 255; ++i)
        burst.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, i % 128, i % 128), i);
    juce::Image canvas (juce::Image::ARGB, 800, 1200, true);

    double cpu = 0.0;
    for (auto _ : state)
    {
        processor.getMidiRouter().process (burst, 512);
        const auto start = tulo::bench::threadCpuSeconds();
        panel.poll();
        juce::Graphics g (canvas);
        list.paintEntireComponent (g, false);
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    state.counters["rows"] = static_cast<double> (list.getEntries().size());
    tulo::bench::reportAim (state, 0.05, fraction < 0.05);
}

void BM_ControllerWatchUnchanged (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    tulo::test::FakeMidiDevices devices;
    for (int i = 1; i <= 7; ++i)
        devices.plug ("dev-" + juce::String (i), "Controller " + juce::String (i));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.useMidiDeviceBackend (std::make_unique<tulo::test::FakeMidiDeviceBackend> (devices));
    processor.getMidiDeviceManager().syncDevices();
    MachineView view (processor);
    view.pollMidiControllers();

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        view.pollMidiControllers();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.005, fraction < 0.005);
}
} // namespace

BENCHMARK (BM_MidiPagePollWithFullTap)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ControllerWatchUnchanged)->Unit (benchmark::kMicrosecond);
