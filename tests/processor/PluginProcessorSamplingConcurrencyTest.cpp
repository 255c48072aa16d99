#include "../engine/sampling/FakeInputDevices.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SamplingInputPath.h"
#include "processor/SamplingTakeChecks.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tulo::test
{
namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int blockSize = 256;
    constexpr double deviceRate = 48000.0;

    /** A device's block clock: tick k falls k periods after a common start. */
    struct BlockClock
    {
        Clock::time_point start;
        double periodSeconds = 0.0;

        void waitForTick (int k) const
        {
            std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (periodSeconds * k)));
        }
    };

    /** A processor prepared at the device's rate with pad 0 sounding for ten seconds from its
        first block, and live input open into a take that holds the device's samples. */
    struct LiveTakeFixture
    {
        LiveTakeFixture()
        {
            f.p().setAudioInputManager (inputs.makeManager());
            f.loadFlatSample (0, 0.5f, 10.0);
            f.p().prepareToPlay (deviceRate, blockSize);
            f.p().clearStockKitLoadPending();
            opened = f.p().openSamplingInput();
            if (opened)
            {
                passInputUnchanged (capture());
                armed = f.engine().armSampling() == CaptureBuffer::idle;
            }
        }

        SamplingCapture& capture() { return f.engine().getSamplingCapture(); }
        SamplingInputPath& path() { return f.p().getSamplingInputPath(); }
        FakeInputDevice& device() { return *inputs.device(); }

        /** One output block as the device's callback renders it; the first starts pad 0. */
        float renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int index)
        {
            midi.clear();
            if (index == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
            const juce::ScopedLock callback (f.p().getCallbackLock());
            f.p().processBlock (buffer, midi);
            return rms (buffer, 0);
        }

        FakeInputs inputs { { { "Line", 2, true, deviceRate } } };
        ProcessorFixture f;
        bool opened = false, armed = false;
    };

    struct TakeCount
    {
        int input = 0, silence = 0, other = 0, firstOther = -1;
    };

    TakeCount countTakeBlocks (const juce::AudioBuffer<float>& take, int blocks)
    {
        const auto left = fakeInputSignal (deviceRate, 0.25f, blocks * blockSize);
        TakeCount count;
        for (int b = 0; b < blocks; ++b)
        {
            switch (classifyTakeBlock (take, left, b, blockSize))
            {
                case TakeBlock::input: ++count.input; break;
                case TakeBlock::silence: ++count.silence; break;
                case TakeBlock::other:
                    if (count.other++ == 0)
                        count.firstOther = b;
                    break;
            }
        }
        return count;
    }
} // namespace

