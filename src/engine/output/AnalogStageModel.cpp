/*
 * Runs samples through the analogue stage, either one at a time in model units or as whole bus
 * buffers. `stage` holds the per-sample arithmetic, in the order latch, slew limit, droop, knee,
 * hard limit, noise; `processBusSample` wraps it with the bus scaling and a guard against
 * non-finite values. `processBus` uses a two-channel loop when latch, droop and noise are all off,
 * and otherwise goes sample by sample. Both routes share the histories in `channels`, so they must
 * stay equal in arithmetic. `prepare` derives `maxStep` from `slewRate`, so it has to follow a
 * change of that constant.
 */
#include "engine/output/AnalogStageModel.h"

#include <cmath>
#include <limits>

namespace tulo
{
// Sets constants only: `maxStep` and the channel histories stay as they were until `prepare` runs.
void AnalogStageModel::applyOutputBusValues() noexcept
{
    rail = 15.0f;
    headroom = 1.5f;
    kneeOffset = 0.35f;
    clipLimit = 1.0e9f;
    slewRate = 13000000.0f;
    noiseLevel = 2.0e-7f;
    noiseTilt = 0.5f;
    droopAmount = 0.2f;
    inversionOffset = 3.5f;
    saturationOn = true;
    slewOn = true;
    noiseOn = false;
    droopOn = false;
    phaseInversionOn = false;
}

void AnalogStageModel::prepare (double sampleRate) noexcept
{
    // At 48,000 Hz this gives 13,000,000 / 48,000 ≈ 270.8 units per sample. The floor of 1 keeps a
    // zero or negative rate from dividing by zero or turning the limit negative.
    maxStep = slewRate / juce::jmax (static_cast<float> (sampleRate), 1.0f);
    resetChannels();
}

void AnalogStageModel::resetChannels() noexcept
{
    for (auto& channel : channels)
        resetChannel (channel);
}

void AnalogStageModel::resetChannel (StageChannel& channel) const noexcept
{
    // A fixed seed makes the noise after each reset the same sequence again.
    channel.noiseSeed = resetNoiseSeed;
    channel.noiseLowpass = 0.0f;
    channel.previous = 0.0f;
    channel.droopLowpass = 0.0f;
    channel.inverted = false;
}

float AnalogStageModel::stage (StageChannel& ch, float v, float stepLimit, bool saturation, bool slew, float noiseGain, bool& held) const noexcept
{
    held = false;
    if (phaseInversionOn)
    {
        // With `rail` 15 and `inversionOffset` 3.5 the latch sets below −11.5 and lets go above
        // −10.5; in between it keeps its state, so a signal hovering at the threshold does not
        // chatter.
        const auto threshold = inversionOffset - rail;
        if (v < threshold)
            ch.inverted = true;
        else if (v > threshold + 1.0f)
            ch.inverted = false;

        if (ch.inverted)
        {
            const auto latched = juce::jmin (clipLimit, rail);
            // The slew limiter then resumes from the latched level when the latch lets go, not
            // from the input before it.
            ch.previous = latched;
            held = true;
            return latched;
        }
    }
    else
    {
        ch.inverted = false;
    }

    if (slew)
        v = ch.previous + juce::jlimit (-stepLimit, stepLimit, v - ch.previous);
    // Stored with the slew limit off too, so that switching it on continues from the latest input.
    ch.previous = v;

    auto e = 0.0f;
    if (droopOn)
    {
        // A one-pole average; what v has beyond it is the fast part of the signal, and `e` is a
        // share of that.
        ch.droopLowpass = ch.droopLowpass + (v - ch.droopLowpass) * 0.5f;
        e = (v - ch.droopLowpass) * droopAmount;
    }

    // `e` goes in before the knee and comes off after the limits, so a sample that neither bends
    // nor clips leaves as v, apart from rounding; droop shows only where the stage is driven hard.
    auto d = v + e;
    if (saturation)
    {
        // On a bus the knees sit at 13.15 and −13.5. Beyond them the curve starts with slope 1 and
        // nears one unit further out: 14.15 in gives 13.15 + 1 − e⁻¹ ≈ 13.78.
        const auto top = rail - headroom - kneeOffset;
        const auto bottom = -(rail - headroom);
        held = d > top || d < bottom;
        if (d > top)
            d = top + 1.0f - std::exp (-(d - top));
        else if (d < bottom)
            d = bottom - (1.0f - std::exp (d - bottom));
    }

    held = held || d > clipLimit || d < -clipLimit;
    d = juce::jlimit (-clipLimit, clipLimit, d);
    // Limited again, because taking `e` off can carry the value back past the limit.
    auto out = juce::jlimit (-clipLimit, clipLimit, d - e);

    if (noiseOn)
    {
        // 32-bit linear congruential step with wrap-around, as the hardware's noise table.
        const auto state = static_cast<std::uint32_t> (ch.noiseSeed) * 1103515245u + 12345u;
        ch.noiseSeed = static_cast<std::int32_t> (state);
        // The low 31 bits become a value from −1 to about 1. Noise joins after the limits, so it
        // is neither bent nor counted as held.
        const auto w = 2.0f * static_cast<float> (static_cast<double> (state & 0x7fffffffu) * (1.0 / 2147483648.0)) - 1.0f;
        ch.noiseLowpass = ch.noiseLowpass + (w - ch.noiseLowpass) * 0.02f;
        out = out + (noiseTilt * ch.noiseLowpass + w) * noiseGain;
    }

    return out;
}

float AnalogStageModel::processSample (StageChannel& channel, float x, float stepLimit, float drive) const noexcept
{
    // The held flag is dropped here. A `drive` of 0 silences the noise, though its seed still
    // advances.
    bool held = false;
    return stage (channel, x, stepLimit, saturationOn, slewOn, drive * noiseLevel, held);
}

bool AnalogStageModel::processBusSample (StageChannel& ch, float& sample, bool saturation, bool slew) noexcept
{
    const auto v = 8.0f * sample;
    // Tested after scaling, so a finite sample so large that ×8 overflows is caught as well.
    // Without the reset, a NaN would stay in `previous` and spoil every later slew-limited sample.
    if (! std::isfinite (v))
    {
        resetChannel (ch);
        sample = 0.0f;
        return false;
    }
    bool held = false;
    sample = stage (ch, v, maxStep, saturation, slew, noiseLevel, held) * 0.125f;
    return held;
}

int AnalogStageModel::processBus (juce::AudioBuffer<float>& buffer, bool saturation, bool slew) noexcept
{
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    int heldCount = 0;

    // With these three off, `previous` is the one history value that the arithmetic reads, which
    // is what lets the loops below keep it in locals.
    if (numChannels == 2 && n > 0 && ! phaseInversionOn && ! droopOn && ! noiseOn)
    {
        // The output bus's stage (no latch, droop or noise) on both channels in one pass, each
        // slew limit's last value in a register, so that the two recursions overlap: the
        // arithmetic of `stage`, sample for sample.
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const auto top = rail - headroom - kneeOffset;
        const auto bottom = -(rail - headroom);
        const auto stepLimit = maxStep;
        const auto limit = clipLimit;
        auto& first = channels[0];
        auto& second = channels[1];
#if defined(__GNUC__)
        // Both channels in one register (lanes 2 and 3 idle at 0): lane by lane the arithmetic of
        // `bare`, the slew limit's last values kept there from one sample to the next. A sample
        // that is not finite, or that reaches a rail, is rare and takes the plain path.
        using Four = float __attribute__ ((vector_size (16)));
        using FourBits = std::int32_t __attribute__ ((vector_size (16)));
        const FourBits magnitude { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        const auto largest = std::numeric_limits<float>::max();
        const auto all = [] (float x) noexcept
        { return Four { x, x, x, x }; };
        const auto lowestStep = all (-stepLimit), highestStep = all (stepLimit), lowest = all (-limit), highest = all (limit);
        Four previous { first.previous, second.previous, 0.0f, 0.0f };
        for (int i = 0; i < n; ++i)
        {
            auto v = 8.0f * Four { left[i], right[i], 0.0f, 0.0f };
            // With the sign bit masked off, infinity exceeds the largest float and NaN compares
            // false, so one comparison finds both.
            const auto finite = reinterpret_cast<Four> (reinterpret_cast<FourBits> (v) & magnitude) <= largest;
            if (__builtin_expect ((finite[0] & finite[1]) == 0, 0))
            {
                // `processBusSample` works on the stored histories, so the local values go back
                // first and are reloaded after; otherwise a reset or a new `previous` would be
                // lost.
                first.previous = previous[0];
                second.previous = previous[1];
                heldCount += processBusSample (first, left[i], saturation, slew) ? 1 : 0;
                heldCount += processBusSample (second, right[i], saturation, slew) ? 1 : 0;
                previous = Four { first.previous, second.previous, 0.0f, 0.0f };
                continue;
            }
            if (slew)
            {
                auto change = v - previous;
                change = change < lowestStep ? lowestStep : change;
                change = highestStep < change ? highestStep : change;
                v = previous + change;
            }
            previous = v;

            // Stands for `stage` adding an `e` of 0, which also turns −0 into +0.
            auto d = v + 0.0f;
            // Beyond a knee is also where the hard limit lies (far beyond it on a bus), so
            // the common sample pays for no more than these two comparisons.
            const auto beyond = (d > top) | (d < bottom);
            if (__builtin_expect ((beyond[0] | beyond[1]) != 0, 0))
                for (int lane = 0; lane < 2; ++lane)
                {
                    const auto bent = saturation && (d[lane] > top || d[lane] < bottom);
                    // The count relies on `clipLimit` lying beyond both knees, since a sample
                    // inside them never gets here; on a bus it is 1.0e9 against 13.15.
                    heldCount += bent || d[lane] > limit || d[lane] < -limit ? 1 : 0;
                    if (! saturation)
                        continue;
                    if (d[lane] > top)
                        d[lane] = top + 1.0f - std::exp (-(d[lane] - top));
                    else if (d[lane] < bottom)
                        d[lane] = bottom - (1.0f - std::exp (d[lane] - bottom));
                }
            d = d < lowest ? lowest : d;
            d = highest < d ? highest : d;
            auto out = d - 0.0f;
            out = out < lowest ? lowest : out;
            out = highest < out ? highest : out;
            out = out * 0.125f;
            left[i] = out[0];
            right[i] = out[1];
        }
        first.previous = previous[0];
        second.previous = previous[1];
#else
        // Takes and returns model units; the caller scales. `previous` is a reference to the
        // caller's local for that side.
        auto bare = [=, &heldCount] (float& previous, float v) noexcept
        {
            if (slew)
                v = previous + juce::jlimit (-stepLimit, stepLimit, v - previous);
            previous = v;

            const auto e = 0.0f;
            auto d = v + e;
            heldCount += (saturation && (d > top || d < bottom)) || d > limit || d < -limit ? 1 : 0;
            if (saturation)
            {
                if (d > top)
                    d = top + 1.0f - std::exp (-(d - top));
                else if (d < bottom)
                    d = bottom - (1.0f - std::exp (d - bottom));
            }
            d = juce::jlimit (-limit, limit, d);
            return juce::jlimit (-limit, limit, d - e);
        };

        auto previousLeft = first.previous, previousRight = second.previous;
        for (int i = 0; i < n; ++i)
        {
            const auto vl = 8.0f * left[i];
            const auto vr = 8.0f * right[i];
            if (std::isfinite (vl) && std::isfinite (vr))
            {
                left[i] = bare (previousLeft, vl) * 0.125f;
                right[i] = bare (previousRight, vr) * 0.125f;
                continue;
            }
            // One non-finite side sends both through the guarded path; the finite side gets the
            // same result there.
            first.previous = previousLeft;
            second.previous = previousRight;
            heldCount += processBusSample (first, left[i], saturation, slew) ? 1 : 0;
            heldCount += processBusSample (second, right[i], saturation, slew) ? 1 : 0;
            previousLeft = first.previous;
            previousRight = second.previous;
        }
        first.previous = previousLeft;
        second.previous = previousRight;
#endif
        // `stage` clears the latch on each sample while phase inversion is off; once per block
        // does the same here.
        first.inverted = second.inverted = false;
        return heldCount;
    }

    // Mono buffers and stages with latch, droop or noise come here. A mono buffer leaves the
    // second channel's history untouched.
    for (int c = 0; c < numChannels; ++c)
    {
        auto& ch = channels[(size_t) c];
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            heldCount += processBusSample (ch, samples[i], saturation, slew) ? 1 : 0;
    }
    return heldCount;
}
} // namespace tulo
