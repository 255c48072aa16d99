/*
 * Measures a sample's level, spectrum, zero crossings and hit density and turns them into a class
 * label with a confidence from 0 to 1. `analyseFile` drives this: it rejects unusable audio, takes
 * the measurements from a mono mix and the hits from the buffer itself, and passes them to
 * `classify` with the caller's key result. A keyword in the file or folder name outranks the
 * measurements. The vocal check uses the same name matching with its own tables and has no part in
 * the class.
 */
#include "sampleproc/analysis/SampleAnalysis.h"

#include "sampleproc/analysis/OnsetDetection.h"
#include "sampleproc/analysis/SpectrumFrames.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tulo::sampleAnalysis
{
namespace
{
    double clamp01 (double x)
    {
        return std::clamp (x, 0.0, 1.0);
    }

    // Maps x from lo to lo + span onto 0 to 1: x = 0.75 with lo = 0.5 and span = 0.5 gives 0.5. A
    // span too small to divide by gives 0.
    double ramp (double x, double lo, double span, double epsilon)
    {
        return span > epsilon ? clamp01 ((x - lo) / span) : 0.0;
    }

    bool anyNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* in = buffer.getReadPointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (in[i]))
                    return true;
        }
        return false;
    }

    // Digits, separators and accented letters all end a word, and so do capitals, so names must be
    // in lower case before matching.
    bool isLowerLetter (juce::juce_wchar c)
    {
        return c >= 'a' && c <= 'z';
    }
} // namespace

// These match anywhere in a name, even inside a longer word, so a row must be distinctive enough
// not to turn up by chance.
const std::vector<KeywordRow>& classSubstrings()
{
    static const std::vector<KeywordRow> rows {
        { "kick", "kick" },
        { "kickdrum", "kick" },
        { "bassdrum", "kick" },
        { "snare", "snare" },
        { "snaredrum", "snare" },
        { "rimshot", "snare" },
        { "hihat", "hat" },
        { "clap", "perc" },
        { "handclap", "perc" },
        { "conga", "perc" },
        { "bongo", "perc" },
        { "shaker", "perc" },
        { "cabasa", "perc" },
        { "cymbal", "perc" },
        { "cowbell", "perc" },
        { "tambourine", "perc" },
        { "percussion", "perc" },
    };
    return rows;
}

// Short keywords that count only as whole words, with or without a final "s"; as substrings, "hat"
// would match "that" and "tom" would match "bottom".
const std::vector<KeywordRow>& classWords()
{
    static const std::vector<KeywordRow> rows {
        { "kik", "kick" },
        { "bd", "kick" },
        { "sd", "snare" },
        { "sn", "snare" },
        { "hat", "hat" },
        { "hh", "hat" },
        { "ohh", "hat" },
        { "chh", "hat" },
        { "tom", "perc" },
        { "ride", "perc" },
        { "bell", "perc" },
        { "roll", "perc" },
        { "crash", "perc" },
        { "clave", "perc" },
        { "perc", "perc" },
        { "tamb", "perc" },
    };
    return rows;
}

const std::vector<KeywordRow>& vocalSubstrings()
{
    static const std::vector<KeywordRow> rows { { "acapella", "vocal" }, { "accapella", "vocal" } };
    return rows;
}

const std::vector<KeywordRow>& vocalWords()
{
    static const std::vector<KeywordRow> rows { { "vocal", "vocal" }, { "vox", "vocal" }, { "adlib", "vocal" } };
    return rows;
}

