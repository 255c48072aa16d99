/*
 * Pins down how a strip's kind number selects a limit, a property name and a default, and when a
 * strip counts as being at rest. Clamping is a separate function from the settings struct, whose
 * setter keeps even a NaN as given, so a stored value is not proof that it was clamped.
 */
#include "state/ChannelStripSettings.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>

TEST (ChannelStripSettings, ClampsEachKindByItsRule)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        int kind;
        float in, out;
    };
    // Input that is not finite becomes the kind's default, not a limit: -inf on kind 0 gives 0,
    // and NaN on kind 6 gives 1. The unknown kinds 9 and -1 are held to 12 either way.
    for (const auto& c : { Case { 1, 20.0f, 12.0f }, Case { 1, -30.0f, -12.0f }, Case { 0, 30.0f, 24.0f },
                           Case { 0, -inf, 0.0f }, Case { 6, 5.0f, 3.9810717f }, Case { 6, -1.0f, 0.0f },
                           Case { 6, nan, 1.0f }, Case { 5, 1.5f, 1.0f }, Case { 2, nan, 0.0f },
                           Case { 9, 40.0f, 12.0f }, Case { -1, -40.0f, -12.0f } })
        EXPECT_EQ (tulo::clampStripParam (c.kind, c.in), c.out) << "kind " << c.kind << " value " << c.in;
}

TEST (ChannelStripSettings, KindsMapToTheirPropertiesAndDefaults)
{
    EXPECT_EQ (tulo::stripParamId (6), tulo::ids::stripFader);
    EXPECT_EQ (tulo::stripParamId (3), tulo::ids::stripEqLoMid);
    EXPECT_EQ (tulo::stripParamId (0), tulo::ids::stripGain);
    EXPECT_EQ (tulo::stripParamId (42), tulo::ids::stripGain);
    EXPECT_EQ (tulo::defaultStripValue (6), 1.0f);
    EXPECT_EQ (tulo::defaultStripValue (2), 0.0f);

    const tulo::ChannelStripSettings defaults;
    for (int kind = 0; kind < tulo::numStripParamKinds; ++kind)
        EXPECT_EQ (defaults.values[static_cast<size_t> (kind)], tulo::defaultStripValue (kind));
}

TEST (ChannelStripSettings, NeutralMeansExactlyAtRest)
{
    tulo::ChannelStripSettings settings;
    EXPECT_TRUE (settings.isNeutral());
    // A kind outside the table counts as neutral, so a bad index cannot make a strip look changed.
    EXPECT_TRUE (settings.isNeutralValue (7));
    EXPECT_TRUE (settings.isNeutralValue (-1));

    settings.set (tulo::StripField::fader, 0.999f);
    EXPECT_FALSE (settings.isNeutralValue (6));
    EXPECT_FALSE (settings.isNeutral());

    settings = {};
    settings.set (tulo::StripField::eqLow, std::numeric_limits<float>::quiet_NaN());
    // NaN equals nothing, its default included, so it makes the strip not neutral.
    EXPECT_FALSE (settings.isNeutralValue (4));
    EXPECT_TRUE (settings.isNeutralValue (3));
    EXPECT_FALSE (settings.isNeutral());
}
