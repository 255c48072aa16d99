/*
 * Estimates the tempo and the musical key of a buffer from a mono mix of its opening stretch. For
 * tempo, a curve of loudness rises is searched for its repeat period by autocorrelation, and the
 * spacing of its peaks serves as a second opinion. For key, spectral peaks are folded into twelve
 * pitch classes and compared with a major and a minor profile on every tonic. The two estimates
 * run one after the other and write separate fields of one result, so either can give up without
 * harming the other. Giving up means returning early with those fields untouched.
 */
#include "sampleproc/analysis/MusicAnalysis.h"

#include "sampleproc/analysis/SpectrumFrames.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Weights by semitones above the tonic. The two profiles differ only at 3, 4, 8 and 9
    // semitones, so those pitch classes alone decide between major and minor on the same tonic.
    constexpr std::array<double, 12> majorProfile { 5, 2, 3.5, 2, 4.5, 4, 2, 4.5, 2, 3.5, 1.5, 4 };
    constexpr std::array<double, 12> minorProfile { 5, 2, 3.5, 4.5, 2, 4, 2, 4.5, 3.5, 2, 1.5, 4 };

    const std::array<const char*, 12> pitchClassNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Pearson correlation of the chroma with a profile turned to start at `tonic`, which must be 0
    // to 11. For tonic 9, entry 9 takes profile[0] and entry 0 takes profile[3]. Subtracting the
    // means and dividing by the spreads makes the result independent of overall level.
    double correlateRotated (const std::array<double, 12>& x, const std::array<double, 12>& profile, int tonic)
    {
        std::array<double, 12> y {};
        for (int j = 0; j < 12; ++j)
            y[static_cast<size_t> (j)] = profile[static_cast<size_t> ((j - tonic + 12) % 12)];

        double meanX = 0.0, meanY = 0.0;
        for (int j = 0; j < 12; ++j)
        {
            meanX += x[static_cast<size_t> (j)];
            meanY += y[static_cast<size_t> (j)];
        }
        meanX /= 12.0;
        meanY /= 12.0;

        double cross = 0.0, sx = 0.0, sy = 0.0;
        for (int j = 0; j < 12; ++j)
        {
            const double dx = x[static_cast<size_t> (j)] - meanX, dy = y[static_cast<size_t> (j)] - meanY;
            cross += dx * dy;
            sx += dx * dx;
            sy += dy * dy;
        }
        // A flat input has no spread to divide by, so it gets the lowest possible correlation
        // instead of a NaN.
        if (sx < 1e-12 || sy < 1e-12)
            return -1.0;
        return cross / std::sqrt (sx * sy);
    }

    // The tempo of an autocorrelation lag, refined by a parabola through its neighbours.
    double lagToBpm (const std::vector<float>& acf, int k, double frameRate)
    {
        // The lag must be at least 1, since the fallback divides by it. The end lags lack a
        // neighbour, and a flat top or a shift of more than one lag is not trusted; these use the
        // whole lag. At 100 frames per second a lag of 50 is 120 BPM.
        if (k > 0 && k + 1 < static_cast<int> (acf.size()))
        {
            const double l = acf[static_cast<size_t> (k - 1)], r = acf[static_cast<size_t> (k + 1)];
            const double d = acf[static_cast<size_t> (k)] - std::min (l, r);
            if (d >= 1e-12)
            {
                const double delta = (r - l) * 0.5 / d;
                if (std::abs (delta) <= 1.0)
                    return 60.0 * frameRate / (k + delta);
            }
        }
        return 60.0 * frameRate / k;
    }
} // namespace

