/*
 * Loads the built VST3 bundle through JUCE's plug-in hosting classes and checks what a host sees:
 * one instrument with its buses and parameters, the sound it renders, the latency it reports and
 * its bypass. Both tests scan the bundle, create an instance, prepare it and let HostDriver push
 * blocks through processBlock. The pads start empty and are filled from a timer, so the tests pump
 * messages until a note is heard before they measure anything. All of it is compiled only when
 * TULO_VST3_BUNDLE is defined.
 */
#include "processor/TemporaryHome.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#ifdef TULO_VST3_BUNDLE

namespace
{
using tulo::test::TemporaryHome;

constexpr int blockSize = 256;

juce::File builtBundle()
{
    return juce::File (TULO_VST3_BUNDLE);
}

/** Drives a loaded instance as a host does: blocks no longer than prepared, garbage in the
    buffers before each block, one note somewhere in the stream. */
struct HostDriver
{
    explicit HostDriver (juce::AudioPluginInstance& p) : plugin (p) {}

    /** Renders `numSamples` with note 36 at `noteAt` (none when negative); channel 0 and 1
        of the main output are kept, summed to one track. */
    std::vector<float> render (int numSamples, int noteAt)
    {
        std::vector<float> out ((size_t) numSamples, 0.0f);
        // One buffer spans the channels of every output bus, although only channels 0 and 1 are
        // read back, so the plug-in must have at least two output channels.
        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block is shorter when numSamples is no multiple of blockSize: 1000 samples
            // go out as 256, 256, 256 and 232.
            const auto n = std::min (blockSize, numSamples - start);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            // A plug-in that left its output untouched would yield 0.5 + 0.5 = 1.0 per sample, so
            // a quiet result shows that it wrote the main output.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, n);
            juce::MidiBuffer midi;
            // Event positions count from the start of the block: a note at 700 falls in the block
            // that starts at 512 and goes in at offset 188.
            if (noteAt >= start && noteAt < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), noteAt - start);
            plugin.processBlock (buffer, midi);
            // Absolute values are summed so that channels of opposite phase cannot cancel; the
            // track is never negative, which lets magnitude take a plain maximum.
            for (int i = 0; i < n; ++i)
                out[(size_t) (start + i)] = std::abs (buffer.getSample (0, i)) + std::abs (buffer.getSample (1, i));
        }
        return out;
    }

    static float magnitude (const std::vector<float>& x)
    {
        float m = 0.0f;
        for (const auto v : x)
            m = std::max (m, v);
        return m;
    }

    /** Runs silent blocks until the machine has fallen quiet (a note rings out). */
    bool settle()
    {
        // At most 400 blocks of 256, 102400 samples, are rendered: about 3.9 seconds at 26040 Hz
        // and 2.1 at 48000 Hz. The first quiet block ends the wait.
        for (int block = 0; block < 400; ++block)
            if (magnitude (render (blockSize, -1)) < 1.0e-5f)
                return true;
        return false;
    }

    /** Where the sound first rises through `level`, between samples. */
    static double crossing (const std::vector<float>& x, float level)
    {
        // Interpolates linearly: 0.1 at index 4 and 0.3 at index 5 cross a level of 0.2 at 4.5.
        // The divisor is positive because the two samples lie on either side of the level. A track
        // that starts at or above the level has no crossing until it has fallen below it.
        for (size_t i = 1; i < x.size(); ++i)
            if (x[i] >= level && x[i - 1] < level)
                return (double) (i - 1) + (level - x[i - 1]) / (x[i] - x[i - 1]);
        return -1.0;
    }

    // Held by reference, so nothing may be rendered once the instance is reset.
    juce::AudioPluginInstance& plugin;
};

