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
            case Mode::nearest: readNearestRun (left, right, length, positions, n, l, r); return;
            case Mode::snappedLinear:
                for (int i = 0; i < n; ++i)
                    read (positions[i], effectiveStep, l[i], r[i]);
                return;
        }
    }

    /** `read` over a run whose positions are the running sums from `positions[0]` by
        `effectiveStep`. A whole start stepping by one sample (a pad at its own pitch) reads
        each sample as it is, so the run is a copy of the buffer. */
    void readRun (const double* positions, double effectiveStep, int n, float* l, float* r) const noexcept
    {
        const auto start = n > 0 ? positions[0] : 0.0;
        if (mode == Mode::nearest && effectiveStep == 1.0 && start >= 0.0 && start == std::floor (start)
            && start + n <= static_cast<double> (length))
        {
            const auto first = static_cast<int> (start);
            std::copy (left + first, left + first + n, l);
            std::copy (right + first, right + first + n, r);
            return;
        }
        read (positions, effectiveStep, n, l, r);
    }

private:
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
