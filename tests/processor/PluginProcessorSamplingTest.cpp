#include "../engine/sampling/FakeInputDevices.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A processor with an input manager over fake devices. */
    struct SamplingFixture
    {
        explicit SamplingFixture (std::vector<FakeInputSpec> devices)
            : inputs (std::move (devices))
        {
            f.p().setAudioInputManager (inputs.makeManager());
        }

        AudioEngine& engine() { return f.engine(); }
        SamplingCapture& capture() { return f.engine().getSamplingCapture(); }
        SettingsStore& settings() { return f.p().getSettingsStore(); }

        FakeInputs inputs;
        ProcessorFixture f;
    };

    std::vector<FakeInputSpec> threeDevices (bool thirdOpens = true)
    {
        return { { "First", 2 }, { "Second", 2 }, { "Third", 2, thirdOpens } };
    }
} // namespace

TEST (PluginProcessorSampling, OpeningTheInputPreparesTheCaptureForTheDeviceAndTheSelectedPad)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 }, { "Mic", 4, true, 44100.0 } });
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    s.settings().set (ids::selectedInputDevice, "Mic");
    s.settings().set (ids::selectedInputChannels, "3,1");
    s.f.p().getPadManager().selectPad (7);

    ASSERT_TRUE (s.f.p().openSamplingInput());
    EXPECT_TRUE (s.f.p().isSamplingInputActive());
    EXPECT_TRUE (s.f.p().openSamplingInput()) << "an open input stays open";
    EXPECT_EQ (s.f.p().getSamplingDeviceName(), "Mic");
    EXPECT_EQ (s.capture().getSampleRate(), 44100.0);
    EXPECT_EQ (s.capture().getNumChannels(), 1);
    EXPECT_TRUE (s.capture().isActive());
    EXPECT_EQ (s.capture().getTargetPad(), 7);

    s.f.p().stopSamplingInput();
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    EXPECT_FALSE (s.capture().isActive());
    EXPECT_EQ (s.f.p().getSamplingDeviceName(), "");
}

TEST (PluginProcessorSampling, WithoutAnInputManagerOrADeviceNothingOpens)
{
    ProcessorFixture f;
    EXPECT_FALSE (f.p().openSamplingInput());
    EXPECT_FALSE (f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (f.p().getSamplingDeviceName(), "");

    SamplingFixture none ({});
    EXPECT_FALSE (none.f.p().openSamplingInput());
    EXPECT_FALSE (none.f.p().isSamplingInputActive());
}

TEST (PluginProcessorSampling, CyclingStepsThroughTheDevicesAndRemembersTheOneOpened)
{
    SamplingFixture one ({ { "Only", 2 } });
    ASSERT_TRUE (one.f.p().openSamplingInput());
    EXPECT_TRUE (one.f.p().cycleSamplingInputDevice (1)) << "one device: nothing to change";
    EXPECT_EQ (one.f.p().getSamplingDeviceName(), "Only");

    SamplingFixture three (threeDevices());
    three.settings().set (ids::selectedInputDevice, "Second");
    ASSERT_TRUE (three.f.p().openSamplingInput());
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (three.f.p().getSamplingDeviceName(), "Third");
    EXPECT_EQ (three.settings().get (ids::selectedInputDevice).toString(), "Third");
    EXPECT_EQ (three.settings().get (ids::selectedInputChannels).toString(), "");
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (-1));
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (-1));
    EXPECT_EQ (three.f.p().getSamplingDeviceName(), "First");
    EXPECT_TRUE (three.capture().isActive());

    SamplingFixture unreachable (threeDevices (false));
    unreachable.settings().set (ids::selectedInputDevice, "Second");
    ASSERT_TRUE (unreachable.f.p().openSamplingInput());
    EXPECT_TRUE (unreachable.f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (unreachable.f.p().getSamplingDeviceName(), "Second") << "the previous device is opened again";
}

