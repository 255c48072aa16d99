#pragma once

#include <juce_core/juce_core.h>

/* Tick lengths of the sequencer's note values and grid divisions, shared by the recorder,
   the note repeat and the editors. */
namespace tulo::sequencer
{
/** The ticks of a 1/denominator note (two thirds of it for a triplet); 0 when the
    denominator or ppq is not positive. */
int ticksForNote (int denominator, bool triplet, int ppq);

/** The ticks of grid division code 1..8 (1/2, 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32, 1/32T);
    0 for any other code and for a ppq that is not positive. */
int divisionTicks (int code, int ppq);

/** a / b rounded towards minus infinity; 0 for b = 0, so that a segment of no ticks
    cannot trap a caller that divides a play position by its length. */
juce::int64 floorDiv (juce::int64 a, juce::int64 b);
} // namespace tulo::sequencer
