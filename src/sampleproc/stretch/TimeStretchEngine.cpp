/*
 * Checks a stretch request and runs one of two algorithms over a whole buffer. render normalises
 * the options first, so the identity test, the length limit and the chosen algorithm see the same
 * rounded percent. The S950 path takes its piece length from the detected period or from the
 * cycle, then adds overlapping source pieces at a fixed output spacing. Nothing is kept between
 * calls.
 */
#include "sampleproc/stretch/TimeStretchEngine.h"

#include "sampleproc/SampleEdit.h"
#include "sampleproc/stretch/SpectralStretcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    constexpr float minPercent = 10.0f;
    constexpr float maxPercent = 800.0f;
    constexpr float minCycleMs = 5.0f;
    constexpr float maxCycleMs = 50.0f;
    constexpr float fallbackCycleMs = 25.0f;
    constexpr int minPieceLength = 64;
    constexpr int zeroCrossingRadius = 256;

    // Stays in 64 bits so callers can compare the length with the limit before narrowing it to
    // int. A result of 0 becomes 1: 2 samples at 10 % round to 0, giving 1.
    long long outputLengthFor (int sourceLength, double factor) noexcept
    {
        return std::max (1LL, std::llround (static_cast<double> (sourceLength) * factor));
    }

    // Normalised correlation of the window with itself `lag` samples later, in double.
    double correlation (const float* x, int window, int lag) noexcept
    {
        // Both energies cover just the overlapping samples, so a long lag, which has fewer terms,
        // is not marked down for it. Near silence scores 0 rather than dividing by almost nothing.
        double cross = 0.0, early = 0.0, late = 0.0;
        for (int i = 0; i < window - lag; ++i)
        {
            const auto a = static_cast<double> (x[i]);
            const auto b = static_cast<double> (x[i + lag]);
            cross += a * b;
            early += a * a;
            late += b * b;
        }
        const auto denominator = std::sqrt (late * early);
        return denominator > 1.0e-12 ? cross / denominator : 0.0;
    }

    // 12-bit steps. A hot sample clips instead of dropping out; only non-numbers become 0.
    float quantiseTo12Bits (float x) noexcept
    {
        if (! std::isfinite (x))
            return 0.0f;
        // Limiting to ±2 first keeps huge values within int range when scaled. The range is
        // lopsided: 1.0 scales to 2048 and clips to 2047, about 0.9995, while -1.0 stays exact.
        const auto q = juce::jlimit (-2048, 2047, juce::roundToInt (static_cast<double> (juce::jlimit (-2.0f, 2.0f, x)) * 2048.0));
        return static_cast<float> (q) / 2048.0f;
    }
} // namespace

bool TimeStretchEngine::Options::isIdentity() const noexcept
{
    // Works on a copy, so the caller's options stay as they are. 100.04 normalises to 100.0 and
    // counts as identity.
    auto normalised = *this;
    timeStretch::normaliseOptions (normalised);
    return juce::roundToInt (static_cast<double> (normalised.percent) * 10.0) == 1000;
}

namespace timeStretch
{
    void normaliseOptions (TimeStretchEngine::Options& options) noexcept
    {
        // A value that is not a number leaves the length alone and takes the default cycle.
        const auto percent = std::isnan (options.percent) ? 100.0f : juce::jlimit (minPercent, maxPercent, options.percent);
        // NaN needs its own test because it compares false with both limits and would pass through
        // jlimit unchanged.
        const auto cycle = std::isnan (options.cycleMs) ? fallbackCycleMs : juce::jlimit (minCycleMs, maxCycleMs, options.cycleMs);
        options.percent = static_cast<float> (juce::roundToInt (static_cast<double> (percent) * 10.0) / 10.0);
        options.cycleMs = static_cast<float> (juce::roundToInt (static_cast<double> (cycle)));
    }

