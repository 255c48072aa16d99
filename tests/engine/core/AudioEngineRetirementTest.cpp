#include "EngineTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

juce::int64 now() { return tulo::util::highResolutionTicks(); }
juce::int64 later() { return now() + 5000; }
} // namespace

TEST (AudioEngineRetirement, ARetiredBankOutlivesItsGraceAndItsLastVoice)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 3.0));
    f.engine.triggerPad (0, 1.0f);
    f.render (256);

    f.pads.rebuildBanks ({ 0 });
    ASSERT_EQ (f.engine.numRetiredBanks(), 1);
    EXPECT_EQ (f.engine.collectRetired (now()), 0) << "grace time first";
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.numRetiredBanks(), 1) << "a voice started from the old bank still sounds";
    EXPECT_GT (rms (f.render (1024), 0), 0.1f) << "and reads its pad safely";

    f.engine.getVoiceHost().releasePad (0);
    f.render (4096);
    ASSERT_EQ (f.engine.activeVoiceCount(), 0);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.numRetiredBanks(), 0);

    f.engine.triggerPad (0, 1.0f);
    EXPECT_GT (rms (f.render (1024), 0, 256), 0.1f) << "the new bank plays";
}

TEST (AudioEngineRetirement, AStoppedAuditionIsFreedOnlyAfterItsGrace)
{
    EngineFixture f;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-engine-retire-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    const auto samples = makeSine (500.0, engineTestRate, 2604, 0.5f);
    juce::AudioBuffer<float> buffer (1, 2604);
    buffer.copyFrom (0, 0, samples.data(), 2604);
    writeWav (folder.getChildFile ("a.wav"), buffer, engineTestRate);

    bool installed = false;
    f.engine.auditionSampleOnPad (1, folder.getChildFile ("a.wav"), 9, [&] (bool ok)
                                  { installed = ok; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return installed; },
                            5000));
    f.render (128);

    f.engine.stopAudition();
    EXPECT_EQ (f.engine.collectRetired (now()), 0);
    EXPECT_EQ (f.engine.collectRetired (later()), 2) << "the record and its buffer";
    EXPECT_EQ (f.engine.collectRetired (later()), 0) << "nothing is due: nothing is touched";
    folder.deleteRecursively();
}

TEST (AudioEngineRetirement, AReplacedSampleWaitsForTheVoiceThatPlaysIt)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 3.0));
    const auto key = f.pad (0).getSampleId();
    f.engine.triggerPad (0, 1.0f);
    f.render (256);

    f.engine.getSampleCache().incrementGeneration();
    f.engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (toneBuffer (600.0, 1.0)), engineTestRate);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.getSampleCache().numRetiredBuffers(), 1);
    EXPECT_NEAR (dominantFrequency (f.render (8192).getReadPointer (0, 2048), 4096, engineTestRate), 300.0, 5.0)
        << "the sounding voice keeps the old buffer";

    f.engine.getVoiceHost().releasePad (0);
    f.render (4096);
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.getSampleCache().numRetiredBuffers(), 0);
}

TEST (AudioEngineRetirement, TellsOfGoneHostedPluginsAfterFreeingAndOnRelease)
{
    int told = 0; // outlives the engine, which may release as it goes
    EngineFixture f;
    f.engine.setOnHostedPluginsChanged ([&]
                                        { ++told; });
    ASSERT_TRUE (f.engine.hasHostedPluginsChangedCallback());

    f.pads.rebuildBanks ({ 0 });
    ASSERT_EQ (f.engine.numRetiredBanks(), 1);
    f.engine.collectRetired (now());
    EXPECT_EQ (told, 0) << "nothing freed yet";
    ASSERT_GT (f.engine.collectRetired (later()), 0);
    EXPECT_EQ (told, 1);
    EXPECT_EQ (f.engine.collectRetired (later()), 0);
    EXPECT_EQ (told, 1) << "a pass that frees nothing says nothing";

    f.engine.release();
    EXPECT_EQ (told, 2);

    f.engine.setOnHostedPluginsChanged ({});
    EXPECT_FALSE (f.engine.hasHostedPluginsChangedCallback());
    f.engine.release();
    EXPECT_EQ (told, 2);
}
