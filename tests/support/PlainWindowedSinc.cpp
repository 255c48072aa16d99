/*
 * Resamples one channel by summing the whole input history against the kernel at every output,
 * with `history` and `position` carried from call to call.
 */
#include "support/PlainWindowedSinc.h"

#include "engine/convert/PolyphaseSinc.h"

#include <algorithm>

namespace tulo::test
{
void PlainWindowedSinc::reset() noexcept
{
    history.fill (0.0f);
    position = 1.0;
}

int PlainWindowedSinc::process (double ratio, const float* input, float* output, int numOutput, int available) noexcept
{
    static_assert (std::tuple_size_v<decltype (history)> == polyphaseSinc::history);
    int pushed = 0;
    for (int k = 0; k < numOutput; ++k)
    {
        // Starting at 1, `position` makes the first output take an input. At a ratio of 0.5, every
        // second output takes one.
        while (position >= 1.0)
        {
            std::rotate (history.begin(), history.begin() + 1, history.end());
            history.back() = pushed < available ? input[pushed] : 0.0f;
            ++pushed;
            position -= 1.0;
        }

        // The kernel's centre lies 100 input samples behind the newest one, plus the position.
        const auto centre = (double) polyphaseSinc::history - polyphaseSinc::latency - 1.0 + position;
        double sum = 0.0;
        for (int t = 0; t < polyphaseSinc::history; ++t)
            sum += (double) history[(size_t) t] * polyphaseSinc::kernel (t - centre);
        output[k] = (float) sum;
        position += ratio;
    }
    // `pushed` also counts the silence added after the input ran out.
    return std::min (pushed, available);
}
} // namespace tulo::test
