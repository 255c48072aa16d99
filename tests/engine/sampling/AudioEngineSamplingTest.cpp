/*
 * Feeds known input through the monitor ring and the engine's sampling calls, then checks what is
 * heard, what is recorded and which state each call reports. The ring tests write and mix by hand
 * on one thread. The engine tests open a capture, then arm it, pass blocks to the capture's own
 * process, stop, and keep the take. Monitoring and recording are separate paths: captureInputBlock
 * feeds the main output and leaves the recorded count alone.
 */
#include "../core/BlockRenderSupport.h"
#include "engine/sampling/InputMonitorRing.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tulo::test
{
namespace
{
    // The second channel is the first one negated, so swapped or duplicated channels fail a sample
    // comparison. A step of 0 gives a constant level.
    juce::AudioBuffer<float> rampBuffer (int channels, int n, float start, float step)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (start + step * (float) i) * (c == 0 ? 1.0f : -1.0f));
        return buffer;
    }

    // Must be removed from the engine before it goes out of scope, since tests declare it after
    // the fixture and it is destroyed first.
    struct AssignmentLog : SampleAssignmentListener
    {
        void sampleAssigned (int pad, const juce::String& sampleId) override { heard.emplace_back (pad, sampleId); }
        std::vector<std::pair<int, juce::String>> heard;
    };

    /** The capture as the processor's input opens it: prepared, the analog model off, active. */
    void openCapture (AudioEngine& engine, int pad)
    {
        auto& capture = engine.getSamplingCapture();
        capture.prepare (engineTestRate, 1);
        capture.setInputStage ({ false, true, true, true, true, false });
        engine.setSamplingTargetPad (pad);
        capture.reset();
    }

    // Needs openCapture first, as an inactive capture does not arm. The fatal assertions return
    // from this helper only, so a test carries on after one fails here. A take is 20 blocks of
    // 512, or 10240 input samples.
    void recordTake (AudioEngine& engine, float level)
    {
        ASSERT_EQ (engine.armSampling(), engine.getSamplingCapture().getState());
        ASSERT_TRUE (engine.isSamplingRecording());
        juce::AudioBuffer<float> in (1, 512), monitor (1, 512);
        for (int b = 0; b < 20; ++b)
        {
            // The last argument is the phase reached after b blocks, which keeps the sine
            // continuous across block edges instead of restarting it every 512 samples.
            const auto sine = makeSine (300.0, engineTestRate, 512, level, b * 512 * 2.0 * juce::MathConstants<double>::pi * 300.0 / engineTestRate);
            in.copyFrom (0, 0, sine.data(), 512);
            monitor.clear();
            engine.getSamplingCapture().process (in, monitor);
        }
        ASSERT_EQ (engine.stopSampling(), CaptureBuffer::recording);
        ASSERT_TRUE (engine.hasTake());
    }
} // namespace

TEST (InputMonitorRing, LengthIsThePowerOfTwoAboveEightBlocksAndAtLeast16384)
{
    // Eight blocks of 1000 are 8000 frames, so the minimum applies. 8 × 2049 = 16392 just passes
    // 16384 and doubles the length, while 8 × 4096 is exactly 32768 and stays there.
    EXPECT_EQ (InputMonitorRing::framesForBlockSize (1000), 16384);
    EXPECT_EQ (InputMonitorRing::framesForBlockSize (2049), 32768);
    EXPECT_EQ (InputMonitorRing::framesForBlockSize (4096), 32768);
    EXPECT_EQ (InputMonitorRing::framesForBlockSize (0), 16384);
}

TEST (InputMonitorRing, KeepsPlayingInputInOrderAcrossTheSignedAndUnsignedWrapOfItsPositions)
{
    // Positions an int32 would overflow at, and the unsigned wrap itself.
    for (const auto start : { std::uint32_t { 0 }, std::uint32_t { 0x7fffff00u }, std::uint32_t { 0xffffff00u } })
    {
        InputMonitorRing ring;
        ring.prepare (256);
        // The two high starts lie 256 frames before their wrap, so the second block of 200
        // straddles it and the remaining six run beyond it.
        ring.setPositionsForTest (start);
        for (int b = 0; b < 8; ++b)
        {
            const auto in = rampBuffer (2, 200, 0.001f * b, 0.0001f);
            ring.write (in, 200);
            EXPECT_EQ (ring.pending(), 200u);
            // Longer than the 200 frames pending, so the mix runs out of input part way; frame 200
            // must then stay silent rather than replay old ring content.
            juce::AudioBuffer<float> bus (2, 256);
            bus.clear();
            ring.mixInto (bus, 256);
            EXPECT_EQ (ring.pending(), 0u);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 200; ++i)
                    ASSERT_EQ (bus.getSample (c, i), in.getSample (c, i)) << "start " << start << " block " << b;
            EXPECT_EQ (bus.getSample (0, 200), 0.0f);
        }
    }
}

TEST (InputMonitorRing, MonoFillsBothSidesAFullRingDropsTheBlockAndOffDiscards)
{
    InputMonitorRing ring;
    ring.prepare (128);
    const auto mono = rampBuffer (1, 100, 0.1f, 0.0f);
    ring.write (mono, 100);
    juce::AudioBuffer<float> bus (2, 100);
    bus.clear();
    ring.mixInto (bus, 100);
    EXPECT_EQ (bus.getSample (1, 50), 0.1f) << "a mono input is heard on both sides";

    // A block size of 128 gives the minimum ring of 16384 frames. The first 10000 fit, leaving
    // 6384, too few for the second block.
    const auto big = rampBuffer (2, 10000, 0.0f, 0.0f);
    ring.write (big, 10000);
    ring.write (big, 10000);
    EXPECT_EQ (ring.pending(), 10000u) << "the block that does not fit is dropped whole";
    EXPECT_EQ (ring.droppedBlocks(), 1);

    ring.setEnabled (false);
    ring.write (mono, 100);
    EXPECT_EQ (ring.pending(), 10000u) << "nothing is written while monitoring is off";
    // Mixing still has to run while monitoring is off, because it is this call that empties the
    // ring.
    bus.clear();
    ring.mixInto (bus, 100);
    EXPECT_TRUE (isSilent (bus));
    EXPECT_EQ (ring.pending(), 0u) << "and what was pending is discarded";
}

