#include "processor/PluginProcessor.h"

#include "state/Identifiers.h"

PluginProcessor::PluginProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true)),
      projectState (tulo::ids::projectState)
{
}

PluginProcessor::~PluginProcessor() = default;

void PluginProcessor::prepareToPlay (double, int) {}
void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Host buffers can hold garbage: clear everything that is not written.
    buffer.clear();
    midi.clear();
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

// The host state is the project bundle; until the bundle format exists there is nothing to keep.
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void PluginProcessor::setStateInformation (const void*, int) {}
