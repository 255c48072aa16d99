#pragma once

namespace tulo::test
{
/** Keys pressed and released on the X server through XTest, on a connection of this object's
    own: they go down and up when asked, whatever the message thread is doing. */
class ServerKeyboard
{
public:
    ServerKeyboard();
    ~ServerKeyboard();

    ServerKeyboard (const ServerKeyboard&) = delete;
    ServerKeyboard& operator= (const ServerKeyboard&) = delete;

    /** False without a display or XTest. */
    bool isAvailable() const;

    /** The key goes down or up; returns once the server has handled it. */
    void set (int x11KeyCode, bool down);

    /** Down, held for heldMs, up. */
    void tap (int x11KeyCode, int heldMs);

private:
    void* display = nullptr;
};
} // namespace tulo::test
