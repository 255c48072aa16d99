#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the main window opens for the bounds it saved. The bounds are the window's own (its
    menu bar along their top); a window manager's title bar sits above them. A saved place is
    kept only where the title and the menu bar lie on one display's usable area: a place saved
    on a monitor that is gone, above a screen's top or past its edge would open the window
    with nothing to grab it by. Such a window goes onto the nearest display at its saved size,
    shrunk to fit when it is larger. Pure: no desktop is asked. */
struct WindowPlacement
{
    struct Display
    {
        juce::Rectangle<int> usableArea;
        bool isMain = false;
    };

    /** Room kept above the bounds for a window manager's title bar. */
    static constexpr int titleAllowance = 32;
    /** The menu bar along the top of the bounds. */
    static constexpr int menuBarHeight = 24;

    /** The bounds to open at. `saved` with its position at (-1, -1) asks for the main display's
        centre. With no display at all the saved bounds stand. */
    static juce::Rectangle<int> place (juce::Rectangle<int> saved, const juce::Array<Display>& displays, int titleHeight = titleAllowance);

    /** The given bounds centred on `usableArea`, shrunk to fit it with the title's room above. */
    static juce::Rectangle<int> centredIn (juce::Rectangle<int> usableArea, int width, int height, int titleHeight = titleAllowance);

    /** True when the title and menu bar of a window at `bounds` lie on `usableArea`. */
    static bool grabbableOn (juce::Rectangle<int> bounds, juce::Rectangle<int> usableArea, int titleHeight = titleAllowance);

    /** The desktop's displays now. */
    static juce::Array<Display> currentDisplays();
};
