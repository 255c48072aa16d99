#pragma once

#include "effects/eq/EqBandDesign.h"
#include "engine/mix/CascadeLanes.h"

#include <array>

namespace tulo
{
/** The base of the eight-band equalisers: the band parameters, the band filters of the first
    two channels, a flat design with cleared states at `prepare`, and the redesign of the bands
    along the parameter glides. Both channels share each band's coefficients, a band is designed
    again only when its gain moves, and a band at exactly 0 dB (where every shape it has is the
    identity) is skipped, since most bands of a working equaliser rest there. */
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

    /** Audio thread: designs the bands whose gain in dB moved. A band that comes to rest at
        0 dB has its states cleared, so that it starts clean when it moves again. */
    void designBands (const BandGains& gainsDb) noexcept;

    /** Audio thread: the left and (when not null) the right channel through the bands that
        are not at rest, in order, in place. */
    void processBands (float* left, float* right, int numSamples) noexcept;

    /** Audio thread: the work of `processBands` as lanes for `iir::runCascadeLanes`, one for the
        left channel and one for the right when it is not null, written into `lanes`; returns
        the number of sections they run (0: none, and no lane written). The lanes point into this
        effect, which must not process otherwise until they have run. */
    int describeBandLanes (float* left, float* right, iir::CascadeLane* lanes, int& numLanes) noexcept;

private:
    eqDesign::BandDesigns designs;
    eqDesign::BandStates states {};
    BandGains designedDb {};
    std::array<bool, eqDesign::numBands> resting {};
    std::array<int, eqDesign::numBands> laneOrder {};
    bool designed = false;
};
} // namespace tulo