//==============================================================================
namespace tempoDetection
{
    // Returns one value per hop, scaled so that the largest is 1, or an empty curve when the sound
    // is too short or too even to show onsets. Callers take empty as no tempo.
    std::vector<float> onsetStrength (const std::vector<float>& mono, double, const MusicAnalysisOptions& options)
    {
        const auto n = static_cast<long long> (mono.size());
        const int hop = std::max (1, options.noveltyHop);
        const int w = std::max (2, options.noveltyFrame);
        if (n < hop + w)
            return {};
        // Only whole frames count: 44100 samples with a hop of 512 and a frame of 1024 give 43076
        // / 512 + 1 = 85 frames.
        const long long frames = (n - w) / hop + 1;
        if (frames < 20)
            return {};

        std::vector<float> level (static_cast<size_t> (frames));
        for (long long f = 0; f < frames; ++f)
        {
            const long long s = f * hop;
            double energy = 0.0, diff = 0.0;
            for (long long m = s; m < s + w && m < n; ++m)
                energy += static_cast<double> (mono[static_cast<size_t> (m)]) * mono[static_cast<size_t> (m)];
            for (long long m = s; m < s + w - 1 && m + 1 < n; ++m)
            {
                const double step = static_cast<double> (mono[static_cast<size_t> (m + 1)]) - mono[static_cast<size_t> (m)];
                diff += step * step;
            }
            // The level is the RMS plus half the RMS of the step between samples. The step term
            // grows with high frequencies, so a bright attack shows even where the loudness hardly
            // moves.
            level[static_cast<size_t> (f)] = static_cast<float> (0.5 * std::sqrt (diff / w) + std::sqrt (energy / w));
        }

        std::vector<float> novelty (static_cast<size_t> (frames), 0.0f);
        double levelSum = level[0];
        for (size_t f = 1; f < novelty.size(); ++f)
        {
            // Only rises count, so a decaying note adds nothing. Frame 0 has no predecessor and
            // stays at zero.
            novelty[f] = std::max (0.0f, level[f] - level[f - 1]);
            levelSum += level[f];
        }

        const float peak = *std::max_element (novelty.begin(), novelty.end());
        const double mean = levelSum / static_cast<double> (frames);
        // The largest rise has to stand out against the mean level. A steady tone or noise fails
        // here, before the scaling below would blow its small ripples up to full height.
        if (peak <= 1e-9f || mean * options.noveltyMinPeakRatio > peak)
            return {};
        for (auto& v : novelty)
            v /= peak;
        return novelty;
    }

    std::vector<float> autocorrelation (const std::vector<float>& curve, int count)
    {
        const auto length = static_cast<int> (curve.size());
        std::vector<float> acf (static_cast<size_t> (std::max (0, count)), 0.0f);
        if (length == 0)
            return acf;

        double energy = 0.0;
        for (auto v : curve)
            energy += static_cast<double> (v) * v;
        // Mean energy per value, used as the unit below so that lag 0 comes out as 1. A nearly
        // empty curve returns all zeros rather than dividing by almost nothing.
        const double perSample = energy / length;
        if (perSample < 1e-6)
            return acf;

        for (int lag = 0; lag < count && lag < length; ++lag)
        {
            double sum = 0.0;
            for (int i = 0; i < length - lag; ++i)
                sum += static_cast<double> (curve[static_cast<size_t> (i)]) * curve[static_cast<size_t> (i + lag)];
            // Dividing by the number of overlapping pairs keeps long lags from looking weaker just
            // because fewer values meet there. Lags at or past the curve's length stay at zero.
            acf[static_cast<size_t> (lag)] = static_cast<float> (sum / ((length - lag) * perSample));
        }
        return acf;
    }

