/*
 * Locates hits by comparing energies of roughly one-millisecond blocks with the loudest of the
 * blocks just before them. A first sweep fills the block means, whose maximum sets a floor for the
 * whole source; a second walks them in time order, refines each candidate to a sample and follows
 * its rise to the loudest nearby block.
 */
#include "sampleproc/stretch/AttackDetector.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // The energy of one frame summed over channels; a non-finite sample counts as silence so
    // it cannot pose as a hit.
    float frameEnergy (const juce::AudioBuffer<float>& source, int index) noexcept
    {
        float energy = 0.0f;
        for (int c = 0; c < source.getNumChannels(); ++c)
        {
            const auto x = source.getSample (c, index);
            if (std::isfinite (x))
                energy += x * x;
        }
        return std::isfinite (energy) ? energy : 0.0f;
    }
} // namespace

std::vector<AttackDetector::Attack> AttackDetector::find (const juce::AudioBuffer<float>& source, double sampleRate)
{
    std::vector<Attack> attacks;
    const auto n = source.getNumSamples();
    if (source.hasBeenCleared() || n <= 0 || source.getNumChannels() <= 0 || ! (sampleRate > 0.0))
        return attacks;

    const auto block = std::max (1, static_cast<int> (std::lround (sampleRate * blockSeconds)));
    // Rounds up so that a partial last block counts: 100 samples in blocks of 44 give 3 blocks,
    // the last averaged over its own 12 samples.
    const auto numBlocks = (n + block - 1) / block;
    std::vector<float> energies (static_cast<size_t> (numBlocks), 0.0f);
    for (int i = 0; i < n; ++i)
        energies[static_cast<size_t> (i / block)] += frameEnergy (source, i);
    for (int k = 0; k < numBlocks; ++k)
        energies[static_cast<size_t> (k)] /= static_cast<float> (std::min (block, n - k * block));

    const auto loudest = *std::max_element (energies.begin(), energies.end());
    if (! (loudest > 1.0e-12f))
        return attacks;

    const auto backgroundBlocks = std::max (1, static_cast<int> (std::lround (backgroundSeconds / blockSeconds)));
    const auto riseBlocks = std::max (1, static_cast<int> (std::lround (maxRiseSeconds / blockSeconds)));
    const auto floor = loudest * quietestHit;

    for (int k = 0; k < numBlocks; ++k)
    {
        const auto energy = energies[static_cast<size_t> (k)];
        if (energy < floor)
            continue;
        const auto from = std::max (0, k - backgroundBlocks);
        // Block 0 has nothing before it, so its background is zero and a source that starts loud
        // counts as a hit.
        const auto background = from < k ? *std::max_element (energies.begin() + from, energies.begin() + k) : 0.0f;
        if (energy < jumpRatio * background)
            continue;

        // The rise starts at the first sample, in this block or the one before, that stands
        // clear of the background; sample accuracy keeps the hit where it was in time.
        const auto searchFrom = std::max (0, (k - 1) * block);
        const auto searchTo = std::min (n, (k + 1) * block);
        const auto threshold = jumpRatio * background;
        auto onset = searchTo - 1;
        // With a zero background the threshold is zero too, so the search is then held to block k
        // itself.
        for (int i = searchFrom; i < searchTo; ++i)
            if (frameEnergy (source, i) > threshold && (background > 0.0f || i >= k * block))
            {
                onset = i;
                break;
            }
        // An onset inside the rise already recorded belongs to that hit, so it adds no second one.
        if (! attacks.empty() && onset <= attacks.back().peak)
            continue;

        auto peakBlock = k;
        const auto lastBlock = std::min (numBlocks - 1, k + riseBlocks);
        for (int j = k + 1; j <= lastBlock; ++j)
            if (energies[static_cast<size_t> (j)] > energies[static_cast<size_t> (peakBlock)])
                peakBlock = j;
        // The end is exclusive, one past the loudest block, and is clipped to the source when that
        // block is partial.
        const auto peak = std::min (n, (peakBlock + 1) * block);
        attacks.push_back ({ onset, peak });
        // The loop's own increment then resumes at the block after the peak.
        k = peakBlock;
    }
    return attacks;
}
} // namespace tulo
