/*
 * Checks the text shown for a physical key code. Named keys have fixed labels, while letter keys
 * and right Alt depend on the keyboard layout of the machine running the test, so for those it
 * checks the form or asks for the layout first. Codes that stand for no key give an empty label.
 */
#include "ui/lcd/PhysicalKeyLabel.h"

#include "ui/face/PhysicalKeys.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (PhysicalKeyLabel, NamedKeysReadAsTheTablePrintsThemAndLettersAsTheLayoutTypesThem)
{
    struct Case
    {
        PhysicalKey key;
        const char* label;
    };
    // Both Enter keys share one label, whereas a numpad digit carries "NUM" to tell it from the
    // main row.
    const Case cases[] = {
        { PhysicalKey::digit5, "5" },
        { PhysicalKey::digit0, "0" },
        { PhysicalKey::space, "SPACE" },
        { PhysicalKey::enter, "ENTER" },
        { PhysicalKey::numpadEnter, "ENTER" },
        { PhysicalKey::escape, "ESC" },
        { PhysicalKey::tab, "TAB" },
        { PhysicalKey::backspace, "BKSP" },
        { PhysicalKey::capsLock, "CAPS" },
        { PhysicalKey::numpad4, "NUM 4" },
        { PhysicalKey::leftAlt, "L ALT" },
        { PhysicalKey::leftShift, "L SHIFT" },
        { PhysicalKey::rightShift, "R SHIFT" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (physicalKeyLabel (keyNumber (c.key)), juce::String (c.label)) << keyNumber (c.key);
    EXPECT_EQ (physicalKeyLabel (keyNumber (PhysicalKey::rightAlt)), layoutHasAltGr() ? "ALT GR" : "R ALT");
    // 0x2190 is the Unicode left arrow.
    EXPECT_EQ (physicalKeyLabel (keyNumber (PhysicalKey::left)), juce::String::charToString (0x2190));

    // A letter key prints what it types, upper case; Z..comma are letters on every layout.
    for (const auto key : { PhysicalKey::z, PhysicalKey::q, PhysicalKey::a })
    {
        const auto label = physicalKeyLabel (keyNumber (key));
        // Stops at a label of any other length, since an empty one would pass the upper case check
        // below.
        ASSERT_EQ (label.length(), 1) << keyNumber (key);
        EXPECT_EQ (label, label.toUpperCase());
    }
    for (const auto code : { -1, keyNumber (PhysicalKey::none), 500 })
        EXPECT_TRUE (physicalKeyLabel (code).isEmpty()) << code;
}
} // namespace tulo::test
