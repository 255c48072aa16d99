#pragma once

#include <array>

namespace tulo
{
/** How a strip fader's travel maps to gain: ten positions (ascending, 0 to 1) at the dB marks
    printed on a strip picture, and the position at or below which the fader is off. Between
    off and the first mark above it the gain is a straight line, above it the marks are joined
    in dB. The top mark is the largest gain a strip holds (`maxStripFaderGain`, +12 dB), so the
    fader, its bindings and its read-out share one range. The positions belong to the art. */
struct FaderLaw
{
    std::array<float, 10> positions;
    std::array<float, 10> gainsDb;
    float offThreshold;
};

/** Group strips, and the master in the light theme. */
extern const FaderLaw groupFaderLaw;
/** The master in the dark theme. */
extern const FaderLaw darkMasterFaderLaw;
/** Pad strips in both themes. */
extern const FaderLaw padFaderLaw;

/** The law of a strip look (0 pad, 1 group, 2 master) in a theme. */
const FaderLaw& faderLawFor (int look, bool dark) noexcept;

/** The gain of the top mark: `maxStripFaderGain`. */
float faderTopGain() noexcept;

/** Linear gain at a position (clamped to 0..1): 0 at or below the off threshold. */
float faderPositionToGain (float position, const FaderLaw& law) noexcept;
/** The position of a linear gain: 0 for 0 and less, 1 for the top mark and above. The off
    threshold is not consulted, so a tiny gain lands at or below it. */
float faderGainToPosition (float gain, const FaderLaw& law) noexcept;
} // namespace tulo
