/*
 * Puts one segment of a SequencerModel through its setters and compares getters with the stored
 * values, showing that quantize is limited to 0 through 9 while bar count and time signature text
 * are kept unchanged.
 */
#include "state/Identifiers.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

namespace ids = tulo::ids;

TEST (SegmentModelSetters, QuantizeIsClampedLengthAndTimeSignatureAreWrittenAsGiven)
{
    juce::ValueTree root (ids::projectState);
    tulo::SequencerModel sequencer (root);
    auto& segment = sequencer.getSegment (4);

    segment.setQuantize (12);
    EXPECT_EQ (segment.getQuantize(), 9);
    segment.setQuantize (-3);
    EXPECT_EQ (segment.getQuantize(), 0);
    segment.setQuantize (7);
    EXPECT_TRUE (segment.getTree()[ids::quantize].equalsWithSameType (7));

    segment.setLengthBars (150);
    EXPECT_EQ (segment.getLengthBars(), 150);
    EXPECT_TRUE (segment.getTree()[ids::lengthBars].equalsWithSameType (150));

    segment.setTimeSignature ("12/8");
    EXPECT_EQ (segment.getTimeSignature(), "12/8");
    // An eighth is 960 * 4 / 8 = 480 ticks, and 12 of them make 5760.
    EXPECT_EQ (segment.ticksPerBar (960), 5760);

    segment.setTimeSignature ("three/four");
    EXPECT_EQ (segment.getTimeSignature(), "three/four");
    EXPECT_EQ (segment.ticksPerBar (960), 3840); // both parts malformed: counted as 4/4
}
