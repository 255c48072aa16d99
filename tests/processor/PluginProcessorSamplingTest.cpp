/*
 * Drives the processor's sampling input over fake devices, from opening and cycling them to
 * keeping a take on a pad. Blocks arrive through the fake device or a direct call to the input
 * callback, wait in a ring, and enter the capture only when processBlock runs, so recorded samples
 * are checked after a render. The tests that record prepare the processor, open the input, and
 * then arm a take by hand or by threshold. The others settle which calls succeed when no device
 * opens, when one is already open, or when file sampling holds the input.
 */
#include "../engine/sampling/FakeInputDevices.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SamplingInputPath.h"
#include "processor/SamplingTakeChecks.h"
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
        // The manager is handed over before the test body runs, so settings and pads can still be
        // changed before the input is opened.
        explicit SamplingFixture (std::vector<FakeInputSpec> devices)
            : inputs (std::move (devices))
        {
            f.p().setAudioInputManager (inputs.makeManager());
        }

        AudioEngine& engine() { return f.engine(); }
        SamplingCapture& capture() { return f.engine().getSamplingCapture(); }
        SettingsStore& settings() { return f.p().getSettingsStore(); }

        // Declared before the processor, so it is built first and destroyed last: the manager
        // given to the processor comes from it.
        FakeInputs inputs;
        ProcessorFixture f;
    };

    // With false the third device is listed but cannot be opened, which lets a test cycle into a
    // failure.
    std::vector<FakeInputSpec> threeDevices (bool thirdOpens = true)
    {
        return { { "First", 2 }, { "Second", 2 }, { "Third", 2, thirdOpens } };
    }

    /** Collects what is logged while it lives. */
    struct CapturingLogger : juce::Logger
    {
        CapturingLogger() { juce::Logger::setCurrentLogger (this); }
        // JUCE keeps only the raw pointer, so it has to be cleared before the lines go away. Null
        // becomes the current logger, not one that was set earlier.
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };
} // namespace

TEST (PluginProcessorSampling, OpeningTheInputPreparesTheCaptureForTheDeviceAndTheSelectedPad)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 }, { "Mic", 4, true, 44100.0 } });
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    // Naming the second device makes the result telling: its 44,100 Hz must show up in the
    // capture, not the 48,000 Hz of the first in the list.
    s.settings().set (ids::selectedInputDevice, "Mic");
    s.settings().set (ids::selectedInputChannels, "3,1");
    s.f.p().getPadManager().selectPad (7);

    ASSERT_TRUE (s.f.p().openSamplingInput());
    EXPECT_TRUE (s.f.p().isSamplingInputActive());
    EXPECT_TRUE (s.f.p().openSamplingInput()) << "an open input stays open";
    EXPECT_EQ (s.f.p().getSamplingDeviceName(), "Mic");
    EXPECT_EQ (s.capture().getSampleRate(), 44100.0);
    // The stored text "3,1" leaves one channel, although the device offers four.
    EXPECT_EQ (s.capture().getNumChannels(), 1);
    EXPECT_TRUE (s.capture().isActive());
    EXPECT_EQ (s.capture().getTargetPad(), 7);

    s.f.p().stopSamplingInput();
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    EXPECT_FALSE (s.capture().isActive());
    // The name follows the open input, not the setting: "Mic" is still selected but an empty name
    // comes back.
    EXPECT_EQ (s.f.p().getSamplingDeviceName(), "");
}

