/*
 * Runs a voice's samples through three filter stages in a fixed order and keeps their settings and
 * states in step. Settings reach the filters through one shared routine, used both at a voice
 * start and for changes while it sounds. The stored Chebyshev preset decides whether the middle
 * stage runs. The multi-voice paths take one stage at a time over several voices, so each voice
 * still passes its stages in the same order.
 */
#include "engine/voice/VoiceFilters.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tulo
{
void VoiceFilters::prepare (double rate) noexcept
{
    ssm.prepare (rate);
    chebyshevLeft.prepare (rate);
    chebyshevRight.prepare (rate); // each re-applies its preset
    multiFilter.prepare (rate);
}

void VoiceFilters::configure (const FilterSettings& settings) noexcept
{
    ssm.setBypass (settings.ssmBypassed);
    ssm.setParams (settings.cutoff, settings.resonance, settings.envAmount);
    setChebyshev (settings.chebyshevPreset, settings.chebyshevBrightness);
    multiFilter.configure (settings.channelFilterEnabled, settings.channelFilterMode,
                           settings.channelFilterCutoff, settings.channelFilterResonance);
}

void VoiceFilters::start (const FilterSettings& settings) noexcept
{
    // Settings go in before the trigger, so the sweep begins with this voice's cutoff and amount
    // already set.
    configure (settings);
    ssm.clear();
    ssm.trigger();
    multiFilter.reset();
    multiFilter.clearState();
}

void VoiceFilters::apply (const FilterSettings& settings) noexcept
{
    configure (settings);
}

void VoiceFilters::setChebyshev (int preset, float brightness) noexcept
{
    // The clamped value is stored because the processing paths and isIdle test it: a preset of -1
    // becomes 0 and takes the stage out of the path.
    chebyshevPreset = juce::jlimit (0, ChebyshevFilter::numPresets, preset);
    for (auto* filter : { &chebyshevLeft, &chebyshevRight })
    {
        filter->setPreset (chebyshevPreset);
        filter->setBrightness (brightness);
    }
}

void VoiceFilters::processFirstTwoSideBySide (VoiceFilters& first, float* firstLeft, float* firstRight, int firstCount, VoiceFilters& second,
                                              float* secondLeft, float* secondRight, int secondCount) noexcept
{
    Ssm2044Filter::processBlockSideBySide (first.ssm, firstLeft, firstRight, firstCount, second.ssm, secondLeft, secondRight, secondCount);

    if (first.chebyshevPreset != 0 && second.chebyshevPreset != 0)
    {
        // Only the common length can run paired, as this call takes a single count. With counts 64
        // and 48, 48 samples run together, then the first voice runs 16 more from offset 48 and
        // the second gets a count of 0.
        const auto together = std::min (firstCount, secondCount);
        ChebyshevFilter::processStereoBlockSideBySide (first.chebyshevLeft, first.chebyshevRight, firstLeft, firstRight, second.chebyshevLeft,
                                                       second.chebyshevRight, secondLeft, secondRight, together);
        ChebyshevFilter::processStereoBlock (first.chebyshevLeft, first.chebyshevRight, firstLeft + together, firstRight + together,
                                             firstCount - together);
        ChebyshevFilter::processStereoBlock (second.chebyshevLeft, second.chebyshevRight, secondLeft + together, secondRight + together,
                                             secondCount - together);
    }
    else
    {
        // At least one preset is 0 here, so this loop filters one voice at most, over its full
        // count.
        for (auto* filters : { &first, &second })
            if (filters->chebyshevPreset != 0)
            {
                const auto isFirst = filters == &first;
                ChebyshevFilter::processStereoBlock (filters->chebyshevLeft, filters->chebyshevRight, isFirst ? firstLeft : secondLeft,
                                                     isFirst ? firstRight : secondRight, isFirst ? firstCount : secondCount);
            }
    }
}

void VoiceFilters::processBlockSideBySide (VoiceFilters& first, float* firstLeft, float* firstRight, int firstCount, VoiceFilters& second,
                                           float* secondLeft, float* secondRight, int secondCount) noexcept
{
    // Each filter reads no other's state, so each runs over both stretches before the next.
    processFirstTwoSideBySide (first, firstLeft, firstRight, firstCount, second, secondLeft, secondRight, secondCount);
    ChannelFilter::processBlockSideBySide (first.multiFilter, firstLeft, firstRight, firstCount, second.multiFilter, secondLeft, secondRight,
                                           secondCount);
}

void VoiceFilters::processFourSideBySide (VoiceFilters* const* filters, float* const* lefts, float* const* rights, const int* counts) noexcept
{
    // Pairs are voices 0 and 1, then 2 and 3. Both pairs must finish before the channel filters
    // below, which take the output of these stages. All four entries must be non-null.
    for (int a = 0; a < 4; a += 2)
        processFirstTwoSideBySide (*filters[a], lefts[a], rights[a], counts[a], *filters[a + 1], lefts[a + 1], rights[a + 1], counts[a + 1]);
    ChannelFilter* const channelFilters[] = { &filters[0]->multiFilter, &filters[1]->multiFilter, &filters[2]->multiFilter,
                                              &filters[3]->multiFilter };
    ChannelFilter::processFourSideBySide (channelFilters, lefts, rights, counts);
}

// chebyshevPreset keeps its value, so a chosen Chebyshev stage still runs afterwards, from cleared
// state, until setChebyshev stores 0.
void VoiceFilters::clear() noexcept
{
    ssm.clear();
    ssm.setParams (500.0f, 3.2f, 100.0f);
    chebyshevLeft.clear();
    chebyshevRight.clear();
    multiFilter.clearState();
    multiFilter.reset();
}
} // namespace tulo
