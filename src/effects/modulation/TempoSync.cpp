/*
 * Turns an LFO phase into a waveform value, and a rate knob plus a tempo division into one rate in
 * Hz. The index of a division name also picks its factor in blockRate, so each name list and its
 * factor table must keep the same order and length.
 */
#include "effects/modulation/TempoSync.h"

#include <array>
#include <cmath>

namespace tulo::modulation
{
namespace
{
    // Beats per minute that make one LFO cycle per division: the rate is BPM / factor.
    constexpr std::array<double, 6> syncFactors { 0.0, 240.0, 120.0, 60.0, 30.0, 15.0 };
    // A triplet takes two thirds of the plain factor: 1/8t is 20 against 30, so 120 BPM gives 6 Hz
    // instead of 4.
    constexpr std::array<double, 10> tremoloFactors { 0.0, 240.0, 120.0, 60.0, 30.0, 20.0, 15.0, 10.0, 7.5, 5.0 };
} // namespace

const juce::StringArray& syncDivisions()
{
    static const juce::StringArray names { "Free", "1/1", "1/2", "1/4", "1/8", "1/16" };
    return names;
}

const juce::StringArray& tremoloDivisions()
{
    static const juce::StringArray names { "Free", "1/1", "1/2", "1/4", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t" };
    return names;
}

float lfoValue (float phase, LfoShape shape) noexcept
{
    // Subtracting the floor also wraps negative phases: -0.25 becomes 0.75.
    const auto p = phase - std::floor (phase);
    switch (shape)
    {
        case LfoShape::triangle:
            if (p < 0.25f)
                return 4.0f * p;
            // Falls from 1 at 0.25 through 0 at 0.5 to -1 at 0.75, then climbs back to 0, in step
            // with the sine.
            return p < 0.75f ? 2.0f - 4.0f * p : 4.0f * p - 4.0f;
        case LfoShape::square:
            return p < 0.5f ? 1.0f : -1.0f;
        case LfoShape::sine:
            break;
    }

    return std::sin (juce::MathConstants<float>::twoPi * p);
}

float blockRate (float rateHz, int division, DivisionList list, const EffectTransport* transport) noexcept
{
    const auto knob = std::fmax (rateHz, 0.001f);
    if (transport == nullptr || division <= 0)
        return knob;

    const auto* factors = list == DivisionList::tremolo ? tremoloFactors.data() : syncFactors.data();
    const auto count = list == DivisionList::tremolo ? tremoloFactors.size() : syncFactors.size();
    if (static_cast<size_t> (division) >= count)
        return knob;

    // Index 0 has returned by now, so its zero factor is never a divisor.
    const auto synced = transport->bpm / factors[(size_t) division];
    return synced > 0.0 && synced < 1000.0 ? static_cast<float> (synced) : knob;
}
} // namespace tulo::modulation
