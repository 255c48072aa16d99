/*
 * Reads and writes a pad's play range, and converts between sample positions and fractions of the
 * sample's length.
 */
#include "ui/waveform/PadPoints.h"

#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <cmath>

namespace tulo
{
PadPoints capturePadPoints (const PadParameters& pad)
{
    // The fallbacks are the full range, the same as the initialisers of `PadPoints`.
    const auto& tree = pad.getTree();
    PadPoints points;
    points.startPoint = static_cast<float> (tree.getProperty (ids::startPoint, 0.0));
    points.endPoint = static_cast<float> (tree.getProperty (ids::endPoint, 1.0));
    points.coarseStartFader = tree.getProperty (ids::coarseStartFader, 0);
    points.fineStartFader = tree.getProperty (ids::fineStartFader, 0);
    points.coarseEndFader = tree.getProperty (ids::coarseEndFader, 127);
    points.fineEndFader = tree.getProperty (ids::fineEndFader, 127);
    return points;
}

void applyPadPoints (PadParameters& pad, const PadPoints& points)
{
    pad.setStartPoint (points.startPoint);
    pad.setEndPoint (points.endPoint);
    pad.setCoarseStartFader (points.coarseStartFader);
    pad.setFineStartFader (points.fineStartFader);
    pad.setCoarseEndFader (points.coarseEndFader);
    pad.setFineEndFader (points.fineEndFader);
}

float sampleToFraction (juce::int64 sample, juce::int64 n) noexcept
{
    if (n <= 0)
        return 0.0f;
    // The division is done in double because a float cannot hold every whole number above
    // 16,777,216, a length that long samples exceed.
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (static_cast<double> (sample) / static_cast<double> (n)));
}

juce::int64 fractionToSample (double fraction, juce::int64 n) noexcept
{
    // Checked before rounding, since `llround` has no defined result for infinity or NaN.
    if (n <= 0 || ! std::isfinite (fraction))
        return 0;
    // The upper limit is the last valid index: with n = 1000, a fraction of 1.0 rounds to 1000 and
    // is returned as 999.
    return juce::jlimit<juce::int64> (0, n - 1, static_cast<juce::int64> (std::llround (fraction * static_cast<double> (n))));
}
} // namespace tulo
