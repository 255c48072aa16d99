#pragma once

#include <array>
#include <cstdint>
#include <vector>

/** The keyboard as this process's own connection to the X server sees it. Kept apart from the
    framework's headers because Xlib's macros (KeyPress, None, Bool) clash with them. Message
    thread only: the connection is not shared with the framework's and is not locked. */
namespace x11keyboard
{
/** XQueryKeymap's bit vector: bit k % 8 of byte k / 8 is X key code k. */
using Keymap = std::array<std::uint8_t, 32>;

/** False without a display (the connection is tried once). */
bool readKeymap (Keymap& keys);

/** The keysyms of every key code at each level of the layout group in use now, read fresh from
    the server so a layout switched a moment ago counts; empty without a display or XKB.
    Index: [key code][level], 0 where a level has no symbol. */
struct LayoutSymbols
{
    static constexpr int numKeyCodes = 256;
    static constexpr int numLevels = 4;
    std::vector<std::array<std::uint32_t, numLevels>> symbols;

    bool isEmpty() const { return symbols.empty(); }
    std::uint32_t at (int keyCode, int level) const;
};

LayoutSymbols readLayoutSymbols();

/** Makes sure the server knows the window-manager atoms the framework reads and writes on its
    windows. The framework looks them up only if they exist, at its start, and then uses a missing
    one as is: without a window manager every check whether a window is minimised (each
    isShowing) asks for the property "None" and the server answers BadAtom. Interned on this
    process's own connection, which stays open, so they last until the process ends. Call
    before the framework opens its display; false without a display. */
bool internWindowManagerAtoms();

/** True when the window with the keyboard focus (or, with focus following the pointer, the window
    under it) shares its top-level window with one of the given windows. */
bool focusIsInTopLevelOf (const std::vector<unsigned long>& windows);

/** The one of the given windows the keyboard's keys go to now: the one holding the window with
    the focus, or else the only one inside the top-level window that has it; 0 for none, or when
    that top-level window holds several and none has the focus itself. */
unsigned long focusedWindowAmong (const std::vector<unsigned long>& windows);

/** Caps Lock's lock (XKB's locked modifiers); false without a display or XKB. */
bool readCapsLock (bool& locked);

/** Sets Caps Lock's lock on the server; false without a display or XKB. */
bool setCapsLock (bool locked);

/** Gives the keyboard focus to the window now. The framework's own request carries the time of
    the window's last user event, which the server ignores when the focus moved since (another
    window's box closed, a tool set it): this one carries the server's current time. False
    without a display. */
bool giveFocusTo (unsigned long window);
} // namespace x11keyboard
