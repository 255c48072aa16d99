#include "ui/face/PhysicalKeys.h"

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/X11Keyboard.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
struct KeyRow
{
    int scanCode; ///< PC set 1, 0 for keys without one in the position table
    int x11KeyCode; ///< evdev code + 8
    int fallbackKeySym; ///< what the US layout types there
};

// clang-format off
constexpr std::array<KeyRow, 67> keyTable { {
    // Z X C V B N M , . /
    { 0x2C, 0x2C + 8, 'z' }, { 0x2D, 0x2D + 8, 'x' }, { 0x2E, 0x2E + 8, 'c' }, { 0x2F, 0x2F + 8, 'v' },
    { 0x30, 0x30 + 8, 'b' }, { 0x31, 0x31 + 8, 'n' }, { 0x32, 0x32 + 8, 'm' }, { 0x33, 0x33 + 8, ',' },
    { 0x34, 0x34 + 8, '.' }, { 0x35, 0x35 + 8, '/' },
    // Q W E R T Y U I O P
    { 0x10, 0x10 + 8, 'q' }, { 0x11, 0x11 + 8, 'w' }, { 0x12, 0x12 + 8, 'e' }, { 0x13, 0x13 + 8, 'r' },
    { 0x14, 0x14 + 8, 't' }, { 0x15, 0x15 + 8, 'y' }, { 0x16, 0x16 + 8, 'u' }, { 0x17, 0x17 + 8, 'i' },
    { 0x18, 0x18 + 8, 'o' }, { 0x19, 0x19 + 8, 'p' },
    // A S D F G H J K L ;
    { 0x1E, 0x1E + 8, 'a' }, { 0x1F, 0x1F + 8, 's' }, { 0x20, 0x20 + 8, 'd' }, { 0x21, 0x21 + 8, 'f' },
    { 0x22, 0x22 + 8, 'g' }, { 0x23, 0x23 + 8, 'h' }, { 0x24, 0x24 + 8, 'j' }, { 0x25, 0x25 + 8, 'k' },
    { 0x26, 0x26 + 8, 'l' }, { 0x27, 0x27 + 8, ';' },
    // 1 .. 9, 0, -, =
    { 0x02, 0x02 + 8, '1' }, { 0x03, 0x03 + 8, '2' }, { 0x04, 0x04 + 8, '3' }, { 0x05, 0x05 + 8, '4' },
    { 0x06, 0x06 + 8, '5' }, { 0x07, 0x07 + 8, '6' }, { 0x08, 0x08 + 8, '7' }, { 0x09, 0x09 + 8, '8' },
    { 0x0A, 0x0A + 8, '9' }, { 0x0B, 0x0B + 8, '0' }, { 0x0C, 0x0C + 8, '-' }, { 0x0D, 0x0D + 8, '=' },
    // Space, Enter, Esc, Tab, Backspace, Caps Lock
    { 0, 65, 0x20 }, { 0, 36, 0xff0d }, { 0, 9, 0xff1b }, { 0, 23, 0xff09 }, { 0, 22, 0xff08 }, { 0, 66, 0xffe5 },
    // Left, Right, Up, Down
    { 0, 113, 0xff51 }, { 0, 114, 0xff53 }, { 0, 111, 0xff52 }, { 0, 116, 0xff54 },
    // numeric keypad 0 .. 9
    { 0, 90, 0xffb0 }, { 0, 87, 0xffb1 }, { 0, 88, 0xffb2 }, { 0, 89, 0xffb3 }, { 0, 83, 0xffb4 },
    { 0, 84, 0xffb5 }, { 0, 85, 0xffb6 }, { 0, 79, 0xffb7 }, { 0, 80, 0xffb8 }, { 0, 81, 0xffb9 },
    // keypad Enter, left Alt, right Alt, left Shift, right Shift
    { 0, 104, 0xff8d }, { 0, 64, 0xffe9 }, { 0, 108, 0xffea }, { 0, 50, 0xffe1 }, { 0, 62, 0xffe2 },
} };
// clang-format on