SpectralFeatures spectralFeatures (const std::vector<float>& mono, double sampleRate, const ClassifyOptions& options)
{
    SpectralFeatures features;
    const int order = std::clamp (options.fftOrder, 6, 15);
    analysisDsp::MagnitudeSpectrum spectrum (order);
    const int n = spectrum.size();
    const int hop = n / 2;
    const auto length = static_cast<long long> (mono.size());
    const long long frames = length < n ? 1 : (length - n) / hop + 1;
    const auto window = analysisDsp::symmetricHann (n);

    std::vector<double> accumulated (static_cast<size_t> (n / 2), 0.0);
    for (long long f = 0; f < frames; ++f)
    {
        const long long start = f * hop;
        // Fewer than n samples are left only when the whole sample is shorter than a frame; an
        // empty one gives 0, which the mean below guards against.
        const auto taken = static_cast<int> (std::clamp<long long> (length - start, 0, n));
        double sum = 0.0;
        for (int i = 0; i < taken; ++i)
            sum += mono[static_cast<size_t> (start + i)];
        // Removing the mean of each frame keeps a constant offset from leaking through the window
        // into the lowest bins and posing as bass.
        const auto mean = taken > 0 ? static_cast<float> (sum / taken) : 0.0f;

        float* frame = spectrum.prepareFrame();
        for (int i = 0; i < taken; ++i)
            frame[i] = (mono[static_cast<size_t> (start + i)] - mean) * window[static_cast<size_t> (i)];
        const float* m = spectrum.transform();
        for (int k = 0; k < n / 2; ++k)
            accumulated[static_cast<size_t> (k)] += m[k];
    }

    double total = 0.0, weighted = 0.0, low = 0.0, high = 0.0, logSum = 0.0;
    const double lowEdge = std::max (options.lowBandHz, 0.0), highEdge = std::max (options.highBandHz, 0.0);
    // Bin 0 is left out because it holds no pitch, only the offset. Bin k lies at k * sampleRate /
    // n, so with n = 2048 at 44100 Hz bin 100 is about 2153 Hz.
    for (int k = 1; k < n / 2; ++k)
    {
        const double f = k * sampleRate / n;
        const double m = accumulated[static_cast<size_t> (k)];
        total += m;
        weighted += f * m;
        if (f < lowEdge)
            low += m;
        if (f >= highEdge)
            high += m;
        // The small addend keeps the logarithm finite for an empty bin.
        logSum += std::log (m + 1e-12);
    }
    const double count = n / 2 - 1;

    // For a near-silent spectrum the centroid stays absent, which `classify` takes as a sign that
    // the spectral rules cannot be used.
    if (total > options.epsilon && count > 0)
    {
        const double nyquist = sampleRate / 2.0 > 0.0 ? sampleRate / 2.0 : 1.0;
        // Stored as a fraction of half the sample rate: 5512.5 Hz at 44100 Hz becomes 0.25. The
        // centroid limits in the options are on this scale too.
        features.centroid = clamp01 ((weighted / total) / nyquist);
        features.lowRatio = clamp01 (low / total);
        features.highRatio = clamp01 (high / total);
        // Geometric mean over arithmetic mean: near 1 for noise, near 0 for a few strong partials.
        // Magnitudes 1 and 4 give 2 / 2.5 = 0.8.
        features.flatness = total / count > options.epsilon ? clamp01 (std::exp (logSum / count) / (total / count)) : 0.0;
    }
    return features;
}

double zeroCrossingRate (const std::vector<float>& mono)
{
    // A crossing needs two samples, and the division below would fail for one.
    if (mono.size() < 2)
        return 0.0;
    size_t crossings = 0;
    // Zero counts as positive, so 0.5, -0.5, 0 has two crossings in two steps and a rate of 1.
    for (size_t i = 1; i < mono.size(); ++i)
        if ((mono[i - 1] >= 0.0f) != (mono[i] >= 0.0f))
            ++crossings;
    return clamp01 (static_cast<double> (crossings) / static_cast<double> (mono.size() - 1));
}

