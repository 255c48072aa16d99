#pragma once

#include "hosting/IEditableHostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tulo::test
{
/** What became of the editors of fake instances: each editor checks, as it goes, that the
    instance it edits is still alive. */
struct EditorLog
{
    int editorsCreated = 0;
    int editorsDeleted = 0;
    int editorsOutlivingTheirInstance = 0;
};

/** An in-process plug-in instance with one parameter, an optional editor of a given size
    (resizable within 300 x 200 to 800 x 600 when asked) and a settable latency. */
class FakePluginInstance : public juce::AudioPluginInstance
{
public:
    struct Options
    {
        juce::String name = "Fake Synth";
        bool hasEditor = true;
        int editorWidth = 400, editorHeight = 300;
        bool resizable = false;
        juce::String format = "VST3";
    };

    FakePluginInstance (Options o, EditorLog& editorLog)
        : options (std::move (o)), log (editorLog), alive (std::make_shared<bool> (true))
    {
        addHostedParameter (std::make_unique<Parameter>());
    }

    ~FakePluginInstance() override { *alive = false; }

    /** One parameter, so that the generic editor listens to the instance. */
    struct Parameter : juce::AudioPluginInstance::HostedParameter
    {
        float getValue() const override { return value; }
        void setValue (float newValue) override { value = newValue; }
        float getDefaultValue() const override { return 0.5f; }
        juce::String getName (int) const override { return "Level"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String getParameterID() const override { return "level"; }

        float value = 0.5f;
    };

    struct Editor : juce::AudioProcessorEditor
    {
        Editor (FakePluginInstance& owner)
            : juce::AudioProcessorEditor (owner), log (owner.log), instanceAlive (owner.alive)
        {
            ++log.editorsCreated;
            if (owner.options.resizable)
            {
                setResizable (true, false);
                setResizeLimits (300, 200, 800, 600);
            }
            setSize (owner.options.editorWidth, owner.options.editorHeight);
        }
        ~Editor() override
        {
            ++log.editorsDeleted;
            if (! *instanceAlive)
                ++log.editorsOutlivingTheirInstance;
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }

        EditorLog& log;
        std::shared_ptr<bool> instanceAlive;
    };

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = options.name;
        d.pluginFormatName = options.format;
        d.manufacturerName = "Tulo";
    }
    const juce::String getName() const override { return options.name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return options.hasEditor ? new Editor (*this) : nullptr; }
    bool hasEditor() const override { return options.hasEditor; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    Options options;
    EditorLog& log;
    std::shared_ptr<bool> alive;
};

/** A hosted plug-in as a pad or a chain slot holds it, over fake instances: it can be made
    unready, given a latency, reloaded (a new instance) and released, telling its release
    listeners first as the real ones do. */
class FakeHostedPlugin : public IEditableHostedPlugin
{
public:
    explicit FakeHostedPlugin (FakePluginInstance::Options o = {}) : options (std::move (o)) { reload(); }
    ~FakeHostedPlugin() override { release(); }

    bool isInstanceReady() const override { return ready && instance != nullptr; }
    juce::AudioPluginInstance* getPluginInstance() const override { return isInstanceReady() ? instance.get() : nullptr; }
    int getLatencySamples() const override { return latency; }
    juce::String getPluginFormatName() const override { return options.format; }

    void setLatency (int samples)
    {
        latency = samples;
        if (instance != nullptr)
            instance->setLatencySamples (samples);
    }

    void reload()
    {
        release();
        instance = std::make_unique<FakePluginInstance> (options, log);
        instance->setLatencySamples (latency);
        ready = true;
    }

    void release()
    {
        if (instance == nullptr)
            return;
        ready = false;
        notifyInstanceAboutToBeReleased (*instance);
        instance.reset();
    }

    FakePluginInstance::Options options;
    EditorLog log;
    std::unique_ptr<FakePluginInstance> instance;
    bool ready = false;
    int latency = 0;
};
} // namespace tulo::test
