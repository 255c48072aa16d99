#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::ui
{
/** Whether a pointer event comes from a finger. Controls ask here instead of the event, since
    the framework reports no touch sources on X11; a simulation makes every event a touch, so
    the touch timelines of buttons and pads can be played headless. Message thread. */
class TouchInput
{
public:
    TouchInput() = delete;

    static bool isTouch (const juce::MouseEvent& event) noexcept;

    /** For its lifetime every pointer event counts as a touch. */
    class ScopedSimulation
    {
    public:
        ScopedSimulation() noexcept;
        ~ScopedSimulation();

        ScopedSimulation (const ScopedSimulation&) = delete;
        ScopedSimulation& operator= (const ScopedSimulation&) = delete;

    private:
        bool previous;
    };
};
} // namespace tulo::ui
