/*
 * Turns a fade time into a sample count and rearms the fade.
 */
#include "engine/dsp/DeclickFade.h"

namespace tulo
{
void DeclickFade::prepare (double rate, double milliseconds) noexcept
{
    const auto ms = std::isfinite (milliseconds) ? juce::jlimit (0.5, 3.0, milliseconds) : 0.5;
    const auto samples = std::isfinite (rate) && rate > 0.0 ? ms / 1000.0 * rate : 0.0;
    // 3 ms at 44,100 Hz is 132.3, giving 132.
    length = std::max (1, static_cast<int> (std::min (samples, 1.0e9)));
    reset();
}
} // namespace tulo
