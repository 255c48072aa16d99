#pragma once

#include "state/SamplePointDecode.h"

#include <utility>

/* A sample's start and end positions as the machine's coarse and fine faders (0..127 each):
   a coarse step is 1/127 of the sample, and the 127 fine steps together span 16 coarse
   steps. Positions are frames, clamped to the sample before they are encoded. The
   decodings, which the pad parameters use too, are in state/SamplePointDecode.h. */
namespace tulo::samplePoint
{
/** (coarse, fine) whose position coarse × step + fine × fineStep is nearest the start;
    (0, 0) for a sample shorter than one frame. */
std::pair<int, int> startToCoarseFine (int position, int length);

/** (coarse, fine) for an end: the coarse mark at or after the position, the fine value
    counted down from 127 (exactly at the mark); (127, 127) for a sample shorter than one
    frame. */
std::pair<int, int> endToCoarseFine (int position, int length);
} // namespace tulo::samplePoint
