/*
 * Pins the conversions between fader travel and the values shown or stored, and the small readers
 * that fetch display values from the project's trees and pads. The conversions are tested at both
 * ends, beyond them and at a point between, since out-of-range input has to clamp. The readers are
 * tested with the property, tree or pad absent, where they have to give a default rather than
 * fail.
 */
#include "ui/lcd/FaceValueHelpers.h"

#include "edit/PadLookup.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/PadManager.h"
#include "state/PadParameterRules.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tulo;

// Position 64 is gain 1. Below it the gain is position / 64, so 32 gives 0.5; above it the
// remaining 63 positions climb to 3.98, which is +12 dB.
TEST (FaceValueHelpers, FaderPositionsAndGainsMeetAtUnityAndClampAtTheEnds)
{
    const struct
    {
        float position, gain;
    } positions[] = { { 200.0f, 3.9810717f }, { 127.0f, 3.9810717f }, { 64.0f, 1.0f }, { 32.0f, 0.5f }, { -5.0f, 0.0f } };
    for (const auto& c : positions)
        EXPECT_NEAR (gainFromFaderPosition (c.position), c.gain, 1.0e-6f) << c.position;

    const struct
    {
        float gain, position;
    } gains[] = { { 1.0f, 64.0f }, { 10.0f, 127.0f }, { 3.9810717f, 127.0f }, { 0.5f, 32.0f }, { -1.0f, 0.0f } };
    for (const auto& c : gains)
        EXPECT_NEAR (faderPositionFromGain (c.gain), c.position, 1.0e-4f) << c.gain;

    // The two are inverses all along the travel, linear on both sides of 64.
    for (int position = 0; position <= 127; ++position)
        EXPECT_NEAR (faderPositionFromGain (gainFromFaderPosition (static_cast<float> (position))), static_cast<float> (position), 1.0e-4f);
}

TEST (FaceValueHelpers, SamplingFadersMapToGainColumnAndLength)
{
    // Each step multiplies the gain by about 1.778, which is 5 dB, so five steps run from 0 to 20
    // dB. Step 9 below is past the end and gets the top gain.
    const float steps[] = { 1.0f, 1.7782794f, 3.1622777f, 5.6234133f, 10.0f };
    for (int step = 0; step < 5; ++step)
        EXPECT_NEAR (inputGainForStep (step), steps[step], 1.0e-5f) << step;
    EXPECT_FLOAT_EQ (inputGainForStep (9), 10.0f);

    EXPECT_NEAR (thresholdGainFromFader (0.0f), 0.001f, 1.0e-7f) << "-60 dB, not silence";
    EXPECT_NEAR (thresholdGainFromFader (1.0f), 1.0f, 1.0e-6f);
    // The fader is linear in decibels: half way between -60 and 0 dB is -30 dB, a gain of 0.0316.
    EXPECT_NEAR (thresholdGainFromFader (0.5f), 0.0316228f, 1.0e-6f);

    // There are 20 columns and the value is rounded down: 0.049 x 20 = 0.98 gives column 0 and
    // 0.99 x 20 = 19.8 gives 19. A full fader would give 20 and is held at 19.
    const struct
    {
        float value;
        int column;
    } columns[] = { { 0.0f, 0 }, { 0.049f, 0 }, { 0.05f, 1 }, { 0.5f, 10 }, { 0.99f, 19 }, { 1.0f, 19 }, { 7.0f, 19 }, { -1.0f, 0 } };
    for (const auto& c : columns)
        EXPECT_EQ (thresholdColumnFromFader (c.value), c.column) << c.value;

    EXPECT_FLOAT_EQ (sampleLengthSecondsFromFader (0.0f), 0.1f);
    EXPECT_FLOAT_EQ (sampleLengthSecondsFromFader (1.0f), 60.0f);
    EXPECT_FLOAT_EQ (sampleLengthSecondsFromFader (0.5f), 2.4f) << "600^0.5 x 0.1 = 2.449, to one decimal";
    EXPECT_FLOAT_EQ (sampleLengthSecondsFromFader (2.0f), 60.0f);
}

TEST (FaceValueHelpers, MinutesAndSecondsTakeWholeSecondsAndReadZeroForNonsense)
{
    // Fractions are cut off, not rounded, so 59.999 stays at 00:59. Minutes are not wrapped into
    // hours and may take three digits.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = { { 65.7, "01:05" }, { 3600.0, "60:00" }, { 0.0, "00:00" }, { 59.999, "00:59" }, { 6000.0, "100:00" }, { -3.0, "00:00" }, { std::numeric_limits<double>::quiet_NaN(), "00:00" }, { std::numeric_limits<double>::infinity(), "00:00" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatMinutesSeconds (c.seconds), juce::String (c.text)) << c.seconds;
}

TEST (FaceValueHelpers, SegmentReadersAndMixCountReadTheNodesWithTheirDefaults)
{
    // A fresh node has neither property, so these reads show the defaults.
    juce::ValueTree segment (ids::segment);
    EXPECT_EQ (readSegmentLengthBars (segment), 2);
    EXPECT_EQ (readSequencerQuantize (segment), 0);
    segment.setProperty (ids::lengthBars, 7, nullptr);
    segment.setProperty (ids::quantize, 4, nullptr);
    EXPECT_EQ (readSegmentLengthBars (segment), 7);
    EXPECT_EQ (readSequencerQuantize (segment), 4);

    EXPECT_EQ (countMixes ({}), 0);
    juce::ValueTree mixes (ids::mixes);
    mixes.appendChild (juce::ValueTree (ids::mix), nullptr);
    mixes.appendChild (juce::ValueTree (ids::mixScratch), nullptr);
    mixes.appendChild (juce::ValueTree (ids::mix), nullptr);
    EXPECT_EQ (countMixes (mixes), 2) << "the A/B scratch is no stored mix";
}

TEST (FaceValueHelpers, APadPastTheLastHasNoSampleAndNoInstrument)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    // Pads count from 0 with eight to a bank, so 31 is the last one, D8. Giving it a sample shows
    // that index 32 is refused and not turned into the nearest pad.
    pads.getPadParametersByIndex (31)->assignSampleId ("d8.wav");
    EXPECT_EQ (effectiveSampleIdForPad (pads, 32), "");
    EXPECT_FALSE (padHasInstrument (pads, 32));
    EXPECT_EQ (effectiveSampleIdForPad (pads, 31), "d8.wav");
}
