#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::help
{
/** What the help overlay shows under a point: a dotted help id and the area it covers. */
struct HelpTarget
{
    juce::String id;
    juce::Rectangle<int> bounds;

    bool isEmpty() const noexcept { return id.isEmpty(); }

    bool operator== (const HelpTarget& other) const noexcept { return id == other.id && bounds == other.bounds; }
    bool operator!= (const HelpTarget& other) const noexcept { return ! operator== (other); }
};

/** A component that names the help targets inside itself; the help overlay asks it while
    help mode is on. The overlay finds it by a dynamic cast of the components under the
    pointer, so a view inherits it beside juce::Component. */
class HelpTargetProvider
{
public:
    virtual ~HelpTargetProvider() = default;

    /** The smallest named area under a point in the component's own coordinates, bounds in
        the same coordinates; an empty id when the point is on none (the overlay then asks the
        parents). An id without a catalogue text counts as no answer. */
    virtual HelpTarget helpTargetAt (juce::Point<int> position) = 0;
};
} // namespace tulo::help
