#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The thin strip along the library panel's right edge that drags the panel's width: it
    reports the pointer's x in the panel's coordinates, and the receiver sets the width and
    its limits. Message thread. */
class LibraryResizeHandle : public juce::Component
{
public:
    explicit LibraryResizeHandle (std::function<void (int)> onDraggedTo);

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    std::function<void (int)> onDraggedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryResizeHandle)
};
} // namespace tulo
