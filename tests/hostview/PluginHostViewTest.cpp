#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#ifdef TULO_VST3_BUNDLE

namespace
{
using tulo::test::TemporaryHome;

juce::File builtBundle()
{
    return juce::File (TULO_VST3_BUNDLE);
}

TEST (PluginHostView, AHostFindsAndLoadsTheBuiltPlugin)
{
    TemporaryHome home; // the plug-in's settings file goes there
    ASSERT_TRUE (builtBundle().isDirectory()) << builtBundle().getFullPathName();

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    auto& vst3 = *formats.getFormat (0);

    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile (found, builtBundle().getFullPathName());
    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Tulo Studio");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numOutputChannels, 64); // 32 stereo outputs

    juce::String error;
    auto instance = formats.createPluginInstance (description, 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getBusCount (false), 32);
    for (int bus = 0; bus < instance->getBusCount (false); ++bus)
        EXPECT_EQ (instance->getChannelCountOfBus (false, bus), 2) << bus;

    instance.reset();
    tulo::test::pumpFor (50);
}
} // namespace

#endif