TEST (PluginProcessorSampling, WithoutAnInputManagerOrADeviceNothingOpens)
{
    ProcessorFixture f;
    EXPECT_FALSE (f.p().openSamplingInput());
    EXPECT_FALSE (f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (f.p().getSamplingDeviceName(), "");

    // Here a manager exists but lists no device, a separate case from the processor above that was
    // never given one.
    SamplingFixture none ({});
    EXPECT_FALSE (none.f.p().openSamplingInput());
    EXPECT_FALSE (none.f.p().isSamplingInputActive());
}

TEST (PluginProcessorSampling, CyclingStepsThroughTheDevicesAndRemembersTheOneOpened)
{
    SamplingFixture one ({ { "Only", 2 } });
    ASSERT_TRUE (one.f.p().openSamplingInput());
    // True with a single device, while the same call without a manager gives false: the result
    // does not say whether the device changed.
    EXPECT_TRUE (one.f.p().cycleSamplingInputDevice (1)) << "one device: nothing to change";
    EXPECT_EQ (one.f.p().getSamplingDeviceName(), "Only");

    SamplingFixture three (threeDevices());
    three.settings().set (ids::selectedInputDevice, "Second");
    ASSERT_TRUE (three.f.p().openSamplingInput());
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (three.f.p().getSamplingDeviceName(), "Third");
    EXPECT_EQ (three.settings().get (ids::selectedInputDevice).toString(), "Third");
    EXPECT_EQ (three.settings().get (ids::selectedInputChannels).toString(), "");
    // Two steps back from "Third" pass "Second" and end at "First".
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (-1));
    ASSERT_TRUE (three.f.p().cycleSamplingInputDevice (-1));
    EXPECT_EQ (three.f.p().getSamplingDeviceName(), "First");
    EXPECT_TRUE (three.capture().isActive());

    SamplingFixture unreachable (threeDevices (false));
    unreachable.settings().set (ids::selectedInputDevice, "Second");
    ASSERT_TRUE (unreachable.f.p().openSamplingInput());
    // "Third" refuses to open, yet the call returns true because "Second" is running again. A
    // caller has to read the device name to learn whether the switch took place.
    EXPECT_TRUE (unreachable.f.p().cycleSamplingInputDevice (1));
    EXPECT_EQ (unreachable.f.p().getSamplingDeviceName(), "Second") << "the previous device is opened again";
}

TEST (PluginProcessorSampling, LiveInputIsMonitoredAtTheEngineRateAndKeptOnThePad)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    // Host and device both run at 48 kHz while the engine works at 26,040 Hz, so the input is
    // converted on its way to the monitor.
    s.f.p().prepareToPlay (48000.0, 512);
    s.f.p().getPadManager().selectPad (5);
    ASSERT_TRUE (s.f.p().openSamplingInput());

    // The expected answers, idle from arming here and recording from stopping below, fit the state
    // each call finds rather than the one it leaves.
    ASSERT_EQ (s.engine().armSampling(), CaptureBuffer::idle);
    for (int b = 0; b < 40; ++b)
        ASSERT_TRUE (s.inputs.device()->deliverBlock (512, 0.5f));
    EXPECT_EQ (s.capture().getRecordedSamples(), 0) << "the input waits for the next rendered chunk";

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;
    // One render takes in everything that waits: all 40 * 512 = 20,480 frames reach the capture,
    // though only 512 samples are put out.
    s.f.p().processBlock (out, midi);
    EXPECT_GT (rms (out, 0, 128, 256), 0.2f) << "the input is heard";
    // The level averages the channels before measuring, so opposite signals read as zero even
    // though the output above is clearly audible.
    EXPECT_NEAR (s.engine().samplingLevel(), 0.0f, 1.0e-3f) << "left and right cancel in the level's mean";
    EXPECT_EQ (s.capture().getRecordedSamples(), 40 * 512);

    // What came in at 48 kHz waits in the monitor at 26,040 Hz, less the chunk just heard.
    const auto pending = (double) s.engine().getInputMonitor().pending();
    // 39 * 512 = 19,968 frames times 0.5425 gives about 10,833. One chunk is about 278 frames at
    // the engine rate, so a tolerance of 64 still catches a chunk too many or too few.
    EXPECT_NEAR (pending, 39 * 512 * 26040.0 / 48000.0, 64.0);

    ASSERT_EQ (s.engine().stopSampling(), CaptureBuffer::recording);
    ASSERT_TRUE (s.engine().keepTake());
    // The id carries the index of the pad selected before the input was opened.
    EXPECT_EQ (s.f.p().getPadManager().getPadParametersByIndex (5)->getSampleId(), "pad:5");
    EXPECT_EQ (s.engine().getSampleCache().sourceRateFor ("pad:5"), 26040.0) << "the take is brought to the engine rate";
}

