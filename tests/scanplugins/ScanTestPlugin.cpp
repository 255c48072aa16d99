#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <csignal>
#include <thread>

// Plug-ins that scanning tests examine: TULO_SCAN_TEST_PLUGIN_MODE 0 loads as a silent
// instrument, 1 crashes while it is being created, 2 never finishes being created.
namespace
{
class ScanTestProcessor final : public juce::AudioProcessor
{
public:
    ScanTestProcessor()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
#if TULO_SCAN_TEST_PLUGIN_MODE == 1
    std::raise (SIGSEGV);
#elif TULO_SCAN_TEST_PLUGIN_MODE == 2
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
#endif
    return new ScanTestProcessor();
}
