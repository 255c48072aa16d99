/*
 * Checks a single host parameter without a processor: how it stores a value and marks a change by
 * the host, how it turns values into text and back, and which name it gives for the room it has.
 * Most tests get their parameter from makeSlot, which picks the kind by slot number. Values are
 * normalised to 0 to 1 throughout, whatever unit the text shows.
 */
#include "processor/HostSlotParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tulo::HostSlotParameter;

// The default of 0.25 lies off both limits, so a value left alone can be told from one clamped to
// 0 or 1.
HostSlotParameter makeSlot (int slot)
{
    const auto kind = slot == 0 ? HostSlotParameter::masterVolume : slot == 1 ? HostSlotParameter::swing
                                                                              : HostSlotParameter::macro;
    return { HostSlotParameter::parameterIds()[slot], HostSlotParameter::makeDisplayName (slot), kind, 0.25f };
}

TEST (HostSlotParameter, TheListHas66IdsAndNames)
{
    const auto& ids = HostSlotParameter::parameterIds();
    ASSERT_EQ (ids.size(), 66);
    EXPECT_EQ (ids[0], "tulo_main_volume");
    EXPECT_EQ (ids[1], "tulo_swing");
    EXPECT_EQ (ids[2], "tulo_macro_1");
    EXPECT_EQ (ids[65], "tulo_macro_64");
    EXPECT_EQ (HostSlotParameter::makeDisplayName (0), "Master Volume");
    EXPECT_EQ (HostSlotParameter::makeDisplayName (1), "Swing");
    EXPECT_EQ (HostSlotParameter::makeDisplayName (13), "Macro 12");
}

TEST (HostSlotParameter, SetValueClampsIgnoresNaNAndMarksTheHostsChange)
{
    auto p = makeSlot (5);
    p.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getValue(), 0.25f);
    EXPECT_FALSE (p.takeChangedByHost());

    p.setValue (1.7f);
    EXPECT_EQ (p.getValue(), 1.0f);
    EXPECT_TRUE (p.takeChangedByHost());
    EXPECT_FALSE (p.takeChangedByHost()) << "taken once";

    p.setValue (-0.2f);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_TRUE (p.takeChangedByHost());

    // While this is off the value is still stored; only the mark is withheld.
    p.setAcceptsHostChanges (false);
    p.setValue (0.5f);
    EXPECT_EQ (p.getValue(), 0.5f);
    EXPECT_FALSE (p.takeChangedByHost()) << "a restore holds host changes off";
    // The default passes through the same limits, so -3 becomes 0.
    EXPECT_EQ (HostSlotParameter ("x", "X", HostSlotParameter::macro, -3.0f).getDefaultValue(), 0.0f);
}

TEST (HostSlotParameter, TextsOfValues)
{
    struct Case
    {
        int slot;
        float value;
        int maximumLength;
        const char* text;
    };
    // A maximum length of 0 means no limit, while 3 cuts the text to its first three characters. A
    // macro's 1.4 is limited to 1 before it is written as a percentage.
    const Case cases[] {
        { 0, 0.0f, 0, "-inf dB" },
        { 0, 64.0f / 127.0f, 0, "0.0 dB" },
        { 0, 1.0f, 0, "12.0 dB" },
        { 0, 0.0f, 3, "-in" },
        { 1, 0.0f, 0, "50%" },
        { 1, 1.0f, 0, "71%" },
        { 1, 0.6f, 0, "63%" },
        { 2, 0.375f, 0, "37.5%" },
        { 2, 1.4f, 0, "100.0%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (makeSlot (c.slot).getText (c.value, c.maximumLength), c.text) << c.slot << " " << c.value;
}

TEST (HostSlotParameter, ValuesOfTexts)
{
    struct Case
    {
        int slot;
        const char* text;
        float value;
    };
    // Swing text snaps to the nearest of six steps and gives index / 5: 63 is index 3, hence 0.6.
    // Macro text is divided by 100 and then limited.
    const Case cases[] {
        { 0, "-INF", 0.0f },
        { 0, "  0 dB  ", 64.0f / 127.0f },
        { 0, "+12 dB", 1.0f },
        { 1, "52", 0.0f }, // 50 and 54 tie: the lower stays
        { 1, "65", 0.6f }, // 63 and 67 tie
        { 1, "100", 1.0f },
        { 2, "250", 1.0f },
        { 2, "37.5", 0.375f },
        { 2, "-4", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (makeSlot (c.slot).getValueForText (c.text), c.value, 1.0e-5f) << c.slot << " '" << c.text << "'";
}

TEST (HostSlotParameter, ALongNameGivesWayToTheShortOneWhereRoomIsShort)
{
    auto p = makeSlot (13);
    // The result tells whether the strings changed, so the same pair again gives false.
    EXPECT_TRUE (p.setDisplayStrings ("M12: Pad 3 Level", "M12"));
    EXPECT_FALSE (p.setDisplayStrings ("M12: Pad 3 Level", "M12"));
    // The long name has 16 characters and does not fit in 8. A length of 0 again means no limit.
    EXPECT_EQ (p.getName (8), "M12");
    EXPECT_EQ (p.getName (0), "M12: Pad 3 Level");
    EXPECT_EQ (p.getName (100), "M12: Pad 3 Level");
    EXPECT_EQ (makeSlot (1).getNumSteps(), 6);
    EXPECT_TRUE (makeSlot (1).isDiscrete());
    EXPECT_FALSE (makeSlot (0).isDiscrete());
}
} // namespace
