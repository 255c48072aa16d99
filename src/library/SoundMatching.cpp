/*
 * Scores how well one sample goes with another as a weighted mean of key, tempo, centroid and
 * energy similarity, with the weights chosen by the preset. A term enters the mean when both
 * samples have usable data for it, so a missing value shrinks the divisor instead of lowering the
 * score. `similarityScore` handles one pair, while `scoreCandidates` builds the same sums column
 * by column for a whole set. Their results must agree bit for bit, so a change to a term, a guard
 * or the order of terms has to be made in both.
 */
#include "library/SoundMatching.h"

#include <cmath>
#include <limits>

namespace tulo::library
{
namespace
{
    // The four term weights matter relative to each other, since the sum is divided by the weights
    // that took part. The bonus is added after that division, so it is in units of the final
    // score.
    struct PresetWeights
    {
        double key;
        double tempo;
        double centroid;
        double energy;
        double samePackBonus;
    };

    // Indexed by the numeric value of `MatchPreset`, so the rows must stay in the enum's order.
    constexpr PresetWeights presetWeights[] = {
        { 0.0, 0.1, 0.55, 0.3, 0.05 }, // MatchingDrums
        { 0.55, 0.3, 0.1, 0.02, 0.03 }, // KeyCompatible
        { 0.45, 0.3, 0.15, 0.07, 0.03 }, // SimilarSounds
    };

    const PresetWeights& weightsOf (MatchPreset preset) noexcept
    {
        // The unsigned cast turns a negative value into a huge one, so a single comparison catches
        // both ends of the range.
        const auto index = static_cast<unsigned int> (preset);
        return index < std::size (presetWeights) ? presetWeights[index] : presetWeights[static_cast<int> (MatchPreset::SimilarSounds)];
    }

    // At or below this the mean is not computed. If key is the sole shared term and a confidence
    // is 0.5, its weight is 0 and the division would be 0/0.
    constexpr double minimumWeightSum = 0.000001;
    /** Tempi further than this from a power-of-two ratio score nothing. */
    constexpr double tempoTolerance = 0.06;
    constexpr double compatibleKeyScore = 0.8;

    int pitchClassOf (int pitchClass) noexcept
    {
        // `%` keeps the sign of its left side: -1 gives -1 here and becomes 11 below.
        const auto reduced = pitchClass % 12;
        return reduced < 0 ? reduced + 12 : reduced;
    }

    /** A confidence of 0.5 or less counts nothing, 1.0 fully. */
    double keyConfidenceWeight (const std::optional<double>& confidence) noexcept
    {
        // Without a confidence the key weighs nothing, so the key term drops out of the mean
        // instead of counting as a mismatch.
        if (! confidence.has_value() || ! std::isfinite (*confidence))
            return 0.0;
        // For example, 0.75 gives 0.5, and 0.3 is clamped from -0.4 to 0.
        return juce::jlimit (0.0, 1.0, (*confidence - 0.5) * 2.0);
    }

    bool hasUsableKey (const MatchFeatures& features) noexcept
    {
        // An empty `tonal` compares unequal to 1, so a sample not marked tonal has no usable key.
        // Callers rely on this check before they dereference the key fields.
        return features.tonal == 1 && features.keyPc.has_value() && features.keyMode.has_value();
    }

    /** Both values present and finite: a value from outside that is not would poison the mean. */
    bool bothFinite (const std::optional<double>& a, const std::optional<double>& b) noexcept
    {
        return a.has_value() && b.has_value() && std::isfinite (*a) && std::isfinite (*b);
    }

    double tempoSimilarity (double seedBpm, double candidateBpm) noexcept
    {
        // Larger over smaller makes the ratio at least 1 and the result independent of argument
        // order. Both tempi must be positive, which the callers ensure. For 174 and 88 the ratio
        // is 1.977, the nearest power of two is 2, the deviation is 0.0114 and the score about
        // 0.81.
        const auto ratio = juce::jmax (seedBpm, candidateBpm) / juce::jmin (seedBpm, candidateBpm);
        // Half and double time compare as the same tempo.
        const auto nearestPowerOfTwo = std::exp2 (std::round (std::log2 (ratio)));
        return juce::jmax (0.0, 1.0 - std::abs (ratio / nearestPowerOfTwo - 1.0) / tempoTolerance);
    }

    double closeness (double a, double b) noexcept
    {
        // Falls linearly and reaches 0 once the values are 1 apart: 0.7 and 0.4 score 0.7.
        return juce::jlimit (0.0, 1.0, 1.0 - std::abs (a - b));
    }