static_assert (keyTable.size() == static_cast<size_t> (keyNumber (PhysicalKey::none)));

const KeyRow* rowFor (int physicalKey)
{
    if (physicalKey < 0 || physicalKey >= static_cast<int> (keyTable.size()))
        return nullptr;
    return &keyTable[static_cast<size_t> (physicalKey)];
}

int keySymForCharacter (juce::juce_wchar character)
{
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return static_cast<int> (character);
    return 0x01000000 | static_cast<int> (character);
}

/** The C library's upper-casing follows the locale, and the program runs in the "C" one, where
    accented letters stay small; Latin-1's are moved up here, the rest left to the library. */
juce::String upperCased (const juce::String& text)
{
    juce::String result;
    for (auto character : text)
    {
        if (character >= 0xe0 && character <= 0xfe && character != 0xf7)
            character -= 0x20;
        else if (character == 0xff)
            character = 0x178;
        else
            character = juce::CharacterFunctions::toUpperCase (character);
        result += juce::String::charToString (character);
    }
    return result;
}

/** The lowest level of the layout at which some key types the keysym; -1 when none does. */
int lowestLevelTyping (const x11keyboard::LayoutSymbols& layout, std::uint32_t keySym)
{
    int lowest = -1;
    for (int keyCode = 0; keyCode < x11keyboard::LayoutSymbols::numKeyCodes; ++keyCode)
        for (int level = 0; level < x11keyboard::LayoutSymbols::numLevels; ++level)
            if (layout.at (keyCode, level) == keySym && (lowest < 0 || level < lowest))
                lowest = level;
    return lowest;
}
} // namespace

int physicalKeyFromNative (int x11KeyCode)
{
    if (x11KeyCode <= 0)
        return keyNumber (PhysicalKey::none);

    const auto found = std::find_if (keyTable.begin(), keyTable.end(),
                                     [x11KeyCode] (const KeyRow& row)
                                     { return row.x11KeyCode == x11KeyCode; });
    return found != keyTable.end() ? static_cast<int> (found - keyTable.begin()) : keyNumber (PhysicalKey::none);
}

int nativeKeyCodeForPhysicalKey (int physicalKey)
{
    const auto* row = rowFor (physicalKey);
    return row != nullptr ? row->x11KeyCode : 0;
}

bool isControlKeyCode (int x11KeyCode) { return x11KeyCode == 37 || x11KeyCode == 105; }

int physicalKeyFromScanCode (int scanCode)
{
    if (scanCode <= 0)
        return keyNumber (PhysicalKey::none);

    const auto found = std::find_if (keyTable.begin(), keyTable.end(),
                                     [scanCode] (const KeyRow& row)
                                     { return row.scanCode == scanCode; });
    return found != keyTable.end() ? static_cast<int> (found - keyTable.begin()) : keyNumber (PhysicalKey::none);
}

int scanCodeForPhysicalKey (int physicalKey)
{
    const auto* row = rowFor (physicalKey);
    return row != nullptr ? row->scanCode : 0;
}

int padKeyCode (int physicalKey)
{
    const auto* row = rowFor (physicalKey);
    if (row == nullptr)
        return 0;

    if (row->scanCode != 0)
    {
        const auto layout = x11keyboard::readLayoutSymbols();
        if (const auto keySym = layout.at (row->x11KeyCode, 0); keySym != 0)
            return static_cast<int> (keySym);
    }
    return row->fallbackKeySym;
}

int padKeyForKeyCode (int keyCode)
{
    const auto lower = [] (int code)
    { return static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code))); };
    // Read once for all eight keys: each read is a round trip to the server.
    const auto layout = x11keyboard::readLayoutSymbols();
    for (int key = 0; key < numPadKeys; ++key)
    {
        const auto* row = rowFor (key);
        if (row == nullptr)
            continue;
        auto keySym = row->scanCode != 0 ? static_cast<int> (layout.at (row->x11KeyCode, 0)) : 0;
        if (keySym == 0)
            keySym = row->fallbackKeySym;
        if (keySym != 0 && lower (keySym) == lower (keyCode))
            return key;
    }
    return -1;
}

