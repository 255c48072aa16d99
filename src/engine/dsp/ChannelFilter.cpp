/*
 * Filters stereo samples in place through a two-integrator filter whose low-pass, high-pass and
 * notch outputs are blended by weights and mixed with the dry input. Configuring sets targets, and
 * the per-sample path glides towards them, rebuilding the coefficients on the way. Once nothing
 * moves, the rest of a stretch goes to loops with fixed coefficients that run one, two or four
 * filters in 2, 4 or 8 lanes. These loops share the integrator states with the per-sample path, so
 * a stretch can pass from one to the other at any sample. Preparing comes first, as it derives the
 * glide speeds from the sample rate.
 */
#include "engine/dsp/ChannelFilter.h"

#include "engine/dsp/CascadeAcrossVoices.h"
#include "engine/dsp/TargetClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The eight-lane loop needs the per-function target attribute and AVX intrinsics. x86-64 includes
// SSE2, so wherever this is 1 the two- and four-lane loops exist as well.
#define TULO_CHANNEL_FILTER_OCTETS 1
#else
#define TULO_CHANNEL_FILTER_OCTETS 0
#endif

namespace tulo
{
namespace
{
    // Serves two scales: octaves for the log2 cutoff and plain units for the resonance. approach
    // and isSettled must share it, so that a value approach has landed on its target also counts
    // as at rest.
    constexpr float settleThreshold = 0.00001f;

    // Keeps a decaying state from reaching the subnormal range (below about 1.2e-38), where
    // arithmetic is slow on many processors. NaN fails the comparison and passes through
    // unchanged.
    float flushTiny (float value) noexcept { return std::abs (value) < 1.0e-20f ? 0.0f : value; }

    // One step of an exponential glide: from 10 towards 11 with amount 0.1 it gives 10.1. A result
    // within settleThreshold of the target becomes the target exactly.
    float approach (float current, float target, float amount) noexcept
    {
        const auto next = current + (target - current) * amount;
        return std::abs (target - next) <= settleThreshold ? target : next;
    }
} // namespace

// The order matters: effectiveCutoff reads sampleRate, and reset copies targetLog2Cutoff. The
// logarithm is redone here even for an unchanged cutoff, since a new rate can move the upper
// limit.
void ChannelFilter::prepare (double rate) noexcept
{
    // Zero, negative and NaN rates all fail the test and fall back to 44100, so the divisions by
    // the rate below stay defined.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    targetCutoff = cutoff;
    targetLog2Cutoff = std::log2 (effectiveCutoff());
    // Per-sample amount for a time constant of 20 ms. At 44100 Hz that is 882 samples, so the
    // amount is about 0.00113 and a glide has covered some 63 % of its way after 882 samples.
    paramSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.020)));
    modeSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.010)));
    wetSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.005)));
    reset();
    clearState();
}

// Moves targets only; the smoothed values, coefficients and states stay as they are, so a change
// glides in through processActive. Call reset afterwards to jump to the new settings instead.
void ChannelFilter::configure (bool shouldBeEnabled, int newMode, float newCutoff, float newResonance) noexcept
{
    enabled = shouldBeEnabled;
    mode = juce::jlimit (0, 2, newMode);
    // NaN is caught before the clamp, because jlimit's comparisons are false for it and would let
    // it through into the glides and from there into the states.
    cutoff = std::isnan (newCutoff) ? 1000.0f : juce::jlimit (20.0f, 20000.0f, newCutoff);
    resonance = std::isnan (newResonance) ? 0.707f : juce::jlimit (0.5f, 12.0f, newResonance);
    // The logarithm is taken only when the clamped cutoff differs, so repeating the same settings
    // costs no log2.
    if (cutoff != targetCutoff)
    {
        targetCutoff = cutoff;
        targetLog2Cutoff = std::log2 (effectiveCutoff());
    }
}

// The limit of 0.45 of the rate keeps the argument of tan in processActive below π/2, where it
// would blow up. At 44100 Hz a cutoff of 20000 becomes 19845; at 8000 Hz the limit is 3600.
float ChannelFilter::effectiveCutoff() const noexcept
{
    if (cutoff < 20.0f)
        return 20.0f;
    return std::min ({ cutoff, static_cast<float> (0.45 * sampleRate), 20000.0f });
}

