/*
 * Checks both directions between stretch options and the suffix that records them in a sample key.
 * variantSuffix normalises the options it is given and then writes them, with the percentage in
 * tenths, so 2000 means 200 %. optionsFromKey reads the suffixes back, and the last loop joins the
 * two.
 */
#include "sampleproc/stretch/StretchKeys.h"

#include <gtest/gtest.h>

using namespace tulo;
using Options = TimeStretchEngine::Options;

namespace
{
Options make (int algorithm, float percent, float cycleMs, bool mono)
{
    Options options;
    options.algorithm = algorithm;
    options.percent = percent;
    options.cycleMs = cycleMs;
    options.mono = mono;
    return options;
}
} // namespace

TEST (StretchKeys, SuffixesNameTheNormalisedRequest)
{
    const std::vector<std::pair<Options, juce::String>> cases {
        { make (0, 200.0f, 30.0f, true), "#ts:2000-c" }, // no cycle nor mono for the spectral stretch
        { make (1, 50.0f, 25.0f, true), "#ts:500-v-m" },
        { make (1, 150.04f, 30.4f, false), "#ts:1500-v-c30" },
        { make (7, 5000.0f, 90.0f, false), "#ts:8000-v-c50" }, // clamped to 800 % and 50 ms
        { make (1, 1.0f, 1.0f, false), "#ts:100-v-c5" },
    };
    // Copies each case, since variantSuffix changes the options it gets. An algorithm of 7 is
    // written as -v, just like 1.
    for (auto [options, expected] : cases)
        EXPECT_EQ (timeStretch::variantSuffix (options), expected);

    auto clamped = make (0, 5000.0f, 25.0f, false);
    timeStretch::variantSuffix (clamped);
    EXPECT_FLOAT_EQ (clamped.percent, 800.0f); // normalised in place
}

TEST (StretchKeys, OptionsComeBackFromTheLastStretch)
{
    const auto unstretched = timeStretch::optionsFromKey ("stock:kick#rev");
    EXPECT_EQ (unstretched.algorithm, 0);
    EXPECT_FLOAT_EQ (unstretched.percent, 100.0f);
    EXPECT_FLOAT_EQ (unstretched.cycleMs, 25.0f);
    EXPECT_FALSE (unstretched.mono);

    const auto clean = timeStretch::optionsFromKey ("s#ts:2000-c#rev");
    EXPECT_EQ (clean.algorithm, 0);
    EXPECT_FLOAT_EQ (clean.percent, 200.0f);

    const auto s950 = timeStretch::optionsFromKey ("s#ts:1500-v-c30");
    EXPECT_EQ (s950.algorithm, 1);
    EXPECT_FLOAT_EQ (s950.cycleMs, 30.0f);
    EXPECT_FALSE (s950.mono);

    // The percentages multiply, 200 % of 150 % being 300 %, while the algorithm and mono come from
    // the last suffix. That one holds no cycle, so 25 ms is read.
    const auto run = timeStretch::optionsFromKey ("s#ts:2000-c#ts:1500-v-m");
    EXPECT_FLOAT_EQ (run.percent, 300.0f); // the whole run of stretches
    EXPECT_EQ (run.algorithm, 1);
    EXPECT_TRUE (run.mono);
    EXPECT_FLOAT_EQ (run.cycleMs, 25.0f);

    // Each suffix read back gives the request that wrote it.
    for (auto options : { make (0, 62.5f, 25.0f, false), make (1, 333.3f, 12.0f, false), make (1, 80.0f, 25.0f, true) })
    {
        // Clean and mono suffixes carry no cycle, so those requests use 25 ms, the value read back
        // when none is written.
        const auto back = timeStretch::optionsFromKey ("k" + timeStretch::variantSuffix (options));
        EXPECT_EQ (back.algorithm, options.algorithm);
        EXPECT_FLOAT_EQ (back.percent, options.percent);
        EXPECT_EQ (back.mono, options.mono);
        EXPECT_FLOAT_EQ (back.cycleMs, options.cycleMs);
    }
}
