#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo
{
/** The band-limited hold's phase below one input sample per output: each output moves it on
    by the ratio, less 1 when that reaches 1, as an input sample has passed. The converter and
    the clock that follows it both step it here, so they count the same passes.

    Both lanes of the register hold the phase, so that a step is an add, a compare and a select
    on whole registers: no branch to mispredict and no merging of a lower lane into the upper. */
class HoldPhase
{
public:
    HoldPhase (double startPhase, double ratio) noexcept
#if defined(__SSE2__)
        : phase (_mm_set1_pd (startPhase)), step (_mm_set1_pd (ratio)), one (_mm_set1_pd (1.0))
#else
        : phase (startPhase), step (ratio)
#endif
    {
    }

    /** Moves on by one output; 1 when an input sample passed, else 0. */
    int advance() noexcept
    {
#if defined(__SSE2__)
        const auto advanced = _mm_add_pd (phase, step);
        const auto reached = _mm_cmpge_pd (advanced, one);
        phase = _mm_or_pd (_mm_and_pd (reached, _mm_sub_pd (advanced, one)), _mm_andnot_pd (reached, advanced));
        return _mm_movemask_pd (reached) & 1;
#else
        const auto advanced = phase + step;
        const auto passes = advanced >= 1.0 ? 1 : 0;
        phase = passes != 0 ? advanced - 1.0 : advanced;
        return passes;
#endif
    }

    double get() const noexcept
    {
#if defined(__SSE2__)
        return _mm_cvtsd_f64 (phase);
#else
        return phase;
#endif
    }

private:
#if defined(__SSE2__)
    __m128d phase, step, one;
#else
    double phase, step;
#endif
};
} // namespace tulo
