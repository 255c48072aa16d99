/*
 * Stands in for a real plug-in so that hosting code can be tested without loading a binary.
 * FakeEffectPlugin fills itself with FakeParameter objects and hands their ownership to the JUCE
 * base class, while a test keeps reaching them through the plug-in's parameter list.
 * fakeDescription supplies the separate record that a slot stores about a plug-in, and it is not
 * derived from the fake instance.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tulo::test
{
/** A plug-in parameter whose value the test moves as the plug-in's own editor would. */
struct FakeParameter final : juce::HostedAudioProcessorParameter
{
    FakeParameter (juce::String parameterId, juce::String parameterName, float initial)
        : id (std::move (parameterId)), name (std::move (parameterName)), value (initial)
    {
    }
    juce::String getParameterID() const override { return id; }
    float getValue() const override { return value; }
    // Stores the number as given, without clamping and without telling a listener. A test may
    // equally write the value field, and whoever shows the value has to read it again.
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return 0.5f; }
    juce::String getName (int) const override { return name; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

    juce::String id, name;
    float value;
};

/** An effect plug-in with a few parameters and, unless told otherwise, a stereo output. */
class FakeEffectPlugin final : public juce::AudioPluginInstance
{
public:
    // Without an output the plug-in still has its stereo input, which is how a test gets an
    // instance that loads but cannot be heard.
    FakeEffectPlugin (int parameters, bool withOutput)
        : AudioPluginInstance (withOutput ? BusesProperties().withInput ("In", juce::AudioChannelSet::stereo(), true).withOutput ("Out", juce::AudioChannelSet::stereo(), true)
                                          : BusesProperties().withInput ("In", juce::AudioChannelSet::stereo(), true))
    {
        // Ids count from 0, names from 1 and values rise by 0.1: three parameters give p0 "Param
        // 1" at 0.1, p1 "Param 2" at 0.2 and p2 "Param 3" at 0.3. More than ten would start above
        // 1, outside the normalised range.
        for (int p = 0; p < parameters; ++p)
            addHostedParameter (std::make_unique<FakeParameter> ("p" + juce::String (p), "Param " + juce::String (p + 1), 0.1f * static_cast<float> (p + 1)));
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Fake"; }
    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // Leaves the buffer untouched.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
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
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

// Inline because the header may be included by more than one source file.
inline juce::PluginDescription fakeDescription()
{
    juce::PluginDescription d;
    // Differs from the "Fake" that the instance reports, so a test can tell which of the two a
    // shown name came from.
    d.name = "Fake Squeeze";
    d.manufacturerName = "Tulo Tests";
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/nowhere/Fake Squeeze.vst3";
    d.uniqueId = 4711;
    return d;
}
} // namespace tulo::test
