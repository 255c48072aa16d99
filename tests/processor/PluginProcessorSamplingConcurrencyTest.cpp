#include "../engine/sampling/FakeInputDevices.h"
#include "processor/ProcessorTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace tulo::test
{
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