TEST (AudioEngineSampling, MonitoredInputIsHeardOnTheMainOutputAndNeverRecorded)
{
    BlockRenderFixture f;
    // With the output stage out of the path, the constant 0.2 input can be compared with the
    // output level directly. The right side is −0.2, which has the same RMS.
    f.engine.setOutputStageEnabled (false);
    openCapture (f.engine, 0);
    ASSERT_EQ (f.engine.armSampling(), CaptureBuffer::idle);

    const auto in = rampBuffer (2, EngineFixture::blockSize, 0.2f, 0.0f);
    f.engine.captureInputBlock (in, EngineFixture::blockSize);
    EXPECT_EQ (f.engine.getSamplingCapture().getRecordedSamples(), 0) << "only the capture's process records";

    const auto out = f.renderBlocks (EngineFixture::blockSize);
    EXPECT_NEAR (rms (out, 0), 0.2f, 1.0e-3f);
    EXPECT_NEAR (rms (out, 1), 0.2f, 1.0e-3f);

    f.engine.setInputMonitorEnabled (false);
    f.engine.captureInputBlock (in, EngineFixture::blockSize);
    // The block handed over after switching off must not sound, nor may anything linger from the
    // earlier one.
    EXPECT_LT (rms (f.renderBlocks (EngineFixture::blockSize), 0), 1.0e-3f);
}

// Each verb returns the state from before it acted, so a repeated call shows what the previous one
// did: arming goes from idle to recording, stopping to stopped, and a reset back to idle. Arming
// twice reports recording the second time.
TEST (AudioEngineSampling, TakeVerbsReportTheStateTheyFound)
{
    EngineFixture f;
    EXPECT_EQ (f.engine.armSampling(), 0) << "an inactive capture does not arm";
    EXPECT_FALSE (f.engine.isSamplingRecording());

    openCapture (f.engine, 2);
    f.engine.setSamplingThresholdArmed (true);
    EXPECT_EQ (f.engine.armSampling(), CaptureBuffer::idle);
    EXPECT_FALSE (f.engine.samplingThresholdArmed()) << "arming starts now, not at the threshold";
    EXPECT_EQ (f.engine.armSampling(), CaptureBuffer::recording);
    EXPECT_EQ (f.engine.stopSampling(), CaptureBuffer::recording);
    EXPECT_EQ (f.engine.stopSampling(), CaptureBuffer::stopped);
    EXPECT_EQ (f.engine.resetTake(), CaptureBuffer::stopped);
    EXPECT_EQ (f.engine.getSamplingCapture().getState(), CaptureBuffer::idle);
}

TEST (AudioEngineSampling, KeptTakesBecomeThePadsSampleAndAreNamedInTurn)
{
    EngineFixture f;
    AssignmentLog log;
    f.engine.addSampleAssignmentListener (&log);
    openCapture (f.engine, 5);

    recordTake (f.engine, 0.5f);
    ASSERT_TRUE (f.engine.keepTake());
    EXPECT_EQ (f.pad (5).getPadName(), "Sample 1");

    // Records again straight from the kept state, without reopening the capture. The second take
    // replaces the first on the same pad: the name counts on, while the sample id stays tied to
    // the pad number.
    recordTake (f.engine, 0.3f);
    ASSERT_TRUE (f.engine.keepTake());
    EXPECT_EQ (f.pad (5).getPadName(), "Sample 2");
    EXPECT_EQ (f.pad (5).getSampleId(), "pad:5");
    EXPECT_EQ (f.engine.resetTake(), CaptureBuffer::kept);
    EXPECT_EQ (f.engine.getSamplingCapture().getState(), CaptureBuffer::kept) << "a kept take stays kept";

    // The pad plays the second take.
    f.engine.triggerPad (5, 1.0f);
    const auto out = f.render (4096);
    // The second take is a sine of peak 0.3, about 0.21 RMS, so this bound only asks for clearly
    // audible output, not an exact level.
    EXPECT_GT (rms (out, 0, 512, 2048), 0.05f);

    // Assignments reach the listener through the message loop, so the test pumps it until both
    // keeps have been reported.
    ASSERT_TRUE (pumpUntil ([&]
                            { return log.heard.size() >= 2; }));
    EXPECT_EQ (log.heard.back(), std::make_pair (5, juce::String ("pad:5")));
    f.engine.removeSampleAssignmentListener (&log);

    EXPECT_FALSE (f.engine.keepTake()) << "nothing left to keep";
}

TEST (AudioEngineSampling, AnInstrumentPadRefusesATake)
{
    EngineFixture f;
    openCapture (f.engine, 4);
    auto tree = f.pad (4).getTree();
    // This child is what makes the pad an instrument pad. The take is recorded normally
    // afterwards, and only keeping it is refused.
    tree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    recordTake (f.engine, 0.5f);
    EXPECT_FALSE (f.engine.keepTake());
    EXPECT_TRUE (f.engine.hasTake()) << "the take stays for another pad";
}
} // namespace tulo::test