// Gives one weight of 1 and two of 0. The notch has a weight of its own, standing for high plus
// low, so that a mode change can fade between the three.
void ChannelFilter::targetWeights (float& low, float& high, float& notchOut) const noexcept
{
    low = mode == lowPass ? 1.0f : 0.0f;
    high = mode == highPass ? 1.0f : 0.0f;
    notchOut = mode == notch ? 1.0f : 0.0f;
}

// Ends the glides at once by jumping to the targets, but leaves the integrator states alone;
// clearState does that part.
void ChannelFilter::reset() noexcept
{
    smoothedLog2Cutoff = targetLog2Cutoff;
    smoothedResonance = resonance;
    targetWeights (lowWeight, highWeight, notchWeight);
    // Forces processActive to compute the coefficients on its next filtered sample. Without it the
    // smoothed values would already equal their targets and the old coefficients would stay in
    // use.
    coefficientsValid = false;
    wet = enabled ? 1.0f : 0.0f;
}

void ChannelFilter::clearState() noexcept
{
    leftState = {};
    rightState = {};
}

// Valid for as long as the coefficients, the weights and wet stand still: processActive folds them
// anew for each sample it filters, the settled loops once per stretch.
ChannelFilter::OutputTaps ChannelFilter::outputTaps() const noexcept
{
    // band = a1·ic1 + a2·(x − ic2), low = ic2 + a2·ic1 + a3·(x − ic2), high = x − k·band − low,
    // y = lowWeight·low + highWeight·high + notchWeight·(high + low), out = x + wet·(y − x):
    // all linear in ic1, ic2 and x. Folded in double, so that each tap rounds once.
    const double lowMinusHigh = static_cast<double> (lowWeight) - highWeight;
    // Putting high = x − k·band − low into y leaves (lowWeight − highWeight)·low + (highWeight +
    // notchWeight)·(x − k·band). The notch's low cancels, which is why notchWeight appears here
    // and not in lowMinusHigh.
    const double high = static_cast<double> (highWeight) + notchWeight;
    const double kk = k, g1 = a1, g2 = a2, g3 = a3, w = wet;
    // For example, g = 1 and k = 1 make a1, a2 and a3 all 1/3, so a low-pass at full wet gets the
    // taps 1/3 for ic1, 2/3 for ic2 and 1/3 for x. With wet at 0 the taps are 0, 0 and 1, which is
    // the input itself.
    const auto yIc1 = lowMinusHigh * g2 - high * kk * g1;
    const auto yIc2 = lowMinusHigh * (1.0 - g3) + high * kk * g2;
    const auto yX = lowMinusHigh * g3 + high - high * kk * g2;
    return { static_cast<float> (w * yIc1), static_cast<float> (w * yIc2), static_cast<float> (1.0 - w + w * yX) };
}

float ChannelFilter::filterOne (float x, Integrators& state, const OutputTaps& taps) const noexcept
{
    // The states' update 2·band − ic1 and 2·low − ic2 multiplied out, so that a state waits on
    // the last ones for a multiply and an add or two. ic2 keeps its own value as a separate
    // term: at a low cutoff 1 − 2·a3 would round away most of its difference from 1.
    const auto ic1 = state.ic1, ic2 = state.ic2;
    const auto twoA2 = 2.0f * a2, twoA3 = 2.0f * a3, m11 = 2.0f * a1 - 1.0f;
    // The grouping of these sums is repeated in the pair, quad and octet loops. Regrouping it in
    // one place changes the rounding, and the result would then depend on which loop ran.
    state.ic1 = flushTiny (m11 * ic1 + (twoA2 * x - twoA2 * ic2));
    state.ic2 = flushTiny ((ic2 + twoA2 * ic1) + (twoA3 * x - twoA3 * ic2));
    // Reads the copies taken at the top, since the output is defined on the states from before
    // this sample's update.
    return taps.x * x + taps.ic2 * ic2 + taps.ic1 * ic1;
}

