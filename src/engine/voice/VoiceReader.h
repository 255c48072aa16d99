#pragma once

#include "engine/dsp/SampleReaders.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
/** How a voice reads its buffer during one block: the clean mode through the windowed sinc,
    the machine mode by its nearest sample, or, with extra clean or fine pitch on top of the
    machine pitch, on the machine's sample grid scaled by that pitch, interpolated linearly.
    Shared by the pad voice and its offline render. */
class VoiceReader
{
public:
    /** `first` and `last` bound the sinc taps (the region); `extra` is the clean × fine ratio. */
    VoiceReader (const juce::AudioBuffer<float>& source, int first, int last, bool sinc, double extra) noexcept
        : buffer (source),
          left (source.getReadPointer (0)),
          right (source.getNumChannels() > 1 ? source.getReadPointer (1) : left),
          length (source.getNumSamples()),
          firstTap (first),
          lastTap (last),
          extraRatio (extra),
          mode (sinc ? Mode::sinc : (extra == 1.0 ? Mode::nearest : Mode::snappedLinear))
    {
    }

    /** The source must have at least one channel and one sample. */
    void read (double position, double effectiveStep, float& l, float& r) const noexcept
    {
        switch (mode)
        {
            case Mode::sinc:
                readSampleSincStereo (buffer, position, effectiveStep, firstTap, lastTap, l, r);
                return;
            case Mode::nearest:
                l = readNearest (left, length, position);
                r = readNearest (right, length, position);
                return;
            case Mode::snappedLinear:
            {
                const auto grid = static_cast<double> (roundHalfAwayFromZero ((position - firstTap) / extraRatio));
                const auto snapped = firstTap + grid * extraRatio;
                l = readLinear (left, length, snapped);
                r = readLinear (right, length, snapped);
                return;
            }
        }
    }

    /** `read` at each of `n` positions, into `l[0..n)` and `r[0..n)`: the mode chosen once
        for the lot, so that the reads of a stretch do not wait on one another. */
    void read (const double* positions, double effectiveStep, int n, float* l, float* r) const noexcept
    {
        switch (mode)
        {
            case Mode::sinc:
                for (int i = 0; i < n; ++i)
                    readSampleSincStereo (buffer, positions[i], effectiveStep, firstTap, lastTap, l[i], r[i]);
                return;
            case Mode::nearest:
                // Whole positions one sample apart inside the buffer (a pad at its own pitch)
                // read the samples as they lie.
                if (const auto first = readsInPlace (positions, n); first >= 0)
                {
                    std::copy (left + first, left + first + n, l);
                    std::copy (right + first, right + first + n, r);
                    return;
                }
                for (int i = 0; i < n; ++i)
                {
                    l[i] = readNearest (left, length, positions[i]);
                    r[i] = readNearest (right, length, positions[i]);
                }
                return;
            case Mode::snappedLinear:
                for (int i = 0; i < n; ++i)
                    read (positions[i], effectiveStep, l[i], r[i]);
                return;
        }
    }

private:
    /** The first index when the n positions are the whole indices first, first + 1, … all
        inside the buffer (so that the nearest samples are those), else −1. */
    int readsInPlace (const double* positions, int n) const noexcept
    {
        if (n <= 0 || ! (positions[0] >= 0.0) || positions[0] + n > static_cast<double> (length) || positions[0] != std::floor (positions[0]))
            return -1;
        auto consecutive = true;
        for (int i = 1; i < n; ++i)
            consecutive = consecutive && positions[i] == positions[0] + static_cast<double> (i);
        return consecutive ? static_cast<int> (positions[0]) : -1;
    }

    enum class Mode
    {
        sinc,
        nearest,
        snappedLinear
    };

    const juce::AudioBuffer<float>& buffer;
    const float* left;
    const float* right;
    int length;
    int firstTap, lastTap;
    double extraRatio;
    Mode mode;
};
} // namespace tulo
