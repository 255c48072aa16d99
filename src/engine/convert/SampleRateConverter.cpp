#include "engine/convert/SampleRateConverter.h"

#include "engine/convert/BandLimitedStep.h"
#include "engine/convert/HoldPhase.h"
#include "engine/convert/PolyphaseSinc.h"
#include "engine/dsp/TargetClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

// Keeps the hot inner loops in functions of their own, where the accumulators stay in registers.
#if JUCE_MSVC
#define TULO_NOINLINE __declspec(noinline)
#else
#define TULO_NOINLINE __attribute__ ((noinline))
#endif

namespace tulo
{
namespace
{
    constexpr int ringSize = 128;
    constexpr int ringMask = ringSize - 1;

    bool isChannelActive (std::uint64_t mask, int channel) noexcept
    {
        return ((mask >> channel) & 1u) != 0;
    }

    // Clones for the baseline, AVX2 and AVX-512: the hold's sums keep the order of their eight
    // accumulators in all three and nothing is contracted, so all three give the same bits.
#if ! defined(TULO_NO_TARGET_CLONES) && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#if defined(TULO_ONLY_FMA_CLONES)
#define TULO_HOLD_CLONES __attribute__ ((target ("arch=x86-64-v3")))
#else
#define TULO_HOLD_CLONES __attribute__ ((target_clones ("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
#define TULO_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
#define TULO_HOLD_CLONES
#define TULO_ALWAYS_INLINE inline
#endif

    // The hold's eight independent sums, as one vector of the widest width the clone has.
#if defined(__GNUC__)
    using HoldLanes = double __attribute__ ((vector_size (64)));
#else
    // Elsewhere eight plain lanes, summed in the same order.
    struct HoldLanes
    {
        double lanes[8];

        double operator[] (int i) const noexcept { return lanes[i]; }

        HoldLanes operator* (const HoldLanes& other) const noexcept
        {
            HoldLanes product;
            for (int i = 0; i < 8; ++i)
                product.lanes[i] = lanes[i] * other.lanes[i];
            return product;
        }

        HoldLanes& operator+= (const HoldLanes& other) noexcept
        {
            for (int i = 0; i < 8; ++i)
                lanes[i] += other.lanes[i];
            return *this;
        }
    };
#endif

    // By reference: a vector this wide passed by value would change the ABI between clones.
    TULO_ALWAYS_INLINE void loadLanes (HoldLanes& v, const double* p) noexcept
    {
        std::memcpy (&v, p, sizeof (v));
    }

    TULO_ALWAYS_INLINE float sumOfLanes (const HoldLanes& a) noexcept
    {
        return static_cast<float> ((((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7]))) + 0.0);
    }

    // One output's sums over the window of one channel, or of two sharing their weight row.
    // Each lane starts from its first product rather than from zero: the sums then differ
    // only by the sign of a zero, which the final `+ 0.0` of `finishSum` takes away.
    template <int blocks, bool pair>
    TULO_ALWAYS_INLINE void sumWindow (const double* a, const double* b, const double* w, int count,
                                       HoldLanes& sumA, HoldLanes& sumB) noexcept
    {
        HoldLanes weights, samples;
        loadLanes (weights, w);
        loadLanes (samples, a);
        sumA = samples * weights;
        if constexpr (pair)
        {
            loadLanes (samples, b);
            sumB = samples * weights;
        }
        for (int j = 1; j < (blocks > 0 ? blocks : count); ++j)
        {
            loadLanes (weights, w + 8 * j);
            loadLanes (samples, a + 8 * j);
            sumA += samples * weights;
            if constexpr (pair)
            {
                loadLanes (samples, b + 8 * j);
                sumB += samples * weights;
            }
        }
    }

#if defined(__GNUC__) && ! defined(__clang__)
    using HalfLanes = double __attribute__ ((vector_size (32)));
    using HalfPicks = long long __attribute__ ((vector_size (32)));

    // Both channels' sums of one output reduced together in the order of `sumOfLanes`, a
    // half of four lanes at a time so that every step stays within the halves: neighbours
    // first (a0 + a1, b0 + b1, a2 + a3, b2 + b3, and so on in the upper half), then the pairs
    // of neighbours. Gives (a0..3, b0..3, a4..7, b4..7); the two halves remain to be added.
    // By reference, as `loadLanes`.
    TULO_ALWAYS_INLINE void quartersOfPair (const HoldLanes& sumA, const HoldLanes& sumB, HalfLanes& quarters) noexcept
    {
        HalfLanes aLow, aHigh, bLow, bHigh;
        std::memcpy (&aLow, &sumA, sizeof (HalfLanes));
        std::memcpy (&aHigh, reinterpret_cast<const char*> (&sumA) + sizeof (HalfLanes), sizeof (HalfLanes));
        std::memcpy (&bLow, &sumB, sizeof (HalfLanes));
        std::memcpy (&bHigh, reinterpret_cast<const char*> (&sumB) + sizeof (HalfLanes), sizeof (HalfLanes));
        const HalfLanes low = __builtin_shuffle (aLow, bLow, HalfPicks { 0, 4, 2, 6 })
                              + __builtin_shuffle (aLow, bLow, HalfPicks { 1, 5, 3, 7 });
        const HalfLanes high = __builtin_shuffle (aHigh, bHigh, HalfPicks { 0, 4, 2, 6 })
                               + __builtin_shuffle (aHigh, bHigh, HalfPicks { 1, 5, 3, 7 });
        quarters = __builtin_shuffle (low, high, HalfPicks { 0, 1, 4, 5 }) + __builtin_shuffle (low, high, HalfPicks { 2, 3, 6, 7 });
    }
#endif

