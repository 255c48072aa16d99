/*
 * Makes a project in this process, gives it to the built VST3 through the framework's hosting,
 * plays four pads and measures the onset, peak and pitch of each. The state saved from that first
 * instance is then loaded into a second one, and the same notes must measure the same. The order
 * matters: state goes in first, then the plug-in is prepared, then a second of audio is rendered
 * and dropped, and only then are notes measured. Each measurement waits for near silence, so one
 * pad's tail cannot be taken for the next pad's start.
 */
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#ifdef TULO_VST3_BUNDLE

namespace
{
using tulo::test::TemporaryHome;

constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;

// The level is a linear peak: 0.8 against 0.2 is a ratio of 4, about 12 dB.
struct PadTone
{
    double frequency;
    float level;
};

// Four pads a listener tells apart by pitch and loudness.
constexpr PadTone padTones[] = { { 220.0, 0.8f }, { 330.0, 0.5f }, { 495.0, 0.35f }, { 660.0, 0.2f } };

/** A project made by the machine itself, in this process: each pad of bank A holds its own
    tone, so the chunk carries the pads' audio as any host state does. */
juce::MemoryBlock projectOfDistinctPads()
{
    PluginProcessor machine;
    auto& engine = machine.getAudioEngine();
    const auto rate = static_cast<double> (engine.getSp1200SampleRate());
    for (int pad = 0; pad < (int) std::size (padTones); ++pad)
    {
        // 0.4 s of tone outlasts the stretch the pitch is read from, which ends 11000 host samples
        // (about 0.23 s) after the onset.
        const auto frames = static_cast<int> (rate * 0.4);
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, frames);
        for (int i = 0; i < frames; ++i)
            buffer->setSample (0, i, padTones[pad].level * (float) std::sin (juce::MathConstants<double>::twoPi * padTones[pad].frequency * i / rate));
        const auto key = "pad:host-state-" + juce::String (pad);
        engine.getSampleCache().store (key, std::move (buffer), rate);
        machine.getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
    }
    juce::MemoryBlock chunk;
    machine.getStateInformation (chunk);
    return chunk;
}

/** What a listener hears of one note. */
struct Heard
{
    // Stays negative when the pad was silent or the plug-in never settled, which the test uses to
    // tell "no sound" from a sound at sample 0.
    double onset = -1.0;
    double peakDb = -200.0;
    double frequency = 0.0;
};

struct Host
{
    explicit Host (juce::AudioPluginInstance& p) : plugin (p) {}

    // Plays numSamples through the plug-in block by block and returns channel 0. noteAt counts
    // from the start of this call, and -1 matches no block, so no note is sent. MIDI times are
    // relative to their block: a note at 700 goes into the block starting at 512, at offset 188.
    std::vector<float> render (int numSamples, int note, int noteAt)
    {
        std::vector<float> out ((size_t) numSamples, 0.0f);
        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), blockSize);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - start);
            // The last block may be short: 48000 samples are 187 blocks of 256 and one of 128.
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            juce::MidiBuffer midi;
            if (noteAt >= start && noteAt < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), noteAt - start);
            plugin.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                out[(size_t) (start + i)] = buffer.getSample (0, i);
        }
        return out;
    }

    // An end past the vector is clamped to its size, and an empty range gives 0.
    static float peak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
    {
        float m = 0.0f;
        for (auto i = from; i < std::min (to, x.size()); ++i)
            m = std::max (m, std::abs (x[i]));
        return m;
    }

    // Renders without notes until one block peaks below 1.0e-5 (-100 dB), giving up after 400
    // blocks, about 2.1 s.
    bool settle()
    {
        for (int block = 0; block < 400; ++block)
            if (peak (render (blockSize, 36, -1)) < 1.0e-5f)
                return true;
        return false;
    }

    Heard hear (int pad, int noteAt)
    {
        Heard heard;
        if (! settle())
            return heard;
        const auto x = render (16384, 36 + pad, noteAt);
        const auto top = peak (x);
        if (top <= 0.0f)
            return heard;
        heard.peakDb = juce::Decibels::gainToDecibels ((double) top);
        // The threshold is a tenth of this note's own peak, so a quiet pad's onset is found by the
        // same measure as a loud one's.
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) >= 0.1f * top)
            {
                heard.onset = (double) i;
                break;
            }

        // Upward zero crossings over the steady middle of the tone, between samples.
        const auto from = (size_t) heard.onset + 2000, to = from + 9000;
        // The window skips 2000 samples after the onset to miss the attack. Each crossing is
        // placed by linear interpolation: samples of -0.1 and 0.3 put it a quarter of the way from
        // the first to the second.
        std::vector<double> crossings;
        for (auto i = from + 1; i < std::min (to, x.size()); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
                crossings.push_back ((double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]));
        // n crossings span n - 1 periods. At 220 Hz a period is about 218 samples, so the window
        // holds some 41 of them; with fewer than two crossings the frequency stays 0.
        if (crossings.size() >= 2)
            heard.frequency = hostRate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
        return heard;
    }

    // Borrowed, so render must not be called once the plug-in is released.
    juce::AudioPluginInstance& plugin;
};