    // Returns a tempo in BPM, not a score: the most common one among the distances between
    // neighbouring novelty peaks. Zero means there were too few usable peaks.
    double scoreGrid (const std::vector<float>& novelty, double frameRate, const MusicAnalysisOptions& options)
    {
        const auto length = static_cast<int> (novelty.size());
        if (length < 3)
            return 0.0;

        auto sorted = novelty;
        std::sort (sorted.begin(), sorted.end());
        // The threshold sits above the median rather than the mean, so a few very strong hits do
        // not raise it over the weaker ones.
        const float floor = sorted[static_cast<size_t> (length / 2)] + options.intervalPeakAboveMedian;

        std::vector<int> peaks;
        for (int i = 1; i < length - 1; ++i)
        {
            const float v = novelty[static_cast<size_t> (i)];
            if (v > floor && v > novelty[static_cast<size_t> (i - 1)] && v > novelty[static_cast<size_t> (i + 1)])
                peaks.push_back (i);
        }
        if (peaks.size() < 4)
            return 0.0;

        // Tempi up to twice the maximum are kept, because peaks often fall on half beats;
        // `estimateBpm` folds the final value back into range. At 100 frames per second, peaks 25
        // frames apart give 240 BPM.
        const double top = 2.0 * options.maxBpm;
        std::vector<double> tempi;
        for (size_t i = 1; i < peaks.size(); ++i)
        {
            const int distance = peaks[i] - peaks[i - 1];
            if (distance <= 0)
                continue;
            const double t = 60.0 * frameRate / distance;
            if (t >= options.minBpm && t <= top)
                tempi.push_back (t);
        }
        if (tempi.empty())
            return 0.0;

        constexpr int binCount = 200;
        std::array<float, binCount> histogram {};
        const double span = top - options.minBpm;
        for (auto t : tempi)
        {
            const auto bin = static_cast<int> ((t - options.minBpm) / span * binCount);
            if (bin < 0 || bin >= binCount)
                continue;
            // The half votes for the neighbouring bins let tempi that straddle a bin border
            // support each other instead of splitting their count.
            histogram[static_cast<size_t> (bin)] += 1.0f;
            if (bin > 0)
                histogram[static_cast<size_t> (bin - 1)] += 0.5f;
            if (bin + 1 < binCount)
                histogram[static_cast<size_t> (bin + 1)] += 0.5f;
        }

        // On a tie the first, slower bin wins. With limits of 60 and 180 BPM the span is 300 and a
        // bin is 1.5 wide, so bin 40 has its centre at 60 + 40.5 * 1.5 = 120.75.
        const auto best = static_cast<int> (std::max_element (histogram.begin(), histogram.end()) - histogram.begin());
        const double centre = options.minBpm + (best + 0.5) / binCount * span;

        double sum = 0.0;
        int near = 0;
        // The bin only selects the group. The mean of the tempi within 5 percent of its centre
        // gives a finer value than the bin width allows.
        for (auto t : tempi)
            if (std::abs (t - centre) <= 0.05 * centre)
            {
                sum += t;
                ++near;
            }
        return near > 0 ? sum / near : centre;
    }

