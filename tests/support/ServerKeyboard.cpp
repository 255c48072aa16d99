/*
 * Sends fake key events to the X server over a private connection that is opened in the
 * constructor and closed in the destructor. A null display stands for "no server or no XTest", and
 * set then does nothing.
 */
#include "support/ServerKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace tulo::test
{
namespace
{
    Display* connectionOf (void* display) { return static_cast<Display*> (display); }
} // namespace

ServerKeyboard::ServerKeyboard()
{
    auto* opened = XOpenDisplay (nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (opened != nullptr && ! XTestQueryExtension (opened, &event, &error, &major, &minor))
    {
        XCloseDisplay (opened);
        opened = nullptr;
    }
    display = opened;
}

ServerKeyboard::~ServerKeyboard()
{
    if (display != nullptr)
        XCloseDisplay (connectionOf (display));
}

bool ServerKeyboard::isAvailable() const { return display != nullptr; }

void ServerKeyboard::set (int x11KeyCode, bool down)
{
    if (display == nullptr)
        return;
    // CurrentTime is 0 and fills the delay argument here, so the event is not held back.
    XTestFakeKeyEvent (connectionOf (display), static_cast<unsigned int> (x11KeyCode), down ? True : False, CurrentTime);
    // XSync flushes the request and waits for the server to process it; False keeps queued events.
    XSync (connectionOf (display), False);
}

void ServerKeyboard::tap (int x11KeyCode, int heldMs)
{
    set (x11KeyCode, true);
    // Blocks the calling thread while the key is down.
    std::this_thread::sleep_for (std::chrono::milliseconds (heldMs));
    set (x11KeyCode, false);
}
} // namespace tulo::test
