#pragma once

#include "midi/ControlAddress.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::deckControls
{
/** The assignable action of the deck's views by its control id ("ttXfader", "ttCue1"). */
inline ControlAddress address (const char* id)
{
    return ControlAddress::makeNamed ("app", id);
}

/** One key per pointer: fingers by their index, the mouse and a pen apart from them, since
    the framework numbers the mouse, the pen and the first finger all 0. */
inline int pointerKey (const juce::MouseInputSource& source)
{
    if (source.isTouch())
        return source.getIndex();
    return source.isPen() ? 1001 : 1000;
}
} // namespace tulo::deckControls
