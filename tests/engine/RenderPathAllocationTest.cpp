/*
 * Runs the render's signal stages for 400 passes and expects the heap to be left alone throughout.
 * All objects and buffers are built and prepared first, then the counter starts. Each pass sends
 * noise through strips, meter, deck EQ, delay compensation, output buses and three converters,
 * while settings and block sizes keep changing. The last check looks for NaN or infinity at the
 * end of the chain.
 */
#include "engine/convert/SampleRateConverter.h"
#include "engine/meter/MeterTap.h"
#include "engine/mix/ChannelStrip.h"
#include "engine/mix/DeckEq.h"
#include "engine/mix/LatencyCompensator.h"
#include "engine/mix/StripParamSnapshot.h"
#include "engine/output/OutputBusState.h"

#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
constexpr double engineRate = 26040.0;
constexpr int maxBlock = 512;
// Every size the render may meet, including none and more than prepared.
constexpr int blockSizes[] { 512, 1, 0, 300, 2048, 64, 511 };
} // namespace

TEST (RenderPathAllocation, StripsOutputStagesAndConvertersAllocateNothing)
{
    tulo::ChannelStrip strip;
    strip.prepare (engineRate);
    // Strips side by side, as the voice host runs its pads' and groups' strips.
    constexpr size_t stripsBeside = 5;
    std::array<tulo::ChannelStrip, stripsBeside> besides;
    for (auto& other : besides)
        other.prepare (engineRate);
    tulo::DeckEq deck;
    deck.prepare (engineRate);
    auto buses = std::make_unique<tulo::OutputBusStates>();
    for (auto& bus : *buses)
        bus.prepare (engineRate);
    auto bank = std::make_unique<tulo::MeterBank>();
    auto compensator = std::make_unique<tulo::LatencyCompensator>();
    compensator->prepare (engineRate, maxBlock);
    auto snapshot = std::make_unique<tulo::StripParamSnapshot>();
    auto rows = std::make_unique<tulo::StripParamSnapshot::Rows>();

    tulo::SampleRateConverter up;
    up.setMode (tulo::SampleRateConverter::Mode::bandLimitedHold);
    up.prepare (engineRate, 48000.0, 64, maxBlock);
    tulo::SampleRateConverter down;
    down.prepare (48000.0, engineRate, 2, maxBlock);
    tulo::SampleRateConverter sinc;
    sinc.setMode (tulo::SampleRateConverter::Mode::windowedSinc);
    sinc.prepare (engineRate, 48000.0, 64, maxBlock);
    // The sinc converter writes to a buffer of its own, so it does not replace the device samples
    // that `down` reads.
    juce::AudioBuffer<float> sincDevice (64, 8192);

    juce::AudioBuffer<float> engine (64, 8192);
    juce::AudioBuffer<float> device (64, 8192);
    juce::AudioBuffer<float> back (2, 8192);
    // A new buffer holds whatever the heap held, and the converters read a little past each
    // block written; garbage there can be NaN.
    engine.clear();
    device.clear();
    back.clear();
    const auto noise = tulo::test::makeNoise (8192, 0.7f);
    std::uint64_t generation = 0;
    tulo::LatencyCompensator::PadTable padLatency {}, padGroup {};
    tulo::LatencyCompensator::GroupTable groupLatency {};
    // Puts all pads in the same group.
    padGroup.fill (1);

    // From here on each allocation or release counts, so setup has to stay above this line.
    tulo::test::AllocationCounter counter;
    for (int i = 0; i < 400; ++i)
    {
        // The seven sizes take turns, so each is met at least 57 times, including 2048, four times
        // the prepared maximum.
        const auto n = blockSizes[i % std::size (blockSizes)];
        // Only the first two channels get fresh noise. The size 0 still copies one sample.
        for (int c = 0; c < 2; ++c)
            engine.copyFrom (c, 0, noise.data(), juce::jmax (n, 1));

        // Settings that keep every smoother and band redesign busy.
        tulo::ChannelStripSettings settings;
        // The setting cycles of 7, 13, 5, 4 and 3 share no factor, so one combination returns only
        // after 5460 passes, far beyond the 400 run here.
        settings.set (tulo::StripField::gain, (float) (i % 7) - 3.0f);
        settings.set (tulo::StripField::eqHi, (float) (i % 13) - 6.0f);
        settings.set (tulo::StripField::eqLow, (float) (i % 5));
        settings.set (tulo::StripField::comp, (float) (i % 4) * 0.3f);
        settings.set (tulo::StripField::fader, 0.5f + (float) (i % 3) * 0.5f);
        strip.setSettings (settings);
        strip.process (engine, n, (i & 1) != 0);
        strip.applyFader (engine, n);

        // Buffers laid over existing channel pointers own no samples, and JUCE keeps a short
        // channel list inside the object, so building them within the counted loop needs no heap.
        std::array<juce::AudioBuffer<float>, stripsBeside> pairs;
        std::array<juce::AudioBuffer<float>*, stripsBeside> pairPointers;
        std::array<tulo::ChannelStrip*, stripsBeside> stripPointers;
        for (size_t s = 0; s < stripsBeside; ++s)
        {
            // Some glide, some hold still; one stays neutral.
            if (s > 0 && (i + (int) s) % 3 != 0)
                besides[s].setSettings (settings);
            // Strip s works on channels 2s and 2s + 1, so the five strips use channels 0 to 9 and
            // never share one.
            pairs[s] = juce::AudioBuffer<float> (engine.getArrayOfWritePointers() + 2 * s, 2, juce::jmax (n, 0));
            pairPointers[s] = &pairs[s];
            stripPointers[s] = &besides[s];
        }
        tulo::ChannelStrip::processSideBySide (stripPointers.data(), pairPointers.data(), (int) stripsBeside, n, (i & 1) != 0);
        (*bank)[0].update (engine, n);
        juce::ignoreUnused (snapshot->read (*rows, generation));

        deck.setKnobTarget (tulo::DeckEq::Band::mid, (float) (i % 11) / 10.0f);
        deck.process (engine, n);

        // Pad 3's latency grows by 32 every 50 passes, from 0 to 224, so the delays are planned
        // anew while audio runs.
        padLatency[3] = (i / 50) * 32;
        compensator->plan (padLatency, groupLatency, padGroup);
        compensator->delayPad (0, engine, n);

        for (int b = 0; b < tulo::numOutputBuses; ++b)
        {
            juce::AudioBuffer<float> pair (engine.getArrayOfWritePointers() + 2 * b, 2, juce::jmax (n, 0));
            (*buses)[(size_t) b].process (pair, {});
            if (i % 9 == 0)
                (*buses)[(size_t) b].reset();
        }

        // The size 2048 would ask for 4096 output samples, which the limit cuts to 4000.
        const auto outputBlock = juce::jmin (n * 2, 4000);
        // Ten passes with all 64 bits set alternate with ten that set only the lowest two, so the
        // converters also meet the change between them.
        const auto mask = (i % 20) < 10 ? ~std::uint64_t { 0 } : std::uint64_t { 0x3 };
        up.process (engine, up.getInputNeeded (outputBlock), device, outputBlock, mask);
        // Takes what `up` has just written to `device`, so `back` carries the result of both
        // conversions. The input count is held to the buffer's length.
        down.process (device, juce::jmin (down.getInputNeeded (n), 8192), back, n, ~std::uint64_t { 0 });
        sinc.process (engine, sinc.getInputNeeded (outputBlock), sincDevice, outputBlock, mask);
    }
    // Draining belongs to the counted span too.
    juce::ignoreUnused (down.drain (device, 100, back));

    EXPECT_EQ (counter.allocations(), 0u);
    // Releases are counted separately, since a buffer freed inside the loop would touch the heap
    // without a new allocation.
    EXPECT_EQ (counter.deallocations(), 0u);
    EXPECT_TRUE (tulo::test::allFinite (back));
}
