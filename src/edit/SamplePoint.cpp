/*
 * Encodes a sample position as a pair of fader values. Both encoders take the clamped position and
 * step sizes from stepsFor, pick a coarse mark, then turn the remaining distance into fine steps
 * with fineSteps. A start rounds the mark down and counts fine upwards; an end rounds it up and
 * counts fine down.
 */
#include "edit/SamplePoint.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo::samplePoint
{
namespace
{
    constexpr int maxFader = 127;

    struct Steps
    {
        double position; // clamped to the sample
        double step;
        double fineStep;
        double marks; // position / step, computed without the rounding of step
    };

    Steps stepsFor (int position, int length)
    {
        const auto clamped = static_cast<double> (juce::jlimit (0, length - 1, position));
        const auto step = static_cast<double> (length) / maxFader;
        return { clamped, step, step * 16.0 / maxFader, clamped * maxFader / static_cast<double> (length) };
    }

    int fineSteps (double distance, double fineStep)
    {
        // Where the position lies on a mark, rounding of coarse × step can leave a tiny negative
        // distance, which counts as 0.
        return juce::jlimit (0, maxFader, static_cast<int> (std::round (juce::jmax (distance, 0.0) / fineStep)));
    }
} // namespace

std::pair<int, int> startToCoarseFine (int position, int length)
{
    if (length < 1)
        return { 0, 0 };

    const auto s = stepsFor (position, length);
    const auto coarse = juce::jlimit (0, maxFader, static_cast<int> (std::floor (s.marks)));
    // Length 1270 and position 105 give step 10, fineStep about 1.26 and marks 10.5, so coarse is
    // 10 and fine is 4.
    const auto fine = fineSteps (s.position - coarse * s.step, s.fineStep);
    return { coarse, fine };
}

std::pair<int, int> endToCoarseFine (int position, int length)
{
    if (length < 1)
        return { maxFader, maxFader };

    const auto s = stepsFor (position, length);
    const auto coarse = juce::jlimit (0, maxFader, static_cast<int> (std::ceil (s.marks)));
    // For 105 of 1270 the mark is 11, the distance 5 and fine 127 − 4 = 123.
    const auto fine = maxFader - fineSteps (coarse * s.step - s.position, s.fineStep);
    return { coarse, fine };
}
} // namespace tulo::samplePoint