// The input device and the output device each keep their own clock, 0.25 % apart either
// way: the input thread never meets the render, so the take is the input sample for sample,
// no block is lost, and no output block goes silent while a pad plays through all of them.
TEST (PluginProcessorSamplingConcurrency, InputOnAClockApartFromTheOutputIsTakenWholeAndNeverSilencesIt)
{
    for (const auto drift : { 0.0025, -0.0025 })
    {
        LiveTakeFixture t;
        ASSERT_TRUE (t.opened && t.armed);
        constexpr int inputBlocks = 400;
        std::atomic<bool> inputDone { false };
        std::atomic<int> silentBlocks { 0 }, outputBlocks { 0 };
        const auto start = Clock::now() + std::chrono::milliseconds (20);

        std::thread input ([&]
                           {
                               const BlockClock clock { start, blockSize / deviceRate };
                               for (int b = 0; b < inputBlocks; ++b)
                               {
                                   clock.waitForTick (b);
                                   // A loaded machine may stall either thread for long: the input keeps
                                   // within half the ring of the output, so only a fault loses a block.
                                   while (t.path().getPendingFrames() > t.path().getRingFrames() / 2)
                                       std::this_thread::yield();
                                   t.device().deliverBlock (blockSize);
                               }
                               inputDone.store (true); });

        std::thread output ([&]
                            {
                                const BlockClock clock { start, blockSize / (deviceRate * (1.0 + drift)) };
                                juce::AudioBuffer<float> buffer (2, blockSize);
                                juce::MidiBuffer midi;
                                for (int b = 0;; ++b)
                                {
                                    // Once the input has ended and its last block is in, one more block takes it.
                                    const auto last = inputDone.load() && t.path().getPendingFrames() == 0;
                                    clock.waitForTick (b);
                                    if (t.renderBlock (buffer, midi, b) < 0.1f)
                                        silentBlocks.fetch_add (1);
                                    outputBlocks.fetch_add (1);
                                    if (last)
                                        break;
                                } });

        // The message thread's tick meanwhile, which reports lost blocks.
        while (! inputDone.load())
        {
            t.f.p().runHousekeeping();
            EXPECT_EQ (t.f.p().getSamplingInputLostBlocks(), 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        input.join();
        output.join();
        t.f.engine().stopSampling();

        EXPECT_EQ (t.f.p().getSamplingInputLostBlocks(), 0) << "drift " << drift;
        EXPECT_EQ (t.capture().getTakeGaps(), 0);
        EXPECT_EQ (silentBlocks.load(), 0) << "of " << outputBlocks.load() << " output blocks, drift " << drift;
        EXPECT_GE (outputBlocks.load(), inputBlocks * 99 / 100);

        const auto take = t.capture().copyRecording();
        ASSERT_EQ (take->getNumSamples(), inputBlocks * blockSize) << "drift " << drift;
        const auto count = countTakeBlocks (*take, inputBlocks);
        EXPECT_EQ (count.input, inputBlocks) << "first block not as played: " << count.firstOther << ", drift " << drift;
    }
}

// The output stops taking input for a while (a stalled device thread) and the input runs on:
// the blocks that find the ring full are lost whole, counted, and left as silence in the take
// at the places they were played, so that everything after them keeps its timing.
TEST (PluginProcessorSamplingConcurrency, AStalledOutputLosesWholeBlocksThatTheTakeShowsInPlace)
{
    LiveTakeFixture t;
    ASSERT_TRUE (t.opened && t.armed);
    constexpr int pacedBlocks = 60;
    std::atomic<bool> holdOutput { false }, outputHeld { false }, inputDone { false };
    std::atomic<int> delivered { 0 };
    const auto period = blockSize / deviceRate;

    std::thread input ([&]
                       {
                           int b = 0;
                           const BlockClock before { Clock::now(), period };
                           for (; b < pacedBlocks; ++b)
                           {
                               before.waitForTick (b);
                               t.device().deliverBlock (blockSize);
                           }

                           holdOutput.store (true);
                           while (! outputHeld.load())
                               std::this_thread::yield();
                           // A burst while nothing renders: the ring fills and then blocks find no room.
                           for (; t.f.p().getSamplingInputLostBlocks() < 5; ++b)
                               t.device().deliverBlock (blockSize);
                           holdOutput.store (false);

                           const BlockClock after { Clock::now(), period };
                           for (int k = 0; k < pacedBlocks; ++k, ++b)
                           {
                               after.waitForTick (k);
                               t.device().deliverBlock (blockSize);
                           }
                           delivered.store (b);
                           inputDone.store (true); });

    std::thread output ([&]
                        {
                            juce::AudioBuffer<float> buffer (2, blockSize);
                            juce::MidiBuffer midi;
                            for (int b = 0;;)
                            {
                                if (holdOutput.load())
                                {
                                    outputHeld.store (true);
                                    std::this_thread::yield();
                                    continue;
                                }
                                const auto last = inputDone.load() && t.path().getPendingFrames() == 0;
                                std::this_thread::sleep_for (std::chrono::duration<double> (period));
                                t.renderBlock (buffer, midi, b++);
                                if (last)
                                    break;
                            } });

    input.join();
    output.join();
    t.f.engine().stopSampling();

    const auto lost = t.f.p().getSamplingInputLostBlocks();
    const auto blocks = delivered.load();
    EXPECT_GE (lost, 5);
    EXPECT_GE (t.capture().getTakeGaps(), 1);
    EXPECT_EQ (t.capture().getTakeGapSamples(), lost * blockSize);

    const auto take = t.capture().copyRecording();
    ASSERT_EQ (take->getNumSamples(), blocks * blockSize) << "the take keeps the length that was played";
    const auto count = countTakeBlocks (*take, blocks);
    EXPECT_EQ (count.other, 0) << "first block neither as played nor silent: " << count.firstOther;
    EXPECT_EQ (count.silence, lost);
    EXPECT_EQ (count.input, blocks - lost);
}

// The input device's thread feeds blocks through the device callback and the audio thread
// renders, while the message thread arms, stops, keeps and discards takes, prepares the
// capture again and re-prepares the processor: no block meets a half-made capture, ring or
// converter, and nothing that comes out is not finite.
TEST (PluginProcessorSamplingConcurrency, InputBlocksNeverMeetATakeVerbOrAPreparation)
{
    FakeInputs inputs ({ { "Line", 2, true, 48000.0 } });
    ProcessorFixture f;
    f.p().setAudioInputManager (inputs.makeManager());
    f.p().prepareToPlay (48000.0, 256);
    ASSERT_TRUE (f.p().openSamplingInput());
    auto* device = inputs.device();
    ASSERT_NE (device, nullptr);

    auto& engine = f.engine();
    auto& capture = engine.getSamplingCapture();
    std::atomic<bool> stop { false };
    std::atomic<int> inputBlocks { 0 };
    std::atomic<bool> finite { true };

    std::thread input ([&]
                       {
                           int round = 0;
                           while (! stop.load())
                           {
                               device->deliverBlock (round++ % 3 == 0 ? 300 : 512, 0.8f);
                               inputBlocks.fetch_add (1);
                               if (! std::isfinite (capture.getLevel()))
                                   finite.store (false);
                           } });

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           while (! stop.load())
                           {
                               midi.clear();
                               {
                                   const juce::ScopedLock callback (f.p().getCallbackLock());
                                   f.p().processBlock (buffer, midi);
                               }
                               if (! allFinite (buffer))
                                   finite.store (false);
                               std::this_thread::yield();
                           } });

    for (int round = 0; round < 30; ++round)
    {
        engine.setSamplingThresholdArmed (round % 2 == 0);
        engine.setSamplingThreshold (round % 3 == 0 ? 0.001f : 0.5f);
        engine.setSamplingMaxSeconds (round % 4 == 0 ? 0.05f : 0.0f);
        engine.armSampling();
        const auto seen = inputBlocks.load();
        while (inputBlocks.load() < seen + 3)
            std::this_thread::yield();
        engine.stopSampling();
        if (round % 3 == 0)
            engine.keepTake();
        else
            engine.resetTake();

        if (round % 5 == 0)
        {
            // As a device change prepares it, while the device keeps delivering.
            capture.prepare (round % 2 == 0 ? 44100.0 : 48000.0, 1 + round % 2);
            capture.reset();
        }
        if (round % 7 == 0)
            f.p().prepareToPlay (round % 2 == 0 ? 44100.0 : 48000.0, 256 + round);
    }

    stop.store (true);
    input.join();
    audio.join();
    f.p().stopSamplingInput();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (inputBlocks.load(), 90);
}
} // namespace tulo::test
