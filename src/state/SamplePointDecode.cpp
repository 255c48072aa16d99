/*
 * Turns a coarse and a fine fader into a frame; both public functions handle empty samples
 * themselves, then share one rounding and clamping helper.
 */
#include "state/SamplePointDecode.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo::samplePoint
{
namespace
{
    constexpr int maxFader = 127;

    int positionFrom (int coarse, double fineTerm, int length)
    {
        const auto step = static_cast<double> (length) / maxFader;
        // For length 1270 a step is 10: coarse 64 with fine term 127 gives 640 + 160 = 800, and
        // coarse 127 alone gives 1270, clamped to 1269.
        const auto position = std::round (juce::jlimit (0, maxFader, coarse) * step + fineTerm * step * 16.0 / maxFader);
        return static_cast<int> (juce::jlimit (0.0, static_cast<double> (length - 1), position));
    }
} // namespace

int startFromCoarseFine (int coarse, int fine, int length)
{
    if (length < 1)
        return 0;
    return positionFrom (coarse, juce::jlimit (0, maxFader, fine), length);
}

int endFromCoarseFine (int coarse, int fine, int length)
{
    if (length < 1)
        return 0;
    return positionFrom (coarse, -(maxFader - juce::jlimit (0, maxFader, fine)), length);
}
} // namespace tulo::samplePoint
