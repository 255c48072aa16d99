/*
 * Decides whether an event counts as touch from one process-wide flag, then the event's source.
 * Nested simulations each restore the value they found.
 */
#include "ui/face/TouchInput.h"

namespace tulo::ui
{
namespace
{
    bool simulatingTouch = false;
} // namespace

bool TouchInput::isTouch (const juce::MouseEvent& event) noexcept
{
    return simulatingTouch || event.source.isTouch();
}

TouchInput::ScopedSimulation::ScopedSimulation() noexcept : previous (simulatingTouch)
{
    simulatingTouch = true;
}

TouchInput::ScopedSimulation::~ScopedSimulation()
{
    simulatingTouch = previous;
}
} // namespace tulo::ui
