#pragma once

namespace tulo
{
/** The part of a buffer a voice plays, in samples: [start, end), and the loop within it. */
struct VoiceRegion
{
    int start = 0;
    int end = 0;
    bool looping = false;
    int loopStart = 0;
    double loopLength = 0.0;

    /** The region of a buffer of `length` samples from fractions of it: start within the
        buffer, end at least start + 1 (within the buffer), and a loop only when its point
        lies before the end (a point before the start loops from the start). */
    static VoiceRegion fromFractions (int length, float startFraction, float endFraction, float loopFraction) noexcept;
};

/** The pitch ratio of a whole number of semitones. The emulated machine's pitch (not clean,
    quantised) moves in steps of 1/128, at least 1/128. */
double voicePitchRatio (float semitones, bool cleanMode, bool quantise) noexcept;

/** bufferRate / engineRate, or 1 when either is not positive. */
double voiceRateFactor (double bufferRate, double engineRate) noexcept;

/** The clean pitch a voice plays on top of its hit, in semitones within ±120, and the fine
    pitch, in cents within ±100; a value that is not finite counts as 0. */
float limitCleanPitch (float semitones) noexcept;
float limitFineCents (float cents) noexcept;
} // namespace tulo
