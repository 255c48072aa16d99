#pragma once

namespace tulo
{
/** The band-limited hold's phase below one input sample per output: each output moves it on
    by the ratio, less 1 when that reaches 1, as an input sample has passed. The converter and
    the clock that follows it both step it here, so they count the same passes.

    The pass is a branch: its pattern repeats with the ratio's fraction, so the processor
    predicts it, and a step then waits on one add and, when a sample passes, one subtraction. */
class HoldPhase
{
public:
    HoldPhase (double startPhase, double ratio) noexcept : phase (startPhase), step (ratio) {}

    /** Moves on by one output; 1 when an input sample passed, else 0. */
    int advance() noexcept
    {
        const auto advanced = phase + step;
        if (advanced >= 1.0)
        {
            phase = advanced - 1.0;
            return 1;
        }
        phase = advanced;
        return 0;
    }

    double get() const noexcept { return phase; }

private:
    double phase, step;
};
} // namespace tulo
