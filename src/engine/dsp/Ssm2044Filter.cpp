#include "engine/dsp/Ssm2044Filter.h"

#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/CascadeAcrossVoices.h"
#include "engine/dsp/TargetClones.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    /** The four sections at rest over `n` samples, with the output gain. */
    TULO_TARGET_CLONES void runSections (std::array<Biquad, 4>& sections, float* left, float* right, int n) noexcept
    {
#if defined(__SSE2__)
        // Both channels and both sections side by side, the states in registers.
        if (n <= 0)
            return;
        BiquadPair all (sections[0], sections[2], sections[1], sections[3]);
        runCascade<true> (all, left, right, n, Ssm2044Filter::outputGain);
        all.storeInto (sections[0], sections[2], sections[1], sections[3]);
#else
        // The sections in locals, so that their states stay in registers.
        auto local = sections;
        for (int i = 0; i < n; ++i)
        {
            left[i] = local[1].processNegatedFeedback (local[0].processNegatedFeedback (left[i])) * Ssm2044Filter::outputGain;
            right[i] = local[3].processNegatedFeedback (local[2].processNegatedFeedback (right[i])) * Ssm2044Filter::outputGain;
        }
        sections = local;
#endif
    }
} // namespace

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
    stretchLeft = 0;
    targetCutoff = -1.0f;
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
    stretchLeft = 0;
}

float Ssm2044Filter::nextSweepValue (bool needValue) noexcept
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
            // Between exact designs the value is not read, so the exponential is skipped.
            if (needValue)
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

float Ssm2044Filter::sweptCutoff (float value) const noexcept
{
    const auto fc = value > 0.0f ? cutoff * std::exp2 (envelopeAmount / 100.0f * value * 6.0f) : cutoff;
    return std::max (std::min (fc, 0.45f * rate), 20.0f);
}

void Ssm2044Filter::startStretch (float value) noexcept
{
    const auto fc = sweptCutoff (value);
    if (fc != designedCutoff || resonance != designedResonance)
    {
        if (fc == targetCutoff && resonance == designedResonance)
            setSections (target);
        else
            design (fc);
        designedCutoff = fc;
        designedResonance = resonance;
    }
    stretchCutoff = cutoff;
    stretchAmount = envelopeAmount;

    // The next exact design falls `length` samples on, never past a stage change, where the
    // sweep's slope breaks. sweepCount already points at the sample after this one.
    const auto at = sweepCount - 1;
    int length = sweepDesignInterval;
    float endValue = 0.0f;
    switch (sweepStage)
    {
        case SweepStage::attack:
            // The attack climbs six octaves in 5 ms: a straight line between designs that far
            // apart rings differently at high resonance, so the attack is designed every sample.
            length = 1;
            endValue = static_cast<float> (at + 1) / static_cast<float> (attackSamples);
            break;

        case SweepStage::decay:
        {
            // The last decay sample is exact too: the cutoff drops from there to its resting
            // value in one step, and the line must not lean towards that drop.
            length = std::max (std::min (length, decaySamples - 1 - at), 1);
            const auto t = static_cast<float> (at + length) / static_cast<float> (decaySamples);
            endValue = t >= 1.0f ? 0.0f : std::exp (-3.0f * t);
            break;
        }

        case SweepStage::idle:
            break;
    }
    stretchLeft = std::max (length, 1);
    stretchStart = current;
    stretchDone = 0;

    const auto endCutoff = sweptCutoff (endValue);
    if (sweepStage == SweepStage::idle || endCutoff == fc)
    {
        step = {};
        targetCutoff = -1.0f;
        return;
    }

    target = designFor (endCutoff);
    targetCutoff = endCutoff;
    const auto scale = 1.0f / static_cast<float> (stretchLeft);
    step = { (target.cosine - current.cosine) * scale, (target.alpha - current.alpha) * scale };
}

