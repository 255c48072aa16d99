/*
 * Reads and sets keyboard state over one X connection that all the functions here share. Each
 * takes the display from Connection::get() and returns false, zero or an empty result when there
 * is none. Nothing here listens for events: the readers ask the server at the time of the call.
 * Focus calls that name windows run under an error trap, since a window may vanish meanwhile.
 */
#include "ui/face/X11Keyboard.h"

#include "ui/face/X11Support.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace x11keyboard
{
namespace
{
    /** The process's own connection, opened on first use and kept; a failed open is not retried, so
    a machine without a display pays for it once. */
    class Connection
    {
    public:
        static Display* get()
        {
            // Built on the first call and closed at process exit; a null display is kept just the
            // same.
            static Connection connection;
            return connection.display;
        }

        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

    private:
        Connection() : display (XOpenDisplay (nullptr)) {}

        Display* display;
    };
} // namespace

bool readKeymap (Keymap& keys)
{
    auto* display = Connection::get();
    if (display == nullptr)
        return false;

    char raw[32] = {};
    XQueryKeymap (display, raw);
    // char may be signed, so each byte is cast to keep its bits: key code 38 is bit 6 of byte 4.
    std::transform (std::begin (raw), std::end (raw), keys.begin(),
                    [] (char byte)
                    { return static_cast<std::uint8_t> (byte); });
    return true;
}

std::uint32_t LayoutSymbols::at (int keyCode, int level) const
{
    // An empty table has size 0, so every lookup in it gives 0.
    if (keyCode < 0 || keyCode >= static_cast<int> (symbols.size()) || level < 0 || level >= numLevels)
        return 0;
    return symbols[static_cast<size_t> (keyCode)][static_cast<size_t> (level)];
}

LayoutSymbols readLayoutSymbols()
{
    LayoutSymbols layout;
    auto* display = Connection::get();
    if (display == nullptr)
        return layout;

    auto* xkb = XkbGetMap (display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr)
        return layout;

    // Zeroed first, so group 0 is used if the state can't be read.
    XkbStateRec state {};
    XkbGetState (display, XkbUseCoreKbd, &state);

    // X key codes fit in 8 bits, so 256 rows let max_key_code index without a check; codes the
    // keyboard lacks stay 0.
    layout.symbols.assign (LayoutSymbols::numKeyCodes, {});
    for (int keyCode = xkb->min_key_code; keyCode <= xkb->max_key_code; ++keyCode)
    {
        // Keys without symbols have no groups; skipping them also keeps the modulo below from
        // dividing by zero.
        const int groups = XkbKeyNumGroups (xkb, keyCode);
        if (groups <= 0)
            continue;

        // A key with fewer groups than the one in use wraps, as the server does by default.
        const int group = state.group % groups;
        // A key with eight levels is cut to four; one with a single level leaves levels 1 to 3 at
        // 0.
        const int width = std::min (static_cast<int> (XkbKeyGroupWidth (xkb, keyCode, group)),
                                    LayoutSymbols::numLevels);
        for (int level = 0; level < width; ++level)
            layout.symbols[static_cast<size_t> (keyCode)][static_cast<size_t> (level)] =
                static_cast<std::uint32_t> (XkbKeySymEntry (xkb, keyCode, level, group));
    }

    XkbFreeKeyboard (xkb, 0, True);
    return layout;
}

bool internWindowManagerAtoms()
{
    auto* display = Connection::get();
    if (display == nullptr)
        return false;

    // Those the framework takes only when present; a window manager would create them.
    char* names[] = { const_cast<char*> ("WM_PROTOCOLS"), const_cast<char*> ("WM_TAKE_FOCUS"),
                      const_cast<char*> ("WM_DELETE_WINDOW"), const_cast<char*> ("_NET_WM_PING"),
                      const_cast<char*> ("WM_CHANGE_STATE"), const_cast<char*> ("WM_STATE"),
                      const_cast<char*> ("_NET_WM_WINDOW_TYPE"), const_cast<char*> ("_NET_WM_STATE"),
                      const_cast<char*> ("_NET_WM_STATE_HIDDEN") };
    constexpr int count = static_cast<int> (sizeof (names) / sizeof (names[0]));
    Atom atoms[count] = {};
    // False for only_if_exists makes the server create the missing atoms rather than return None
    // for them.
    const auto status = XInternAtoms (display, names, count, False, atoms);
    XSync (display, False);
    return status != 0;
}

bool focusIsInTopLevelOf (const std::vector<unsigned long>& windows)
{
    auto* display = Connection::get();
    return display != nullptr && detail::focusIsInTopLevelOf (display, windows);
}

unsigned long focusedWindowAmong (const std::vector<unsigned long>& windows)
{
    auto* display = Connection::get();
    if (display == nullptr || windows.empty())
        return 0;
    // Must outlive the queries below: its destructor syncs, so their late errors still reach the
    // ignoring handler.
    detail::ScopedErrorTrap trap (display);
    return detail::focusedAmong (display, detail::readFocus (display), windows);
}

bool readCapsLock (bool& locked)
{
    auto* display = Connection::get();
    return display != nullptr && detail::readLockState (display, locked);
}

bool setCapsLock (bool locked)
{
    auto* display = Connection::get();
    if (display == nullptr)
        return false;
    // LockMask as the affected mask limits the change to Caps Lock; other locked modifiers, such
    // as Num Lock, keep their state.
    const bool sent = XkbLockModifiers (display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0) != 0;
    // The request waits in Xlib's output buffer, and no reply is read here that would push it out.
    XFlush (display);
    return sent;
}

bool giveFocusTo (unsigned long window)
{
    auto* display = Connection::get();
    if (display == nullptr || window == 0)
        return false;
    // Its closing sync also sends the focus request. A refusal, as for an unmapped window, is
    // swallowed, so true means asked, not focused.
    detail::ScopedErrorTrap trap (display);
    XSetInputFocus (display, static_cast<::Window> (window), RevertToParent, CurrentTime);
    return true;
}
} // namespace x11keyboard
