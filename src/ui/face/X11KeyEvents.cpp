#include "ui/face/X11KeyEvents.h"

#include "ui/face/X11Support.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <memory>

namespace x11keyboard
{
namespace
{
    /** One stream holds everything a key change is judged by, so each is judged as it was when
        it happened: XInput2's raw key events (sent for every key, whatever window has the focus),
        XKB's lock state, and the focus events of the top-level windows that hold ours. After a
        change of focus or of our windows the focus is read again from the server, so a missed
        or misread event is mended at once. */
    class KeyEventStream
    {
    public:
        /** Opens the connection and starts listening; nullptr without a display or the extensions. */
        static std::unique_ptr<KeyEventStream> open()
        {
            std::unique_ptr<KeyEventStream> stream (new KeyEventStream());
            return stream->display != nullptr ? std::move (stream) : nullptr;
        }

        ~KeyEventStream()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        KeyEventStream (const KeyEventStream&) = delete;
        KeyEventStream& operator= (const KeyEventStream&) = delete;

        void take (const std::vector<unsigned long>& windows, std::vector<KeyChange>& changes)
        {
            // What came before our windows changed is judged by the windows it came with.
            drain (changes);
            auto sorted = std::vector<::Window> (windows.begin(), windows.end());
            std::sort (sorted.begin(), sorted.end());
            if (sorted != ours)
            {
                ours = std::move (sorted);
                refreshDue = true;
            }
            if (std::exchange (refreshDue, false))
            {
                refresh();
                drain (changes);
            }
        }

    private:
        struct TopLevel
        {
            ::Window window;
            bool focused;
            std::vector<::Window> holds; ///< ours inside it
        };

        KeyEventStream() : display (XOpenDisplay (nullptr))
        {
            if (display != nullptr && ! (startRawKeys() && startLockState()))
            {
                XCloseDisplay (display);
                display = nullptr;
            }
        }

        bool startRawKeys()
        {
            int event = 0, error = 0;
            if (! XQueryExtension (display, "XInputExtension", &xiOpcode, &event, &error))
                return false;
            // 2.1 and later send raw events whatever grab is active.
            int major = 2, minor = 2;
            if (XIQueryVersion (display, &major, &minor) != Success)
                return false;

            unsigned char bits[XIMaskLen (XI_LASTEVENT)] = {};
            XISetMask (bits, XI_RawKeyPress);
            XISetMask (bits, XI_RawKeyRelease);
            // The master keyboard: one event per key change, whichever device made it.
            XIEventMask mask { XIAllMasterDevices, static_cast<int> (sizeof (bits)), bits };
            return XISelectEvents (display, DefaultRootWindow (display), &mask, 1) == Success;
        }

        bool startLockState()
        {
            int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
            if (! XkbQueryExtension (display, &opcode, &xkbEventBase, &error, &major, &minor))
                return false;
            if (! XkbSelectEventDetails (display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask))
                return false;
            return detail::readLockState (display, locked);
        }

        void drain (std::vector<KeyChange>& changes)
        {
            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                if (event.type == GenericEvent && event.xcookie.extension == xiOpcode)
                    readRawKey (event.xcookie, changes);
                else if (event.type == xkbEventBase)
                    readLock (reinterpret_cast<const XkbEvent&> (event));
                else if (event.type == FocusIn || event.type == FocusOut)
                    readFocusChange (event.xfocus);
                else if (event.type == EnterNotify || event.type == LeaveNotify)
                    readCrossing (event.xcrossing);
                else if (event.type == ReparentNotify || event.type == UnmapNotify || event.type == DestroyNotify)
                    refresh(); // the top-level window holding ours may have changed: the keys after it go by the new one
            }
        }

        void readRawKey (XGenericEventCookie& cookie, std::vector<KeyChange>& changes)
        {
            if (! XGetEventData (display, &cookie))
                return;
            if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease)
            {
                const auto& raw = *static_cast<const XIRawEvent*> (cookie.data);
                const auto focused = isFocused();
                changes.push_back ({ raw.detail, cookie.evtype == XI_RawKeyPress, focused, locked, focused ? focusedWindow() : 0 });
            }
            XFreeEventData (display, &cookie);
        }

        void readLock (const XkbEvent& xkb)
        {
            if (xkb.any.xkb_type == XkbStateNotify)
                locked = (xkb.state.locked_mods & LockMask) != 0;
        }

        void readFocusChange (const XFocusChangeEvent& change)
        {
            // Into the window or anything inside it; out of it unless only into a window inside it.
            const auto into = change.type == FocusIn;
            const auto left = ! into && change.detail != NotifyInferior;
            auto known = false;
            if (std::find (ours.begin(), ours.end(), change.window) != ours.end())
            {
                known = true;
                if (into && change.detail != NotifyPointer)
                    focusedOurs = change.window;
                else if (left && focusedOurs == change.window)
                    focusedOurs = 0;
            }
            const auto top = std::find_if (topLevels.begin(), topLevels.end(), [&] (const TopLevel& t)
                                           { return t.window == change.window; });
            if (top != topLevels.end())
            {
                known = true;
                if (into)
                    top->focused = true;
                else if (left)
                    top->focused = false;
            }
            if (! known)
                return;
            if (change.detail == NotifyPointer)
                focusFollowsPointer = true;
            refreshDue = true;
        }

