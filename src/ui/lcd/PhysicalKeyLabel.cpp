/*
 * Finds a key's caption by trying the cheapest source first: digit and numpad runs by arithmetic,
 * named keys by a switch, then the character the layout types, and last a fixed US table.
 */
#include "ui/lcd/PhysicalKeyLabel.h"

#include "ui/face/PhysicalKeys.h"

namespace tulo
{
juce::String physicalKeyLabel (int key)
{
    if (key < 0 || key >= keyNumber (PhysicalKey::none))
        return {};
    const auto code = static_cast<PhysicalKey> (key);
    // Relies on digit1 to digit9 being consecutive codes: the one three after digit1 gives "4".
    if (code >= PhysicalKey::digit1 && code <= PhysicalKey::digit9)
        return juce::String (key - keyNumber (PhysicalKey::digit1) + 1);
    if (code >= PhysicalKey::numpad0 && code <= PhysicalKey::numpad9)
        return "NUM " + juce::String (key - keyNumber (PhysicalKey::numpad0));
    switch (code)
    {
        // digit0 has its own case because the digit arithmetic above covers only 1 to 9.
        case PhysicalKey::digit0: return "0";
        case PhysicalKey::space: return "SPACE";
        case PhysicalKey::enter:
        case PhysicalKey::numpadEnter: return "ENTER";
        case PhysicalKey::escape: return "ESC";
        case PhysicalKey::tab: return "TAB";
        case PhysicalKey::backspace: return "BKSP";
        case PhysicalKey::capsLock: return "CAPS";
        case PhysicalKey::left: return juce::String::charToString (0x2190);
        case PhysicalKey::right: return juce::String::charToString (0x2192);
        case PhysicalKey::up: return juce::String::charToString (0x2191);
        case PhysicalKey::down: return juce::String::charToString (0x2193);
        case PhysicalKey::leftAlt: return "L ALT";
        case PhysicalKey::rightAlt: return layoutHasAltGr() ? "ALT GR" : "R ALT";
        case PhysicalKey::leftShift: return "L SHIFT";
        case PhysicalKey::rightShift: return "R SHIFT";
        default: break;
    }
    // The character the key types in the current layout, else the US keyboard's.
    if (const auto typed = characterForVirtualKey (padKeyCode (key)); typed.trim().isNotEmpty())
        return typed.toUpperCase();
    // The key code is the index here, so the string must keep the enum's order: code 0 gives "Z",
    // code 10 gives "Q". Codes past its end get an empty label.
    static const juce::String usKeys ("ZXCVBNM,./QWERTYUIOPASDFGHJKL;1234567890-=");
    return key < usKeys.length() ? usKeys.substring (key, key + 1) : juce::String();
}
} // namespace tulo