    std::optional<juce::AudioBuffer<float>> render (const juce::AudioBuffer<float>& source, double sampleRate,
                                                    TimeStretchEngine::Options& options)
    {
        // Written as a negated comparison so that a NaN rate is refused too.
        if (source.getNumChannels() <= 0 || source.getNumSamples() < 2 || ! (sampleRate > 0.0))
            return std::nullopt;

        normaliseOptions (options);
        if (options.isIdentity())
            return juce::AudioBuffer<float> (source);

        const auto factor = static_cast<double> (options.percent) / 100.0;
        // Tested before any output is allocated: 10,000,000 samples at 800 % would need
        // 80,000,000, above the limit of 67,108,864.
        if (outputLengthFor (source.getNumSamples(), factor) > TimeStretchEngine::maxOutputSamples)
            return std::nullopt;

        if (options.algorithm == TimeStretchEngine::clean)
            return renderClean (source, sampleRate, factor);
        return renderS950 (source, sampleRate, options);
    }

    juce::AudioBuffer<float> renderS950 (const juce::AudioBuffer<float>& source, double sampleRate,
                                         const TimeStretchEngine::Options& request)
    {
        // render has normalised already; a direct caller may not have.
        auto options = request;
        normaliseOptions (options);
        const auto numChannels = source.getNumChannels();
        const auto n = source.getNumSamples();
        const auto factor = static_cast<double> (options.percent) / 100.0;
        // A direct caller has not been through render's length check, so the length is capped
        // here, which also makes the cast to int fit.
        const auto outLength = static_cast<int> (std::min (static_cast<long long> (TimeStretchEngine::maxOutputSamples),
                                                           outputLengthFor (n, factor)));

        // A rate that is no rate at all leaves the shortest pieces.
        int pieceLength = minPieceLength;
        if (sampleRate > 0.0 && sampleRate < 1.0e7)
        {
            if (options.mono)
            {
                pieceLength = detectPeriod (source, sampleRate);
                // Without a clear pitch, mono mode falls back to 25 ms pieces, 1200 samples at
                // 48000 Hz.
                if (pieceLength == 0)
                    pieceLength = juce::roundToInt (sampleRate * 0.025);
            }
            else
            {
                pieceLength = juce::roundToInt (static_cast<double> (options.cycleMs) * 0.001 * sampleRate);
            }
        }
        // The source length is applied last and wins over the 64-sample minimum, so a shorter
        // source becomes a single piece.
        pieceLength = std::min (std::max (pieceLength, minPieceLength), n);
        const auto fade = std::max (1, juce::roundToInt (pieceLength * 0.25));

        juce::AudioBuffer<float> result (numChannels, outLength);
        result.clear();
        if (numChannels <= 0 || n <= 0 || pieceLength <= 0)
            return result;

        const auto fadeF = static_cast<float> (fade);
        // Rounds up so the last, partial piece is made as well: 2500 output samples in pieces of
        // 1200 take 3.
        const auto pieces = (static_cast<long long> (outLength) + pieceLength - 1) / pieceLength;
        const auto lastStart = static_cast<long long> (std::max (0, n - pieceLength));
        for (long long j = 0; j < pieces; ++j)
        {
            // Picks which source piece fills output piece j. A factor of 2 gives 0, 0, 1, 1, 2, 2
            // and repeats each; a factor of 0.5 gives 0, 2, 4 and skips every other one.
            const auto sourcePiece = static_cast<long long> (std::floor (static_cast<double> (j) / factor));
            auto start = static_cast<int> (std::clamp (sourcePiece * pieceLength, 0LL, lastStart));
            // One start serves every channel, which keeps them aligned. The limit makes it a valid
            // index whatever the search returns.
            start = juce::jlimit (0, std::max (0, n - 1), sampleEdit::nearestZeroCrossing (source, start, zeroCrossingRadius));

            const auto at = static_cast<int> (j * pieceLength);
            // Pieces start pieceLength apart but run on for another fade length, so each tail lies
            // under the next piece's rise.
            const auto count = std::min (outLength - at, pieceLength + fade);
            const auto available = std::max (0, std::min (count, n - start));
            for (int c = 0; c < numChannels; ++c)
            {
                const auto* in = source.getReadPointer (c) + start;
                auto* out = result.getWritePointer (c) + at;
                // Samples past the source's end are 0 and add nothing.
                for (int k = 0; k < available; ++k)
                {
                    // The two ramps sum to 1 across a join. With pieces of 1200 and a fade of 300,
                    // sample 1275 of one piece weighs 0.75 where sample 75 of the next weighs
                    // 0.25. The first piece has nothing before it and starts at full weight.
                    float weight = 1.0f;
                    if (j > 0 && k < fade)
                        weight = static_cast<float> (k) / fadeF;
                    else if (k >= pieceLength)
                        weight = 1.0f - static_cast<float> (k - pieceLength) / fadeF;
                    out[k] += in[k] * weight;
                }
            }
        }

        // The ramp reaches exactly 0 on the last sample. An output shorter than the fade is faded
        // over its whole length.
        const auto finalFade = std::min (outLength, fade);
        for (int c = 0; c < numChannels; ++c)
        {
            auto* out = result.getWritePointer (c);
            for (int i = outLength - finalFade; i < outLength; ++i)
                out[i] *= static_cast<float> (outLength - 1 - i) / static_cast<float> (finalFade);
            // Quantising comes last, because the crossfade sums and the final fade would otherwise
            // leave values between the 12-bit steps.
            for (int i = 0; i < outLength; ++i)
                out[i] = quantiseTo12Bits (out[i]);
        }
        return result;
    }