juce::String characterForVirtualKey (int virtualKey)
{
    juce::juce_wchar character = 0;

    if ((virtualKey >= 0x20 && virtualKey <= 0x7e) || (virtualKey >= 0xa0 && virtualKey <= 0xff))
        character = static_cast<juce::juce_wchar> (virtualKey);
    else if ((virtualKey & 0xff000000) == 0x01000000)
        character = static_cast<juce::juce_wchar> (virtualKey & 0x00ffffff);
    else if (virtualKey >= 0xffb0 && virtualKey <= 0xffb9) // keypad digits
        character = static_cast<juce::juce_wchar> ('0' + (virtualKey - 0xffb0));
    else if (virtualKey == 0x20ac)
        character = 0x20ac;
    else
    {
        // Dead keys type their accent once the next key comes; the label shows the accent.
        switch (virtualKey)
        {
            case 0xfe50: character = '`'; break;
            case 0xfe51: character = 0xb4; break;
            case 0xfe52: character = '^'; break;
            case 0xfe53: character = '~'; break;
            case 0xfe54: character = 0xaf; break;
            case 0xfe57: character = 0xa8; break;
            case 0xfe58: character = 0x2da; break;
            case 0xfe5b: character = 0xb8; break;
            default: break;
        }
    }

    if (character < 32)
        return {};
    return juce::String::charToString (character);
}

juce::String physicalKeyCaption (int physicalKey)
{
    const int virtualKey = padKeyCode (physicalKey);
    if (virtualKey == 0)
        return {};

    // The space character would make a blank label; the name reads.
    if (const auto text = characterForVirtualKey (virtualKey); text.trim().isNotEmpty())
        return upperCased (text);

    switch (static_cast<PhysicalKey> (physicalKey))
    {
        case PhysicalKey::space: return "Space";
        case PhysicalKey::enter: return "Enter";
        case PhysicalKey::escape: return "Esc";
        case PhysicalKey::tab: return "Tab";
        case PhysicalKey::backspace: return "Backspace";
        case PhysicalKey::left: return juce::String::charToString (0x2190);
        case PhysicalKey::right: return juce::String::charToString (0x2192);
        case PhysicalKey::up: return juce::String::charToString (0x2191);
        case PhysicalKey::down: return juce::String::charToString (0x2193);
        case PhysicalKey::leftAlt: return "Alt";
        case PhysicalKey::rightAlt: return layoutHasAltGr() ? "AltGr" : "Alt";
        default: return {};
    }
}

bool layoutHasAltGr()
{
    const auto layout = x11keyboard::readLayoutSymbols();
    if (layout.isEmpty())
        return false;

    // Levels 0 and 1 are plain and Shift; a character first found at level 2 or 3 needs AltGr.
    for (const juce::juce_wchar character : { 0x40, 0x5c, 0x7c, 0x7b, 0x7d, 0x5b, 0x5d, 0x7e, 0x23, 0x20ac })
    {
        int level = lowestLevelTyping (layout, static_cast<std::uint32_t> (keySymForCharacter (character)));
        if (character == 0x20ac)
        {
            const int named = lowestLevelTyping (layout, 0x20ac);
            if (named >= 0 && (level < 0 || named < level))
                level = named;
        }
        if (level >= 2)
            return true;
    }
    return false;
}

bool isPhysicalKeyDown (int physicalKey)
{
    const int keyCode = nativeKeyCodeForPhysicalKey (physicalKey);
    if (keyCode == 0)
        return false;

    x11keyboard::Keymap keys {};
    return keyboardStateSource().readKeymap (keys) && KeyboardStateSource::isKeyCodeDown (keys, keyCode);
}
