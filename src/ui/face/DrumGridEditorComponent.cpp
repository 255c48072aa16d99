/*
 * Passes the view's Run/Stop press on to the callback given at construction, and ignores the press
 * when that callback is empty.
 */
#include "DrumGridEditorComponent.h"

namespace tulo
{
DrumGridEditorComponent::DrumGridEditorComponent (std::function<void()> runStopAction) : runStop (std::move (runStopAction)) {}

DrumGridEditorComponent::~DrumGridEditorComponent() = default;

void DrumGridEditorComponent::runStopPressed()
{
    if (runStop)
        runStop();
}
} // namespace tulo