TEST (PluginProcessorSampling, AnInputBlockAllocatesNothing)
{
    // The first rate equals the engine's and the second differs, so the work of changing rates is
    // counted as well.
    for (const auto deviceRate : { 26040.0, 48000.0 })
    {
        SamplingFixture s ({ { "Line", 2, true, deviceRate } });
        s.f.p().prepareToPlay (deviceRate, 256);
        ASSERT_TRUE (s.f.p().openSamplingInput());
        // Far below the 0.5 amplitude of both signals, so the threshold is crossed without any
        // call to arm a take by hand.
        s.capture().setThreshold (0.01f);
        s.engine().setSamplingThresholdArmed (true);

        const auto left = makeSine (440.0, deviceRate, 1024, 0.5f);
        const auto right = makeNoise (1024, 0.5f);
        const float* channels[] = { left.data(), right.data() };

        // The input thread's push and the render that takes the input in, both counted.
        juce::AudioBuffer<float> out (2, 256);
        juce::MidiBuffer midi;
        // Created after the signals, the output buffer and the MIDI buffer, whose own allocations
        // would otherwise count.
        AllocationCounter counter;
        for (int b = 0; b < 200; ++b)
        {
            // The sizes alternate between 1024 and 300 frames, so an input block is never the size
            // of the 256-sample host block.
            s.f.p().onSamplingInputBlock (channels, 2, b % 2 == 0 ? 1024 : 300);
            // Every third push goes without a render (b = 1, 4, 7 and so on), so the next render
            // finds two blocks waiting.
            if (b % 3 != 1)
                s.f.p().processBlock (out, midi);
            if (b == 100)
            {
                // The threshold started a take; the rest of the blocks record into it.
                EXPECT_TRUE (s.engine().isSamplingRecording());
            }
        }
        EXPECT_EQ (counter.allocations(), 0u) << "at " << deviceRate << " Hz";
        // Block 199 leaves remainder 1 and was pushed without a render; this call takes it in,
        // outside the counted stretch.
        s.f.p().processBlock (out, midi);
        EXPECT_GT (s.capture().getRecordedSamples(), 0);
        EXPECT_EQ (s.f.p().getSamplingInputLostBlocks(), 0);
    }
}

TEST (PluginProcessorSampling, InputBlocksGoOnArrivingWhileTheRenderLockIsHeld)
{
    // A prepare, a suspension or an export holds the lock: the input thread never needs it.
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    s.f.p().prepareToPlay (48000.0, 256);
    ASSERT_TRUE (s.f.p().openSamplingInput());
    // The take is compared with the raw signal below, so the capture must not colour the input.
    passInputUnchanged (s.capture());
    ASSERT_EQ (s.engine().armSampling(), CaptureBuffer::idle);

    // From here to the release nothing may call processBlock. Each delivery has to return true by
    // itself, and all 30 * 256 = 7,680 frames have to be waiting afterwards.
    s.f.p().acquireRenderLock();
    for (int b = 0; b < 30; ++b)
        ASSERT_TRUE (s.inputs.device()->deliverBlock (256));
    s.f.p().releaseRenderLock();
    EXPECT_EQ (s.f.p().getSamplingInputPath().getPendingFrames(), 30 * 256);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    s.f.p().processBlock (out, midi);
    s.engine().stopSampling();

    const auto take = s.capture().copyRecording();
    // The rate and the level of 0.25 have to agree with what deliverBlock sends when no level is
    // given, or no block would be recognised as input.
    const auto left = fakeInputSignal (48000.0, 0.25f, 30 * 256);
    ASSERT_EQ (take->getNumSamples(), 30 * 256);
    for (int b = 0; b < 30; ++b)
        EXPECT_EQ (classifyTakeBlock (*take, left, b, 256), TakeBlock::input) << "block " << b;
    EXPECT_EQ (s.f.p().getSamplingInputLostBlocks(), 0);
}