    // Sets `result.bpm` only when a tempo within the limits is found.
    void estimateBpm (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options, MusicAnalysisResult& result)
    {
        const auto n = static_cast<double> (mono.size());
        if (sampleRate * options.minTempoSeconds > n)
            return;

        const auto novelty = onsetStrength (mono, sampleRate, options);
        if (novelty.empty())
            return;

        const double frameRate = sampleRate / std::max (1, options.noveltyHop);
        const double intervalTempo = scoreGrid (novelty, frameRate, options);

        // Lags run from twice the maximum tempo down to the minimum: at 100 frames per second and
        // limits of 60 and 180 BPM, from 17 to 100. Stopping at half the curve leaves at least
        // half of it overlapping at every lag.
        const int minLag = std::max (1, static_cast<int> (std::ceil (60.0 * frameRate / (2.0 * options.maxBpm))));
        const int maxLag = static_cast<int> (std::ceil (60.0 * frameRate / options.minBpm));
        const int count = std::min (static_cast<int> (novelty.size()) / 2, maxLag + 1);
        const auto acf = autocorrelation (novelty, count);

        struct Peak
        {
            int lag;
            float strength;
        };
        std::vector<Peak> peaks;
        for (int j = minLag; j < count; ++j)
        {
            const float v = acf[static_cast<size_t> (j)];
            if (! (v > options.autocorrPeakMin))
                continue;
            bool isPeak = true;
            // A peak must beat all lags within three of it, including those below `minLag`, so the
            // slope of a peak just outside the range is not taken for one. Equal neighbours cancel
            // each other.
            for (int o = j - 3; o <= j + 3 && isPeak; ++o)
                if (o != j && o >= 0 && o < count && ! (v > acf[static_cast<size_t> (o)]))
                    isPeak = false;
            if (isPeak)
                peaks.push_back ({ j, v });
        }

        double tempo = 0.0;
        if (peaks.empty())
        {
            // With no repeat period found, the peak spacing decides alone, and without that either
            // no tempo is reported.
            if (! (intervalTempo > 0.0))
                return;
            tempo = intervalTempo;
        }
        else
        {
            // The sort is stable and the peaks were gathered by rising lag, so of equally strong
            // ones the shorter lag, the faster tempo, comes first.
            std::stable_sort (peaks.begin(), peaks.end(), [] (const Peak& a, const Peak& b)
                              { return a.strength > b.strength; });
            tempo = lagToBpm (acf, peaks[0].lag, frameRate);

            if (intervalTempo > 0.0 && tempo > 0.0)
            {
                // Autocorrelation is about as strong at two beats as at one, so the strongest peak
                // can be an octave off. One of the next four replaces it if it lies near half or
                // double the tempo and matches the peak spacing. With lag 100 strongest at 100
                // frames per second (60 BPM) and a spacing tempo of 120, a peak at lag 50 can take
                // over.
                const bool agrees = std::abs (intervalTempo - tempo) <= options.octaveToleranceBpm;
                const float strongest = peaks[0].strength;
                for (size_t c = 1; c < peaks.size() && c <= 4; ++c)
                {
                    const double b = lagToBpm (acf, peaks[c].lag, frameRate);
                    const float strength = peaks[c].strength;
                    const double ratio = b / tempo;
                    const bool octave = std::abs (ratio - 2.0) < 0.1 || std::abs (ratio - 0.5) < 0.1;
                    const bool matchesInterval = std::abs (intervalTempo - b) <= options.octaveToleranceBpm;
                    // Either the spacing contradicts the present tempo and the candidate is within
                    // 2 percent of the strongest peak, or the candidate lies in the preferred
                    // range, where a lower strength is enough.
                    const bool strongEnough = (! agrees && strength >= 0.98f * strongest)
                                              || (strength >= options.octaveMinStrength * strongest && b >= options.preferredMinBpm && b <= options.preferredMaxBpm);
                    if (b > 0.0 && octave && matchesInterval && strongEnough)
                    {
                        tempo = b;
                        break;
                    }
                }
            }
        }

        // Octave folding: with a maximum of 180, 300 BPM becomes 150. The move limits guarantee an
        // end. If the limits span less than an octave the tempo can jump over them, say 160 to 80
        // and back for 100 to 150, and the range check below then drops it.
        int moves = 0;
        for (int halvings = 0; tempo > options.maxBpm && halvings < 8; ++halvings, ++moves)
            tempo *= 0.5;
        while (tempo < options.minBpm && tempo > 0.0 && moves < 16)
        {
            tempo *= 2.0;
            ++moves;
        }

        if (std::isfinite (tempo) && tempo >= options.minBpm && tempo <= options.maxBpm)
            result.bpm = std::round (tempo * 10.0) / 10.0;
    }
} // namespace tempoDetection

