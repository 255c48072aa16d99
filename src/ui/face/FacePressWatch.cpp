/*
 * Listens to the mouse on a component and its nested children, relaying each press to one callback
 * until the destructor unregisters the listener.
 */
#include "ui/face/FacePressWatch.h"

namespace tulo
{
FacePressWatch::FacePressWatch (juce::Component& watchedComponent, std::function<void()> onPress)
    : watched (watchedComponent), pressed (std::move (onPress))
{
    watched.addMouseListener (this, true);
}

FacePressWatch::~FacePressWatch()
{
    watched.removeMouseListener (this);
}

void FacePressWatch::mouseDown (const juce::MouseEvent&)
{
    if (pressed)
        pressed();
}
} // namespace tulo