TEST (PluginProcessorSampling, BlocksLostToAStalledRenderAreCountedLoggedAndLeftAsSilenceInTheTake)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    s.f.p().prepareToPlay (48000.0, 256);
    ASSERT_TRUE (s.f.p().openSamplingInput());
    passInputUnchanged (s.capture());
    ASSERT_EQ (s.engine().armSampling(), CaptureBuffer::idle);
    // Installed only after preparing, opening and arming, so that nothing logged there can disturb
    // the exact count of two lines below.
    CapturingLogger log;

    // Nothing renders while the ring fills: the blocks past its end find no room.
    const auto fit = s.f.p().getSamplingInputPath().getRingFrames() / 256;
    constexpr int lost = 6, after = 10;
    for (int b = 0; b < fit + lost; ++b)
        ASSERT_TRUE (s.inputs.device()->deliverBlock (256));
    EXPECT_EQ (s.f.p().getSamplingInputLostBlocks(), lost);

    juce::AudioBuffer<float> out (2, 256);
    juce::MidiBuffer midi;
    // Empties the ring before delivery goes on; otherwise the next blocks would be lost too and
    // the counts would no longer be six.
    s.f.p().processBlock (out, midi);
    for (int b = 0; b < after; ++b)
    {
        ASSERT_TRUE (s.inputs.device()->deliverBlock (256));
        s.f.p().processBlock (out, midi);
    }
    s.engine().stopSampling();

    // Six losses in a row make one gap of 6 * 256 = 1,536 samples, not six gaps.
    EXPECT_EQ (s.capture().getTakeGaps(), 1);
    EXPECT_EQ (s.capture().getTakeGapSamples(), lost * 256);

    // The take keeps its timing: the hole is silent and what follows sits where it was played.
    const auto blocks = fit + lost + after;
    const auto take = s.capture().copyRecording();
    const auto left = fakeInputSignal (48000.0, 0.25f, blocks * 256);
    // The length includes the lost blocks, since their place is filled with silence rather than
    // closed up.
    ASSERT_EQ (take->getNumSamples(), blocks * 256);
    for (int b = 0; b < blocks; ++b)
    {
        const auto expected = b >= fit && b < fit + lost ? TakeBlock::silence : TakeBlock::input;
        EXPECT_EQ (classifyTakeBlock (*take, left, b, 256), expected) << "block " << b;
    }

    // Three passes over the same six losses must leave two lines in all, not a fresh report from
    // each pass.
    for (int tick = 0; tick < 3; ++tick)
        s.f.p().runHousekeeping();
    const auto reports = log.lines.joinIntoString ("\n");
    ASSERT_EQ (log.lines.size(), 2) << reports;
    EXPECT_TRUE (log.lines[0].startsWith ("[Tulo:Sampling] input blocks are being lost")) << reports;
    EXPECT_EQ (log.lines[1], "[Tulo:Sampling] 6 input block(s) lost");
}

TEST (PluginProcessorSampling, LiveInputAndFileSamplingExcludeEachOther)
{
    SamplingFixture s ({ { "Line", 2, true, 48000.0 } });
    s.f.p().prepareToPlay (48000.0, 512);
    s.f.p().getPadManager().selectPad (9);

    ASSERT_TRUE (s.f.p().armFileSampling());
    // The same query answers for a file run and for live input, so only the engine's own flag
    // below tells them apart.
    EXPECT_TRUE (s.f.p().isSamplingInputActive());
    EXPECT_TRUE (s.engine().isFileSamplingActive());
    EXPECT_TRUE (s.capture().isActive());
    EXPECT_EQ (s.capture().getTargetPad(), 9);
    EXPECT_TRUE (s.f.p().armFileSampling()) << "an armed run stays armed";
    EXPECT_FALSE (s.f.p().openSamplingInput()) << "no live input during a file run";

    // One stop call ends either kind of sampling; here it clears the file run and the capture with
    // it. The opposite order can then be tried on the same processor.
    s.f.p().stopSamplingInput();
    EXPECT_FALSE (s.f.p().isSamplingInputActive());
    EXPECT_FALSE (s.engine().isFileSamplingActive());
    EXPECT_FALSE (s.capture().isActive());

    ASSERT_TRUE (s.f.p().openSamplingInput());
    EXPECT_FALSE (s.f.p().armFileSampling()) << "no file run while live input is open";
    EXPECT_FALSE (s.engine().isFileSamplingActive());
}

} // namespace tulo::test
