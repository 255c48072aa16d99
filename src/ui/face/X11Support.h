#pragma once

// Xlib helpers shared by the files that hold a connection of their own to the X server. Only
// those files include this header: Xlib's macros (KeyPress, None, Bool) clash with the
// framework's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace x11keyboard::detail
{
/** A window may vanish between asking about it and using it; Xlib's default handler would end
    the process on that BadWindow. The handler is the process's, so the trap is short. */
class ScopedErrorTrap
{
public:
    explicit ScopedErrorTrap (Display* d) : display (d) { previous = XSetErrorHandler (&ignore); }

    ~ScopedErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    ScopedErrorTrap (const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator= (const ScopedErrorTrap&) = delete;

private:
    static int ignore (Display*, XErrorEvent*) { return 0; }

    Display* display;
    XErrorHandler previous = nullptr;
};

/** The child of the root window that holds the window (the window manager's frame where there is
    one); 0 when the window is gone. */
inline ::Window topLevelOf (Display* display, ::Window window)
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

/** The windows under the pointer, from the root's child down to the deepest; call inside a
    ScopedErrorTrap. */
inline std::vector<::Window> windowsUnderPointer (Display* display)
{
    std::vector<::Window> path;
    ::Window under = DefaultRootWindow (display);
    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (! XQueryPointer (display, under, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == 0)
            break;
        path.push_back (child);
        under = child;
    }
    return path;
}

/** Where the keyboard's keys go now. */
struct FocusNow
{
    ::Window window = 0; ///< the focus window, or with focus following the pointer the deepest one under it; 0 for none
    ::Window topLevel = 0; ///< 0 for none
    bool followsPointer = false; ///< the focus is PointerRoot: keys go to the window under the pointer
};

/** Asks the server; call inside a ScopedErrorTrap. */
inline FocusNow readFocus (Display* display)
{
    FocusNow now;
    ::Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    if (focus == None)
        return now;

    if (focus == PointerRoot)
    {
        now.followsPointer = true;
        const auto path = windowsUnderPointer (display);
        now.topLevel = path.empty() ? 0 : path.front();
        now.window = path.empty() ? 0 : path.back();
        return now;
    }
    now.window = focus;
    now.topLevel = topLevelOf (display, focus);
    return now;
}

/** The one of the windows that holds the window (itself or an ancestor); 0 for none. Call inside
    a ScopedErrorTrap. */
inline ::Window holderAmong (Display* display, ::Window window, const std::vector<unsigned long>& windows)
{
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        if (std::find (windows.begin(), windows.end(), window) != windows.end())
            return window;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return 0;
        window = parent;
    }
    return 0;
}

/** The one of the windows the keys go to: the one that holds the focus window, or else the only
    one inside the top-level window with the focus (a host may keep the focus on its own window
    around an editor). 0 when none does, or when the top-level window holds several and none of
    them has the focus itself: then no one of them can be told. Call inside a ScopedErrorTrap. */
inline ::Window focusedAmong (Display* display, const FocusNow& focus, const std::vector<unsigned long>& windows)
{
    if (focus.topLevel == 0)
        return 0;
    if (const auto holder = holderAmong (display, focus.window, windows))
        return holder;
    ::Window only = 0;
    for (const auto window : windows)
        if (topLevelOf (display, static_cast<::Window> (window)) == focus.topLevel)
        {
            if (only != 0)
                return 0;
            only = static_cast<::Window> (window);
        }
    return only;
}

/** True when the window with the keyboard focus (or, with focus following the pointer, the window
    under it) shares its top-level window with one of the given windows. */
inline bool focusIsInTopLevelOf (Display* display, const std::vector<unsigned long>& windows)
{
    if (windows.empty())
        return false;
    ScopedErrorTrap trap (display);
    const auto focusTop = readFocus (display).topLevel;
    return focusTop != 0
           && std::any_of (windows.begin(), windows.end(), [&] (unsigned long window)
                           { return topLevelOf (display, static_cast<::Window> (window)) == focusTop; });
}
/** Caps Lock's lock as XKB's locked modifiers hold it; false without XKB. */
inline bool readLockState (Display* display, bool& locked)
{
    XkbStateRec state {};
    if (XkbGetState (display, XkbUseCoreKbd, &state) != Success)
        return false;
    locked = (state.locked_mods & LockMask) != 0;
    return true;
}
} // namespace x11keyboard::detail
