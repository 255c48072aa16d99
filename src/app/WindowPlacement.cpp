/*
 * Decides where a window opens from its saved bounds and a list of displays, keeping room above it
 * for a title bar. A saved place that can be grabbed on some display is returned untouched;
 * otherwise the bounds are shrunk and moved into the nearest one. Only currentDisplays() asks the
 * desktop, so the rest can run on made-up displays.
 */
#include "WindowPlacement.h"

namespace
{
/** `bounds` made to fit `area` with the title's room above: shrunk, then moved in. */
juce::Rectangle<int> fitInto (juce::Rectangle<int> bounds, juce::Rectangle<int> area, int titleHeight)
{
    const auto room = area.withTrimmedTop (titleHeight);
    // The size is cut first, since bounds larger than the room could not be moved wholly inside
    // it.
    bounds.setSize (juce::jmin (bounds.getWidth(), room.getWidth()), juce::jmin (bounds.getHeight(), room.getHeight()));
    return bounds.constrainedWithin (room);
}
} // namespace

bool WindowPlacement::grabbableOn (juce::Rectangle<int> bounds, juce::Rectangle<int> usableArea, int titleHeight)
{
    // With a 32-pixel title, bounds at y = 100 give a strip from 68 to 124. Its full width must
    // lie on the area, so a window straddling two displays fails on both.
    const auto titleAndMenu = bounds.withTop (bounds.getY() - titleHeight).withHeight (titleHeight + menuBarHeight);
    return usableArea.contains (titleAndMenu);
}

juce::Rectangle<int> WindowPlacement::centredIn (juce::Rectangle<int> usableArea, int width, int height, int titleHeight)
{
    const auto room = usableArea.withTrimmedTop (titleHeight);
    return fitInto (room.withSizeKeepingCentre (width, height), usableArea, titleHeight);
}

juce::Rectangle<int> WindowPlacement::place (juce::Rectangle<int> saved, const juce::Array<Display>& displays, int titleHeight)
{
    if (displays.isEmpty())
        return saved;

    // The first display stands in when none is marked as main.
    const auto* main = &displays.getReference (0);
    for (const auto& display : displays)
        if (display.isMain)
            main = &display;

    if (saved.getX() == -1 && saved.getY() == -1)
        return centredIn (main->usableArea, saved.getWidth(), saved.getHeight(), titleHeight);

    for (const auto& display : displays)
        if (grabbableOn (saved, display.usableArea, titleHeight))
            return saved;

    // The display nearest to where the window's title was.
    const auto titlePoint = juce::Point<int> (saved.getCentreX(), saved.getY());
    const auto* nearest = main;
    auto nearestDistance = std::numeric_limits<int>::max();
    for (const auto& display : displays)
    {
        const auto closest = display.usableArea.getConstrainedPoint (titlePoint);
        const auto distance = static_cast<int> (closest.getDistanceFrom (titlePoint));
        // A tie keeps the display that comes earlier in the list.
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = &display;
        }
    }
    return fitInto (saved, nearest->usableArea, titleHeight);
}

juce::Array<WindowPlacement::Display> WindowPlacement::currentDisplays()
{
    juce::Array<Display> displays;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (! display.userArea.isEmpty())
            displays.add ({ display.userArea, display.isMain });
    return displays;
}