//==============================================================================
namespace keyDetection
{
    // Returns twelve pitch class weights that sum to 1, with C first, or nothing when the sound is
    // shorter than one frame, has no spectral peaks or too little energy.
    std::optional<Chroma> chromaProfile (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options)
    {
        const int order = std::clamp (options.keyFftOrder, 6, 15);
        analysisDsp::MagnitudeSpectrum spectrum (order);
        const int n = spectrum.size();
        // A hop no longer than the frame leaves no samples unread between frames.
        const int hop = options.keyHop >= 1 ? std::min (n, options.keyHop) : 1;
        const auto length = static_cast<long long> (mono.size());
        if (length < n)
            return std::nullopt;

        const long long frames = (length - n) / hop + 1;
        const double binHz = sampleRate / n;
        const auto window = analysisDsp::symmetricHann (n);
        // The band stays off the first and last bins because the peak test reads both neighbours
        // of every bin. With 4096 points at 44100 Hz a bin is 10.77 Hz, so a lower limit of 55 Hz
        // starts at bin 5.
        const int lo = std::max (1, static_cast<int> (std::floor (options.keyMinHz / binHz)));
        const int hi = std::min (static_cast<int> (std::ceil (options.keyMaxHz / binHz)), n / 2 - 1);

        struct Peak
        {
            double frequency, power;
        };
        std::vector<Peak> peaks;
        for (long long f = 0; f < frames && lo <= hi; ++f)
        {
            const float* in = mono.data() + f * hop;
            float sum = 0.0f;
            for (int i = 0; i < n; ++i)
                sum += in[i];
            // The mean is removed before windowing, as the window would otherwise spread a
            // constant offset into the lowest bins.
            const float mean = sum / static_cast<float> (n);

            float* frame = spectrum.prepareFrame();
            for (int i = 0; i < n; ++i)
                frame[i] = (in[i] - mean) * window[static_cast<size_t> (i)];
            const float* m = spectrum.transform();

            double maxPow = 0.0;
            for (int k = lo; k <= hi; ++k)
                maxPow = std::max (maxPow, static_cast<double> (m[k]) * m[k]);
            if (maxPow <= 0.0)
                continue;

            for (int k = lo; k <= hi; ++k)
            {
                const double power = static_cast<double> (m[k]) * m[k];
                // The threshold is relative to the frame's own strongest bin, so quiet frames
                // contribute peaks too. Strict on the left and not on the right, the test counts
                // two equal bins once.
                if (power < options.peakThreshold * maxPow || ! (m[k] > m[k - 1]) || ! (m[k] >= m[k + 1]))
                    continue;
                // A parabola through three magnitudes places the peak between bins: 0.5, 1.0 and
                // 0.7 give a curvature of -0.8 and a shift of 0.125 bins. Without this, low notes,
                // which lie only a few bins apart, would be rounded to the wrong semitone.
                const double c = static_cast<double> (m[k - 1]) - 2.0 * m[k] + m[k + 1];
                const double delta = std::abs (c) > 1e-12 ? std::clamp ((static_cast<double> (m[k - 1]) - m[k + 1]) * 0.5 / c, -0.5, 0.5) : 0.0;
                peaks.push_back ({ (k + delta) * binHz, power });
            }
        }
        if (peaks.empty())
            return std::nullopt;

        Chroma chroma;
        if (options.estimateTuning)
        {
            // The mean offset from equal temperament, in semitones, is taken on a circle. Offsets
            // of 0.49 and -0.49 are nearly the same tuning, yet a plain mean would call them 0. A
            // lone peak at 446 Hz gives about 0.23.
            double s = 0.0, c = 0.0;
            for (const auto& peak : peaks)
            {
                const double semis = 12.0 * std::log2 (peak.frequency / 440.0);
                const double phase = twoPi * (semis - std::round (semis));
                s += peak.power * std::sin (phase);
                c += peak.power * std::cos (phase);
            }
            if (s != 0.0 || c != 0.0)
                chroma.tuning = std::atan2 (s, c) / twoPi;
        }

        const bool weighted = options.weightExponent > 0.0f && options.weightReferenceHz > 0.0;
        for (const auto& peak : peaks)
        {
            // A positive exponent favours low peaks: with an exponent of 1 and a reference of 440
            // Hz, a peak at 880 Hz counts half.
            const double weight = weighted ? peak.power * std::pow (options.weightReferenceHz / peak.frequency, static_cast<double> (options.weightExponent))
                                           : peak.power;
            double g = 1.0;
            // A peak may be an overtone, so it also votes for the notes it could belong to, with
            // less weight at each step when the decay is below 1. A peak at 660 Hz votes for E,
            // and as a third harmonic of 220 Hz for A.
            for (int h = 1; h <= std::max (1, options.harmonics); ++h, g *= options.harmonicDecay)
            {
                const double sub = peak.frequency / h;
                if (sub < options.minHarmonicHz)
                    continue;
                // 1209 is 100 octaves plus 9: it makes 440 Hz land on 9, which is A when C is 0,
                // and keeps the sum positive for low notes. The tuning is subtracted before
                // rounding so that a detuned recording does not straddle two classes.
                const auto pc = ((std::lround (12.0 * std::log2 (sub / 440.0) - chroma.tuning) + 1209) % 12 + 12) % 12;
                chroma.bins[static_cast<size_t> (pc)] += g * weight;
            }
        }

        double total = 0.0;
        for (auto v : chroma.bins)
            total += v;
        if (total < options.minChromaEnergy)
            return std::nullopt;
        for (auto& v : chroma.bins)
            v /= total;
        return chroma;
    }

