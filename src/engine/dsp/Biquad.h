#pragma once

#include <cmath>

namespace tulo
{
/** One second-order section in direct form I, single precision. A value type: the voice
    filters hold several and run them one sample at a time on the audio thread.

    A section whose output turns infinite or NaN clears its state and returns 0, so one bad
    input sample cannot latch a voice into silence or noise for good. */
class Biquad
{
public:
    void setCoefficients (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
        a1 = newA1;
        a2 = newA2;
    }

    /** The section's coefficients and memory as plain values, for loops that run several
        sections side by side; `setMemory` writes back what such a loop leaves. */
    struct Values
    {
        float b0, b1, b2, a1, a2;
        float x1, x2, y1, y2;
    };
    Values getValues() const noexcept { return { b0, b1, b2, a1, a2, x1, x2, y1, y2 }; }
    void setMemory (float newX1, float newX2, float newY1, float newY2) noexcept
    {
        x1 = newX1;
        x2 = newX2;
        y1 = newY1;
        y2 = newY2;
    }

    /** Clears the two inputs and two outputs; the coefficients stay. */
    void clear() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    /** y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2.

        Added so that the last output joins last, with one multiply (one FMA where the
        processor has it) between it and the next: a sample waits on the one before for that
        and no more. The terms of older values come first, the new input after them. */
    float processDirect (float x) noexcept
    {
        return shift (x, b0 * x + (b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1);
    }

    /** y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2: for designs that store the feedback
        coefficients with their signs already inverted. Added in `processDirect`'s order. */
    float processNegatedFeedback (float x) noexcept
    {
        return shift (x, b0 * x + (b1 * x1 + b2 * x2 + a2 * y2) + a1 * y1);
    }

private:
    float shift (float x, float y) noexcept
    {
        if (! std::isfinite (y))
        {
            clear();
            return 0.0f;
        }

        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};
} // namespace tulo
