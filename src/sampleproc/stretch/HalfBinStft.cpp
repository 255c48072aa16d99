/*
 * Cuts windowed frames out of an input ring, turns them into spectra, and adds inverse-transformed
 * spectra into an output ring that is read back divided by a ring of weights. Input is pushed for
 * the channels first and then advanced once, since they share one write position; the output side
 * likewise shares one read position and one weight ring. A frame is added at the read position,
 * and advancing by a hop places the next one. The frame and linear buffers are scratch for both
 * directions, so frames are handled one channel at a time. configure must run first, as it sizes
 * the buffers and builds the windows.
 */
#include "sampleproc/stretch/HalfBinStft.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Stands in for a zero weight, so that reading a stretch no frame has reached gives 0 / 1e-30
    // = 0 and not 0 / 0.
    constexpr float emptyWeight = 1.0e-30f;

    int ceilHalf (int value) noexcept { return (value + 1) / 2; }

    // Visits `count` positions of a ring of `length` from `first` as contiguous runs:
    // visit (ring index, offset into the count, run length). Counts beyond the ring wrap again.
    template <typename Visit>
    void forEachRun (int first, int length, int count, Visit&& visit)
    {
        // With first = 6, length = 8 and count = 5 the visits are (6, 0, 2) and (0, 2, 3). A count
        // of zero makes no visit.
        int done = 0;
        auto at = first;
        while (done < count)
        {
            const auto run = std::min (count - done, length - at);
            visit (at, done, run);
            done += run;
            at = 0;
        }
    }

    // The modified Bessel function of order 0, summed until a term falls to 1e-4.
    double besselI0 (double x) noexcept
    {
        // Term k is the one before times (x²/4)/k². The terms rise and then fall, so the first
        // small one lies past the peak and the rest can be dropped. For x = 2 the sum is 1 + 1 +
        // 0.25 + 0.0278 + 0.0017 = 2.2795; for x = 0 it is 1.
        const auto quarterSquare = x * x / 4.0;
        double sum = 1.0;
        double term = 1.0;
        for (int k = 1;; ++k)
        {
            term *= quarterSquare / (static_cast<double> (k) * k);
            if (term <= 1.0e-4)
                return sum;
            sum += term;
        }
    }
} // namespace

// Finds N = 4·p·m with p a power of two and m at most 8. A length of 1000 gives c = 250, p = 32, m
// = 8 and N = 1024; a length of 5292 gives c = 1323, p = 256, m = 6 and N = 6144.
int HalfBinStft::fastFftSize (int length) noexcept
{
    const auto c = ceilHalf (ceilHalf (std::max (length, 1)));
    int p = 1;
    while (p < c && p < 16)
        p *= 2;
    while (8 * p < c)
        p *= 2;
    auto m = (c + p - 1) / p;
    // Seven is not a supported factor, so a length of 800, with c = 200 and p = 32, goes up from
    // 896 to 1024.
    if (m == 7)
        m = 8;
    return 4 * p * m;
}

double HalfBinStft::windowBeta (double ratio) noexcept
{
    // The floor of 2 keeps the square root's argument from going negative. A ratio of 4 becomes
    // 4.163 and gives β ≈ 5.74; a ratio of 1 becomes exactly 2 and gives β = 0, a flat window,
    // which suits frames that do not overlap.
    auto adjusted = ratio + 8.0 / ((ratio + 3.0) * (ratio + 3.0)) + 0.25 * std::max (3.0 - ratio, 0.0);
    adjusted = std::max (adjusted, 2.0);
    return juce::MathConstants<double>::pi * std::sqrt (adjusted * adjusted / 4.0 - 1.0);
}

void HalfBinStft::configure (int channels, int newFrameLength, int newHop)
{
    jassert (channels > 0 && newFrameLength > 0 && newHop > 0 && newHop <= newFrameLength);
    numChannels = std::max (1, channels);
    frameLength = std::max (1, newFrameLength);
    hop = juce::jlimit (1, frameLength, newHop);
    fftSize = fastFftSize (frameLength);
    // A frame that ends one hop before the write position starts frameLength + hop samples back,
    // so the ring must reach that far.
    inputLength = frameLength + hop + 1;

    const auto rows = static_cast<size_t> (numChannels);
    input.assign (rows * static_cast<size_t> (inputLength), 0.0f);
    output.assign (rows * static_cast<size_t> (frameLength), 0.0f);
    weights.assign (static_cast<size_t> (frameLength), 0.0f);
    frame.assign (static_cast<size_t> (fftSize), 0.0f);
    linear.assign (static_cast<size_t> (frameLength), 0.0f);
    spectra.assign (rows * static_cast<size_t> (getNumBands()), {});
    fft.configure (fftSize);

    // The windows must exist before clear, which derives the weight preload from them.
    setHop (hop);
    clear (0.1f);
}