// The first rule that fits decides, so their order is part of the result. Confidence mostly tells
// how far a value lies beyond its limit: one that only just meets the limit gets the label with a
// confidence near 0.
std::pair<juce::String, double> classify (double duration, double onsetDensity, const SpectralFeatures& spectral,
                                          double zeroCrossingRate, bool tonal, double keyConfidence, double tonalThreshold,
                                          const std::optional<juce::String>& keywordClass, const ClassifyOptions& o)
{
    const double eps = o.epsilon;
    const double fallback = clamp01 (o.fallbackConfidence);

    if (keywordClass)
        return { *keywordClass, clamp01 (o.keywordConfidence) };

    // Both conditions must hold, so the weaker one sets the confidence.
    if (duration > o.loopMinDuration && onsetDensity >= o.loopMinOnsetDensity)
        return { "loop", std::min (ramp (onsetDensity, o.loopMinOnsetDensity, o.loopDensitySpan, eps),
                                   ramp (duration, o.loopMinDuration, o.loopDurationSpan, eps)) };

    // A key confidence of 0.75 over a threshold of 0.5 gives 0.5.
    if (tonal)
        return { "tonal", ramp (keyConfidence, tonalThreshold, 1.0 - tonalThreshold, eps) };

    // From here on only short sounds without a key remain, and the drum rules need not check the
    // duration again.
    if (duration > o.shortMaxDuration)
        return { "one-shot", fallback };

    if (! spectral.centroid)
        return { "perc", fallback };

    const double centroid = *spectral.centroid;
    // Needs both a strong low band and a low centroid; a centroid at half its limit gives 0.5 for
    // that part, and the smaller part counts.
    if (spectral.lowRatio >= o.kickMinLowRatio && centroid < o.kickMaxCentroid)
        return { "kick", std::min (ramp (o.kickMaxCentroid - centroid, 0.0, o.kickMaxCentroid, eps),
                                   ramp (spectral.lowRatio, o.kickMinLowRatio, 1.0 - o.kickMinLowRatio, eps)) };

    const bool bright = spectral.highRatio >= o.hatMinHighRatio || centroid >= o.hatMinCentroid || zeroCrossingRate >= o.hatMinZeroCrossingRate;
    if (bright)
    {
        // One bright measure is enough to get here, so the strongest sets the confidence; the
        // smallest would often be 0 for a clear hit. Bright sounds that are not noisy fall through
        // to "perc".
        if (spectral.flatness >= o.noisyMinFlatness)
            return { "hat", std::max ({ ramp (zeroCrossingRate, o.hatMinZeroCrossingRate, 1.0 - o.hatMinZeroCrossingRate, eps),
                                        ramp (centroid, o.hatMinCentroid, 1.0 - o.hatMinCentroid, eps),
                                        ramp (spectral.highRatio, o.hatMinHighRatio, 1.0 - o.hatMinHighRatio, eps) }) };
        return { "perc", fallback };
    }

    // Confidence peaks in the middle of the centroid band and falls to 0 at its edges. For a band
    // from 0.2 to 0.4, a centroid of 0.25 is 0.05 from the nearer edge, and half the width is 0.1,
    // which gives 0.5.
    if (spectral.flatness >= o.noisyMinFlatness && centroid >= o.snareMinCentroid && centroid < o.hatMinCentroid)
        return { "snare", ramp (std::min (o.hatMinCentroid - centroid, centroid - o.snareMinCentroid), 0.0,
                                (o.hatMinCentroid - o.snareMinCentroid) * 0.5, eps) };
    return { "perc", fallback };
}

// Gives the file name without its extension, then its parent folder, both in lower case:
// "Drums/Kicks/Deep_01.wav" yields "deep_01" and "kicks". Either kind of slash separates, and
// blank parts are skipped.
std::vector<juce::String> nameCandidates (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path.replaceCharacter ('\\', '/'), "/", "");
    juce::StringArray kept;
    for (const auto& part : parts)
        if (part.trim().isNotEmpty())
            kept.add (part);
    if (kept.isEmpty())
        return {};

    auto name = kept[kept.size() - 1];
    const int dot = name.lastIndexOfChar ('.');
    // A dot in first place does not start an extension, so such a name is kept whole rather than
    // emptied.
    if (dot > 0)
        name = name.substring (0, dot);

    std::vector<juce::String> candidates { name.toLowerCase() };
    if (kept.size() >= 2)
        candidates.push_back (kept[kept.size() - 2].toLowerCase());
    return candidates;
}

