#pragma once

#include <vector>

namespace tulo
{
/** The step response of a low-pass at 0.98 of the output Nyquist frequency (Kaiser window,
    β = 10), rising from 0 to exactly 1 over 64 output samples with 1,024 entries per output
    sample: 65,537 values, centred on entry 32,768. Built once per process, on first use;
    any thread. */
const std::vector<float>& bandLimitedStepTable();

inline constexpr int bandLimitedStepSize = 65537;
inline constexpr int bandLimitedStepsPerSample = 1024;
} // namespace tulo