    // Scores each lag by correlating the start of the first channel with itself, then tries
    // shorter fractions of the winner. At 48000 Hz the lags run from 96 to 960 over a window of up
    // to 2048 samples.
    int detectPeriod (const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() < 2 || ! (sampleRate > 0.0))
            return 0;

        const auto minLag = std::max (1, static_cast<int> (sampleRate / 500.0));
        const auto maxLag = std::max (minLag + 1, static_cast<int> (sampleRate / 50.0));
        const auto window = std::min (buffer.getNumSamples(), std::max (2048, 2 * maxLag));
        if (window < 2 * minLag)
            return 0;
        // Leaves at least 64 overlapping samples, so a lag cannot win on a handful of matching
        // values.
        const auto lastLag = std::min (maxLag, window - 64);
        if (minLag > lastLag)
            return 0;

        const auto* x = buffer.getReadPointer (0);
        int bestLag = 0;
        double bestScore = 0.0;
        for (int lag = minLag; lag <= lastLag; ++lag)
        {
            const auto score = correlation (x, window, lag);
            // Strictly greater, so the shorter of two equal lags stays, and lags with zero or
            // negative correlation are never taken.
            if (score > bestScore)
            {
                bestScore = score;
                bestLag = lag;
            }
        }
        if (bestLag == 0 || bestScore < 0.5)
            return 0;

        // A lag that is a multiple of the true period scores as well; prefer its fraction.
        auto result = bestLag;
        // Goes from the largest divisor down, so the shortest period that qualifies wins. For a
        // best lag of 480 it tries around 120, then 160, then 240; two samples either side absorb
        // rounding, and 90 % of the best score is enough.
        for (int divisor = 4; divisor >= 2; --divisor)
        {
            const auto centre = juce::roundToInt (static_cast<double> (bestLag) / divisor);
            int lag = 0;
            double score = -std::numeric_limits<double>::infinity();
            for (int candidate = std::max (minLag, centre - 2); candidate <= std::min (centre + 2, lastLag); ++candidate)
            {
                const auto candidateScore = window - candidate < 64 ? 0.0 : correlation (x, window, candidate);
                if (candidateScore > score)
                {
                    score = candidateScore;
                    lag = candidate;
                }
            }
            if (lag > 0 && score >= 0.9 * bestScore)
            {
                result = lag;
                break;
            }
        }
        return result >= minLag && result <= maxLag ? result : 0;
    }
} // namespace timeStretch
} // namespace tulo