void Ssm2044Filter::processSwept (float& left, float& right) noexcept
{
    const auto exact = stretchLeft <= 0 || cutoff != stretchCutoff || envelopeAmount != stretchAmount
                       || resonance != designedResonance;
    const auto value = nextSweepValue (exact);

    if (exact)
    {
        startStretch (value);
    }
    else if (targetCutoff >= 0.0f)
    {
        // Between exact designs the cosine and the damping move in a straight line towards
        // the next, and the sections are built from them: each is a true low-pass with unity
        // gain at DC, only its cutoff follows a chord of the curve. Each point is taken from
        // the stretch's start: near DC a step is below the cosine's rounding, and adding
        // steps up would stand still.
        const auto along = static_cast<float> (++stretchDone);
        setSections ({ stretchStart.cosine + along * step.cosine, stretchStart.alpha + along * step.alpha });
        designedCutoff = -1.0f;
    }
    --stretchLeft;

    left = sections[1].processNegatedFeedback (sections[0].processNegatedFeedback (left)) * outputGain;
    right = sections[3].processNegatedFeedback (sections[2].processNegatedFeedback (right)) * outputGain;
}

TULO_TARGET_CLONES int Ssm2044Filter::processUntilResting (float* left, float* right, int n) noexcept
{
    if (bypass)
        return n;

    for (int i = 0; i < n; ++i)
    {
        // At rest the sweep gives 0, so the cutoff is the plain one and nothing is redesigned.
        if (sweepStage == SweepStage::idle && std::max (std::min (cutoff, 0.45f * rate), 20.0f) == designedCutoff
            && resonance == designedResonance)
            return i;
        processSwept (left[i], right[i]);
    }
    return n;
}

void Ssm2044Filter::processBlock (float* left, float* right, int n) noexcept
{
    const auto resting = processUntilResting (left, right, n);
    runSections (sections, left + resting, right + resting, n - resting);
}

void Ssm2044Filter::processBlockSideBySide (Ssm2044Filter& first, float* firstLeft, float* firstRight, int firstCount,
                                            Ssm2044Filter& second, float* secondLeft, float* secondRight, int secondCount) noexcept
{
    auto firstDone = first.processUntilResting (firstLeft, firstRight, firstCount);
    auto secondDone = second.processUntilResting (secondLeft, secondRight, secondCount);
    if (const auto together = std::min (firstCount - firstDone, secondCount - secondDone);
        together > 0 && cascadeAcrossVoices::available())
    {
        auto& a = first.sections;
        auto& b = second.sections;
        cascadeAcrossVoices::run (true, { { &a[0], &a[2], &a[1], &a[3] }, firstLeft + firstDone, firstRight + firstDone },
                                  { { &b[0], &b[2], &b[1], &b[3] }, secondLeft + secondDone, secondRight + secondDone }, together, outputGain);
        firstDone += together;
        secondDone += together;
    }
    runSections (first.sections, firstLeft + firstDone, firstRight + firstDone, firstCount - firstDone);
    runSections (second.sections, secondLeft + secondDone, secondRight + secondDone, secondCount - secondDone);
}

Ssm2044Filter::Shape Ssm2044Filter::designFor (float fc) const noexcept
{
    const auto w = rate > 0.0f ? juce::jlimit (0.001f, 0.45f, fc / rate) : 0.45f;
    const auto omega = juce::MathConstants<float>::twoPi * w;
    const auto q = juce::jlimit (0.1f, 20.0f, 0.15f * juce::jlimit (1.0f, 19.5f, resonance));
    return { std::cos (omega), std::sin (omega) / (2.0f * q) };
}

void Ssm2044Filter::setSections (const Shape& shape) noexcept
{
    current = shape;
    const auto cosine = shape.cosine;
    const auto alpha = shape.alpha;
    const auto a0 = 1.0f + alpha;

    const auto b0 = (1.0f - cosine) / (2.0f * a0);
    const auto b1 = (1.0f - cosine) / a0;
    const auto a1 = 2.0f * cosine / a0;
    const auto a2 = -(1.0f - alpha) / a0;

    for (auto& section : sections)
        section.setCoefficients (b0, b1, b0, a1, a2);
}

void Ssm2044Filter::design (float fc) noexcept
{
    setSections (designFor (fc));
}
} // namespace tulo
