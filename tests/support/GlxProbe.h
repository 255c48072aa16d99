#pragma once

#include <juce_core/juce_core.h>

namespace tulo::test
{
/** Why an OpenGL editor could not draw on this display, or empty when it could: opens the
    display, loads libGL, and makes a direct GLX context current on a small window, as a
    plug-in's OpenGL view does when it is realised. A third-party editor that gets no context
    fails in its own code, so tests open such editors only where this is empty. Message thread. */
juce::String glxUnavailableReason();
} // namespace tulo::test