    // The two channels' totals of one output, plus 0.0 so that a zero total is +0 as it is
    // from lanes started at zero.
    TULO_ALWAYS_INLINE void finishPair (const HoldLanes& sumA, const HoldLanes& sumB, float& outA, float& outB) noexcept
    {
#if defined(__GNUC__) && ! defined(__clang__)
        using Two = double __attribute__ ((vector_size (16)));
        HalfLanes quarters;
        quartersOfPair (sumA, sumB, quarters);
        Two first, second;
        std::memcpy (&first, &quarters, sizeof (Two));
        std::memcpy (&second, reinterpret_cast<const char*> (&quarters) + sizeof (Two), sizeof (Two));
        const auto totals = (first + second) + Two { 0.0, 0.0 };
        outA = static_cast<float> (totals[0]);
        outB = static_cast<float> (totals[1]);
#else
        outA = sumOfLanes (sumA);
        outB = sumOfLanes (sumB);
#endif
    }

    // The same for two outputs in a row, their last sums and conversions side by side.
    TULO_ALWAYS_INLINE void finishTwoPairs (const HoldLanes& sumA0, const HoldLanes& sumB0, const HoldLanes& sumA1,
                                            const HoldLanes& sumB1, float* outA, float* outB) noexcept
    {
#if defined(__GNUC__) && ! defined(__clang__)
        using Four = float __attribute__ ((vector_size (16)));
        using FourPicks = int __attribute__ ((vector_size (16)));
        HalfLanes first, second;
        quartersOfPair (sumA0, sumB0, first);
        quartersOfPair (sumA1, sumB1, second);
        const HalfLanes totals = (__builtin_shuffle (first, second, HalfPicks { 0, 1, 4, 5 })
                                  + __builtin_shuffle (first, second, HalfPicks { 2, 3, 6, 7 }))
                                 + HalfLanes { 0.0, 0.0, 0.0, 0.0 };
        const auto rounded = __builtin_convertvector(totals, Four); // a0, b0, a1, b1
        const auto byChannel = __builtin_shuffle (rounded, FourPicks { 0, 2, 1, 3 });
        std::memcpy (outA, &byChannel, 2 * sizeof (float));
        std::memcpy (outB, reinterpret_cast<const char*> (&byChannel) + 2 * sizeof (float), 2 * sizeof (float));
#else
        finishPair (sumA0, sumB0, outA[0], outB[0]);
        finishPair (sumA1, sumB1, outA[1], outB[1]);
#endif
    }

    // Each output of a stretch for one channel, or two sharing their weight rows: the ring
    // weighted by that output's row, the window ending at the ring index after its pushes.
    // `blocks` is stride / 8 when known when compiled, else 0. Two channels take two outputs
    // at a time, side by side in the code, so that the processor overlaps their chains of
    // sums; each output's own sums keep their order.
    template <int blocks, bool pair>
    TULO_ALWAYS_INLINE void sumStretch (const double* ringA, const double* ringB, float* outA, float* outB, int numOutput,
                                        const int* ends, const double* const* rows, int stride) noexcept
    {
        const auto count = blocks > 0 ? blocks : stride / 8;
        const auto back = ringSize - (stride - 1);
        int k = 0;
        if constexpr (pair)
        {
            for (; k + 2 <= numOutput; k += 2)
            {
                HoldLanes sumA0, sumB0, sumA1, sumB1;
                sumWindow<blocks, true> (ringA + ends[k] + back, ringB + ends[k] + back, rows[k], count, sumA0, sumB0);
                sumWindow<blocks, true> (ringA + ends[k + 1] + back, ringB + ends[k + 1] + back, rows[k + 1], count, sumA1, sumB1);
                finishTwoPairs (sumA0, sumB0, sumA1, sumB1, outA + k, outB + k);
            }
        }
        for (; k < numOutput; ++k)
        {
            HoldLanes sumA, sumB;
            sumWindow<blocks, pair> (ringA + ends[k] + back, ringB + ends[k] + back, rows[k], count, sumA, sumB);
            if constexpr (pair)
                finishPair (sumA, sumB, outA[k], outB[k]);
            else
                outA[k] = sumOfLanes (sumA);
        }
    }

