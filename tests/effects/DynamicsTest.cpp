#include "EffectTestSupport.h"

#include "effects/dynamics/CompressorEffect.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
// A quiet passage, a loud burst and a quiet tail: what makes attack and release audible.
juce::AudioBuffer<float> burst()
{
    const int length = 26040;
    auto sine = test::makeSine (220.0, test::engineRate, length, 0.05f);
    for (int i = 6000; i < 14000; ++i)
        sine[(size_t) i] *= 16.0f;
    return test::makeBuffer ({ sine, sine });
}

bool sameRender (Effect& a, Effect& b)
{
    auto x = burst();
    auto y = burst();
    test::renderInBlocks (a, x, 512);
    test::renderInBlocks (b, y, 512);
    return test::identical (x, y);
}
} // namespace

TEST (Dynamics, CompressorInAutoIgnoresKneeAttackAndRelease)
{
    auto plain = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", -30.0f } });
    auto tweaked = test::preparedEffect (EffectType::qvx160Compressor,
                                         { { "threshold", -30.0f }, { "knee", 18.0f }, { "attack", 150.0f }, { "release", 900.0f } });
    EXPECT_TRUE (sameRender (*plain, *tweaked));
    EXPECT_FALSE (tweaked->isParamEnabled (CompressorEffect::attack));
    EXPECT_FALSE (tweaked->isParamEnabled (CompressorEffect::knee));
    EXPECT_TRUE (tweaked->isParamEnabled (CompressorEffect::threshold));

    plain->setParam ("mode", 1.0f);
    tweaked->setParam ("mode", 1.0f);
    plain->reset();
    tweaked->reset();
    EXPECT_FALSE (sameRender (*plain, *tweaked));
    EXPECT_TRUE (tweaked->isParamEnabled (CompressorEffect::release));
}

TEST (Dynamics, CompressorReducesTheLoudPartByTheRatio)
{
    const auto threshold = -24.0f;
    const auto ratio = 4.0f;
    auto comp = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", threshold }, { "ratio", ratio } });
    auto buffer = burst();
    test::renderInBlocks (*comp, buffer, 512);

    const auto burstDb = test::toDecibels (0.8f / std::sqrt (2.0f));
    const auto loudDb = test::toDecibels (test::rms (buffer, 0, 11000, 2600));
    EXPECT_NEAR (loudDb, threshold + (burstDb - threshold) / ratio, 1.0f);
    const auto quietDb = test::toDecibels (test::rms (buffer, 0, 2000, 3000));
    EXPECT_NEAR (quietDb, test::toDecibels (0.05f / std::sqrt (2.0f)), 0.3f); // below the threshold
}

TEST (Dynamics, CompressorAtUnityRatioOnlyColours)
{
    auto comp = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", -40.0f }, { "ratio", 1.0f }, { "output", 6.0f } });
    auto buffer = burst();
    test::renderInBlocks (*comp, buffer, 512);
    const auto loudDb = test::toDecibels (test::rms (buffer, 0, 11000, 2600));
    EXPECT_NEAR (loudDb, test::toDecibels (0.8f / std::sqrt (2.0f)) + 6.0f, 0.5f);
}

TEST (Dynamics, CompressorMeterFollowsTheOutputLevel)
{
    auto comp = test::preparedEffect (EffectType::qvx160Compressor);
    EXPECT_EQ (comp->meterLevelDb(), -120.0f);

    auto buffer = test::makeBuffer ({ test::makeSine (300.0, test::engineRate, 26040, 0.1f) });
    test::renderInBlocks (*comp, buffer, 512);
    EXPECT_NEAR (comp->meterLevelDb(), test::toDecibels (test::rms (buffer, 0, 20000, 6000)), 0.5f);

    comp->reset();
    EXPECT_EQ (comp->meterLevelDb(), -120.0f);
}

TEST (Dynamics, LimiterNeverPassesItsCeiling)
{
    const float ceilings[] = { -6.0f, -0.3f, -18.0f };
    for (const auto ceilingDb : ceilings)
    {
        auto limiter = test::preparedEffect (EffectType::limiter, { { "ceiling", ceilingDb }, { "attack", 10.0f } });
        auto hot = test::makeBuffer ({ test::makeNoise (26040, 1.0f, 8), test::makeSine (80.0, test::engineRate, 26040, 4.0f) });
        hot.setSample (0, 0, 1.0f); // a full-scale first sample
        test::renderInBlocks (*limiter, hot, 512);

        const auto ceiling = juce::Decibels::decibelsToGain (ceilingDb);
        EXPECT_LE (test::peak (hot, 0), ceiling * 1.0001f) << ceilingDb;
        EXPECT_LE (test::peak (hot, 1), ceiling * 1.0001f) << ceilingDb;
        EXPECT_GT (test::peak (hot, 1), ceiling * 0.9f) << ceilingDb;
    }

    auto limiter = test::preparedEffect (EffectType::limiter, { { "ceiling", -6.0f } });
    auto first = test::makeBuffer ({ std::vector<float> (8, 1.0f) });
    limiter->process (first, 8, nullptr, nullptr);
    EXPECT_LE (test::peak (first, 0), 0.5012f); // -6 dB
}

TEST (Dynamics, LimiterOnMonoAndBelowTheCeilingLeavesTheSignal)
{
    auto limiter = test::preparedEffect (EffectType::limiter);
    const auto quiet = test::makeSine (440.0, test::engineRate, 4096, 0.5f);
    auto mono = test::makeBuffer ({ quiet });
    test::renderInBlocks (*limiter, mono, 512);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (mono.getSample (0, i), quiet[(size_t) i]);

    auto three = test::makeBuffer ({ quiet, quiet, test::makeSine (440.0, test::engineRate, 4096, 3.0f) });
    test::renderInBlocks (*limiter, three, 512);
    EXPECT_NEAR (test::peak (three, 2), 3.0f, 1.0e-3f); // a third channel passes untouched
}
