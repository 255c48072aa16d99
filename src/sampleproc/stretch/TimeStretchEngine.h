#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace tulo
{
/** The time-stretch request of the waveform editor: which algorithm, the new length and the
    S950 settings. */
struct TimeStretchEngine
{
    struct Options
    {
        std::int32_t algorithm = 0; // 0 Clean, any other value S950
        float percent = 100.0f; // new length as a share of the source length
        float cycleMs = 25.0f; // S950 piece length (Poly mode)
        bool mono = false; // S950 piece length from the detected pitch period

        /** True when the request, normalised, is 100 %: the source comes back unchanged. */
        bool isIdentity() const noexcept;
    };

    static constexpr std::int32_t clean = 0;
    static constexpr std::int32_t s950 = 1;
    static constexpr int maxOutputSamples = 1 << 26;
};

namespace timeStretch
{
    /** Percent to 10..800 in steps of 0.1, cycle to 5..50 whole milliseconds. */
    void normaliseOptions (TimeStretchEngine::Options& options) noexcept;

    /** The source at its new length, or none for a source without channels or with fewer than
        2 samples, a rate that is not above 0, or an output beyond 2^26 samples. Normalises
        the caller's options in place. An identity request returns an exact copy. */
    std::optional<juce::AudioBuffer<float>> render (const juce::AudioBuffer<float>& source, double sampleRate,
                                                    TimeStretchEngine::Options& options);

    /** The cyclic splice of a 12-bit sampler: whole pieces repeated or skipped, joined by
        linear crossfades at zero crossings, faded to 0 at the end and quantised to 12 bits
        (hot samples clip; values that are not numbers become 0). Options are used normalised. */
    juce::AudioBuffer<float> renderS950 (const juce::AudioBuffer<float>& source, double sampleRate,
                                         const TimeStretchEngine::Options& options);

    /** The pitch period of the first channel in samples (50..500 Hz), or 0 when there is none. */
    int detectPeriod (const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace timeStretch
} // namespace tulo