    template <bool pair>
    TULO_ALWAYS_INLINE void sumStretchOfStride (const double* ringA, const double* ringB, float* outA, float* outB, int numOutput,
                                                const int* ends, const double* const* rows, int stride) noexcept
    {
        switch (stride)
        {
            case 16: sumStretch<2, pair> (ringA, ringB, outA, outB, numOutput, ends, rows, stride); break;
            case 24: sumStretch<3, pair> (ringA, ringB, outA, outB, numOutput, ends, rows, stride); break;
            case 40: sumStretch<5, pair> (ringA, ringB, outA, outB, numOutput, ends, rows, stride); break;
            case 56: sumStretch<7, pair> (ringA, ringB, outA, outB, numOutput, ends, rows, stride); break;
            default: sumStretch<0, pair> (ringA, ringB, outA, outB, numOutput, ends, rows, stride); break;
        }
    }

    TULO_NOINLINE TULO_HOLD_CLONES void sumStretchPair (const double* ringA, const double* ringB, float* outA, float* outB, int numOutput,
                                                        const int* ends, const double* const* rows, int stride) noexcept
    {
        sumStretchOfStride<true> (ringA, ringB, outA, outB, numOutput, ends, rows, stride);
    }

    TULO_NOINLINE TULO_HOLD_CLONES void sumStretchSingle (const double* ring, float* out, int numOutput,
                                                          const int* ends, const double* const* rows, int stride) noexcept
    {
        sumStretchOfStride<false> (ring, ring, out, out, numOutput, ends, rows, stride);
    }

    /** Where the hold's timing stands between two outputs. */
    struct HoldTiming
    {
        double phase;
        int consumed, next, ringIndex;
    };

    // The timing of a stretch below one input sample per output, with a table of weights: the
    // outputs' ring indices after their pushes and their weight rows, up to `room` of them and
    // no more than `pushLimit` pushes on; returns how many. A pass of its own, so that the
    // phase's chain of one add, compare and select per output is all that waits, with every
    // value in a register. The phase stays within a rounding of a multiple of 1 / q, so the
    // nearest row holds its weights; row q is phase 1, met just before a whole input sample.
    TULO_NOINLINE int tabledTiming (HoldTiming& timing, double r, int room, int pushLimit, const double* rowTable, int rowCount,
                                    int stride, int* ends, const double** rows) noexcept
    {
        HoldPhase phase (timing.phase, r);
        auto consumed = timing.consumed, next = timing.next, ringIndex = timing.ringIndex;
        const auto firstNext = next;
        const auto rowsPerPhase = static_cast<double> (rowCount);
        int m = 0;
        for (; m < room && (m == 0 || next - firstNext <= pushLimit); ++m)
        {
            // The samples that have passed since the last output, counted without a branch.
            const auto pushes = std::max (0, consumed + 1 - next);
            next += pushes;
            ringIndex = (ringIndex + pushes) & ringMask;
            ends[m] = ringIndex;
            rows[m] = rowTable + (size_t) static_cast<int> (phase.get() * rowsPerPhase + 0.5) * (size_t) stride;
            consumed += phase.advance();
        }
        timing = { phase.get(), consumed, next, ringIndex };
        return m;
    }

    // A stretch's pushes into one channel's ring, in order, before any of its sums reads it:
    // the pending input, then the last value held once the input runs out.
    // The input's part goes in runs up to the ring's end, each a loop the compiler vectorises.
    void pushStretch (double* ring, int ringIndex, const float* input, int available, int next, int count) noexcept
    {
        const auto fromInput = std::clamp (available - next, 0, count);
        for (int p = 0; p < fromInput;)
        {
            const auto at = (ringIndex + 1 + p) & ringMask;
            const auto run = std::min (fromInput - p, ringSize - at);
            const auto* from = input + next + p;
            auto* to = ring + at;
            for (int i = 0; i < run; ++i)
            {
                const auto value = static_cast<double> (from[i]);
                to[i] = value;
                to[i + ringSize] = value;
            }
            p += run;
        }
        const auto held = ring[(ringIndex + fromInput) & ringMask];
        for (int p = fromInput; p < count; ++p)
        {
            const auto at = (ringIndex + 1 + p) & ringMask;
            ring[at] = held;
            ring[at + ringSize] = held;
        }
    }

