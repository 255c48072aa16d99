#pragma once

#include <functional>

namespace tulo
{
/** Which of the performance section's modes is in force; the fader modes are 0 to 3. Message
    thread. */
class PerformanceModeManager
{
public:
    static constexpr int numFaderModes = 4;

    int getMode() const noexcept { return mode; }
    void setMode (int newMode);

    /** Steps to the next fader mode, from 3 back to 0. */
    void cycleFaderMode();

    /** Told of every change of mode. */
    std::function<void (int mode)> onModeChanged;

private:
    int mode = 0;
};
} // namespace tulo