    void estimateKey (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options, MusicAnalysisResult& result)
    {
        const auto chroma = chromaProfile (mono, sampleRate, options);
        if (! chroma)
            return;
        // The bins sum to 1, so this figure is 1 for a flat chroma and 12 for a single pitch
        // class. A low value means noise or percussion rather than a key.
        if (12.0 * *std::max_element (chroma->bins.begin(), chroma->bins.end()) < options.minChromaPeakiness)
            return;

        // Starts below the lowest possible correlation of -1. On a tie the earlier tonic stays,
        // and major before minor.
        double best = -2.0;
        int tonic = 0;
        bool minor = false;
        for (int i = 0; i < 12; ++i)
        {
            for (const bool isMinor : { false, true })
            {
                const double r = correlateRotated (chroma->bins, isMinor ? minorProfile : majorProfile, i);
                if (r > best)
                {
                    best = r;
                    tonic = i;
                    minor = isMinor;
                }
            }
        }
        if (! std::isfinite (best) || best < options.keyMinCorrelation)
            return;

        // The key fields are set together after the last check, so `hasKey` never goes with a
        // half-filled key.
        result.hasKey = true;
        result.keyPitchClass = tonic;
        result.keyMinor = minor;
        result.keyName = musicalKey::pitchClassName (tonic, minor);
        result.keyConfidence = std::clamp (best, 0.0, 1.0);
    }
} // namespace keyDetection

//==============================================================================
namespace musicalKey
{
    const juce::StringArray& keyNames()
    {
        // Built once on first use. Major and minor alternate, so a name sits at twice its pitch
        // class, plus one for minor: Am is at 19.
        static const juce::StringArray names = []
        {
            juce::StringArray list;
            for (const auto* name : pitchClassNames)
            {
                list.add (name);
                list.add (juce::String (name) + "m");
            }
            return list;
        }();
        return names;
    }

    juce::String pitchClassName (int pitchClass, bool minor)
    {
        // The remainder of a negative number is negative in C++, so 12 is added: -1 becomes 11,
        // which is B.
        const int index = ((pitchClass % 12) + 12) % 12;
        return juce::String (pitchClassNames[static_cast<size_t> (index)]) + (minor ? "m" : "");
    }

    juce::String formatForDisplay (const juce::String& keyText, int semitones)
    {
        if (keyText.isEmpty())
            return keyText;
        // "Am" moved up by 3 semitones splits into A, class 9, and minor; 12 wraps to 0 and gives
        // "Cm". Text whose root is not one of the twelve sharp spellings, such as "Bb", comes back
        // unchanged.
        const bool minor = keyText.endsWith ("m");
        const auto root = minor ? keyText.dropLastCharacters (1) : keyText;
        for (int i = 0; i < 12; ++i)
            if (root == pitchClassNames[static_cast<size_t> (i)])
                return pitchClassName (i + semitones, minor);
        return keyText;
    }
} // namespace musicalKey

//==============================================================================
namespace musicAnalysis
{
    MusicAnalysisResult analyse (const juce::AudioBuffer<float>& buffer, double sampleRate, const MusicAnalysisOptions& options)
    {
        MusicAnalysisResult result;
        // Written as a negated comparison so that a NaN rate is refused along with zero and
        // negative ones.
        if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
            return result;

        // The limit is worked out in double and reduced to the buffer's length before the cast, so
        // a high rate or a long limit cannot overflow the int. At least one sample is kept.
        const double capped = std::max (1.0, sampleRate * options.maxAnalysisSeconds);
        const auto n = static_cast<int> (std::min (capped, static_cast<double> (buffer.getNumSamples())));
        const auto mono = analysisDsp::monoMix (buffer, n);

        float peak = 0.0f;
        for (auto v : mono)
            peak = std::max (peak, std::abs (v));
        // Near silence returns the default result before the analysis normalises anything by its
        // tiny level.
        if (! (peak > 1e-6f))
            return result;

        tempoDetection::estimateBpm (mono, sampleRate, options, result);
        keyDetection::estimateKey (mono, sampleRate, options, result);
        return result;
    }
} // namespace musicAnalysis
} // namespace tulo
