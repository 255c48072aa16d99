/*
 * Proposes hits from a spectral flux curve with one value per frame, then places, checks and ends
 * them on a loudness envelope with one value per sample. The ratio of the envelope's peak to its
 * mean sorts the sample as sparse or dense, which picks the thresholds and turns the extra decay
 * checks on. Candidates are filtered in time order, because the gap and dip tests compare each one
 * with the last accepted onset. Ends are worked out last, since no hit may run past the next
 * start.
 */
#include "sampleproc/analysis/OnsetDetection.h"

#include "sampleproc/analysis/SpectrumFrames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo::onsetDetection
{
namespace
{
    using Index = std::int64_t;

    // Spectral flux over the level of each frame; frame 0 has nothing to rise from.
    std::vector<float> detectionFunction (const std::vector<float>& mono, int order, int hop, Index frames)
    {
        analysisDsp::MagnitudeSpectrum spectrum (order);
        const int n = spectrum.size();
        const auto window = analysisDsp::symmetricHann (n);
        const Index length = static_cast<Index> (mono.size());
        const int bins = n / 2 + 1;

        std::vector<float> previous (static_cast<size_t> (bins), 0.0f);
        std::vector<float> d (static_cast<size_t> (frames), 0.0f);
        for (Index f = 0; f < frames; ++f)
        {
            float* frame = spectrum.prepareFrame();
            const Index start = f * hop;
            for (int i = 0; i < n && start + i < length; ++i)
                frame[i] = mono[static_cast<size_t> (start + i)] * window[static_cast<size_t> (i)];

            const float* m = spectrum.transform();
            float flux = 0.0f, level = 0.0f;
            for (int k = 0; k < bins; ++k)
            {
                flux += std::max (0.0f, m[k] - previous[static_cast<size_t> (k)]);
                level += m[k];
                previous[static_cast<size_t> (k)] = m[k];
            }
            // A bin's rise is at most its magnitude, so the value stays between 0 and 1 whatever
            // the gain. In frame 0 the whole spectrum would rise from zero and score close to 1,
            // hence the forced 0.
            d[static_cast<size_t> (f)] = f == 0 ? 0.0f : flux / (1e-9f + level);
        }
        return d;
    }

    // Both ends are included and ties keep the earliest index; `to` must lie inside the envelope.
    Index firstMaxIndex (const std::vector<float>& env, Index from, Index to)
    {
        Index best = from;
        for (Index i = from; i <= to; ++i)
            if (env[static_cast<size_t> (i)] > env[static_cast<size_t> (best)])
                best = i;
        return best;
    }
} // namespace

std::vector<Range> detect (const juce::AudioBuffer<float>& buffer, double sampleRate, const OnsetOptions& options)
{
    std::vector<Range> ranges;
    const int channels = buffer.getNumChannels();
    const Index length = buffer.getNumSamples();
    if (channels < 1 || length < 1 || ! (sampleRate > 0.0))
        return ranges;

    const int order = std::clamp (options.fftOrder, 4, 15);
    const int n = 1 << order;
    // A hop above n would leave samples that no frame covers, and a hop below 1 would never
    // advance.
    const int hop = options.hop >= 1 ? std::min (n, options.hop) : 1;

    const auto mono = analysisDsp::monoMix (buffer, static_cast<int> (length));

    const Index w = std::max<Index> (1, std::lround (options.envelopeMs / 1000.0 * sampleRate));
    std::vector<float> env (static_cast<size_t> (length));
    double running = 0.0;
    for (Index i = 0; i < length; ++i)
    {
        // A running sum of the last w magnitudes; 10 ms at 44100 Hz gives w = 441. The first
        // samples divide by the i + 1 values seen so far, so the level at the start is not
        // understated.
        running += std::abs (mono[static_cast<size_t> (i)]);
        if (i >= w)
            running -= std::abs (mono[static_cast<size_t> (i - w)]);
        env[static_cast<size_t> (i)] = static_cast<float> (running / static_cast<double> (std::min (w, i + 1)));
    }

    // Full frames only, so a short tail gets no frame: 44100 samples with n = 1024 and hop = 256
    // give 169. A sample shorter than n still gets one.
    const Index frames = length < n ? 1 : (length - n) / hop + 1;

    const float globalPeak = *std::max_element (env.begin(), env.end());
    if (globalPeak <= 1e-9f)
        return ranges;

    const auto d = detectionFunction (mono, order, hop, frames);

    double envSum = 0.0;
    for (auto v : env)
        envSum += v;
    const auto envMean = static_cast<float> (envSum / static_cast<double> (length));
    // With a peak of 0.8, a mean of 0.1 gives a ratio of 8 and counts as sparse at the default
    // 3.5; a mean of 0.4 gives 2 and counts as dense.
    const bool sparse = envMean > 1e-9f && globalPeak / envMean >= options.sparseCrestFactor;

    const float threshold = sparse ? options.sparseMinFlux : options.denseMinFlux;
    const float factor = sparse ? options.sparseThresholdFactor : options.denseThresholdFactor;
    const Index gap = std::max<Index> (1, std::llround (sampleRate * (sparse ? options.sparseMinGapMs : options.denseMinGapMs) / 1000.0));
    const Index meanFrames = std::max<Index> (1, std::lround (sampleRate * options.localMeanMs / 1000.0) / hop);

    std::vector<Index> onsets;
    // Far enough back that even an onset at sample 0 passes the gap test.
    Index last = -gap - 1;
    for (Index k = 1; k < frames; ++k)
    {
        const float dk = d[static_cast<size_t> (k)];
        if (! (dk >= threshold))
            continue;

        bool isPeak = true;
        // Only a strictly higher neighbour rejects the frame, so equal values side by side both go
        // on and the gap test below separates them.
        for (Index j = std::max<Index> (0, k - 3); j <= std::min (k + 3, frames - 1); ++j)
            if (d[static_cast<size_t> (j)] > dk)
                isPeak = false;
        if (! isPeak)
            continue;

        double localSum = 0.0;
        const Index lo = std::max<Index> (0, k - meanFrames), hi = std::min (k + meanFrames, frames - 1);
        for (Index j = lo; j <= hi; ++j)
            localSum += d[static_cast<size_t> (j)];
        if (! (dk > static_cast<float> (localSum / static_cast<double> (hi - lo + 1)) * factor))
            continue;

        // Flux only locates the hit to a frame, so the envelope is searched from one hop earlier:
        // frame 10 with hop 256 and n 1024 covers samples 2304 to 3584.
        const Index a = std::max<Index> (0, (k - 1) * hop);
        const Index b = std::min<Index> (k * hop + n, length - 1);
        const Index peakPos = firstMaxIndex (env, a, b);
        const float localPeak = env[static_cast<size_t> (peakPos)];
        // The start is the lowest point before the loudness peak. On equal lows `<=` takes the
        // last one, which keeps a silent lead-in out of the hit.
        Index onset = a;
        for (Index i = a; i <= peakPos; ++i)
            if (env[static_cast<size_t> (i)] <= env[static_cast<size_t> (onset)])
                onset = i;

        if (localPeak < options.minPeakFraction * globalPeak)
            continue;

        if (sparse)
        {
            const Index u = std::llround (sampleRate * options.preWindowMs / 1000.0);
            const Index from = std::max<Index> (0, onset - u);
            double preSum = 0.0;
            for (Index i = from; i < onset; ++i)
                preSum += env[static_cast<size_t> (i)];
            // With nothing before the onset the level counts as 0, so a hit at the very start
            // cannot fail this test.
            const double pre = onset > from ? preSum / static_cast<double> (onset - from) : 0.0;
            if (localPeak < options.preRiseFactor * pre)
                continue;
        }

        if (onset - last < gap || (! onsets.empty() && onset <= onsets.back()))
            continue;

        if (sparse && ! onsets.empty())
        {
            // Measures how far the level fell after its loudest point since the last onset. With a
            // peak of 0.5 and the default 0.3, a dip to 0.2 is still the same hit, while a dip to
            // 0.1 allows a new one.
            const Index q = firstMaxIndex (env, last, onset);
            float dip = env[static_cast<size_t> (q)];
            for (Index i = q; i <= onset; ++i)
                dip = std::min (dip, env[static_cast<size_t> (i)]);
            // The earlier sound never decayed: this is still the same hit.
            if (dip >= options.minDipFraction * env[static_cast<size_t> (q)])
                continue;
        }

        onsets.push_back (onset);
        last = onset;
    }

    // The flux sees no rise in the first frame, so a hit right at the start is found by level.
    const Index e = std::min<Index> (std::max (1, n / 2), length);
    float early = 0.0f;
    for (Index i = 0; i < e; ++i)
        early = std::max (early, env[static_cast<size_t> (i)]);
    float late = early;
    for (Index i = e; i < length; ++i)
        late = std::min (late, env[static_cast<size_t> (i)]);
    // The opening must reach a fifth of the overall peak and later fall below half its own level,
    // so a steady sound gets no hit here. An onset closer than the gap already stands for the
    // start. Inserting at the front keeps the list ascending.
    if (globalPeak > 1e-6f && early >= 0.2f * globalPeak && e < length && late < 0.5f * early
        && (onsets.empty() || onsets.front() >= gap))
        onsets.insert (onsets.begin(), 0);

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const Index s = onsets[i];
        const Index next = i + 1 < onsets.size() ? onsets[i + 1] : length;
        const Index r = firstMaxIndex (env, s, next - 1);
        const float v = env[static_cast<size_t> (r)];
        Index end = next;
        // The search begins at the hit's loudest point, because the quiet start before the attack
        // would otherwise count as the decay.
        for (Index j = r; j < next; ++j)
            if (env[static_cast<size_t> (j)] < options.endFraction * v)
            {
                end = j;
                break;
            }
        ranges.emplace_back (s, std::max (s + 1, std::min (end, length)));
    }
    return ranges;
}
} // namespace tulo::onsetDetection
