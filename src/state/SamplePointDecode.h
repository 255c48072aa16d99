#pragma once

/* The frames that a sample's start and end faders name (0..127 each): a coarse step is
   1/127 of the sample, and the 127 fine steps together span 16 coarse steps. The pad
   parameters decode them to move truncation points; the encodings live beside the edits. */
namespace tulo::samplePoint
{
/** The frame that a start's faders name, clamped to 0..length − 1; 0 for an empty sample. */
int startFromCoarseFine (int coarse, int fine, int length);

/** The frame that an end's faders name: the coarse mark less the fine steps short of 127. */
int endFromCoarseFine (int coarse, int fine, int length);
} // namespace tulo::samplePoint
