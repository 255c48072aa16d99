#pragma once

#include "effects/eq/EqBandDesign.h"

#include <array>

namespace tulo
{
/** The base of the eight-band equalisers: the band parameters, the band filters of the first
    two channels, a flat design with cleared states at `prepare`, and the redesign of a
    channel's bands once per block along the parameter glides. */
class EightBandEqEffect : public Effect
{
public:
    /** Message thread: the base preparation, then every band flat and every filter cleared. */
    void prepare (double newSampleRate, int newMaxBlockSize) override;

    /** Clears every filter state; the designs stay. */
    void reset() override;

protected:
    using BandGains = std::array<float, eqDesign::numBands>;

    struct BandShape
    {
        eqDesign::Shape shape;
        float q;
    };

    /** Installs "band1".."band8" from -rangeDb to +rangeDb. */
    explicit EightBandEqEffect (float rangeDb);

    /** The filter shape and bandwidth of a band at a gain. */
    virtual BandShape shapeFor (int band, float gainDb) const noexcept = 0;

    /** Audio thread: synchronises the ramps and advances every band's glide by the block. */
    BandGains advanceBandGains (int numSamples) noexcept;

    /** Audio thread: designs one channel's bands for the gains in dB. */
    void designBands (int channel, const BandGains& gainsDb) noexcept;

    eqDesign::BandFilters filters;
};
} // namespace tulo
