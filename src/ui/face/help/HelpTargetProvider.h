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
};

/** A component that names the help targets inside itself; the help overlay asks it while
    help mode is on. */
class HelpTargetProvider
{
public:
    virtual ~HelpTargetProvider() = default;

    /** The target under a point in the component's own coordinates, or an empty one. */
    virtual HelpTarget helpTargetAt (juce::Point<int> position) = 0;
};
} // namespace tulo::help