        /** Where the focus follows the pointer, the keys go where the pointer was when they
            changed: the pointer's crossings into and out of the windows listened to come in the
            same stream as the keys. A grab's crossings say nothing of where the pointer is; once
            it ends the server is asked again. */
        void readCrossing (const XCrossingEvent& crossing)
        {
            if (crossing.mode != NotifyNormal)
            {
                refreshDue = refreshDue || crossing.mode == NotifyUngrab;
                return;
            }
            const auto found = std::find (pointerIn.begin(), pointerIn.end(), crossing.window);
            if (crossing.type == EnterNotify)
            {
                if (found == pointerIn.end())
                    pointerIn.push_back (crossing.window);
            }
            else if (crossing.detail != NotifyInferior && found != pointerIn.end())
            {
                pointerIn.erase (found);
            }
        }

        /** The one of ours the keys go to, as the stream last told it (see focusedAmong). */
        ::Window focusedWindow()
        {
            if (focusFollowsPointer)
            {
                // The innermost of ours the pointer is in, else the only one of ours inside the
                // top-level window it is in.
                for (auto it = pointerIn.rbegin(); it != pointerIn.rend(); ++it)
                    if (std::find (ours.begin(), ours.end(), *it) != ours.end())
                        return *it;
                for (auto it = pointerIn.rbegin(); it != pointerIn.rend(); ++it)
                    for (const auto& top : topLevels)
                        if (top.window == *it)
                            return top.holds.size() == 1 ? top.holds.front() : 0;
                return 0;
            }
            const auto top = std::find_if (topLevels.begin(), topLevels.end(), [] (const TopLevel& t)
                                           { return t.focused; });
            if (top == topLevels.end())
                return 0;
            if (focusedOurs != 0 && std::find (top->holds.begin(), top->holds.end(), focusedOurs) != top->holds.end())
                return focusedOurs;
            return top->holds.size() == 1 ? top->holds.front() : 0;
        }

        bool isFocused()
        {
            // The pointer's moves make no focus events: where the focus follows the pointer, its
            // crossings tell where it was.
            if (focusFollowsPointer)
                return std::any_of (topLevels.begin(), topLevels.end(), [this] (const TopLevel& t)
                                    { return std::find (pointerIn.begin(), pointerIn.end(), t.window) != pointerIn.end(); });
            return std::any_of (topLevels.begin(), topLevels.end(), [] (const TopLevel& t)
                                { return t.focused; });
        }

        /** Finds the top-level windows that hold ours, listens to their focus and to our windows'
            moves into another parent, and reads the focus from the server. */
        void refresh()
        {
            detail::ScopedErrorTrap trap (display);
            std::vector<::Window> tops;
            for (const auto window : ours)
                if (const auto top = detail::topLevelOf (display, window); top != 0 && std::find (tops.begin(), tops.end(), top) == tops.end())
                    tops.push_back (top);

            auto listened = ours;
            for (const auto top : tops)
                if (std::find (ours.begin(), ours.end(), top) == ours.end())
                    listened.push_back (top);
            for (const auto window : selected)
                if (std::find (listened.begin(), listened.end(), window) == listened.end())
                    XSelectInput (display, window, NoEventMask);
            for (const auto window : listened)
            {
                const bool isOurs = std::find (ours.begin(), ours.end(), window) != ours.end();
                const bool isTop = std::find (tops.begin(), tops.end(), window) != tops.end();
                // Our own windows' focus tells which of them, inside one top-level window, has it;
                // the pointer's crossings tell where keys go while the focus follows it.
                XSelectInput (display, window, (isOurs ? StructureNotifyMask | FocusChangeMask : NoEventMask) | (isTop ? FocusChangeMask : NoEventMask) | EnterWindowMask | LeaveWindowMask);
            }
            selected = std::move (listened);
            readPointer();

            const auto focus = detail::readFocus (display);
            focusFollowsPointer = focus.followsPointer;
            focusedOurs = focus.followsPointer ? 0 : detail::holderAmong (display, focus.window, ours);
            topLevels.clear();
            for (const auto top : tops)
                topLevels.push_back ({ top, top == focus.topLevel, {} });
            for (const auto window : ours)
                if (const auto top = detail::topLevelOf (display, window); top != 0)
                    for (auto& t : topLevels)
                        if (t.window == top)
                            t.holds.push_back (window);
        }

        /** The windows listened to that the pointer is in now, outermost first. */
        void readPointer()
        {
            pointerIn.clear();
            for (const auto window : detail::windowsUnderPointer (display))
                if (std::find (selected.begin(), selected.end(), window) != selected.end())
                    pointerIn.push_back (window);
        }

        Display* display;
        int xiOpcode = -1;
        int xkbEventBase = -1;
        bool locked = false;

        std::vector<::Window> ours; ///< sorted
        std::vector<::Window> selected; ///< the windows this connection listens to
        std::vector<TopLevel> topLevels;
        std::vector<::Window> pointerIn; ///< see readPointer
        ::Window focusedOurs = 0; ///< the one of ours that holds the focus window; 0 for none
        bool focusFollowsPointer = false;
        bool refreshDue = true;
    };
} // namespace

namespace
{
    struct Watch
    {
        std::unique_ptr<KeyEventStream> stream;
        bool unavailable = false; ///< a failed start is not retried, so a machine without a display pays for it once
    };

    Watch& watch()
    {
        static Watch w;
        return w;
    }
} // namespace

bool takeKeyChanges (const std::vector<unsigned long>& windows, std::vector<KeyChange>& changes)
{
    auto& w = watch();
    if (w.stream == nullptr && ! w.unavailable)
    {
        w.stream = KeyEventStream::open();
        w.unavailable = w.stream == nullptr;
    }
    if (w.stream == nullptr)
        return false;
    w.stream->take (windows, changes);
    return true;
}

void stopKeyChanges() { watch().stream.reset(); }
} // namespace x11keyboard