    // The output smoother of one channel, or of two in one pass so that their recursions overlap.
    template <typename Smoother>
    void smoothStretch (float* a, Smoother& sa, float* b, Smoother* sb, int numOutput) noexcept
    {
        const auto ga = sa.g, ma = sa.m;
        auto xa = sa.x1, ya = sa.y1;
        if (sb == nullptr)
        {
            for (int k = 0; k < numOutput; ++k)
            {
                const auto x = a[k];
                ya = (x + xa) * ga + ya * ma;
                xa = x;
                a[k] = ya;
            }
        }
        else
        {
            const auto gb = sb->g, mb = sb->m;
            auto xb = sb->x1, yb = sb->y1;
            for (int k = 0; k < numOutput; ++k)
            {
                const auto inA = a[k], inB = b[k];
                ya = (inA + xa) * ga + ya * ma;
                yb = (inB + xb) * gb + yb * mb;
                xa = inA;
                xb = inB;
                a[k] = ya;
                b[k] = yb;
            }
            sb->x1 = xb;
            sb->y1 = yb;
        }
        sa.x1 = xa;
        sa.y1 = ya;
    }

    // q of the ratio p / q in lowest terms when both rates are whole numbers of hertz, p < q
    // and q ≤ limit; else 0.
    int wholeRatioDenominator (double inputRate, double outputRate, int limit) noexcept
    {
        if (inputRate != std::floor (inputRate) || outputRate != std::floor (outputRate) || outputRate > 1.0e9)
            return 0;
        const auto p = static_cast<long long> (inputRate), q = static_cast<long long> (outputRate);
        if (p <= 0 || p >= q || q / std::gcd (p, q) > limit)
            return 0;
        return static_cast<int> (q / std::gcd (p, q));
    }

    // Weight of the sample j places back: the part of the band-limited step inside its hold
    // interval, whose start lies (j + phase) / r output samples in the past. Stored oldest
    // first, so that each channel's sum reads its ring forwards. The steps come first and the
    // differences after, and the table is read at a clamped index, so that both loops
    // vectorise; the values are those of the step written case by case.
    TULO_NOINLINE TULO_TARGET_CLONES void holdStepWeights (const float* table, double phase, double entriesPerInputSample,
                                                           int taps, double* weights, int stride) noexcept
    {
        double steps[ringSize + 1] {};
        constexpr auto last = static_cast<double> (bandLimitedStepSize - 1);
        for (int j = 0; j <= taps; ++j)
        {
            const auto position = (j + phase) * entriesPerInputSample;
            const auto inside = (position > 0.0) & (position < last);
            const auto safe = inside ? position : 0.0;
            const auto index = static_cast<int> (safe);
            const auto fraction = safe - index;
            const auto interpolated = table[index] + (static_cast<double> (table[index + 1]) - table[index]) * fraction;
            steps[j] = inside ? interpolated : (position <= 0.0 ? 0.0 : 1.0);
        }

        weights[stride - 1] = steps[0];
        for (int j = 1; j <= taps; ++j)
            weights[stride - 1 - j] = steps[j] - steps[j - 1];
    }
} // namespace

SampleRateConverter::SampleRateConverter() = default;
SampleRateConverter::~SampleRateConverter() = default;