// Expects the VST3 format to be the first one added to the manager, and returns null unless the
// bundle holds exactly one plug-in type.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats)
{
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, juce::File (TULO_VST3_BUNDLE).getFullPathName());
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = formats.createPluginInstance (*found[0], hostRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** What a host keeps for a VST3 plug-in: the component's bytes (the machine's chunk) in the
    framework's host-side state form. */
juce::MemoryBlock asVst3HostState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (state, out);
    return out;
}

void giveState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    // The plug-in's own message thread applies it; a restore it had to queue lands soon after.
    tulo::test::pumpFor (200);
}

TEST (PluginHostState, AHostReopensTheSongWithEveryPadAsItWas)
{
    TemporaryHome home;
    ASSERT_TRUE (juce::File (TULO_VST3_BUNDLE).isDirectory());

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    const auto project = projectOfDistinctPads();
    ASSERT_GT (project.getSize(), 4u);

    constexpr float fader = 0.3f;
    // Offsets off the block boundaries and in different blocks, so a note's position inside its
    // block has to be honoured too.
    const int noteAt[] = { 100, 333, 700, 1250 };
    std::vector<Heard> first;
    juce::MemoryBlock saved;
    {
        auto plugin = loadPlugin (formats);
        ASSERT_NE (plugin, nullptr);
        giveState (*plugin, asVst3HostState (project));
        plugin->getParameters()[0]->setValueNotifyingHost (fader);
        plugin->prepareToPlay (hostRate, blockSize);
        Host host (*plugin);
        // The fader glides to where the host put it before anything is heard.
        host.render ((int) hostRate, 36, -1);
        for (int pad = 0; pad < (int) std::size (padTones); ++pad)
            first.push_back (host.hear (pad, noteAt[pad]));
        plugin->getStateInformation (saved);
        plugin->releaseResources();
    }
    tulo::test::pumpFor (50);

    for (int pad = 0; pad < (int) std::size (padTones); ++pad)
    {
        SCOPED_TRACE ("pad " + juce::String (pad));
        ASSERT_GE (first[(size_t) pad].onset, 0.0) << "the project's pad sounds";
        EXPECT_NEAR (first[(size_t) pad].frequency, padTones[pad].frequency, padTones[pad].frequency * 0.01);
    }
    EXPECT_GT (first[0].peakDb, first[3].peakDb + 6.0) << "the pads keep their own levels";

    auto plugin = loadPlugin (formats);
    ASSERT_NE (plugin, nullptr);
    giveState (*plugin, saved);
    EXPECT_NEAR (plugin->getParameters()[0]->getValue(), fader, 1.0e-3f) << "the master fader is back";
    plugin->prepareToPlay (hostRate, blockSize);
    Host host (*plugin);
    host.render ((int) hostRate, 36, -1);
    for (int pad = 0; pad < (int) std::size (padTones); ++pad)
    {
        SCOPED_TRACE ("pad " + juce::String (pad));
        const auto again = host.hear (pad, noteAt[pad]);
        const auto& before = first[(size_t) pad];
        EXPECT_NEAR (again.onset, before.onset, 2.0);
        EXPECT_NEAR (again.peakDb, before.peakDb, 0.1);
        EXPECT_NEAR (again.frequency, before.frequency, before.frequency * 0.01);
    }
    plugin->releaseResources();
    plugin.reset();
    tulo::test::pumpFor (50);
}
} // namespace

#endif
