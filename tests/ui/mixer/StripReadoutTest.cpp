/*
 * Checks the text that the mixer strip shows for knob values, fader gain and knob captions. Each
 * check passes fixed input and expects an exact string, and no state is shared, so the tests can
 * run in any order.
 */
#include "ui/mixer/StripReadout.h"

#include "state/PadParameterRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace tulo;
using namespace tulo::stripReadout;

constexpr int pad = 0, group = 1, master = 2;

TEST (StripReadout, KnobsReadInTheUnitsOfTheirField)
{
    // The look decides the unit of one and the same field: gain on a pad reads as a percentage, on
    // a group or the master as signed decibels, where 3.46 rounds to +3.5.
    const struct
    {
        StripField field;
        int look;
        double value;
        const char* text;
    } cases[] = {
        { StripField::gain, pad, 0.8, "80%" },
        { StripField::gain, pad, 0.0, "0%" },
        { StripField::gain, group, 3.46, "+3.5 dB" },
        { StripField::gain, master, -24.0, "-24.0 dB" },
        { StripField::eqHi, pad, 0.0, "0.0 dB" },
        { StripField::eqLow, group, -0.04, "0.0 dB" }, // never "-0.0"
        { StripField::eqHiMid, pad, 12.0, "+12.0 dB" },
        { StripField::comp, master, 0.456, "46%" },
        { StripField::comp, pad, 1.0, "100%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobValueText (c.field, c.look, c.value), c.text) << static_cast<int> (c.field) << "/" << c.look << " at " << c.value;
}

TEST (StripReadout, TheFaderReadsDecibelsAndOffBelowAnyGain)
{
    EXPECT_EQ (faderGainText (1.0f), "0.0 dB");
    EXPECT_EQ (faderGainText (0.5f), "-6.0 dB");
    EXPECT_EQ (faderGainText (maxStripFaderGain), "+12.0 dB");
    EXPECT_EQ (faderGainText (0.01f), "-40.0 dB");
    // NaN fails every ordered comparison, so a bare check for a gain of zero or less would let it
    // through to the logarithm.
    for (const auto off : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (faderGainText (off), "-inf dB") << off;
}

TEST (StripReadout, CaptionsNameTheKnobsAndTheMastersGainIsItsTrim)
{
    EXPECT_EQ (knobCaption (StripField::gain, pad), "GAIN");
    EXPECT_EQ (knobCaption (StripField::gain, master), "TRIM");
    EXPECT_EQ (knobCaption (StripField::eqHiMid, group), "HI MID");
    EXPECT_EQ (knobCaption (StripField::comp, master), "COMP");
}
} // namespace