void HalfBinStft::setHop (int newHop)
{
    hop = juce::jlimit (1, frameLength, newHop);
    const auto length = static_cast<size_t> (frameLength);
    const auto beta = windowBeta (static_cast<double> (frameLength) / hop);
    const auto normaliser = besselI0 (beta);

    synthesisWindow.resize (length);
    for (int i = 0; i < frameLength; ++i)
    {
        // Puts r = 0 on a sample for either parity: a length of 8 runs from −1 to 0.75 with 0 at i
        // = 4, a length of 5 runs −0.8, −0.4, 0, 0.4, 0.8.
        const auto r = static_cast<double> (2 * i + frameLength % 2) / frameLength - 1.0;
        const auto w = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / normaliser;
        synthesisWindow[static_cast<size_t> (i)] = static_cast<float> (w);
    }

    // Scale each hop residue class so that its squares sum to 1.
    for (int residue = 0; residue < hop; ++residue)
    {
        // Samples a hop apart in the window fall on the same output sample in successive frames.
        // With both windows equal, their products there add up to 1, so the steady-state weight is
        // simply N.
        double sum = 0.0;
        for (int j = residue; j < frameLength; j += hop)
        {
            const auto w = synthesisWindow[static_cast<size_t> (j)];
            sum += static_cast<double> (w * w);
        }
        if (sum <= 0.0)
            continue;
        const auto scale = 1.0 / std::sqrt (sum);
        for (int j = residue; j < frameLength; j += hop)
        {
            auto& w = synthesisWindow[static_cast<size_t> (j)];
            w = static_cast<float> (w * scale);
        }
    }

    analysisWindow = synthesisWindow;

    // The search starts at the middle and moves on a strictly larger value, so a flat window keeps
    // its peak at frameLength / 2.
    auto findPeak = [this] (const std::vector<float>& window)
    {
        auto peak = frameLength / 2;
        for (int i = 0; i < frameLength; ++i)
            if (window[static_cast<size_t> (i)] > window[static_cast<size_t> (peak)])
                peak = i;
        return peak;
    };
    analysisPeak = findPeak (analysisWindow);
    synthesisPeak = findPeak (synthesisWindow);
}

// Adds what one frame contributes at the read position: the product of both windows, times the N
// that a forward and inverse transform leave in the samples.
void HalfBinStft::accumulateWeights() noexcept
{
    const auto n = static_cast<float> (fftSize);
    const auto* a = analysisWindow.data();
    const auto* w = synthesisWindow.data();
    forEachRun (readPosition, frameLength, frameLength, [&] (int at, int from, int count)
                {
                    auto* dest = weights.data() + at;
                    for (int i = 0; i < count; ++i)
                        dest[i] += a[from + i] * w[from + i] * n; });
}

void HalfBinStft::clear (float scale) noexcept
{
    // The read position must be 0 for the sums below, which take the ring index as the offset into
    // the frame.
    writePosition = frameLength % inputLength;
    readPosition = 0;
    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (output.begin(), output.end(), 0.0f);
    std::fill (spectra.begin(), spectra.end(), ComplexFloat {});
    std::fill (weights.begin(), weights.end(), 0.0f);

    accumulateWeights();
    // Each entry gathers the weights of all later frame starts.
    for (int i = frameLength - hop - 1; i >= 0; --i)
        weights[static_cast<size_t> (i)] += weights[static_cast<size_t> (i + hop)];
    // Runs after the sums so that the small constant is added once per entry and not gathered
    // along the hops.
    for (auto& w : weights)
        w = w * scale + emptyWeight;

    // Drops the hop that earlier frames would already have delivered, leaving the ring as the next
    // frame would find it.
    advanceOutput (hop);
}

// The position stays put so that the other channels can write the same stretch; advanceInput
// follows once for them together.
void HalfBinStft::pushInput (int channel, int count, const float* samples) noexcept
{
    auto* row = input.data() + static_cast<size_t> (channel) * static_cast<size_t> (inputLength);
    auto q = writePosition;
    for (int k = 0; k < count; ++k)
    {
        row[q] = samples[k];
        if (++q == inputLength)
            q = 0;
    }
}

void HalfBinStft::advanceInput (int count) noexcept
{
    writePosition = static_cast<int> ((static_cast<long long> (writePosition) + count) % inputLength);
}

