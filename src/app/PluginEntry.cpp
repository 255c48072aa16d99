#include "PluginEditor.h"
#include "processor/PluginProcessor.h"

#if JucePlugin_Build_Standalone
#include <juce_audio_utils/juce_audio_utils.h>

// Needs the module above first.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

// The framework's wrappers (VST3 and the standalone holder) create the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    PluginProcessor::setEditorFactory ([] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
                                       { return new PluginEditor (owner); });
    auto* processor = new PluginProcessor();
#if JucePlugin_Build_Standalone
    // Only the standalone program asks, once its window's devices are set up.
    processor->setAudioDeviceManagerProvider ([]() -> juce::AudioDeviceManager*
                                              {
                                                  auto* holder = juce::StandalonePluginHolder::getInstance();
                                                  return holder != nullptr ? &holder->deviceManager : nullptr; });
#endif
    return processor;
}
