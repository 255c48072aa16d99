#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

// Plug-ins that scanning and hosting tests examine, by TULO_SCAN_TEST_PLUGIN_MODE:
// 0 a silent instrument, 1 crashes while it is being created, 2 never finishes being created,
// 3 a stereo sine instrument (the note's pitch, the velocity's level), 4 the same in mono,
// 5 the same on one 6-channel bus only (channel c at (c + 1) / 6 of the level), 6 without MIDI input, 7 without any output,
// 8 writes NaN and infinities, 9 a stereo sine of 64 samples' latency that its state can change,
// 10 a stereo effect (its input at the level) with an editor of its own drawn without OpenGL.
// Each reports the MIDI it received, and its latency, in its state.
namespace
{
constexpr int mode = TULO_SCAN_TEST_PLUGIN_MODE;

class ScanTestProcessor final : public juce::AudioProcessor
{
public:
    static BusesProperties busesFor()
    {
        switch (mode)
        {
            case 4: return BusesProperties().withOutput ("Output", juce::AudioChannelSet::mono(), true);
            case 5: return BusesProperties().withOutput ("Output", juce::AudioChannelSet::create5point1(), true);
            case 7: return BusesProperties();
            case 10: return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true);
            default: return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
        }
    }

    ScanTestProcessor()
        : AudioProcessor (busesFor())
    {
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 1.0f));
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "spare", 1 }, "Spare", 0.0f, 1.0f, 0.5f));
        if (mode == 9)
            setLatencySamples (64);
    }

    const juce::String getName() const override { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        if (mode == 7)
            return layout.outputBuses.isEmpty();
        if (mode == 10)
            return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo() && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
        if (layout.outputBuses.size() != 1)
            return false;
        const auto& main = layout.outputBuses.getReference (0);
        if (mode == 4)
            return main == juce::AudioChannelSet::mono();
        if (mode == 5)
            return main.size() == 6;
        return main == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double sampleRate, int) override
    {
        rate = sampleRate;
        amplitude = 0.0f;
        phase = 0.0;
    }

    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            record (message);
            if (message.isNoteOn())
            {
                frequency = 440.0 * std::pow (2.0, (message.getNoteNumber() - 69) / 12.0);
                amplitude = 0.5f * message.getVelocity() / 127.0f;
                currentNote = message.getNoteNumber();
            }
            else if ((message.isNoteOff() && message.getNoteNumber() == currentNote) || message.isAllNotesOff())
            {
                amplitude = 0.0f;
            }
        }

        if (mode == 10)
        {
            buffer.applyGain (getParameters()[0]->getValue());
            return;
        }

        const auto gain = amplitude * getParameters()[0]->getValue();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            auto value = static_cast<float> (gain * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * frequency / rate;
            if (phase > juce::MathConstants<double>::twoPi)
                phase -= juce::MathConstants<double>::twoPi;
            if (mode == 8)
                value = nonFinite (i);
            // The 6-channel one tells its channels apart by level: channel c at (c + 1) / 6.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, mode == 0 ? 0.0f : (mode == 5 ? value * (float) (channel + 1) / 6.0f : value));
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return mode != 6 && mode != 10; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return mode == 10; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // "latency <n> level <value>" and one line of hex bytes per MIDI message received.
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::String text = "latency " + juce::String (getLatencySamples()) + " level " + juce::String (getParameters()[0]->getValue()) + "\n";
        const auto count = juce::jmin (recorded.load(), maxMessages);
        for (int m = 0; m < count; ++m)
            text << juce::String::toHexString (log[(size_t) m].data(), 3) << "\n";
        destination.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void setStateInformation (const void* data, int size) override
    {
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), size);
        const auto first = juce::StringArray::fromLines (text)[0];
        const auto words = juce::StringArray::fromTokens (first, " ", {});
        if (words.size() >= 4 && words[0] == "latency" && words[2] == "level")
        {
            // A changed latency reaches the host from the framework's own plug-in message
            // thread on Linux, which the host's debug build asserts about.
            if (words[1].getIntValue() != getLatencySamples())
                setLatencySamples (words[1].getIntValue());
            getParameters()[0]->setValueNotifyingHost (words[3].getFloatValue());
        }
    }

private:
    static constexpr int maxMessages = 4096;

    void record (const juce::MidiMessage& message) noexcept
    {
        const auto index = recorded.load();
        if (index >= maxMessages)
            return;
        auto& entry = log[(size_t) index];
        entry.fill (0);
        for (int b = 0; b < juce::jmin (3, message.getRawDataSize()); ++b)
            entry[(size_t) b] = message.getRawData()[b];
        recorded.store (index + 1);
    }

    static float nonFinite (int i) noexcept
    {
        switch (i % 4)
        {
            case 0: return std::numeric_limits<float>::quiet_NaN();
            case 1: return std::numeric_limits<float>::infinity();
            case 2: return -std::numeric_limits<float>::infinity();
            default: return 1.0e31f;
        }
    }

    double rate = 44100.0, phase = 0.0, frequency = 440.0;
    float amplitude = 0.0f;
    int currentNote = -1;
    std::array<std::array<juce::uint8, 3>, maxMessages> log {};
    std::atomic<int> recorded { 0 };
};
/** A plain editor: a filled face with the plug-in's name, painted by the software renderer. */
class ScanTestEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr juce::uint32 face = 0xff2d6a4f;

    explicit ScanTestEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner)
    {
        setSize (320, 180);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (face));
        g.setColour (juce::Colours::white);
        g.drawText (JucePlugin_Name, getLocalBounds(), juce::Justification::centred);
    }
};

juce::AudioProcessorEditor* ScanTestProcessor::createEditor()
{
    return hasEditor() ? new ScanTestEditor (*this) : nullptr;
}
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