void SampleRateConverter::prepare (double inputRate, double outputRate, int newNumChannels, int newMaxOutputBlock)
{
    preparedMode = mode;
    ratio = (inputRate > 0.0 && outputRate > 0.0) ? inputRate / outputRate : 1.0;
    numChannels = newNumChannels >= 2 ? newNumChannels : 1;
    downsampling = ratio > 1.000000001;

    const auto channelCount = static_cast<size_t> (numChannels);
    lagrangeInterpolators = std::vector<juce::LagrangeInterpolator> (channelCount);

    const auto holdMode = preparedMode == Mode::bandLimitedHold && ! downsampling;
    if (holdMode)
    {
        holdStates = std::vector<HoldState> (channelCount);
        stepTable = &bandLimitedStepTable();

        const auto fc = juce::jmin (0.45 * outputRate, 16000.0);
        const auto k = std::tan (juce::MathConstants<double>::pi * fc / outputRate);
        OnePoleSmoother smoother;
        smoother.m = static_cast<float> ((1.0 - k) / (1.0 + k));
        smoother.g = (1.0f - smoother.m) * 0.5f;
        smoothers.assign (channelCount, smoother);
    }
    else
    {
        holdStates.clear();
        smoothers.clear();
    }

    antiAliasFilters.clear();
    antiAliasDelay = 0;
    if (downsampling)
    {
        EllipticLowpass design;
        design.design (0.492 * outputRate, inputRate);
        antiAliasFilters.assign (channelCount, design);
        antiAliasDelay = static_cast<int> (std::ceil (design.impulsePeakIndex (2048) / juce::jmax (ratio, 1.0e-9)));
    }

    imageFilters.clear();
    imageFilterDelay = 0;
    if (preparedMode == Mode::lagrange && ! downsampling)
    {
        ButterworthLowpass8 design;
        design.design (0.47 * inputRate, outputRate);
        imageFilters.assign (channelCount, design);
        imageFilterDelay = design.impulsePeakIndex (512);
    }

    maxOutputBlock = juce::jmax (1, newMaxOutputBlock);
    capacity = static_cast<int> (std::ceil (maxOutputBlock * ratio)) + 76;
    if (pending.getNumChannels() != numChannels || pending.getNumSamples() != capacity)
        pending.setSize (numChannels, capacity);

    holdChannels.assign (channelCount, 0);
    holdTaps = juce::jmin (static_cast<int> (std::ceil (64.0 * ratio)) + 1, ringSize - 1);
    holdWeightStride = (holdTaps + 1 + 7) & ~7; // padded with zero weights on the oldest side
    phaseTable.clear();
    phaseRowsStart = 0;
    phaseRows = 0;
    if (holdMode)
    {
        holdWeights.assign ((size_t) holdStretch * (size_t) holdWeightStride, 0.0);
        holdEnds.assign ((size_t) holdStretch, 0);
        holdRows.assign ((size_t) holdStretch, nullptr);

        const auto q = wholeRatioDenominator (inputRate, outputRate, maxPhaseRows);
        if (q > 0)
        {
            phaseRows = q;
            // Rows start on a cache line (a stride is a whole number of lines), so that no
            // weight load straddles two.
            phaseTable.assign ((size_t) (q + 1) * (size_t) holdWeightStride + 7, 0.0);
            const auto misalignment = reinterpret_cast<std::uintptr_t> (phaseTable.data()) % 64;
            phaseRowsStart = misalignment == 0 ? 0 : static_cast<int> ((64 - misalignment) / sizeof (double));
            const auto entriesPerInputSample = bandLimitedStepsPerSample / ratio;
            for (int i = 0; i <= q; ++i)
                holdStepWeights (stepTable->data(), i / static_cast<double> (q), entriesPerInputSample, holdTaps,
                                 phaseTable.data() + phaseRowsStart + (size_t) i * (size_t) holdWeightStride, holdWeightStride);
        }
    }

    if (preparedMode == Mode::windowedSinc)
    {
        // Room for the history, a block's pushes (at most ceil (n × ratio) + 1 + ratio) and slack.
        const auto lineLength = polyphaseSinc::history + capacity + static_cast<int> (std::ceil (ratio)) + 16;
        polyphaseSinc::prepareTable();
        sincLines.setSize (numChannels, lineLength);
        sincWeights.assign ((size_t) sincStretch * (size_t) polyphaseSinc::taps, 0.0f);
        sincStarts.assign ((size_t) sincStretch, 0);
    }
    else
    {
        sincLines.setSize (0, 0);
        sincWeights.clear();
        sincStarts.clear();
    }

    reset();
}

void SampleRateConverter::reset() noexcept
{
    sincPosition = 1.0;
    sincLines.clear();
    for (auto& interpolator : lagrangeInterpolators)
        interpolator.reset();
    for (auto& state : holdStates)
    {
        state.phase = 0.0;
        state.ringIndex = 0;
        state.headInRing = false;
        state.ring.fill (0.0);
    }
    for (auto& smoother : smoothers)
        smoother.x1 = smoother.y1 = 0.0f;
    for (auto& filter : antiAliasFilters)
        filter.reset();
    for (auto& filter : imageFilters)
        filter.reset();

    pending.clear();
    pendingCount = 0;
    idleChannels = 0;
}

SampleRateConverter::Path SampleRateConverter::currentPath() const noexcept
{
    if (preparedMode == Mode::bandLimitedHold && ! downsampling && ! holdStates.empty())
        return Path::bandLimitedHold;
    if (preparedMode == Mode::lagrange || preparedMode == Mode::bandLimitedHold)
        return Path::lagrange;
    return Path::windowedSinc;
}

int SampleRateConverter::getInputNeeded (int numOutput) const noexcept
{
    const auto needed = static_cast<int> (std::ceil (juce::jmax (0, numOutput) * ratio)) - pendingCount + 8;
    return juce::jmax (0, needed);
}

void SampleRateConverter::process (const juce::AudioBuffer<float>& input, int numInput,
                                   juce::AudioBuffer<float>& output, int numOutput, std::uint64_t activeChannels) noexcept
{
    numInput = juce::jlimit (0, input.getNumSamples(), numInput);
    numOutput = juce::jlimit (0, output.getNumSamples(), numOutput);

    if (numOutput <= maxOutputBlock)
    {
        processChunk (input, 0, numInput, output, 0, numOutput, activeChannels);
        return;
    }

    // Longer than pending was sized for: feed each piece what it needs, the last one the rest.
    int inputUsed = 0;
    for (int produced = 0; produced < numOutput;)
    {
        const auto m = juce::jmin (maxOutputBlock, numOutput - produced);
        const auto remainingInput = numInput - inputUsed;
        const auto feed = produced + m >= numOutput ? remainingInput : juce::jmin (remainingInput, getInputNeeded (m));
        inputUsed += processChunk (input, inputUsed, feed, output, produced, m, activeChannels);
        produced += m;
    }
}