// One stereo sample with everything still able to move. The wet mix comes first because a finished
// fade-out ends the work early; coefficients and weights come before the taps that are folded from
// them.
void ChannelFilter::processActive (float& left, float& right) noexcept
{
    const auto target = enabled ? 1.0f : 0.0f;

    wet += (target - wet) * wetSmoothing;
    // Lands wet exactly on 0 or 1, which isSettled's test for 1 relies on. At 44100 Hz a full
    // fade-out gets there after about 2031 samples, or 46 ms.
    if (std::abs (target - wet) < 0.0001f)
    {
        wet = target;
        if (target == 0.0f)
        {
            // Faded out: the output is the input, and the states stay zero until it returns.
            clearState();
            // The glides below are skipped, so cutoff, resonance and weights hold where they
            // stopped and move on from there when the filter returns, unless reset runs first.
            return;
        }
    }

    const auto targetLog2 = targetLog2Cutoff;
    // exp2 and tan are costly, so they run only while cutoff or resonance moves, or when reset has
    // marked the coefficients as stale.
    if (std::abs (targetLog2 - smoothedLog2Cutoff) > settleThreshold
        || std::abs (resonance - smoothedResonance) > settleThreshold
        || ! coefficientsValid)
    {
        // Gliding in log2 makes the sweep even in octaves: halfway from 1000 to 4000 Hz lies 2000
        // Hz, not 2500.
        smoothedLog2Cutoff = approach (smoothedLog2Cutoff, targetLog2, paramSmoothing);
        smoothedResonance = approach (smoothedResonance, resonance, paramSmoothing);

        const auto fc = std::exp2 (smoothedLog2Cutoff);
        // The tangent makes up for the frequency warping of the trapezoidal integrators, so the
        // cutoff lands where asked. At 1000 Hz, 44100 Hz and a resonance of 0.707, g is about
        // 0.0714, k 1.414, a1 0.904, a2 0.0645 and a3 0.0046.
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * fc / sampleRate));
        // The resonance is clamped to 0.5..12, so k runs from 2 down to 1/12 and the divisor of a1
        // stays above 1.
        k = 1.0f / smoothedResonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
        coefficientsValid = true;
    }

    float lowTarget = 0.0f, highTarget = 0.0f, notchTarget = 0.0f;
    targetWeights (lowTarget, highTarget, notchTarget);
    // A mode change is a crossfade of outputs that leaves coefficients and states untouched. The
    // three share one amount, so their sum stays at 1 apart from rounding.
    lowWeight += (lowTarget - lowWeight) * modeSmoothing;
    highWeight += (highTarget - highWeight) * modeSmoothing;
    notchWeight += (notchTarget - notchWeight) * modeSmoothing;

    const auto taps = outputTaps();
    left = filterOne (left, leftState, taps);
    right = filterOne (right, rightState, taps);
}

// A filter that is off or still fading does not count as settled, so its fade stays on the
// per-sample path. The weights are tested by trying their next step, because a small step can
// round away just short of the target and the weight then rests there.
bool ChannelFilter::isSettled() const noexcept
{
    float lowTarget = 0.0f, highTarget = 0.0f, notchTarget = 0.0f;
    targetWeights (lowTarget, highTarget, notchTarget);
    // Each test is the one processActive makes, so that a settled sample leaves every smoothed
    // value as it is.
    return enabled && wet == 1.0f && coefficientsValid
           && ! (std::abs (targetLog2Cutoff - smoothedLog2Cutoff) > settleThreshold)
           && ! (std::abs (resonance - smoothedResonance) > settleThreshold)
           && lowWeight + (lowTarget - lowWeight) * modeSmoothing == lowWeight
           && highWeight + (highTarget - highWeight) * modeSmoothing == highWeight
           && notchWeight + (notchTarget - notchWeight) * modeSmoothing == notchWeight;
}

// Returns how many samples are dealt with; the caller passes the rest to a settled loop. If the
// glides end after 100 of 512 samples it returns 100, and if they had already ended it returns 0.
int ChannelFilter::processUntilSettled (float* left, float* right, int n) noexcept
{
    // An idle filter reports the whole stretch as done with its samples untouched. isSettled is
    // false for a filter that is off, so without this the loop below would step through the
    // stretch for nothing.
    if (isIdle())
        return n;
    int i = 0;
    for (; i < n && ! isSettled(); ++i)
        process (left[i], right[i]);
    return i;
}

