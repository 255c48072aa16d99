/*
 * Finds out whether OpenGL works on the current X display by trying it: loads libGL at run time,
 * makes a context on a small window and asks for the renderer's name. The answer is the reason for
 * failure in words, or an empty string if every step worked. X errors can arrive later than the
 * calls that cause them, so a temporary handler stores them in lastXError, which is examined once
 * the server has caught up.
 */
#include "GlxProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace tulo::test
{
namespace
{
    // The few GLX names the probe needs, so that it builds without the GL headers.
    using GlxContext = struct GlxContextRecord*;
    constexpr int glxRgba = 4, glxDoubleBuffer = 5, glxRedSize = 8, glxGreenSize = 9, glxBlueSize = 10;
    constexpr unsigned int glRenderer = 0x1F01;

    // A global, because Xlib passes its error handler no pointer of the caller's. 0 means no
    // error; a later error overwrites an earlier one.
    int lastXError = 0;
    int recordXError (Display*, XErrorEvent* event)
    {
        lastXError = event->error_code;
        return 0;
    }

    /** The GLX entry points of libGL, which stays loaded: unloading GL drivers is not safe. */
    struct Glx
    {
        XVisualInfo* (*chooseVisual) (Display*, int, int*) = nullptr;
        GlxContext (*createContext) (Display*, XVisualInfo*, GlxContext, Bool) = nullptr;
        Bool (*isDirect) (Display*, GlxContext) = nullptr;
        Bool (*makeCurrent) (Display*, XID, GlxContext) = nullptr;
        void (*destroyContext) (Display*, GlxContext) = nullptr;
        const unsigned char* (*getString) (unsigned int) = nullptr;

        // The type to cast to is deduced from the member passed in, so that member's declaration
        // must match the real function: the compiler cannot check it.
        template <typename Function>
        static bool find (void* library, const char* name, Function& function)
        {
            function = reinterpret_cast<Function> (dlsym (library, name));
            return function != nullptr;
        }

        // Returns an empty string on success. The search stops at the first missing name and
        // leaves later pointers null, so the struct may be used only after a successful load.
        juce::String load()
        {
            auto* library = dlopen ("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
            if (library == nullptr)
                return "libGL.so.1 does not load: " + juce::String (dlerror());
            if (! (find (library, "glXChooseVisual", chooseVisual) && find (library, "glXCreateContext", createContext)
                   && find (library, "glXIsDirect", isDirect) && find (library, "glXMakeCurrent", makeCurrent)
                   && find (library, "glXDestroyContext", destroyContext) && find (library, "glGetString", getString)))
                return "libGL.so.1 lacks the GLX entry points";
            return {};
        }
    };

    juce::String probe (Display* display, const Glx& glx)
    {
        // The first two entries are flags without a value, the sizes are pairs asking for at least
        // 8 bits per colour, and None ends the list.
        int attributes[] = { glxRgba, glxDoubleBuffer, glxRedSize, 8, glxGreenSize, 8, glxBlueSize, 8, None };
        auto* visual = glx.chooseVisual (display, DefaultScreen (display), attributes);
        if (visual == nullptr)
            return "the display offers no double-buffered RGB visual for OpenGL";

        const auto root = RootWindow (display, visual->screen);
        XSetWindowAttributes settings {};
        // The chosen visual may differ from the root window's, and a window with another visual
        // needs a colormap made for it, or the server refuses it.
        settings.colormap = XCreateColormap (display, root, visual->visual, AllocNone);
        // The window is never mapped, so nothing appears on the screen.
        const auto window = XCreateWindow (display, root, 0, 0, 16, 16, 0, visual->depth, InputOutput, visual->visual, CWColormap, &settings);

        // The chain below stops at the first failure but does not return, so that the context,
        // window, colormap and visual are still released.
        juce::String reason;
        // True only asks for direct rendering; GLX may still hand back an indirect context, hence
        // the separate check.
        auto* context = glx.createContext (display, visual, nullptr, True);
        if (context == nullptr)
            reason = "no GLX context could be made";
        else if (! glx.isDirect (display, context))
            reason = "only an indirect GLX context could be made (the OpenGL driver did not load)";
        else if (! glx.makeCurrent (display, window, context))
            reason = "the GLX context could not be made current";
        else if (glx.getString (glRenderer) == nullptr)
            reason = "the current GLX context names no renderer";

        if (context != nullptr)
        {
            // Detaches the context from the thread first, since GLX puts off destroying one that
            // is still current.
            glx.makeCurrent (display, None, nullptr);
            glx.destroyContext (display, context);
        }
        XDestroyWindow (display, window);
        XFreeColormap (display, settings.colormap);
        XFree (visual);
        return reason;
    }
} // namespace

juce::String glxUnavailableReason()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return "there is no display";

    Glx glx;
    if (const auto failed = glx.load(); failed.isNotEmpty())
        return failed;

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "the display does not open";

    // Errors come back here rather than ending the process; the old handler returns after.
    lastXError = 0;
    // The handler is shared by the whole process, and Xlib's default one exits on an error.
    auto* previous = XSetErrorHandler (recordXError);
    auto reason = probe (display, glx);
    // Waits until the server has dealt with every request sent, so that late errors still reach
    // recordXError before the old handler returns.
    XSync (display, False);
    XSetErrorHandler (previous);
    XCloseDisplay (display);

    // A reason found by probe() is the more precise one; an X error counts only when every step
    // seemed to work.
    if (reason.isEmpty() && lastXError != 0)
        reason = "the X server refused a GLX request (error " + juce::String (lastXError) + ")";
    return reason.isEmpty() ? juce::String() : "OpenGL does not work on this display: " + reason;
}
} // namespace tulo::test