    /** Finite, as a comparison the vector loops can make (NaN and infinities fail it). */
    inline bool isFiniteValue (double value) noexcept
    {
        return std::abs (value) <= std::numeric_limits<double>::max();
    }
} // namespace

MatchFeatures makeMatchFeatures (const LibraryStore::Record& record)
{
    MatchFeatures features;
    features.bpm = record.bpm;
    features.keyPc = record.keyPc;
    features.keyMode = record.keyMode;
    features.tonal = record.tonal;
    features.keyConfidence = record.keyConfidence;
    features.centroid = record.centroid;
    features.energy = record.energy;

    if (record.tags.has_value())
    {
        // One walk over the text: the framework's indexing counts UTF-8 characters each time.
        const auto& tag = *record.tags;
        auto start = tag.getCharPointer();
        // Leading slashes are skipped, so "/Drums/Kicks" gives the pack "Drums". The loop ends at
        // the terminator, and a tag of slashes alone leaves an empty pack, which earns no bonus.
        while (*start == '/')
            ++start;
        auto end = start;
        while (! end.isEmpty() && *end != '/')
            ++end;
        // A tag without a sub-folder is the pack itself and shares its text.
        if (start == tag.getCharPointer() && end.isEmpty())
            features.pack = tag;
        else
            features.pack = juce::String (start, end);
    }
    return features;
}

int keyWheelNumber (int pitchClass, bool minor) noexcept
{
    // A fifth is 7 semitones, so multiplying by 7 puts keys a fifth apart on neighbouring numbers.
    // The offsets align each major with its relative minor. E major (4) gives 28 + 8 = 36,
    // remainder 0, which is written as 12.
    const auto number = (7 * pitchClassOf (pitchClass) + (minor ? 5 : 8)) % 12;
    return number == 0 ? 12 : number;
}

bool isKeyCompatible (int pitchClassA, bool minorA, int pitchClassB, bool minorB) noexcept
{
    if (pitchClassOf (pitchClassA) == pitchClassOf (pitchClassB) && minorA == minorB)
        return true;
    const auto numberA = keyWheelNumber (pitchClassA, minorA);
    const auto numberB = keyWheelNumber (pitchClassB, minorB);
    // Within one mode each pitch class has its own number, so equal numbers here mean a relative
    // major and minor.
    if (numberA == numberB)
        return minorA != minorB;
    if (minorA != minorB)
        return false;
    // A distance of 11 is the step between 12 and 1, where the wheel closes.
    const auto distance = std::abs (numberA - numberB);
    return distance == 1 || distance == 11;
}

double similarityScore (const MatchFeatures& seed, const MatchFeatures& candidate, const MatchOptions& options) noexcept
{
    const auto& weights = weightsOf (options.preset);
    auto scoreSum = 0.0;
    auto weightSum = 0.0;

    if (weights.key > 0.0 && hasUsableKey (seed) && hasUsableKey (candidate))
    {
        // The less certain key sets the weight: confidences 0.9 and 0.6 become 0.8 and 0.2, so 0.2
        // of the key weight counts.
        const auto weight = weights.key * juce::jmin (keyConfidenceWeight (seed.keyConfidence), keyConfidenceWeight (candidate.keyConfidence));
        const auto sameKey = *seed.keyPc == *candidate.keyPc && *seed.keyMode == *candidate.keyMode;
        auto score = sameKey ? 1.0 : 0.0;
        // With `strictKey` a compatible key stays at 0 but keeps its weight, so it pulls the mean
        // down as a clash does.
        if (! sameKey && ! options.strictKey
            && isKeyCompatible (*seed.keyPc, *seed.keyMode == 1, *candidate.keyPc, *candidate.keyMode == 1))
            score = compatibleKeyScore;
        scoreSum += score * weight;
        weightSum += weight;
    }

    // The lower bound keeps zero and negative tempi away from the division and logarithm in
    // `tempoSimilarity`.
    if (weights.tempo > 0.0 && bothFinite (seed.bpm, candidate.bpm) && juce::jmin (*seed.bpm, *candidate.bpm) > 1.0)
    {
        scoreSum += weights.tempo * tempoSimilarity (*seed.bpm, *candidate.bpm);
        weightSum += weights.tempo;
    }

    if (weights.centroid > 0.0 && bothFinite (seed.centroid, candidate.centroid))
    {
        scoreSum += weights.centroid * closeness (*seed.centroid, *candidate.centroid);
        weightSum += weights.centroid;
    }

    if (weights.energy > 0.0 && bothFinite (seed.energy, candidate.energy))
    {
        scoreSum += weights.energy * closeness (*seed.energy, *candidate.energy);
        weightSum += weights.energy;
    }

    // With nothing to compare the result is 0, even for two samples of the same pack.
    if (weightSum <= minimumWeightSum)
        return 0.0;

    // With SimilarSounds, a tempo score of 0.5 and an energy score of 1.0 alone give (0.15 + 0.07)
    // / 0.37, about 0.59.
    auto score = scoreSum / weightSum;
    if (seed.pack.isNotEmpty() && seed.pack == candidate.pack)
        score += weights.samePackBonus;
    return juce::jlimit (0.0, 1.0, score);
}

void scoreCandidates (const MatchFeatures& seed, const MatchColumns& candidates, const MatchOptions& options, std::vector<double>& scores)
{
    // Term by term over all candidates, in `similarityScore`'s order. A term a candidate lacks
    // adds 0.0 to both sums, which leaves them exactly as skipping it would (every term is
    // non-negative), so the vector loops give the same bits as the one-pair form.
    const auto& weights = weightsOf (options.preset);
    const auto count = candidates.size();
    // `scores` serves as the running sum until the last loop replaces each sum with its final
    // score.
    scores.assign (count, 0.0);
    std::vector<double> weightSums (count, 0.0);
    auto* __restrict scoreSum = scores.data();
    auto* __restrict weightSum = weightSums.data();

    if (weights.key > 0.0 && hasUsableKey (seed))
    {
        const auto seedWeight = keyConfidenceWeight (seed.keyConfidence);
        const auto seedPc = *seed.keyPc;
        const auto seedMode = *seed.keyMode;
        for (size_t i = 0; i < count; ++i)
        {
            if (candidates.usableKey[i] == 0)
                continue;
            const auto weight = weights.key * juce::jmin (seedWeight, keyConfidenceWeight (candidates.keyConfidence[i]));
            const auto sameKey = seedPc == candidates.keyPc[i] && seedMode == candidates.keyMode[i];
            auto score = sameKey ? 1.0 : 0.0;
            if (! sameKey && ! options.strictKey
                && isKeyCompatible (seedPc, seedMode == 1, candidates.keyPc[i], candidates.keyMode[i] == 1))
                score = compatibleKeyScore;
            scoreSum[i] += score * weight;
            weightSum[i] += weight;
        }
    }

    // The seed is tested once outside the loop and each candidate inside it, which together equal
    // the pair form's test on the smaller tempo.
    if (weights.tempo > 0.0 && seed.bpm.has_value() && isFiniteValue (*seed.bpm) && *seed.bpm > 1.0)
    {
        const auto seedBpm = *seed.bpm;
        const auto* bpm = candidates.bpm.data();
        // The column holds plain doubles, so a non-finite entry is what reads as missing.
        for (size_t i = 0; i < count; ++i)
            if (isFiniteValue (bpm[i]) && bpm[i] > 1.0)
            {
                scoreSum[i] += weights.tempo * tempoSimilarity (seedBpm, bpm[i]);
                weightSum[i] += weights.tempo;
            }
    }

    const auto addCloseness = [&] (double weight, const std::optional<double>& seedValue, const std::vector<double>& values)
    {
        if (weight <= 0.0 || ! seedValue.has_value() || ! isFiniteValue (*seedValue))
            return;
        const auto a = *seedValue;
        const auto* __restrict b = values.data();
        for (size_t i = 0; i < count; ++i)
        {
            // Selecting 0.0 instead of branching keeps the loop easy to vectorise. `near` may be
            // NaN for a missing value, but is then not used.
            const auto present = isFiniteValue (b[i]);
            const auto near = juce::jlimit (0.0, 1.0, 1.0 - std::abs (a - b[i]));
            scoreSum[i] += present ? weight * near : 0.0;
            weightSum[i] += present ? weight : 0.0;
        }
    };
    // Centroid before energy, as in the pair form: floating-point sums can differ in the last bits
    // when the order changes.
    addCloseness (weights.centroid, seed.centroid, candidates.centroid);
    addCloseness (weights.energy, seed.energy, candidates.energy);

    const auto* samePack = candidates.samePack.data();
    for (size_t i = 0; i < count; ++i)
    {
        // This may divide 0 by 0; the NaN is discarded below, where the weight check picks 0.0.
        const auto mean = scoreSum[i] / weightSum[i];
        const auto withBonus = samePack[i] != 0 ? mean + weights.samePackBonus : mean;
        scoreSum[i] = weightSum[i] <= minimumWeightSum ? 0.0 : juce::jlimit (0.0, 1.0, withBonus);
    }
}
} // namespace tulo::library
