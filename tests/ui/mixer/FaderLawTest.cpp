/*
 * Pins down the conversion between fader position and gain in both directions for three laws. The
 * first three tests run over one shared table, so a law added there gets the same checks and is
 * named in failure messages. Forward conversion is checked at the ends and the printed marks, then
 * the inverse, then the round trip, which leans on both. The last test checks which law a look and
 * theme select.
 */
#include "ui/mixer/FaderLaw.h"

#include "state/PadParameterRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo;

struct NamedLaw
{
    const char* name;
    const FaderLaw& law;
    // The position expected for gain 1. It is compared exactly, so the literal must round to the
    // same float the law yields.
    float unity;
};

const NamedLaw laws[] { { "group", groupFaderLaw, 0.768293f }, { "dark master", darkMasterFaderLaw, 0.771033f }, { "pad", padFaderLaw, 0.756757f } };

TEST (FaderLaw, EndsOffThresholdAndTheLinearFootFollowThePrintedScale)
{
    for (const auto& l : laws)
    {
        const auto& p = l.law.positions;
        EXPECT_EQ (faderPositionToGain (0.0f, l.law), 0.0f) << l.name;
        EXPECT_EQ (faderPositionToGain (l.law.offThreshold, l.law), 0.0f) << l.name;
        EXPECT_EQ (faderPositionToGain (-0.5f, l.law), 0.0f) << l.name;
        EXPECT_NEAR (faderPositionToGain (p[1], l.law), 0.01f, 1e-6f) << l.name << ": the first mark is -40 dB";
        // Half the travel to the first mark gives half the gain, 0.01 / 2 = 0.005, which is about
        // -46 dB.
        EXPECT_NEAR (faderPositionToGain (p[1] * 0.5f, l.law), 0.005f, 1e-6f) << l.name << ": linear in gain below it";
        // The top is the largest gain a strip holds, so nothing a strip holds lies beyond it.
        EXPECT_EQ (faderPositionToGain (1.0f, l.law), maxStripFaderGain) << l.name;
        EXPECT_EQ (faderPositionToGain (2.0f, l.law), maxStripFaderGain) << l.name;
        EXPECT_NEAR (20.0f * std::log10 (faderPositionToGain (1.0f, l.law)), 12.0f, 1e-4f) << l.name;
        EXPECT_LT (faderPositionToGain (0.9999f, l.law), maxStripFaderGain) << l.name;
    }
}

TEST (FaderLaw, EveryPrintedMarkReadsItsDecibelsAndUnityLandsExactlyOnTheZeroMark)
{
    for (const auto& l : laws)
    {
        EXPECT_EQ (faderGainToPosition (1.0f, l.law), l.unity) << l.name;
        for (size_t i = 2; i < 10; ++i)
            EXPECT_NEAR (20.0f * std::log10 (faderPositionToGain (l.law.positions[i], l.law)), l.law.gainsDb[i], 1e-3f) << l.name << " mark " << i;
        // Half way between -10 and -5 dB in travel is -7.5 dB.
        const auto middle = (l.law.positions[5] + l.law.positions[6]) * 0.5f;
        EXPECT_NEAR (20.0f * std::log10 (faderPositionToGain (middle, l.law)), -7.5f, 1e-3f) << l.name;

        EXPECT_EQ (faderGainToPosition (maxStripFaderGain, l.law), 1.0f) << l.name;
        EXPECT_LT (faderGainToPosition (std::pow (10.0f, 0.5f), l.law), 1.0f) << l.name << ": +10 dB lies below the top";
        EXPECT_EQ (faderGainToPosition (10.0f, l.law), 1.0f) << l.name;
        EXPECT_EQ (faderGainToPosition (0.0f, l.law), 0.0f) << l.name;
        EXPECT_EQ (faderGainToPosition (-1.0f, l.law), 0.0f) << l.name;
        // A gain of 1e-5 is -100 dB, far down the linear foot, so its position must fall within
        // the off zone.
        EXPECT_LE (faderGainToPosition (1.0e-5f, l.law), l.law.offThreshold) << l.name << ": a tiny gain maps back to off";
    }
}

TEST (FaderLaw, PositionsRoundTripThroughGain)
{
    for (const auto& l : laws)
        for (int step = 0; step <= 1000; ++step)
        {
            const auto position = static_cast<float> (step) / 1000.0f;
            // Positions up to the threshold all give gain 0, so the way back cannot tell them
            // apart.
            if (position <= l.law.offThreshold)
                continue;
            EXPECT_NEAR (faderGainToPosition (faderPositionToGain (position, l.law), l.law), position, 1e-4f) << l.name << " at " << position;
        }
}

TEST (FaderLaw, TheLookAndThemeChooseTheLaw)
{
    // Addresses are compared, so the function has to return the shared law objects themselves, not
    // equal copies.
    EXPECT_EQ (&faderLawFor (0, false), &padFaderLaw);
    EXPECT_EQ (&faderLawFor (0, true), &padFaderLaw);
    EXPECT_EQ (&faderLawFor (1, true), &groupFaderLaw);
    EXPECT_EQ (&faderLawFor (2, false), &groupFaderLaw);
    EXPECT_EQ (&faderLawFor (2, true), &darkMasterFaderLaw);
}
} // namespace
