#pragma once

#include "engine/dsp/ChannelFilter.h"
#include "engine/dsp/ChebyshevFilter.h"
#include "engine/dsp/Ssm2044Filter.h"
#include "engine/voice/VoiceSettings.h"

namespace tulo
{
/** The three filters every voice sound passes, in order: the SSM2044 low-pass with its
    sweep, the Chebyshev tone filter (one per channel, only while a preset is chosen) and the
    channel filter. Shared by the pad voice and its offline render; audio thread or the
    render's job. */
class VoiceFilters
{
public:
    void prepare (double rate) noexcept;

    /** A voice start: every setting loaded, the SSM2044 and channel filter cleared and the
        SSM2044 sweep started. */
    void start (const FilterSettings& settings) noexcept;

    /** A change while the voice sounds: settings only, no state is cleared. */
    void apply (const FilterSettings& settings) noexcept;

    /** Stores the preset (0..4); both Chebyshev filters follow it and the brightness. */
    void setChebyshev (int preset, float brightness) noexcept;

    /** Clears every filter's state; the SSM2044 goes back to 500 Hz, 3.2, amount 100. */
    void clear() noexcept;

    /** Every filter passes the sound unchanged, and stays so until the settings change. */
    bool isIdle() const noexcept { return ssm.isBypassed() && chebyshevPreset == 0 && multiFilter.isIdle(); }

    void process (float& left, float& right) noexcept
    {
        ssm.process (left, right);
        if (chebyshevPreset != 0)
        {
            left = chebyshevLeft.process (left);
            right = chebyshevRight.process (right);
        }
        multiFilter.process (left, right);
    }

    /** `n` stereo samples in place: each filter over the whole stretch in turn, which is the
        same as `process` on each sample, since no filter reads another's state. */
    void processBlock (float* left, float* right, int n) noexcept
    {
        ssm.processBlock (left, right, n);
        if (chebyshevPreset != 0)
            ChebyshevFilter::processStereoBlock (chebyshevLeft, chebyshevRight, left, right, n);
        multiFilter.processBlock (left, right, n);
    }

    /** Two voices' stretches in place, each as its `processBlock` gives it, bit for bit: the
        stages of the two that rest run side by side, a stage at a time. Audio thread. */
    static void processBlockSideBySide (VoiceFilters& first, float* firstLeft, float* firstRight, int firstCount, VoiceFilters& second,
                                        float* secondLeft, float* secondRight, int secondCount) noexcept;

    /** As `processBlockSideBySide` for four voices: their channel filters four side by side. */
    static void processFourSideBySide (VoiceFilters* const* filters, float* const* lefts, float* const* rights, const int* counts) noexcept;

private:
    /** The SSM2044 and Chebyshev stages of `processBlockSideBySide`. */
    static void processFirstTwoSideBySide (VoiceFilters& first, float* firstLeft, float* firstRight, int firstCount, VoiceFilters& second,
                                           float* secondLeft, float* secondRight, int secondCount) noexcept;
    void configure (const FilterSettings& settings) noexcept;

    Ssm2044Filter ssm;
    ChebyshevFilter chebyshevLeft, chebyshevRight;
    ChannelFilter multiFilter;
    int chebyshevPreset = 0;
};
} // namespace tulo
