#include "engine/dsp/Ssm2044Filter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
void Ssm2044Filter::prepare (double sampleRate) noexcept
{
    rate = static_cast<float> (sampleRate);
    attackSamples = static_cast<int> (sampleRate * 0.005);
    decaySamples = static_cast<int> (sampleRate * 0.3);
    clear();
    sweepStage = SweepStage::idle;
    sweepValue = 0.0f;
    sweepCount = 0;
    designedCutoff = -1.0f;
    designedResonance = -1.0f;
}

void Ssm2044Filter::setParams (float newCutoff, float newResonance, float newEnvelopeAmount) noexcept
{
    // A NaN would otherwise survive the comparisons and reach the design.
    cutoff = std::isnan (newCutoff) ? 20.0f : std::max (newCutoff, 20.0f);
    resonance = std::isnan (newResonance) ? 1.0f : juce::jlimit (1.0f, 20.0f, newResonance);
    envelopeAmount = std::isnan (newEnvelopeAmount) ? 0.0f : juce::jlimit (0.0f, 100.0f, newEnvelopeAmount);
}

void Ssm2044Filter::clear() noexcept
{
    for (auto& section : sections)
        section.clear();
}

void Ssm2044Filter::trigger() noexcept
{
    sweepStage = SweepStage::attack;
    sweepValue = 0.0f;
    sweepCount = 0;
}

float Ssm2044Filter::nextSweepValue() noexcept
{
    switch (sweepStage)
    {
        case SweepStage::attack:
            sweepValue = attackSamples > 0 ? static_cast<float> (sweepCount) / static_cast<float> (attackSamples) : 1.0f;
            if (sweepValue >= 1.0f)
            {
                sweepStage = SweepStage::decay;
                sweepCount = 0;
                sweepValue = 1.0f;
            }
            ++sweepCount;
            break;

        case SweepStage::decay:
        {
            const auto t = decaySamples > 0 ? static_cast<float> (sweepCount) / static_cast<float> (decaySamples) : 1.0f;
            if (t >= 1.0f)
            {
                sweepStage = SweepStage::idle;
                sweepValue = 0.0f;
                break;
            }
            sweepValue = std::exp (-3.0f * t);
            ++sweepCount;
            break;
        }

        case SweepStage::idle:
            sweepValue = 0.0f;
            break;
    }
    return sweepValue;
}

void Ssm2044Filter::processSwept (float& left, float& right) noexcept
{
    const auto value = nextSweepValue();
    auto fc = value > 0.0f ? cutoff * std::exp2 (envelopeAmount / 100.0f * value * 6.0f) : cutoff;
    fc = std::max (std::min (fc, 0.45f * rate), 20.0f);

    if (fc != designedCutoff || resonance != designedResonance)
    {
        design (fc);
        designedCutoff = fc;
        designedResonance = resonance;
    }

    left = sections[1].processNegatedFeedback (sections[0].processNegatedFeedback (left)) * outputGain;
    right = sections[3].processNegatedFeedback (sections[2].processNegatedFeedback (right)) * outputGain;
}

void Ssm2044Filter::processBlock (float* left, float* right, int n) noexcept
{
    if (bypass)
        return;

    for (int i = 0; i < n; ++i)
    {
        // At rest the sweep gives 0, so the cutoff is the plain one and nothing is redesigned.
        if (sweepStage == SweepStage::idle && std::max (std::min (cutoff, 0.45f * rate), 20.0f) == designedCutoff
            && resonance == designedResonance)
        {
            // The sections in locals, so that their states stay in registers.
            auto local = sections;
            for (; i < n; ++i)
            {
                left[i] = local[1].processNegatedFeedback (local[0].processNegatedFeedback (left[i])) * outputGain;
                right[i] = local[3].processNegatedFeedback (local[2].processNegatedFeedback (right[i])) * outputGain;
            }
            sections = local;
            return;
        }
        processSwept (left[i], right[i]);
    }
}

void Ssm2044Filter::design (float fc) noexcept
{
    const auto w = rate > 0.0f ? juce::jlimit (0.001f, 0.45f, fc / rate) : 0.45f;
    const auto omega = juce::MathConstants<float>::twoPi * w;
    const auto q = juce::jlimit (0.1f, 20.0f, 0.15f * juce::jlimit (1.0f, 19.5f, resonance));
    const auto alpha = std::sin (omega) / (2.0f * q);
    const auto cosine = std::cos (omega);
    const auto a0 = 1.0f + alpha;

    const auto b0 = (1.0f - cosine) / (2.0f * a0);
    const auto b1 = (1.0f - cosine) / a0;
    const auto a1 = 2.0f * cosine / a0;
    const auto a2 = -(1.0f - alpha) / a0;

    for (auto& section : sections)
        section.setCoefficients (b0, b1, b0, a1, a2);
}
} // namespace tulo
