#pragma once

#include <vector>

/** The keyboard's presses and releases as the X server sends them, in its order, to a
    connection of the keyboard hook's own. The server queues them for as long as the message
    thread is busy, so a tap shorter than any wait is still read once down and once up. Kept
    apart from the framework's headers because Xlib's macros clash with them. Message thread
    only. */
namespace x11keyboard
{
/** A key going down or up, with what held at that moment of the server's stream. */
struct KeyChange
{
    int keyCode; ///< X key code
    bool isDown;
    bool focused; ///< a top-level window holding one of the given windows had the keyboard focus
    bool capsLockedBefore; ///< Caps Lock's lock just before the change
    /** The one of the given windows the key went to (as x11keyboard::focusedWindowAmong tells
        it); 0 for none, or for one that could not be told. */
    unsigned long window = 0;
};

/** Appends every key's presses and releases since the last call, each judged against the focus
    the stream held when the key changed (not the focus now): windows are the process's own,
    the top-level window holding one of them counts (the host's window, for a plug-in's
    editor), and each change names the one of them it went to. The first call starts the watch, which reports what came after it. False without a
    display or without the server's XInput2 and XKB extensions. */
bool takeKeyChanges (const std::vector<unsigned long>& windows, std::vector<KeyChange>& changes);

/** Ends the watch and its connection, so the server queues nothing for a reader that has gone;
    the next takeKeyChanges starts afresh. */
void stopKeyChanges();
} // namespace x11keyboard