int SampleRateConverter::processChunk (const juce::AudioBuffer<float>& input, int inputStart, int numInput,
                                       juce::AudioBuffer<float>& output, int outputStart, int numOutput,
                                       std::uint64_t activeChannels) noexcept
{
    const auto channels = juce::jmin (pending.getNumChannels(), output.getNumChannels(), numChannels);
    if (channels <= 0)
        return 0; // nothing to convert into: accept nothing rather than count samples never stored

    const auto accepted = juce::jmin (numInput, juce::jmax (0, capacity - pendingCount));
    const auto available = pendingCount + accepted;
    int consumed = 0;

    if (currentPath() == Path::bandLimitedHold)
    {
        if (idleChannels != 0)
            resynchroniseReturningChannels (channels, activeChannels);

        int processedCount = 0;
        for (int c = 0; c < channels; ++c)
        {
            if (c >= 1 && c < maxIdleChannels && ! isChannelActive (activeChannels, c))
            {
                idleChannels |= std::uint64_t { 1 } << c;
                output.clear (c, outputStart, numOutput);
                continue;
            }
            appendInput (c, input, inputStart, accepted);
            holdChannels[(size_t) processedCount++] = c;
        }

        consumed = holdProcess (available, processedCount, output, outputStart, numOutput);
        const auto remaining = juce::jmax (0, available - consumed);

        for (int i = 0; i < processedCount; i += 2)
        {
            const auto c = holdChannels[(size_t) i];
            const auto paired = i + 1 < processedCount;
            const auto d = paired ? holdChannels[(size_t) i + 1] : c;
            smoothStretch (output.getWritePointer (c) + outputStart, smoothers[(size_t) c],
                           output.getWritePointer (d) + outputStart, paired ? &smoothers[(size_t) d] : nullptr, numOutput);
        }

        for (int i = 0; i < processedCount; ++i)
        {
            const auto c = holdChannels[(size_t) i];
            auto* p = pending.getWritePointer (c);
            if (remaining > 0 && consumed > 0)
                std::memmove (p, p + consumed, sizeof (float) * (size_t) remaining);
            if (remaining == 0)
                holdStates[(size_t) c].headInRing = false;
        }
        pendingCount = remaining;
        return accepted;
    }

    if (downsampling)
        appendFilteredInput (channels, input, inputStart, accepted);

    if (currentPath() == Path::windowedSinc)
    {
        if (! downsampling)
            for (int c = 0; c < channels; ++c)
                appendInput (c, input, inputStart, accepted);

        consumed = sincProcess (channels, available, output, outputStart, numOutput);
        const auto remaining = juce::jmax (0, available - consumed);
        if (remaining > 0 && consumed > 0)
            for (int c = 0; c < channels; ++c)
            {
                auto* p = pending.getWritePointer (c);
                std::memmove (p, p + consumed, sizeof (float) * (size_t) remaining);
            }
        pendingCount = remaining;
        return accepted;
    }

    for (int c = 0; c < channels; ++c)
    {
        if (! downsampling)
            appendInput (c, input, inputStart, accepted);

        auto* out = output.getWritePointer (c) + outputStart;
        consumed = interpolate (c, available, out, numOutput);
        if (! imageFilters.empty())
            imageFilters[(size_t) c].process (out, numOutput);

        const auto remaining = juce::jmax (0, available - consumed);
        auto* p = pending.getWritePointer (c);
        if (remaining > 0 && consumed > 0)
            std::memmove (p, p + consumed, sizeof (float) * (size_t) remaining);
    }

    pendingCount = juce::jmax (0, available - consumed);
    return accepted;
}

void SampleRateConverter::appendInput (int channel, const juce::AudioBuffer<float>& input, int inputStart, int accepted) noexcept
{
    if (accepted <= 0)
        return;

    auto* destination = pending.getWritePointer (channel) + pendingCount;
    if (input.getNumChannels() == 0)
    {
        juce::FloatVectorOperations::clear (destination, accepted);
        return;
    }

    const auto* source = input.getReadPointer (juce::jmin (input.getNumChannels() - 1, channel)) + inputStart;
    juce::FloatVectorOperations::copy (destination, source, accepted);
}

void SampleRateConverter::appendFilteredInput (int channels, const juce::AudioBuffer<float>& input, int inputStart, int accepted) noexcept
{
    if (accepted <= 0)
        return;

    // Every channel's anti-alias filter has the same design: run them four at a time.
    for (int first = 0; first < channels; first += EllipticLowpass::maxLanes)
    {
        const auto lanes = juce::jmin (EllipticLowpass::maxLanes, channels - first);
        EllipticLowpass* filters[EllipticLowpass::maxLanes] {};
        const float* sources[EllipticLowpass::maxLanes] {};
        float* destinations[EllipticLowpass::maxLanes] {};

        for (int l = 0; l < lanes; ++l)
        {
            const auto c = first + l;
            filters[l] = &antiAliasFilters[(size_t) c];
            destinations[l] = pending.getWritePointer (c) + pendingCount;
            if (input.getNumChannels() == 0)
            {
                juce::FloatVectorOperations::clear (destinations[l], accepted);
                sources[l] = destinations[l];
            }
            else
            {
                sources[l] = input.getReadPointer (juce::jmin (input.getNumChannels() - 1, c)) + inputStart;
            }
        }
        EllipticLowpass::processLanes (filters, sources, destinations, lanes, accepted);
    }
}

