#pragma once

#include <array>

namespace tulo
{
/** Where the engine pushes the six live analog-input switches (master, saturation, slew,
    preamp noise, HF droop, phase inversion) that the sampling input runs with. */
class ICaptureSwitchSink
{
public:
    virtual ~ICaptureSwitchSink() = default;
    virtual void setAnalogInputSwitches (const std::array<bool, 6>& switches) = 0;
};
} // namespace tulo
