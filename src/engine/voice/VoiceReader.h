#pragma once

#include "engine/dsp/SampleReaders.h"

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