void SampleRateConverter::resynchroniseReturningChannels (int channels, std::uint64_t activeChannels) noexcept
{
    const auto& leader = holdStates[0];
    const auto last = juce::jmin (channels, maxIdleChannels);
    for (int c = 1; c < last; ++c)
    {
        const auto bit = std::uint64_t { 1 } << c;
        if ((idleChannels & bit) == 0 || (activeChannels & bit) == 0)
            continue;

        // Rejoins from silence, in step with channel 0.
        auto& state = holdStates[(size_t) c];
        state.phase = leader.phase;
        state.ringIndex = leader.ringIndex;
        state.headInRing = leader.headInRing;
        state.ring.fill (0.0);
        smoothers[(size_t) c].x1 = smoothers[(size_t) c].y1 = 0.0f;
        if (pendingCount > 0)
            juce::FloatVectorOperations::clear (pending.getWritePointer (c), pendingCount);
        idleChannels &= ~bit;
    }
}

int SampleRateConverter::holdProcess (int available, int processedCount,
                                      juce::AudioBuffer<float>& output, int outputStart, int numOutput) noexcept
{
    if (processedCount <= 0)
        return 0;

    // Every processed channel shares channel 0's timing (returning channels copy it), so the
    // timing and the step weights are worked out once per output sample, a stretch at a
    // time, and then each channel runs through the stretch with its ring in cache.
    const auto& leader = holdStates[(size_t) holdChannels[0]];
    const auto r = ratio;
    const auto taps = holdTaps;
    const auto stride = holdWeightStride;
    const auto* table = stepTable->data();
    const auto entriesPerInputSample = bandLimitedStepsPerSample / r;

    auto phase = leader.phase;
    // The phase stays in [0, 1), so below one input sample per output at most one passes.
    const auto oneSampleAtMost = r < 1.0;
    auto ringIndex = leader.ringIndex;
    auto next = leader.headInRing ? 1 : 0;
    auto consumed = 0;

    // Each stretch's pushes go into the rings before its sums read them, so a stretch pushes
    // no more than the ring holds beyond one window (an output pushes two samples at most).
    const auto pushLimit = ringSize - stride - 2;
    jassert (pushLimit >= 0);
    auto* ends = holdEnds.data();
    auto* rows = holdRows.data();
    const auto* rowTable = phaseTable.data() + phaseRowsStart;
    const auto rowCount = phaseRows;

    for (int stretchStart = 0; stretchStart < numOutput;)
    {
        const auto firstRingIndex = ringIndex;
        const auto firstNext = next;
        const auto room = juce::jmin (holdStretch, numOutput - stretchStart);
        int m = 0;
        if (rowCount > 0 && oneSampleAtMost)
        {
            HoldTiming timing { phase, consumed, next, ringIndex };
            m = tabledTiming (timing, r, room, pushLimit, rowTable, rowCount, stride, ends, rows);
            phase = timing.phase;
            consumed = timing.consumed;
            next = timing.next;
            ringIndex = timing.ringIndex;
        }
        for (; m < room && (m == 0 || next - firstNext <= pushLimit); ++m)
        {
            // The samples that have passed since the last output, counted without a branch.
            const auto pushes = juce::jmax (0, consumed + 1 - next);
            next += pushes;
            ringIndex = (ringIndex + pushes) & ringMask;
            ends[m] = ringIndex;

            if (rowCount > 0)
            {
                rows[m] = rowTable + (size_t) static_cast<int> (phase * rowCount + 0.5) * (size_t) stride;
            }
            else
            {
                auto* weights = holdWeights.data() + (size_t) m * (size_t) stride;
                holdStepWeights (table, phase, entriesPerInputSample, taps, weights, stride);
                rows[m] = weights;
            }

            if (oneSampleAtMost)
            {
                HoldPhase below (phase, r);
                consumed += below.advance();
                phase = below.get();
            }
            else
            {
                const auto advanced = phase + r;
                const auto whole = std::floor (advanced);
                consumed += static_cast<int> (whole);
                phase = advanced - whole;
            }
        }

        const auto pushCount = next - firstNext;
        for (int i = 0; i < processedCount; ++i)
        {
            const auto c = holdChannels[(size_t) i];
            pushStretch (holdStates[(size_t) c].ring.data(), firstRingIndex, pending.getReadPointer (c), available, firstNext, pushCount);
        }

        // Channels two at a time, sharing each weight row.
        for (int i = 0; i < processedCount; i += 2)
        {
            const auto c = holdChannels[(size_t) i];
            auto* outA = output.getWritePointer (c) + outputStart + stretchStart;
            if (i + 1 < processedCount)
            {
                const auto d = holdChannels[(size_t) i + 1];
                sumStretchPair (holdStates[(size_t) c].ring.data(), holdStates[(size_t) d].ring.data(),
                                outA, output.getWritePointer (d) + outputStart + stretchStart, m, ends, rows, stride);
            }
            else
            {
                sumStretchSingle (holdStates[(size_t) c].ring.data(), outA, m, ends, rows, stride);
            }
        }
        stretchStart += m;
    }

    const auto headInRing = consumed < next;
    for (int i = 0; i < processedCount; ++i)
    {
        auto& state = holdStates[(size_t) holdChannels[(size_t) i]];
        state.phase = phase;
        state.ringIndex = ringIndex;
        state.headInRing = headInRing;
    }
    return consumed;
}

