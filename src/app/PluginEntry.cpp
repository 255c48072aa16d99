#include "processor/PluginProcessor.h"

// The framework's wrappers (VST3 and the standalone holder) create the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