void HalfBinStft::analyseFrame (int channel, int delay) noexcept
{
    const auto* row = input.data() + static_cast<size_t> (channel) * static_cast<size_t> (inputLength);
    // Adding two ring lengths keeps the sum positive for ordinary delays. With a ring of 13, a
    // frame of 8, write position 3 and no delay, start is 21 % 13 = 8, and the frame reads 8 to
    // 12, then 0 to 2.
    auto start = static_cast<int> ((static_cast<long long> (writePosition) + 2LL * inputLength - frameLength - delay) % inputLength);
    if (start < 0)
        start += inputLength;

    auto* samples = linear.data();
    forEachRun (start, inputLength, frameLength, [&] (int at, int from, int count)
                { std::copy (row + at, row + at + count, samples + from); });

    // Rotated so that the window's peak is time zero; the part before it wraps to the end
    // with its sign inverted.
    auto* out = frame.data();
    const auto* w = analysisWindow.data();
    const auto peak = analysisPeak;
    // For a frame of 6, N = 8 and peak 3, samples 3 to 5 go to 0 to 2, samples 0 to 2 go negated
    // to 5 to 7, and 3 to 4 are zeroed.
    auto* wrapped = out + (fftSize - peak);
    for (int i = 0; i < peak; ++i)
        wrapped[i] = -(samples[i] * w[i]);
    for (int i = peak; i < frameLength; ++i)
        out[i - peak] = samples[i] * w[i];
    std::fill (out + (frameLength - peak), out + (fftSize - peak), 0.0f);

    fft.forward (out, getSpectrum (channel));
}

void HalfBinStft::synthesiseFrame (int channel) noexcept
{
    // The weight ring is common to the channels, so a frame is counted once, on channel 0. Each
    // frame must therefore include channel 0 exactly once, with the read position unmoved until
    // the last channel is added.
    if (channel == 0)
        accumulateWeights();

    fft.inverse (getSpectrum (channel), frame.data());

    const auto* in = frame.data();
    const auto* w = synthesisWindow.data();
    const auto peak = synthesisPeak;
    auto* samples = linear.data();
    const auto* wrapped = in + (fftSize - peak);
    // Undoes the rotation and the sign change of the analysis while applying the second window.
    for (int i = 0; i < peak; ++i)
        samples[i] = -wrapped[i] * w[i];
    for (int i = peak; i < frameLength; ++i)
        samples[i] = in[i - peak] * w[i];

    auto* row = output.data() + static_cast<size_t> (channel) * static_cast<size_t> (frameLength);
    forEachRun (readPosition, frameLength, frameLength, [&] (int at, int from, int count)
                {
                    for (int i = 0; i < count; ++i)
                        row[at + i] += samples[from + i]; });
}

// Samples a later frame will still overlap are incomplete here, though the division scales them by
// the weight gathered so far.
void HalfBinStft::peekOutput (int channel, int offset, int count, float* destination) const noexcept
{
    const auto* row = output.data() + static_cast<size_t> (channel) * static_cast<size_t> (frameLength);
    const auto* w = weights.data();
    const auto first = static_cast<int> ((static_cast<long long> (readPosition) + offset) % frameLength);
    forEachRun (first, frameLength, count, [&] (int at, int from, int run)
                {
                    for (int k = 0; k < run; ++k)
                        destination[from + k] = row[at + k] / w[at + k]; });
}

void HalfBinStft::advanceOutput (int count) noexcept
{
    // The cleared stretch becomes the far end of the ring, where the next frames add, so old
    // samples and weights must go together.
    forEachRun (readPosition, frameLength, count, [&] (int at, int, int run)
                {
                    for (int c = 0; c < numChannels; ++c)
                    {
                        auto* row = output.data() + static_cast<size_t> (c) * static_cast<size_t> (frameLength);
                        std::fill (row + at, row + at + run, 0.0f);
                    }
                    std::fill (weights.data() + at, weights.data() + at + run, emptyWeight); });
    readPosition = static_cast<int> ((static_cast<long long> (readPosition) + count) % frameLength);
}

void HalfBinStft::holdWeights() noexcept
{
    // Weights of 4, 3, 5, 1 from the read position become 4, 4, 5, 5.
    float held = 0.0f;
    auto q = readPosition;
    for (int k = 0; k < frameLength; ++k)
    {
        held = std::max (held, weights[static_cast<size_t> (q)]);
        weights[static_cast<size_t> (q)] = held;
        if (++q == frameLength)
            q = 0;
    }
}

// The rows lie one after another in a single vector, so the pointer holds until configure assigns
// it again.
ComplexFloat* HalfBinStft::getSpectrum (int channel) noexcept
{
    return spectra.data() + static_cast<size_t> (channel) * static_cast<size_t> (getNumBands());
}

const ComplexFloat* HalfBinStft::getSpectrum (int channel) const noexcept
{
    return spectra.data() + static_cast<size_t> (channel) * static_cast<size_t> (getNumBands());
}
} // namespace tulo