TEST (PluginProcessorSampling, LiveInputIsMonitoredAtTheEngineRateAndKeptOnThePad)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    s.f.p().prepareToPlay (48000.0, 512);
    s.f.p().getPadManager().selectPad (5);
    ASSERT_TRUE (s.f.p().openSamplingInput());

    ASSERT_EQ (s.engine().armSampling(), CaptureBuffer::idle);
    for (int b = 0; b < 40; ++b)
        ASSERT_TRUE (s.inputs.device()->deliverBlock (512, 0.5f));
    EXPECT_NEAR (s.engine().samplingLevel(), 0.0f, 1.0e-3f) << "left and right cancel in the level's mean";
    EXPECT_EQ (s.capture().getRecordedSamples(), 40 * 512);

    // What came in at 48 kHz waits in the monitor at 26,040 Hz.
    const auto pending = (double) s.engine().getInputMonitor().pending();
    EXPECT_NEAR (pending, 40 * 512 * 26040.0 / 48000.0, 64.0);

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;
    s.f.p().processBlock (out, midi);
    EXPECT_GT (rms (out, 0, 128, 256), 0.2f) << "the input is heard";

    ASSERT_EQ (s.engine().stopSampling(), CaptureBuffer::recording);
    ASSERT_TRUE (s.engine().keepTake());
    EXPECT_EQ (s.f.p().getPadManager().getPadParametersByIndex (5)->getSampleId(), "pad:5");
    EXPECT_EQ (s.engine().getSampleCache().sourceRateFor ("pad:5"), 26040.0) << "the take is brought to the engine rate";
}

TEST (PluginProcessorSampling, AnInputBlockAllocatesNothing)
{
    for (const auto deviceRate : { 26040.0, 48000.0 })
    {
        SamplingFixture s ({ { "Line", 2, true, deviceRate } });
        s.f.p().prepareToPlay (deviceRate, 256);
        ASSERT_TRUE (s.f.p().openSamplingInput());
        s.capture().setThreshold (0.01f);
        s.engine().setSamplingThresholdArmed (true);

        const auto left = makeSine (440.0, deviceRate, 1024, 0.5f);
        const auto right = makeNoise (1024, 0.5f);
        const float* channels[] = { left.data(), right.data() };

        AllocationCounter counter;
        for (int b = 0; b < 200; ++b)
        {
            s.f.p().onSamplingInputBlock (channels, 2, b % 2 == 0 ? 1024 : 300);
            if (b == 100)
            {
                // The threshold started a take; the rest of the blocks record into it.
                EXPECT_TRUE (s.engine().isSamplingRecording());
            }
        }
        EXPECT_EQ (counter.allocations(), 0u) << "at " << deviceRate << " Hz";
        EXPECT_GT (s.capture().getRecordedSamples(), 0);
    }
}
TEST (PluginProcessorSampling, LiveInputAndFileSamplingExcludeEachOther)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    s.f.p().prepareToPlay (48000.0, 512);
    s.f.p().getPadManager().selectPad (9);

    ASSERT_TRUE (s.f.p().armFileSampling());
    EXPECT_TRUE (s.f.p().isSamplingInputActive());
    EXPECT_TRUE (s.engine().isFileSamplingActive());
    EXPECT_TRUE (s.capture().isActive());
    EXPECT_EQ (s.capture().getTargetPad(), 9);
    EXPECT_TRUE (s.f.p().armFileSampling()) << "an armed run stays armed";
    EXPECT_FALSE (s.f.p().openSamplingInput()) << "no live input during a file run";

    s.f.p().stopSamplingInput();
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    EXPECT_FALSE (s.engine().isFileSamplingActive());
    EXPECT_FALSE (s.capture().isActive());

    ASSERT_TRUE (s.f.p().openSamplingInput());
    EXPECT_FALSE (s.f.p().armFileSampling()) << "no file run while live input is open";
    EXPECT_FALSE (s.engine().isFileSamplingActive());
}

} // namespace tulo::test
