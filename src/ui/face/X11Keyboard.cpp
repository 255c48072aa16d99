#include "ui/face/X11Keyboard.h"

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

    /** A window may vanish between asking for the focus and walking up from it; Xlib's default
    handler would end the process on that BadWindow. */
    class ScopedErrorTrap
    {
    public:
        explicit ScopedErrorTrap (Display* d) : display (d) { previous = XSetErrorHandler (&ignore); }

        ~ScopedErrorTrap()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }

    private:
        static int ignore (Display*, XErrorEvent*) { return 0; }

        Display* display;
        XErrorHandler previous = nullptr;
    };

    ::Window topLevelOf (Display* display, ::Window window)
    {
        for (int depth = 0; window != 0 && depth < 64; ++depth)
        {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree (children);
            if (parent == 0 || parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    /** Follows the keyboard state's events once asked to; the lock before each change is the
    lock after the one before it. */
    bool readLockState (Display* display, bool& locked)
    {
        XkbStateRec state {};
        if (XkbGetState (display, XkbUseCoreKbd, &state) != Success)
            return false;
        locked = (state.locked_mods & LockMask) != 0;
        return true;
    }

    class LockWatch
    {
    public:
        static LockWatch& get()
        {
            static LockWatch watch;
            return watch;
        }

        bool take (Display* display, int keyCode, std::vector<CapsLockKeyChange>& changes)
        {
            if (! started)
            {
                started = true;
                available = start (display);
            }
            if (! available)
                return false;

            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                if (event.type != eventBase)
                    continue;
                const auto& xkb = reinterpret_cast<const XkbEvent&> (event);
                if (xkb.any.xkb_type != XkbStateNotify)
                    continue;
                const bool lockedAfter = (xkb.state.locked_mods & LockMask) != 0;
                if (xkb.state.keycode == keyCode && (xkb.state.event_type == KeyPress || xkb.state.event_type == KeyRelease))
                    changes.push_back ({ xkb.state.event_type == KeyPress, locked });
                locked = lockedAfter;
            }
            return true;
        }

    private:
        bool start (Display* display)
        {
            int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
            if (! XkbQueryExtension (display, &opcode, &eventBase, &error, &major, &minor))
                return false;
            constexpr unsigned long details = XkbModifierStateMask | XkbModifierBaseMask | XkbModifierLockMask;
            if (! XkbSelectEventDetails (display, XkbUseCoreKbd, XkbStateNotify, details, details))
                return false;
            return readLockState (display, locked);
        }

        bool started = false;
        bool available = false;
        int eventBase = -1;
        bool locked = false;
    };
} // namespace

bool readKeymap (Keymap& keys)
{
    auto* display = Connection::get();
    if (display == nullptr)
        return false;

    char raw[32] = {};
    XQueryKeymap (display, raw);
    std::transform (std::begin (raw), std::end (raw), keys.begin(),
                    [] (char byte)
                    { return static_cast<std::uint8_t> (byte); });
    return true;
}

std::uint32_t LayoutSymbols::at (int keyCode, int level) const
{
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

    XkbStateRec state {};
    XkbGetState (display, XkbUseCoreKbd, &state);

    layout.symbols.assign (LayoutSymbols::numKeyCodes, {});
    for (int keyCode = xkb->min_key_code; keyCode <= xkb->max_key_code; ++keyCode)
    {
        const int groups = XkbKeyNumGroups (xkb, keyCode);
        if (groups <= 0)
            continue;

        // A key with fewer groups than the one in use wraps, as the server does by default.
        const int group = state.group % groups;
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
    const auto status = XInternAtoms (display, names, count, False, atoms);
    XSync (display, False);
    return status != 0;
}

bool focusIsInTopLevelOf (const std::vector<unsigned long>& windows)
{
    auto* display = Connection::get();
    if (display == nullptr || windows.empty())
        return false;

    ScopedErrorTrap trap (display);

    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    if (focus == None)
        return false;

    ::Window focusTop = 0;
    if (focus == PointerRoot)
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        focusTop = child;
    }
    else
    {
        focusTop = topLevelOf (display, focus);
    }

    if (focusTop == 0)
        return false;

    return std::any_of (windows.begin(), windows.end(),
                        [&] (unsigned long window)
                        { return topLevelOf (display, window) == focusTop; });
}

bool takeCapsLockKeyChanges (int keyCode, std::vector<CapsLockKeyChange>& changes)
{
    auto* display = Connection::get();
    return display != nullptr && LockWatch::get().take (display, keyCode, changes);
}

bool readCapsLock (bool& locked)
{
    auto* display = Connection::get();
    return display != nullptr && readLockState (display, locked);
}

bool setCapsLock (bool locked)
{
    auto* display = Connection::get();
    if (display == nullptr)
        return false;
    const bool sent = XkbLockModifiers (display, XkbUseCoreKbd, LockMask, locked ? LockMask : 0) != 0;
    XFlush (display);
    return sent;
}

bool giveFocusTo (unsigned long window)
{
    auto* display = Connection::get();
    if (display == nullptr || window == 0)
        return false;
    ScopedErrorTrap trap (display);
    XSetInputFocus (display, static_cast<::Window> (window), RevertToParent, CurrentTime);
    return true;
}
} // namespace x11keyboard
