/*
 * Converts fader travel to linear gain and back through a table of ten marks per strip picture.
 * Both directions treat the stretch up to the second mark as a straight line in gain and the rest
 * as straight lines in dB, so they must change together to stay inverse.
 */
#include "ui/mixer/FaderLaw.h"

#include "state/PadParameterRules.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    // The first entry stands for silence and is not interpolated: the dB segments begin at the
    // second mark.
    constexpr std::array<float, 10> printedMarksDb { -1.0e9f, -40.0f, -30.0f, -20.0f, -15.0f, -10.0f, -5.0f, 0.0f, 5.0f, 12.0f };

    float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
} // namespace

const FaderLaw groupFaderLaw { { 0.0f, 0.107498f, 0.214544f, 0.328139f, 0.436089f, 0.54449f, 0.656504f, 0.768293f, 0.880759f, 1.0f },
                               printedMarksDb,
                               0.009033424f };

const FaderLaw darkMasterFaderLaw { { 0.0f, 0.107565f, 0.212229f, 0.324704f, 0.434501f, 0.548538f, 0.660121f, 0.771033f, 0.883731f, 1.0f },
                                    printedMarksDb,
                                    0.008926579f };

const FaderLaw padFaderLaw { { 0.0f, 0.108108f, 0.206259f, 0.308677f, 0.418208f, 0.527738f, 0.640114f, 0.756757f, 0.876245f, 1.0f },
                             printedMarksDb,
                             0.011379801f };

const FaderLaw& faderLawFor (int look, bool dark) noexcept
{
    if (look == 0)
        return padFaderLaw;
    if (look == 2 && dark)
        return darkMasterFaderLaw;
    return groupFaderLaw;
}

float faderTopGain() noexcept { return maxStripFaderGain; }

float faderPositionToGain (float position, const FaderLaw& law) noexcept
{
    const auto& p = law.positions;
    const auto& g = law.gainsDb;
    const auto pos = juce::jlimit (0.0f, 1.0f, position);
    if (pos <= law.offThreshold)
        return 0.0f;
    // Half way to the second mark gives half of its gain: -40 dB is 0.01, so 0.005.
    if (pos <= p[1])
        return dbToGain (g[1]) * pos / p[1];
    for (size_t i = 2; i < p.size(); ++i)
    {
        if (pos > p[i])
            continue;
        const auto span = p[i] - p[i - 1];
        const auto fraction = span > 0.0f ? (pos - p[i - 1]) / span : 0.0f;
        if (fraction <= 0.0f)
            return dbToGain (g[i - 1]);
        // Full travel returns the cap itself, free of rounding in the power function.
        if (fraction >= 1.0f)
            return i == p.size() - 1 ? faderTopGain() : dbToGain (g[i]);
        // Half way between the -10 and -5 marks gives -7.5 dB, a gain of about 0.42.
        return juce::jmin (faderTopGain(), dbToGain (g[i - 1] + fraction * (g[i] - g[i - 1])));
    }
    return faderTopGain();
}

float faderGainToPosition (float gain, const FaderLaw& law) noexcept
{
    const auto& p = law.positions;
    const auto& g = law.gainsDb;
    // Written as a negation so that NaN also lands at 0.
    if (! (gain > 0.0f))
        return 0.0f;
    const auto firstMark = dbToGain (g[1]);
    if (gain <= firstMark)
        return juce::jlimit (0.0f, 1.0f, gain / firstMark * p[1]);
    if (gain >= faderTopGain())
        return 1.0f;
    const auto db = 20.0f * std::log10 (gain);
    for (size_t i = 2; i < p.size(); ++i)
    {
        if (db > g[i])
            continue;
        const auto fraction = (db - g[i - 1]) / (g[i] - g[i - 1]);
        if (fraction <= 0.0f)
            return p[i - 1];
        if (fraction >= 1.0f)
            return p[i];
        return p[i - 1] + fraction * (p[i] - p[i - 1]);
    }
    return 1.0f;
}
} // namespace tulo
