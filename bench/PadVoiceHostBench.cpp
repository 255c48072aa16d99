/*
 * Measures how much of real time the voice host needs for a fixed load, once with strips and
 * chains filled and once without. Each iteration builds a fresh HostLoad and destroys it with the
 * clock stopped, so the timed part is the rendering. The load prepares the host, then installs
 * strips and chains if asked, then starts one voice per pad, and renderSeconds carries them all
 * forward span by span.
 */
#include "RealTime.h"

#include "effects/EffectCatalogue.h"
#include "engine/host/PadVoiceHost.h"
#include "engine/mix/StripParamSnapshot.h"
#include "state/Identifiers.h"

#include <memory>
#include <random>

// The voice host's whole road in the engine's spans of 128 samples: 32 voices over 8 mix
// groups, every strip with EQ and compressor, a gain effect in each of the 64 chains. The
// second run plays the same voices with neutral strips and empty chains, so the two show
// what the strips and chains cost beside the voices and what the host adds to them.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int spanLength = 128;
constexpr int secondsRendered = 2;

// Returns one chain's tree: a single slot at index 0, with its parameters in a child node of their
// own. HostLoad assigns it to a chain and then calls rebuildFromTree on that chain.
juce::ValueTree gainChain (juce::int64 id)
{
    juce::ValueTree node (tulo::ids::effectChain);
    juce::ValueTree slot (tulo::ids::effectSlot);
    slot.setProperty (tulo::ids::slotIndex, 0, nullptr);
    slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (tulo::EffectType::gain), nullptr);
    slot.setProperty (tulo::ids::effectInstanceId, id, nullptr);
    juce::ValueTree params (tulo::ids::effectParams);
    params.setProperty ("gain", -1.5f, nullptr);
    slot.appendChild (params, nullptr);
    node.appendChild (slot, nullptr);
    return node;
}

struct HostLoad
{
    explicit HostLoad (bool fullRoad)
    {
        // One second more than is rendered: 26040 * 3 = 78120 samples, so a voice played at the
        // stored rate cannot run out midway.
        const auto length = static_cast<int> (engineRate * (secondsRendered + 1));
        sample.setSize (2, length);
        // The fixed seed gives both benchmarks the same noise.
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                sample.setSample (c, i, noise (generator));

        host.prepare (engineRate, spanLength);
        if (fullRoad)
        {
            tulo::StripParamSnapshot::Rows rows {};
            for (auto& row : rows)
            {
                row.set (tulo::StripField::eqHi, 3.0f);
                row.set (tulo::StripField::eqLow, -2.0f);
                row.set (tulo::StripField::comp, 0.4f);
            }
            snapshot.publish (rows, true);
            host.setStripSnapshot (&snapshot);

            for (int i = 0; i < tulo::numPads; ++i)
            {
                host.padChain (i).tree = gainChain (1);
                host.padChain (i).rebuildFromTree();
                // Group chains are addressed from 1 here, pad chains from 0.
                host.groupChain (i + 1).tree = gainChain (1);
                host.groupChain (i + 1).rebuildFromTree();
            }
        }

        for (int pad = 0; pad < tulo::numPads; ++pad)
        {
            tulo::VoiceSettings settings;
            settings.channel = pad;
            // Pads spread over buses 1 to 8, so pad 9 lands on bus 2. With 32 pads the pan runs
            // from -1 to 0.9375.
            settings.outputBus = 1 + pad % 8;
            settings.pan = static_cast<float> (pad) / tulo::numPads * 2.0f - 1.0f;
            host.startVoice (pad, &sample, 1.0f, static_cast<float> (pad % 7 - 3), { 0, 31, 0, 0 }, {}, settings,
                             nullptr, engineRate, false, -1);
        }
    }

    void renderSeconds()
    {
        // Whole spans are rendered, so the end is rounded up: 52080 samples take 407 spans, or
        // 52096 samples.
        for (int done = 0; done < secondsRendered * static_cast<int> (engineRate); done += spanLength)
        {
            out.clear();
            host.renderSpan (out, 0, spanLength, transport, false, nullptr);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
    }

    // The host is handed the addresses of sample and snapshot. Both are declared before it, so
    // they are destroyed after it.
    juce::AudioBuffer<float> sample;
    tulo::StripParamSnapshot snapshot;
    tulo::PadVoiceHost host;
    tulo::ChainTransport transport;
    juce::AudioBuffer<float> out { 2, spanLength };
};

void renderHost (benchmark::State& state, bool fullRoad)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto load = std::make_unique<HostLoad> (fullRoad);
        state.ResumeTiming();
        load->renderSeconds();
        state.PauseTiming();
        // Without this reset the load would be destroyed at the end of the loop body, with the
        // clock running.
        load.reset();
        state.ResumeTiming();
    }
    tulo::bench::reportRealTimeFraction (state, secondsRendered * engineRate, engineRate);
}

void voiceHostFullRoad (benchmark::State& state) { renderHost (state, true); }
void voiceHostVoicesOnly (benchmark::State& state) { renderHost (state, false); }
} // namespace

BENCHMARK (voiceHostFullRoad)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (voiceHostVoicesOnly)->Unit (benchmark::kMillisecond)->MinTime (2.0);
