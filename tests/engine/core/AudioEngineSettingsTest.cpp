/*
 * Gives an engine settings, many of them out of range or not finite, and checks what is stored,
 * passed on to its parts or heard. Each test builds its own fixture, so nothing carries over
 * between tests. Results are read through getters, through the part that received the value, or by
 * comparing whole buffers sample for sample, which relies on equal calls in equal order giving
 * equal audio.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using tulo::AudioEngine;

// Builds one report from a host. Passing {} as bpm means the host gives no tempo; the default ppq
// of 2.5 lets a test see whether the position was taken over.
juce::AudioPlayHead::PositionInfo playHead (bool playing, juce::Optional<double> bpm, juce::Optional<double> ppq = 2.5)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    return info;
}
} // namespace

TEST (AudioEngineSettings, SettersClampTheirValues)
{
    EngineFixture f;
    auto& e = f.engine;
    // The rows run in order on one engine and expect the nearest bound, so 7000 gives 8000 and
    // 50000 gives 48000. The loop repeat rows read from the voice host and from the engine, which
    // covers both forwarding and storage.
    const struct
    {
        const char* what;
        std::function<void (int)> set;
        std::function<int()> get;
        int given, stored;
    } cases[] {
        { "rate low", [&] (int v)
          { e.setSp1200SampleRate (v); },
          [&]
          { return e.getSp1200SampleRate(); },
          7000, 8000 },
        { "rate high", [&] (int v)
          { e.setSp1200SampleRate (v); },
          [&]
          { return e.getSp1200SampleRate(); },
          50000, 48000 },
        { "bits low", [&] (int v)
          { e.setEngineBitDepth (v); },
          [&]
          { return e.getEngineBitDepth(); },
          4, 6 },
        { "bits high", [&] (int v)
          { e.setEngineBitDepth (v); },
          [&]
          { return e.getEngineBitDepth(); },
          30, 24 },
        { "loop repeats", [&] (int v)
          { e.setLoopRepeats (v); },
          [&]
          { return e.getVoiceHost().getLoopRepeatLimit(); },
          0, 1 },
        { "loop repeats high", [&] (int v)
          { e.setLoopRepeats (v); },
          [&]
          { return e.getLoopRepeats(); },
          20, 16 },
        { "mode", [&] (int v)
          { e.setSp1200Mode (v); },
          [&]
          { return e.getSp1200Mode(); },
          5, 2 },
    };

    for (const auto& c : cases)
    {
        c.set (c.given);
        EXPECT_EQ (c.get(), c.stored) << c.what;
    }

    // NaN compares false with both bounds, so a plain clamp would let it through; it has to read
    // back as 1, like the value above the range.
    e.setPreviewGain (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (e.getPreviewGain(), 1.0f);
    e.setPreviewGain (3.0f);
    EXPECT_EQ (e.getPreviewGain(), 1.0f);
}

TEST (AudioEngineSettings, ConverterEffectsOfTheVoicesRunOnlyWithTheTwelveBitOutputStage)
{
    // The voices' DAC non-linearity and VCA zipper change what a quiet decaying pad sounds
    // like; at 16 bits or with the output stage off the render is the clean one.
    auto renderAt = [] (int bits, bool outputStage)
    {
        EngineFixture f;
        f.engine.setEngineBitDepth (bits);
        f.engine.setOutputStageEnabled (outputStage);
        f.pad (0).setDecayTime (20);
        f.load (0, toneBuffer (220.0, 1.0, 0.05f));
        f.engine.triggerPad (0, 0.3f);
        return f.render (8192);
    };

    const auto twelve = renderAt (12, true);
    const auto sixteen = renderAt (16, true);
    const auto stageOff = renderAt (12, false);

    // Two silent buffers would also count as identical, so the pad must be heard before the
    // comparisons mean anything.
    ASSERT_GT (rms (twelve, 0), 1.0e-4f);
    EXPECT_TRUE (identical (sixteen, stageOff)) << "16 bits: both converter effects are off";
    EXPECT_FALSE (identical (twelve, stageOff)) << "12 bits with the output stage: they run";
}

TEST (AudioEngineSettings, SwitchingThePresenceDipOnTwiceResetsItOnce)
{
    EngineFixture f;
    // A reference to the engine's own filter, so the switch below and the direct runs act on the
    // same history.
    auto& dip = f.engine.getOutputStage (0).presenceDip;
    const auto noise = makeNoise (512, 0.5f);
    auto run = [&] (tulo::VoicingFilterPair& filter)
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, noise.data(), 512);
        filter.process (block);
        return block;
    };

    tulo::VoicingFilterPair fresh;
    fresh.preparePresenceDip (engineTestRate);
    const auto clean = run (fresh);

    run (dip); // leaves a history
    f.engine.setOutputPresenceDipEnabled (true); // already on: nothing is reset
    EXPECT_FALSE (identical (run (dip), clean));

    f.engine.setOutputPresenceDipEnabled (false);
    f.engine.setOutputPresenceDipEnabled (true);
    EXPECT_TRUE (identical (run (dip), clean)) << "switched on: the history starts clean";
}

TEST (AudioEngineSettings, InputStageSwitchesMakeCachedSamplesStale)
{
    EngineFixture f;
    f.load (0, toneBuffer (100.0, 0.1));
    const auto key = f.pad (0).getSampleId();
    ASSERT_TRUE (f.engine.getSampleCache().isCurrentGeneration (key));

    // Changing one switch is enough to make the sample stored before it stale, while the two other
    // switches checked below read one off and one on.
    f.engine.setInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::saturation), false);
    EXPECT_FALSE (f.engine.getInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::saturation)));
    EXPECT_FALSE (f.engine.getSampleCache().isCurrentGeneration (key));
    EXPECT_FALSE (f.engine.getInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::phaseInversion)));
    EXPECT_TRUE (f.engine.getInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::clockBleed)));
}

TEST (AudioEngineSettings, HostPlayHeadSetsTheTransport)
{
    EngineFixture f;
    auto& e = f.engine;
    EXPECT_EQ (&e.getCurrentTransport(), &e.getInternalTransport());

    // Without a tempo the playing flag is dropped and bpm reads 90, yet the position of 2.5 is
    // still taken over.
    e.useHostTransport (playHead (true, {}));
    auto state = e.getCurrentTransport().snapshot();
    EXPECT_FALSE (state.playing) << "no tempo: stopped even while the host plays";
    EXPECT_EQ (state.bpm, 90.0);
    EXPECT_EQ (state.positionQuarterNotes, 2.5);

    for (const auto bad : { 0.0, -10.0, std::numeric_limits<double>::infinity() })
    {
        e.useHostTransport (playHead (true, bad));
        EXPECT_FALSE (e.getCurrentTransport().snapshot().playing);
        EXPECT_EQ (e.getCurrentTransport().snapshot().bpm, 90.0);
    }

    // With a usable tempo, bad fields are replaced one by one: the NaN position becomes 0 and the
    // numerator 0 becomes 4, while the denominator 8 and the playing flag are kept.
    auto info = playHead (true, 128.0, std::numeric_limits<double>::quiet_NaN());
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 8 });
    e.useHostTransport (info);
    state = e.getCurrentTransport().snapshot();
    EXPECT_TRUE (state.playing);
    EXPECT_EQ (state.bpm, 128.0);
    EXPECT_EQ (state.positionQuarterNotes, 0.0);
    EXPECT_EQ (state.numerator, 4);
    EXPECT_EQ (state.denominator, 8);

    e.useMidiClockTransport();
    EXPECT_EQ (&e.getCurrentTransport(), &e.getInternalTransport()) << "no MIDI clock in this build";
}

TEST (AudioEngineSettings, MasterFaderGainIsNeverNegativeAndTellsTheHookOfChanges)
{
    EngineFixture f;
    int changes = 0;
    f.engine.setChangeHook ([&]
                            { ++changes; });

    f.engine.setMasterFaderGain (-2.0f);
    EXPECT_EQ (f.engine.getMasterFaderGain(), 0.0f);
    f.engine.setMasterFaderGain (0.0f);
    f.engine.setMasterFaderGain (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (f.engine.getMasterFaderGain(), 0.0f);
    f.engine.setMasterFaderGain (1.5f);
    // The two changes are -2, stored as 0, and 1.5. The repeated 0 and the NaN, also stored as 0,
    // leave the gain as it was and must not call the hook.
    EXPECT_EQ (changes, 2);
    // The hook refers to the local counter, which is destroyed before the fixture, so it is taken
    // out first.
    f.engine.setChangeHook ({});
}

TEST (AudioEngineSettings, SampleGainIsClampedAndBecomesTheSamplingInputGain)
{
    EngineFixture f;
    EXPECT_EQ (f.engine.getSampleGain(), 1.0f);

    struct Case
    {
        float given, stored;
    };
    // 127 / 64: the knob's top step, just under the ceiling.
    for (const auto c : { Case { 127.0f / 64.0f, 1.984375f }, Case { 64.0f / 64.0f, 1.0f }, Case { 3.0f, 2.0f },
                          Case { -0.5f, 0.0f }, Case { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                          Case { std::numeric_limits<float>::infinity(), 0.0f } })
    {
        // Finite values go to the nearest bound of 0 to 2, but infinity becomes 0 like NaN, not 2.
        // 127 / 64 is exact in a float, so it can be compared for equality.
        f.engine.setSampleGain (c.given);
        EXPECT_EQ (f.engine.getSampleGain(), c.stored) << c.given;
        EXPECT_EQ (f.engine.getSamplingCapture().getInputGain(), c.stored) << c.given;
    }
}

TEST (AudioEngineSettings, ChannelRoutingReachesTheGroups)
{
    EngineFixture f;
    std::array<tulo::ChannelRoute, AudioEngine::numChannelRoutes> routes {};
    routes[1] = { 4, 2 };
    routes[2] = { 6, 1 };
    f.engine.setChannelRouting (routes);

    EXPECT_EQ (f.engine.getChannelRoute (0).firstChannel, 4) << "entry 0 repeats entry 1";
    // The first channel is packed above the low 16 bits, which hold the entry's second number: {
    // 4, 2 } gives 2 + 4 * 65536 = 262146. Group 3 keeps its default entry and gives a plain 2, so
    // its first channel is 0.
    EXPECT_EQ (f.engine.getVoiceHost().getGroupRouting (1), 2 + 4 * 65536);
    EXPECT_EQ (f.engine.getVoiceHost().getGroupRouting (2), 1 + 6 * 65536);
    EXPECT_EQ (f.engine.getVoiceHost().getGroupRouting (3), 2);
}