int SampleRateConverter::interpolate (int channel, int available, float* destination, int numOutput) noexcept
{
    static constexpr float silence = 0.0f;
    const auto* source = available > 0 ? pending.getReadPointer (channel) : &silence;

    return lagrangeInterpolators[(size_t) channel].process (ratio, source, destination, numOutput, available, 0);
}

int SampleRateConverter::sincProcess (int channels, int available, juce::AudioBuffer<float>& output, int outputStart, int numOutput) noexcept
{
    // The timing of JUCE's interpolator: before each output, push input samples while the
    // position has reached the next one (silence once the pending input runs out).
    constexpr auto history = polyphaseSinc::history;
    const auto lineLength = sincLines.getNumSamples();
    auto position = sincPosition;
    int pushes = 0;
    int filled = 0;

    for (int stretchStart = 0; stretchStart < numOutput; stretchStart += sincStretch)
    {
        const auto m = juce::jmin (sincStretch, numOutput - stretchStart);
        for (int k = 0; k < m; ++k)
        {
            while (position >= 1.0)
            {
                ++pushes;
                position -= 1.0;
            }
            sincStarts[(size_t) k] = juce::jmin (pushes, lineLength - history);
            polyphaseSinc::weightsAt (static_cast<float> (position), sincWeights.data() + (size_t) k * (size_t) polyphaseSinc::taps);
            position += ratio;
        }

        const auto fillTo = juce::jmin (pushes, lineLength - history);
        const auto fromPending = juce::jlimit (0, fillTo - filled, available - filled);
        for (int c = 0; c < channels; ++c)
        {
            auto* line = sincLines.getWritePointer (c) + history;
            if (fromPending > 0)
                std::memcpy (line + filled, pending.getReadPointer (c) + filled, sizeof (float) * (size_t) fromPending);
            for (int i = filled + fromPending; i < fillTo; ++i)
                line[i] = 0.0f;
            polyphaseSinc::replay (line - history, sincStarts.data(), sincWeights.data(),
                                   output.getWritePointer (c) + outputStart + stretchStart, m);
        }
        filled = fillTo;
    }

    // Keep the most recent samples for the next block.
    if (filled > 0)
        for (int c = 0; c < channels; ++c)
        {
            auto* line = sincLines.getWritePointer (c);
            std::memmove (line, line + filled, sizeof (float) * (size_t) history);
        }

    sincPosition = position;
    return juce::jmin (pushes, available);
}

int SampleRateConverter::drain (const juce::AudioBuffer<float>& input, int numInput, juce::AudioBuffer<float>& output) noexcept
{
    numInput = juce::jlimit (0, input.getNumSamples(), numInput);
    const auto accepted = juce::jmin (numInput, juce::jmax (0, capacity - pendingCount));
    const auto n = juce::jlimit (0, output.getNumSamples(),
                                 static_cast<int> (std::floor ((pendingCount + accepted) / juce::jmax (ratio, 1.0e-9))) - 1);
    process (input, accepted, output, n, ~std::uint64_t { 0 });
    return n;
}

int SampleRateConverter::getLatencySamples() const noexcept
{
    const auto safeRatio = juce::jmax (ratio, 1.0e-9);

    if (preparedMode == Mode::bandLimitedHold && ! downsampling)
    {
        if (std::abs (ratio - 1.0) < 1.0e-12)
            return 0;

        const auto smoothing = smoothers.empty() ? 0.0 : smoothers[0].m / (1.0 - smoothers[0].m) + 0.5;
        return static_cast<int> (std::round (32.0 + 0.5 / safeRatio + smoothing));
    }

    const auto base = (preparedMode == Mode::windowedSinc) ? 100.0 : 2.0;
    return static_cast<int> (std::ceil (base / safeRatio)) + antiAliasDelay + imageFilterDelay;
}
} // namespace tulo
