#include "ui/face/PhysicalKeys.h"

#include <gtest/gtest.h>

TEST (PhysicalKeys, XKeyCodesGiveTheirPositions)
{
    struct Case
    {
        int x11KeyCode;
        PhysicalKey expected;
    };
    const Case cases[] = {
        { 52, PhysicalKey::z },
        { 59, PhysicalKey::comma },
        { 61, PhysicalKey::slash },
        { 24, PhysicalKey::q },
        { 33, PhysicalKey::p },
        { 38, PhysicalKey::a },
        { 47, PhysicalKey::semicolon },
        { 10, PhysicalKey::digit1 },
        { 19, PhysicalKey::digit0 },
        { 20, PhysicalKey::minus },
        { 21, PhysicalKey::equals },
        { 65, PhysicalKey::space },
        { 36, PhysicalKey::enter },
        { 104, PhysicalKey::numpadEnter },
        { 9, PhysicalKey::escape },
        { 23, PhysicalKey::tab },
        { 22, PhysicalKey::backspace },
        { 66, PhysicalKey::capsLock },
        { 113, PhysicalKey::left },
        { 114, PhysicalKey::right },
        { 111, PhysicalKey::up },
        { 116, PhysicalKey::down },
        { 90, PhysicalKey::numpad0 },
        { 87, PhysicalKey::numpad1 },
        { 81, PhysicalKey::numpad9 },
        { 64, PhysicalKey::leftAlt },
        { 108, PhysicalKey::rightAlt },
        { 50, PhysicalKey::leftShift },
        { 62, PhysicalKey::rightShift },
        // F1, Insert, Home, right Ctrl, nothing: keys the machine does not use
        { 67, PhysicalKey::none },
        { 118, PhysicalKey::none },
        { 110, PhysicalKey::none },
        { 105, PhysicalKey::none },
        { 0, PhysicalKey::none },
        { -3, PhysicalKey::none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (physicalKeyFromNative (c.x11KeyCode), keyNumber (c.expected)) << "key code " << c.x11KeyCode;

    for (int key = 0; key < keyNumber (PhysicalKey::none); ++key)
        EXPECT_EQ (physicalKeyFromNative (nativeKeyCodeForPhysicalKey (key)), key) << "key " << key;
    EXPECT_EQ (nativeKeyCodeForPhysicalKey (keyNumber (PhysicalKey::none)), 0);
}

TEST (PhysicalKeys, ScanCodesCoverTheFirstFortyTwoPositions)
{
    EXPECT_EQ (scanCodeForPhysicalKey (keyNumber (PhysicalKey::z)), 0x2C);
    EXPECT_EQ (scanCodeForPhysicalKey (keyNumber (PhysicalKey::q)), 0x10);
    EXPECT_EQ (scanCodeForPhysicalKey (keyNumber (PhysicalKey::a)), 0x1E);
    EXPECT_EQ (scanCodeForPhysicalKey (keyNumber (PhysicalKey::digit1)), 0x02);
    EXPECT_EQ (scanCodeForPhysicalKey (keyNumber (PhysicalKey::equals)), 0x0D);

    for (int key = 0; key <= keyNumber (PhysicalKey::equals); ++key)
    {
        EXPECT_EQ (physicalKeyFromScanCode (scanCodeForPhysicalKey (key)), key) << "key " << key;
        // The X server's key codes are the scan codes moved up by eight.
        EXPECT_EQ (nativeKeyCodeForPhysicalKey (key), scanCodeForPhysicalKey (key) + 8) << "key " << key;
    }
    for (int key = keyNumber (PhysicalKey::space); key <= keyNumber (PhysicalKey::none) + 1; ++key)
        EXPECT_EQ (scanCodeForPhysicalKey (key), 0) << "key " << key;

    for (const int unused : { 0, 0x01, 0x0E, 0x1C, 0x39, 0x3B, -1 })
        EXPECT_EQ (physicalKeyFromScanCode (unused), keyNumber (PhysicalKey::none)) << "scan code " << unused;
}

TEST (PhysicalKeys, KeySymsTypeTheirCharacters)
{
    struct Case
    {
        int keySym;
        const char* expected; // UTF-8
    };
    const Case cases[] = {
        { 'q', "q" },
        { ',', "," },
        { 0xe9, "\xc3\xa9" }, // é, French top row
        { 0x01000000 | 0x20ac, "\xe2\x82\xac" }, // a Unicode keysym: €
        { 0x20ac, "\xe2\x82\xac" }, // the named euro sign
        { 0xfe52, "^" }, // a dead circumflex shows its accent
        { 0xffb5, "5" }, // keypad 5
        { 0xff0d, "" }, // Return types a control character
        { 0xffe1, "" }, // Shift types nothing
        { 0, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (characterForVirtualKey (c.keySym), juce::String::fromUTF8 (c.expected)) << "keysym " << c.keySym;
}
