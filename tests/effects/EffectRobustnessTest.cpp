/*
 * Pushes each built effect type through silence, tones and noise, and checks promises that hold
 * for all of them rather than the sound of any one. The signals are made the same way on each call
 * and rendered in place, block by block, under a transport that starts at beat 0. Two renders can
 * therefore be compared sample for sample, with reset() as the only thing between them. The last
 * test calls process() directly, to vary block size, transport and parameters while allocations
 * are counted.
 */
#include "EffectTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
enum class Signal
{
    silence,
    sine,
    fullScaleNoise
};

// Equal arguments must give equal samples, because the reset test builds its input twice and
// compares the outputs exactly. Left and right differ, except in silence.
juce::AudioBuffer<float> makeSignal (Signal signal, double rate, int length)
{
    switch (signal)
    {
        case Signal::silence:
        {
            juce::AudioBuffer<float> buffer (2, length);
            buffer.clear();
            return buffer;
        }
        case Signal::sine:
            return test::makeBuffer ({ test::makeSine (110.0, rate, length, 0.5f), test::makeSine (440.0, rate, length, 0.5f) });
        case Signal::fullScaleNoise:
            break;
    }
    return test::makeBuffer ({ test::makeNoise (length, 1.0f, 3), test::makeNoise (length, 1.0f, 4) });
}

const char* nameOf (Signal signal)
{
    return signal == Signal::silence ? "silence" : (signal == Signal::sine ? "sine" : "full-scale noise");
}

// A transport that plays, so that the tempo-aware effects take their synced paths too.
const EffectTransport playing { 120.0, 0.0, true };

void render (Effect& effect, juce::AudioBuffer<float>& buffer, int blockSize)
{
    // Works on a copy, so each render starts again at beat 0. A position carried over would put
    // tempo-synced effects in another phase and break the reset comparison.
    EffectTransport transport = playing;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 28800 samples in blocks of 512 give 56 full blocks and one
        // of 128.
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        effect.process (view, length, &transport, nullptr);
        transport.ppqPosition += transport.bpm / 60.0 * length / effect.sampleRate;
    }
}
} // namespace

TEST (EffectRobustness, EveryTypeStaysFiniteAndRendersTheSameAfterReset)
{
    for (const auto rate : { test::engineRate, 48000.0 })
    {
        const auto length = static_cast<int> (rate * 0.6);
        for (const auto type : test::builtEffectTypes())
        {
            auto effect = effectCatalogue::createEffect (type);
            effect->prepare (rate, 512);

            for (const auto signal : { Signal::silence, Signal::sine, Signal::fullScaleNoise })
            {
                SCOPED_TRACE (effectCatalogue::keyFor (type) + " at " + juce::String (rate) + " Hz, " + nameOf (signal));
                // One instance serves all three signals, so this clears what the previous signal
                // left behind.
                effect->reset();
                auto first = makeSignal (signal, rate, length);
                render (*effect, first, 512);
                // Stops here because NaN never equals itself, so the comparison below would fail
                // for the wrong reason.
                ASSERT_TRUE (test::allFinite (first));
                EXPECT_FALSE (test::hasDenormals (first));

                effect->reset();
                auto second = makeSignal (signal, rate, length);
                render (*effect, second, 512);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << "channel " << c << " sample " << i;
            }
        }
    }
}

TEST (EffectRobustness, EveryTypeHandlesMonoAndEmptyBlocks)
{
    for (const auto type : test::builtEffectTypes())
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        auto effect = effectCatalogue::createEffect (type);
        effect->prepare (test::engineRate, 256);

        // 1000 samples in blocks of 256 end with a block of 232.
        auto mono = test::makeBuffer ({ test::makeNoise (1000, 0.7f, 9) });
        render (*effect, mono, 256);
        EXPECT_TRUE (test::allFinite (mono));

        juce::AudioBuffer<float> empty (2, 16);
        empty.clear();
        // The mono render has left state in the effect, so a tail written despite a count of zero
        // or below would show up in the silent buffer.
        effect->process (empty, 0, nullptr, nullptr);
        effect->process (empty, -5, nullptr, nullptr);
        EXPECT_TRUE (test::isSilent (empty));

        // Apart from the three level tools that work on every channel, effects leave the
        // channels past the second untouched.
        if (type == EffectType::gain || type == EffectType::saturation || type == EffectType::bitCrush)
            continue;
        const auto third = test::makeSine (300.0, test::engineRate, 256, 0.25f);
        auto three = test::makeBuffer ({ third, third, third });
        render (*effect, three, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (three.getSample (2, i), third[(size_t) i]);
    }
}

TEST (EffectRobustness, ProcessingAllocatesNothing)
{
    const auto noise = test::makeNoise (512, 0.8f, 21);
    for (const auto type : test::builtEffectTypes())
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        auto effect = effectCatalogue::createEffect (type);
        effect->prepare (test::engineRate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        const juce::AudioBuffer<float> sidechain = test::makeBuffer ({ noise });

        // Parameter moves on the audio side: glides, redesigns, new divisions and modes.
        std::vector<float> moved;
        // Filled before the counter exists, since push_back allocates. Index i here must match
        // index i in effect->values.
        for (const auto& descriptor : effect->descriptors)
            moved.push_back (test::offDefaultValue (descriptor));

        test::AllocationCounter counter;
        for (int block = 0; block < 60; ++block)
        {
            // Refilled each time because process() overwrites its input.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, noise.data(), 512);
            if (block == 20)
                for (int i = 0; i < effect->paramCount; ++i)
                    effect->values[(size_t) i].store (moved[(size_t) i]);

            // Block 14, for instance, has 100 samples at 114 BPM from beat 7, while block 15 has
            // 512 and no transport. Playback starts with block 6.
            const EffectTransport transport { 100.0 + block, block * 0.5, block > 5 };
            effect->process (buffer, block % 7 == 0 ? 100 : 512, block % 2 == 0 ? &transport : nullptr, sidechain.getReadPointer (0));
        }
        // The process() calls after the flush request and after reset() are counted too, so work
        // put off until the next block can't escape.
        effect->requestFlush();
        effect->process (buffer, 512, nullptr, nullptr);
        effect->reset();
        effect->process (buffer, 512, nullptr, nullptr);
        EXPECT_EQ (counter.allocations(), 0u);
        EXPECT_TRUE (test::allFinite (buffer));
    }
}