// The keyword that starts earliest in the name wins, whichever table it is in: "sd_clap" finds
// "clap" at 3, then the word "sd" at 0, and returns "snare". Substrings go first and a later match
// must start strictly earlier, so on a tie the substring, or the upper row, stays.
std::optional<juce::String> matchKeyword (const juce::String& name, const std::vector<KeywordRow>& substrings,
                                          const std::vector<KeywordRow>& words)
{
    std::optional<juce::String> best;
    int bestPosition = INT_MAX;
    for (const auto& row : substrings)
    {
        const int position = name.indexOf (row.keyword);
        if (position >= 0 && position < bestPosition)
        {
            best = juce::String (row.sampleClass);
            bestPosition = position;
        }
    }

    const int length = name.length();
    for (int i = 0; i < length;)
    {
        if (! isLowerLetter (name[i]))
        {
            ++i;
            continue;
        }
        int end = i;
        while (end < length && isLowerLetter (name[end]))
            ++end;
        const auto word = name.substring (i, end);
        for (const auto& row : words)
        {
            const juce::String keyword (row.keyword);
            if ((word == keyword || word == keyword + "s") && i < bestPosition)
            {
                best = juce::String (row.sampleClass);
                bestPosition = i;
            }
        }
        // Jumps past the whole run of letters, so the tail of a word is never tested as a word of
        // its own.
        i = end;
    }
    return best;
}

// The folder is asked only when the file name has no keyword: "Hats/kick_01.wav" is a kick.
std::optional<juce::String> keywordClass (const juce::String& path)
{
    for (const auto& candidate : nameCandidates (path))
        if (auto found = matchKeyword (candidate, classSubstrings(), classWords()))
            return found;
    return std::nullopt;
}

bool isVocalName (const juce::String& path)
{
    for (const auto& candidate : nameCandidates (path))
        if (matchKeyword (candidate, vocalSubstrings(), vocalWords()))
            return true;
    return false;
}

SampleAnalysis analyseFile (const juce::AudioBuffer<float>& buffer, double sampleRate, bool tonal, double keyConfidence,
                            double tonalThreshold, const juce::String& path, const ClassifyOptions& options)
{
    SampleAnalysis result;
    const int length = buffer.getNumSamples();
    // Written so that a NaN rate fails as well; unusable input returns the result with its default
    // values.
    if (buffer.getNumChannels() < 1 || length < 1 || ! (sampleRate > 0.0 && sampleRate < 10000000.0))
        return result;

    const auto mono = analysisDsp::monoMix (buffer, length);
    float peak = 0.0f;
    for (auto v : mono)
        peak = std::max (peak, std::abs (v));
    // The buffer is scanned itself because `std::max` keeps the old peak when it meets a NaN, so
    // the peak would not reveal one.
    if (anyNonFinite (buffer) || ! (peak > 0.0f))
        return result;

    double squares = 0.0;
    for (auto v : mono)
        squares += static_cast<double> (v) * v;
    // Float audio may exceed full scale, so the level is capped at 1.
    result.rms = clamp01 (std::sqrt (squares / length));

    const auto spectral = spectralFeatures (mono, sampleRate, options);
    result.centroid = spectral.centroid;

    const double crossings = zeroCrossingRate (mono);
    const double duration = length / sampleRate;
    // Hits are found with the default onset options, whatever `options` holds; 8 hits in 2 seconds
    // make a density of 4.
    const auto onsets = onsetDetection::detect (buffer, sampleRate);
    const double density = duration > 0.0 ? static_cast<double> (onsets.size()) / duration : 0.0;

    const auto [label, confidence] =
        classify (duration, density, spectral, crossings, tonal, keyConfidence, tonalThreshold, keywordClass (path), options);
    result.sampleClass = label;
    result.classConfidence = confidence;
    return result;
}
} // namespace tulo::sampleAnalysis