// Requires a settled filter: coefficients and taps are taken once for the whole stretch, and no
// glide advances here.
void ChannelFilter::processSettled (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
#if defined(__SSE2__)
    processSettledPair (left, right, n);
#else
    auto leftLocal = leftState, rightLocal = rightState;
    const auto taps = outputTaps();
    for (int i = 0; i < n; ++i)
    {
        left[i] = filterOne (left[i], leftLocal, taps);
        right[i] = filterOne (right[i], rightLocal, taps);
    }
    leftState = leftLocal;
    rightState = rightLocal;
#endif
}

void ChannelFilter::processBlock (float* left, float* right, int n) noexcept
{
    // Once the glides have come to rest, the rest of the stretch is the filter alone, with its
    // states in locals.
    const auto settled = processUntilSettled (left, right, n);
    processSettled (left + settled, right + settled, n - settled);
}

// The two must be different filters with separate buffers, as the shared loop loads both sets of
// states and writes both back. The counts may differ.
void ChannelFilter::processBlockSideBySide (ChannelFilter& first, float* firstLeft, float* firstRight, int firstCount,
                                            ChannelFilter& second, float* secondLeft, float* secondRight, int secondCount) noexcept
{
    // Glides can end at different samples, so each filter first runs alone to its own point of
    // rest.
    const auto firstSettled = first.processUntilSettled (firstLeft, firstRight, firstCount);
    const auto secondSettled = second.processUntilSettled (secondLeft, secondRight, secondCount);
    auto firstDone = firstSettled, secondDone = secondSettled;
#if defined(__SSE2__)
    // With counts of 64 and 48, of which 10 and 0 went to the glides, 48 samples run together and
    // the first filter's last 6 follow alone. An idle filter has nothing left, which makes this 0.
    if (const auto together = std::min (firstCount - firstSettled, secondCount - secondSettled); together > 0)
    {
        processSettledQuad (first, firstLeft + firstSettled, firstRight + firstSettled, second, secondLeft + secondSettled,
                            secondRight + secondSettled, together);
        firstDone += together;
        secondDone += together;
    }
#endif
    first.processSettled (firstLeft + firstDone, firstRight + firstDone, firstCount - firstDone);
    second.processSettled (secondLeft + secondDone, secondRight + secondDone, secondCount - secondDone);
}

void ChannelFilter::processFourSideBySide (ChannelFilter* const* filters, float* const* lefts, float* const* rights, const int* counts) noexcept
{
    int done[4];
    for (int v = 0; v < 4; ++v)
        done[v] = filters[v]->processUntilSettled (lefts[v], rights[v], counts[v]);
#if TULO_CHANNEL_FILTER_OCTETS
    auto together = counts[0] - done[0];
    for (int v = 1; v < 4; ++v)
        together = std::min (together, counts[v] - done[v]);
    // The AVX check guards against illegal instructions, since the octet is compiled for AVX
    // whatever the rest is built for. One filter with nothing left sends all four to the pairs
    // below.
    if (together > 0 && cascadeAcrossVoices::available())
    {
        float* left[4];
        float* right[4];
        for (int v = 0; v < 4; ++v)
        {
            left[v] = lefts[v] + done[v];
            right[v] = rights[v] + done[v];
            // Advanced only after the start pointers are taken from it; the other way round, the
            // octet would begin `together` samples too late.
            done[v] += together;
        }
        processSettledOctet (filters, left, right, together);
    }
#endif
    // What is left runs two filters side by side, then each alone.
    const auto pairOff = [&] (int a, int b) noexcept
    {
        // Looking for the settled point again is harmless: a settled filter answers 0 and goes
        // straight on. With counts of 64, 64, 32 and 64 and no glides, the octet does 32, filters
        // 0 and 1 share their last 32, and filter 3 ends alone.
        processBlockSideBySide (*filters[a], lefts[a] + done[a], rights[a] + done[a], counts[a] - done[a], *filters[b], lefts[b] + done[b],
                                rights[b] + done[b], counts[b] - done[b]);
    };
    pairOff (0, 1);
    pairOff (2, 3);
}