TEST (PluginHostView, AHostFindsLoadsAndRunsTheBuiltPlugin)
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
    auto instance = formats.createPluginInstance (description, 48000.0, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getBusCount (false), 32);
    for (int bus = 0; bus < instance->getBusCount (false); ++bus)
        EXPECT_EQ (instance->getChannelCountOfBus (false, bus), 2) << bus;

    // The machine's own parameters and the bypass every VST3 wrapper adds; no stand-ins for
    // MIDI controllers.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 67);
    EXPECT_EQ (parameters[0]->getName (100), "Master Volume");
    EXPECT_EQ (parameters[65]->getName (100), "M64: Pad 32 Level") << "a new instance starts at the default macro map";
    EXPECT_EQ (parameters[66]->getName (100), "Bypass");

    HostDriver host (*instance);

    // At the engine's own rate nothing is converted: the onset there is the sound's own.
    instance->prepareToPlay (26040.0, blockSize);
    // With no latency here, the delay measured below belongs to the sound alone.
    EXPECT_EQ (instance->getLatencySamples(), 0);
    // The plug-in's own timer fills the empty pads with the stock kit after the first prepare.
    ASSERT_TRUE (tulo::test::pumpUntil ([&host]
                                        { return HostDriver::magnitude (host.render (blockSize, 0)) > 0.01f; },
                                        10000));
    // Notes sent while waiting for the kit still ring, and their tail could cross the level before
    // the note at 700 does.
    ASSERT_TRUE (host.settle());
    const auto reference = host.render (4096, 700);
    // A quarter of the peak at this rate serves as the fixed level for the other rates too, so
    // every onset is taken at the same height of the attack.
    const auto level = 0.25f * HostDriver::magnitude (reference);
    const auto ownDelay = HostDriver::crossing (reference, level) - 700.0;
    // This also catches a render without an onset: crossing then gives -1, and ownDelay becomes
    // -701.
    EXPECT_GE (ownDelay, 0.0);
    EXPECT_LE (ownDelay, 64.0);
    instance->releaseResources();

    for (const auto rate : { 44100.0, 48000.0 })
    {
        instance->prepareToPlay (rate, blockSize);
        EXPECT_TRUE (tulo::test::pumpUntil ([&instance]
                                            { return instance->getLatencySamples() > 32; },
                                            2000));
        // The notes fall on a block's first sample, at offset 44 of the second block and at offset
        // 232 of the fourth.
        for (const auto k : { 0, 300, 1000 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, note at " + juce::String (k));
            ASSERT_TRUE (host.settle());
            const auto onset = HostDriver::crossing (host.render (8192, k), level);
            // ownDelay was counted in samples at 26040 Hz and is scaled to the new rate: 10
            // samples there are about 18.4 at 48000 Hz.
            EXPECT_NEAR (onset, k + instance->getLatencySamples() + ownDelay * rate / 26040.0, 2.0);
        }
        instance->releaseResources();
    }

    // The instance goes while the temporary home still exists, and the pumping lets messages left
    // over from the teardown run.
    instance.reset();
    tulo::test::pumpFor (50);
}
TEST (PluginHostView, TheHostsBypassSilencesTheMachineAndKeepsItsLatency)
{
    TemporaryHome home;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, builtBundle().getFullPathName());
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], 48000.0, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;

    instance->prepareToPlay (48000.0, blockSize);
    HostDriver host (*instance);
    ASSERT_TRUE (tulo::test::pumpUntil ([&host]
                                        { return HostDriver::magnitude (host.render (blockSize, 0)) > 0.01f; },
                                        10000));
    const auto latency = instance->getLatencySamples();
    ASSERT_GT (latency, 0);

    // Index 66 is the last of the 67 parameters; the name check stops the test if the list shifts.
    auto* bypass = instance->getParameters()[66];
    ASSERT_EQ (bypass->getName (100), "Bypass");
    // Switching twice each way shows that the machine comes back after a bypass and can be
    // silenced again.
    for (const auto bypassed : { true, false, true, false })
    {
        SCOPED_TRACE (bypassed);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        const auto heard = HostDriver::magnitude (host.render (4096, 0));
        if (bypassed)
            EXPECT_LT (heard, 1.0e-6f);
        else
            EXPECT_GT (heard, 0.01f);
        EXPECT_EQ (instance->getLatencySamples(), latency);
    }

    instance->releaseResources();
    instance.reset();
    tulo::test::pumpFor (50);
}
} // namespace

#endif
