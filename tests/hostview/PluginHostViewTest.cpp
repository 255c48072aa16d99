#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"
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

TEST (PluginHostView, AHostFindsLoadsAndRunsTheBuiltPlugin)
{
    TemporaryHome home; // the plug-in's settings file goes there
    ASSERT_TRUE (builtBundle().isDirectory()) << builtBundle().getFullPathName();
    {
        // Without the stock kit a note answers with silence whenever the plug-in's timer runs.
        tulo::SettingsStore store (tulo::SettingsStore::makeOptions());
        store.set (tulo::ids::loadStockSamplesOnStartup, false);
        store.saveAll();
    }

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

    // Blocks no longer than prepared, as VST3 hosts promise. With no sample on any pad the
    // machine answers a note with silence, and garbage in the buffers must not come out.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        instance->prepareToPlay (rate, 256);
        EXPECT_TRUE (tulo::test::pumpUntil ([&instance]
                                            { return instance->getLatencySamples() > 32; },
                                            2000));

        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 256);
        for (int block = 0; block < 8; ++block)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, buffer.getNumSamples());
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 100);
            instance->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
        }
        instance->releaseResources();
    }

    instance.reset();
    tulo::test::pumpFor (50);
}
} // namespace

#endif