#if defined(__SSE2__)
TULO_TARGET_CLONES void ChannelFilter::processSettledPair (float* left, float* right, int n) noexcept
{
    // filterOne on both channels side by side (left in lane 0, right in lane 1), in its order
    // of operations, so that each lane is what filterOne gives bit for bit.
    const auto splat = [] (float value) noexcept
    { return _mm_set1_ps (value); };
    const auto vTwoA2 = splat (2.0f * a2), vTwoA3 = splat (2.0f * a3), vM11 = splat (2.0f * a1 - 1.0f);
    const auto taps = outputTaps();
    const auto tapIc1 = splat (taps.ic1), tapIc2 = splat (taps.ic2), tapX = splat (taps.x);
    const auto tiny = splat (1.0e-20f);
    // Clears the sign bit, giving the absolute value without a call or a branch.
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    // A state below 1e-20 (a sound fading away, or silence) becomes 0. Tested by one branch on
    // the two channels' lanes of both states, so that the masks stay off the recursion's path
    // while sound plays.
    const auto tinyLanes = [&] (__m128 value) noexcept
    { return _mm_cmplt_ps (_mm_and_ps (value, magnitude), tiny); };

    auto ic1 = _mm_setr_ps (leftState.ic1, rightState.ic1, 0.0f, 0.0f);
    auto ic2 = _mm_setr_ps (leftState.ic2, rightState.ic2, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
        const auto nextIc1 = _mm_add_ps (_mm_mul_ps (vM11, ic1), _mm_sub_ps (_mm_mul_ps (vTwoA2, x), _mm_mul_ps (vTwoA2, ic2)));
        const auto nextIc2 = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (vTwoA2, ic1)), _mm_sub_ps (_mm_mul_ps (vTwoA3, x), _mm_mul_ps (vTwoA3, ic2)));
        // Must be computed before ic1 and ic2 are replaced below, as the taps apply to the old
        // states.
        const auto out = _mm_add_ps (_mm_add_ps (_mm_mul_ps (tapX, x), _mm_mul_ps (tapIc2, ic2)), _mm_mul_ps (tapIc1, ic1));
        const auto tiny1 = tinyLanes (nextIc1), tiny2 = tinyLanes (nextIc2);
        // Lanes 2 and 3 hold zeros, which count as tiny. Without the mask of 3 the test would fail
        // on each sample and the quick branch would go unused.
        if ((_mm_movemask_ps (_mm_or_ps (tiny1, tiny2)) & 3) == 0)
        {
            ic1 = nextIc1;
            ic2 = nextIc2;
        }
        else
        {
            // Clears just the tiny lanes: with 5e-21 on the left and 0.2 on the right, the left
            // becomes 0 and the right keeps its value.
            ic1 = _mm_andnot_ps (tiny1, nextIc1);
            ic2 = _mm_andnot_ps (tiny2, nextIc2);
        }
        _mm_store_ss (left + i, out);
        _mm_store_ss (right + i, _mm_shuffle_ps (out, out, 1));
    }

    alignas (16) float first[4], second[4];
    _mm_store_ps (first, ic1);
    _mm_store_ps (second, ic2);
    // `first` and `second` are the two integrators here, not the channels; the index picks the
    // channel.
    leftState = { first[0], second[0] };
    rightState = { first[1], second[1] };
}

// Both filters must be settled and have at least `n` samples left. Lanes do not mix, so neither
// filter affects the other's result.
TULO_TARGET_CLONES void ChannelFilter::processSettledQuad (ChannelFilter& first, float* firstLeft, float* firstRight, ChannelFilter& second,
                                                           float* secondLeft, float* secondRight, int n) noexcept
{
    // processSettledPair's sums with the first filter's channels in lanes 0 and 1 and the
    // second's in lanes 2 and 3, each lane with its own filter's coefficients.
    const auto both = [&first, &second] (float a, float b) noexcept
    { return _mm_setr_ps (a, a, b, b); };
    const auto vTwoA2 = both (2.0f * first.a2, 2.0f * second.a2), vTwoA3 = both (2.0f * first.a3, 2.0f * second.a3);
    const auto vM11 = both (2.0f * first.a1 - 1.0f, 2.0f * second.a1 - 1.0f);
    const auto firstTaps = first.outputTaps(), secondTaps = second.outputTaps();
    const auto tapIc1 = both (firstTaps.ic1, secondTaps.ic1), tapIc2 = both (firstTaps.ic2, secondTaps.ic2);
    const auto tapX = both (firstTaps.x, secondTaps.x);
    const auto tiny = _mm_set1_ps (1.0e-20f);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto tinyLanes = [&] (__m128 value) noexcept
    { return _mm_cmplt_ps (_mm_and_ps (value, magnitude), tiny); };

    auto ic1 = _mm_setr_ps (first.leftState.ic1, first.rightState.ic1, second.leftState.ic1, second.rightState.ic1);
    auto ic2 = _mm_setr_ps (first.leftState.ic2, first.rightState.ic2, second.leftState.ic2, second.rightState.ic2);
    for (int i = 0; i < n; ++i)
    {
        const auto x = _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (firstLeft + i), _mm_load_ss (firstRight + i)),
                                      _mm_unpacklo_ps (_mm_load_ss (secondLeft + i), _mm_load_ss (secondRight + i)));
        const auto nextIc1 = _mm_add_ps (_mm_mul_ps (vM11, ic1), _mm_sub_ps (_mm_mul_ps (vTwoA2, x), _mm_mul_ps (vTwoA2, ic2)));
        const auto nextIc2 = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (vTwoA2, ic1)), _mm_sub_ps (_mm_mul_ps (vTwoA3, x), _mm_mul_ps (vTwoA3, ic2)));
        const auto out = _mm_add_ps (_mm_add_ps (_mm_mul_ps (tapX, x), _mm_mul_ps (tapIc2, ic2)), _mm_mul_ps (tapIc1, ic1));
        const auto tiny1 = tinyLanes (nextIc1), tiny2 = tinyLanes (nextIc2);
        // All four lanes carry a channel here, so the mask is tested whole, unlike in the pair.
        if (_mm_movemask_ps (_mm_or_ps (tiny1, tiny2)) == 0)
        {
            ic1 = nextIc1;
            ic2 = nextIc2;
        }
        else
        {
            ic1 = _mm_andnot_ps (tiny1, nextIc1);
            ic2 = _mm_andnot_ps (tiny2, nextIc2);
        }
        _mm_store_ss (firstLeft + i, out);
        _mm_store_ss (firstRight + i, _mm_shuffle_ps (out, out, 1));
        // Brings lane 2 down to lane 0, the one that _mm_store_ss writes.
        _mm_store_ss (secondLeft + i, _mm_movehl_ps (out, out));
        _mm_store_ss (secondRight + i, _mm_shuffle_ps (out, out, 3));
    }

    alignas (16) float firstStates[4], secondStates[4];
    _mm_store_ps (firstStates, ic1);
    _mm_store_ps (secondStates, ic2);
    first.leftState = { firstStates[0], secondStates[0] };
    first.rightState = { firstStates[1], secondStates[1] };
    second.leftState = { firstStates[2], secondStates[2] };
    second.rightState = { firstStates[3], secondStates[3] };
}
#endif
#if TULO_CHANNEL_FILTER_OCTETS
__attribute__ ((target ("avx"))) void ChannelFilter::processSettledOctet (ChannelFilter* const* filters, float* const* lefts,
                                                                          float* const* rights, int n) noexcept
{
    // processSettledPair's sums with four filters' channels in lane pairs, each lane with its own
    // filter's coefficients; compiled for AVX and run only where the processor has it.
    float twoA2[8], twoA3[8], m11[8], tapIc1[8], tapIc2[8], tapX[8], ic1s[8], ic2s[8];
    float* left[4];
    float* right[4];
    for (int v = 0; v < 4; ++v)
    {
        const auto& f = *filters[v];
        const auto taps = f.outputTaps();
        for (int c = 0; c < 2; ++c)
        {
            // Filter v takes lanes 2v and 2v + 1, left before right: the right channel of filter 2
            // is lane 5. The write-back at the end relies on the same layout.
            const auto lane = 2 * v + c;
            twoA2[lane] = 2.0f * f.a2;
            twoA3[lane] = 2.0f * f.a3;
            m11[lane] = 2.0f * f.a1 - 1.0f;
            tapIc1[lane] = taps.ic1;
            tapIc2[lane] = taps.ic2;
            tapX[lane] = taps.x;
            const auto& state = c == 0 ? f.leftState : f.rightState;
            ic1s[lane] = state.ic1;
            ic2s[lane] = state.ic2;
        }
        // Local copies of the pointers, because the sample writes could alias the caller's arrays
        // and force them to be read again in the loop.
        left[v] = lefts[v];
        right[v] = rights[v];
    }
    const auto vTwoA2 = _mm256_loadu_ps (twoA2), vTwoA3 = _mm256_loadu_ps (twoA3), vM11 = _mm256_loadu_ps (m11);
    const auto vTapIc1 = _mm256_loadu_ps (tapIc1), vTapIc2 = _mm256_loadu_ps (tapIc2), vTapX = _mm256_loadu_ps (tapX);
    const auto tiny = _mm256_set1_ps (1.0e-20f);
    const auto magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    auto ic1 = _mm256_loadu_ps (ic1s), ic2 = _mm256_loadu_ps (ic2s);
    // _mm_extract_ps returns the float's bits as an int, so they are copied as they are; an
    // assignment would convert the integer to a number.
    const auto put = [] (float* destination, int bits) noexcept
    { std::memcpy (destination, &bits, sizeof bits); };

    for (int i = 0; i < n; ++i)
    {
        const auto low = _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (left[0] + i), _mm_load_ss (right[0] + i)),
                                        _mm_unpacklo_ps (_mm_load_ss (left[1] + i), _mm_load_ss (right[1] + i)));
        const auto high = _mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (left[2] + i), _mm_load_ss (right[2] + i)),
                                         _mm_unpacklo_ps (_mm_load_ss (left[3] + i), _mm_load_ss (right[3] + i)));
        const auto x = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
        const auto nextIc1 = _mm256_add_ps (_mm256_mul_ps (vM11, ic1), _mm256_sub_ps (_mm256_mul_ps (vTwoA2, x), _mm256_mul_ps (vTwoA2, ic2)));
        const auto nextIc2 = _mm256_add_ps (_mm256_add_ps (ic2, _mm256_mul_ps (vTwoA2, ic1)),
                                            _mm256_sub_ps (_mm256_mul_ps (vTwoA3, x), _mm256_mul_ps (vTwoA3, ic2)));
        const auto out = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (vTapX, x), _mm256_mul_ps (vTapIc2, ic2)), _mm256_mul_ps (vTapIc1, ic1));
        // An ordered comparison, false for NaN, so a NaN state is kept just as flushTiny and the
        // SSE loops keep it.
        const auto tiny1 = _mm256_cmp_ps (_mm256_and_ps (nextIc1, magnitude), tiny, _CMP_LT_OS);
        const auto tiny2 = _mm256_cmp_ps (_mm256_and_ps (nextIc2, magnitude), tiny, _CMP_LT_OS);
        if (_mm256_movemask_ps (_mm256_or_ps (tiny1, tiny2)) == 0)
        {
            ic1 = nextIc1;
            ic2 = nextIc2;
        }
        else
        {
            ic1 = _mm256_andnot_ps (tiny1, nextIc1);
            ic2 = _mm256_andnot_ps (tiny2, nextIc2);
        }
        const auto outLow = _mm256_castps256_ps128 (out), outHigh = _mm256_extractf128_ps (out, 1);
        put (left[0] + i, _mm_extract_ps (outLow, 0));
        put (right[0] + i, _mm_extract_ps (outLow, 1));
        put (left[1] + i, _mm_extract_ps (outLow, 2));
        put (right[1] + i, _mm_extract_ps (outLow, 3));
        put (left[2] + i, _mm_extract_ps (outHigh, 0));
        put (right[2] + i, _mm_extract_ps (outHigh, 1));
        put (left[3] + i, _mm_extract_ps (outHigh, 2));
        put (right[3] + i, _mm_extract_ps (outHigh, 3));
    }

    _mm256_storeu_ps (ic1s, ic1);
    _mm256_storeu_ps (ic2s, ic2);
    for (int v = 0; v < 4; ++v)
    {
        // Undoes the lane layout: filter 3 gets lanes 6 and 7. Without this write-back the next
        // stretch would start from old states and click.
        filters[v]->leftState = { ic1s[2 * v], ic2s[2 * v] };
        filters[v]->rightState = { ic1s[2 * v + 1], ic2s[2 * v + 1] };
    }
}
#endif
} // namespace tulo
