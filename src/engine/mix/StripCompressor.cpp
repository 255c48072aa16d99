#include "engine/mix/StripCompressor.h"

#include "engine/dsp/LevelConversions.h"
#include "engine/dsp/TargetClones.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    // The largest sample the detector takes: two squares of it still add up to a finite float.
    constexpr float largestSquarable = 1.0e19f;

    // Both channels take the stretch's gains.
    TULO_TARGET_CLONES void applyGains (const float* gains, float* left, float* right, int m) noexcept
    {
        for (int i = 0; i < m; ++i)
            left[i] *= gains[i];
        if (right != nullptr)
            for (int i = 0; i < m; ++i)
                right[i] *= gains[i];
    }

} // namespace

namespace stripGain
{
    TULO_TARGET_CLONES float follow (const Curve& curveIn, const float* levels, float g, float* gains, int m) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        const auto curve = curveIn;
        m = m < mostSamples ? m : mostSamples;

        // The curve waits on nothing, so it runs first and vectorises (a soft knee 6 dB wide);
        // the loop that waits on itself keeps only the gain's own arithmetic.
        float targets[mostSamples];
        for (int i = 0; i < m; ++i)
        {
            const auto over = levels[i] - curve.threshold;
            const auto knee = (over + 3.0f) * (over + 3.0f) / 12.0f;
            const auto above = select (mask ((over > -3.0f) & (over < 3.0f)), knee, select (mask (over < 0.0f), 0.0f, over));
            targets[i] = above * curve.slope;
        }
        for (int i = 0; i < m; ++i)
        {
            const auto target = targets[i];
            g = target + (g - target) * (g > target ? curve.attack : curve.release);
            gains[i] = g + curve.makeup;
        }
        return g;
    }

    TULO_TARGET_CLONES void followLanes (const Curve* curves, const float* const* levels, float* changes, float* const* gains, int lanes,
                                         int m) noexcept
    {
        using recursionScans::LaneMask;
        using recursionScans::Lanes;
        constexpr int width = recursionScans::width;
        constexpr int vectors = mostLanes / width;
        m = m < mostSamples ? m : mostSamples;
        lanes = lanes < mostLanes ? lanes : mostLanes;
        const auto select = [] (LaneMask where, Lanes whereSet, Lanes otherwise) noexcept
        { return (Lanes) (((LaneMask) whereSet & where) | ((LaneMask) otherwise & ~where)); };

        // Lane by lane what `follow` keeps in scalars; the lanes past the last run on silence.
        Lanes threshold[vectors] {}, slope[vectors] {}, makeup[vectors] {}, attack[vectors] {}, release[vectors] {}, g[vectors] {};
        for (int k = 0; k < lanes; ++k)
        {
            const auto v = k / width, j = k % width;
            threshold[v][j] = curves[k].threshold;
            slope[v][j] = curves[k].slope;
            makeup[v][j] = curves[k].makeup;
            attack[v][j] = curves[k].attack;
            release[v][j] = curves[k].release;
            g[v][j] = changes[k];
        }

        // Sample i of every lane in one row.
        Lanes rows[mostSamples][vectors];
        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
                rows[i][v] = Lanes {} - 120.0f;
        for (int k = 0; k < lanes; ++k)
            for (int i = 0; i < m; ++i)
                rows[i][k / width][k % width] = levels[k][i];

        // The curve, operation for operation as `follow` works it out.
        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
            {
                const auto over = rows[i][v] - threshold[v];
                const auto knee = (over + 3.0f) * (over + 3.0f) / 12.0f;
                const auto above = select ((over > -3.0f) & (over < 3.0f), knee, select (over < 0.0f, Lanes {}, over));
                rows[i][v] = above * slope[v];
            }

        // The recursion, each lane waiting on itself only.
        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
            {
                const auto target = rows[i][v];
                g[v] = target + (g[v] - target) * select (g[v] > target, attack[v], release[v]);
                rows[i][v] = g[v] + makeup[v];
            }

        for (int k = 0; k < lanes; ++k)
        {
            for (int i = 0; i < m; ++i)
                gains[k][i] = rows[i][k / width][k % width];
            changes[k] = g[k / width][k % width];
        }
    }
} // namespace stripGain

StripCompressor::StripCompressor() = default;

void StripCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    timeRate = sampleRate;
    const auto rate = static_cast<float> (timeRate);
    detector.set (1.0f - std::exp (-1.0f / (0.03f * rate)), 0.5f);
    attack = std::exp (-1.0f / (0.01f * rate));
    release = std::exp (-1.0f / (0.12f * rate));
    amount.reset (static_cast<int> (std::floor (sampleRate * 0.025f)));
    amount.setCurrentAndTargetValue (0.0f);
    reset();
}

void StripCompressor::reset() noexcept
{
    meanSquare.reset();
    gainDb = 0.0f;
}

bool StripCompressor::beginCall (int glideSamples, stripGain::Curve& curve) noexcept
{
    const auto value = amount.skip (juce::jmax (0, glideSamples));
    if (value == 0.0f)
        return false;

    const auto a = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    const auto ratio = 1.0f + 5.0f * a;
    const auto threshold = -30.0f * a;
    const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
    const auto slope = 1.0f / ratio - 1.0f;
    curve = { threshold, slope, makeup, attack, release };
    return true;
}

void StripCompressor::makeSquarable (float* l, float* r, int m) noexcept
{
    // A non-finite sample would freeze the detector at NaN, and one whose square overflows at
    // infinity: treat both as silence.
    for (int i = 0; i < m; ++i)
    {
        if (! (std::abs (l[i]) <= largestSquarable))
            l[i] = 0.0f;
        if (r != nullptr && ! (std::abs (r[i]) <= largestSquarable))
            r[i] = 0.0f;
    }
}

void StripCompressor::detect (float* l, float* r, float* levels, int m) noexcept
{
    makeSquarable (l, r, m);
    // An input so loud that its square overflows starts the detector again from silence.
    levelConversions::detectMeanSquares (l, r, meanSquare, detector, levels, m);
    levelConversions::meanSquaresToDecibels (levels, m);
}

void StripCompressor::applyStretch (float g, float* gains, float* l, float* r, int m) noexcept
{
    gainDb = std::isfinite (g) ? g : 0.0f;
    levelConversions::decibelsToGains (gains, m);
    applyGains (gains, l, r, m);
}

// In stretches of up to 64 samples: the detector's recursion, then the levels (no recursion,
// so they vectorise), then the gain's recursion, then the gains and the multiplication
// (vectorised again).
constexpr int stretch = 64;
static_assert (stretch <= stripGain::mostSamples);

void StripCompressor::run (const stripGain::Curve& curve, float* left, float* right, int n) noexcept
{
    float levels[stretch];
    float gains[stretch];
    for (int start = 0; start < n; start += stretch)
    {
        const auto m = juce::jmin (stretch, n - start);
        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;
        detect (l, r, levels, m);
        applyStretch (stripGain::follow (curve, levels, gainDb, gains, m), gains, l, r, m);
    }
}

void StripCompressor::process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept
{
    if (numSamples <= 0)
        return;

    stripGain::Curve curve;
    if (! beginCall (glideSamples, curve) || buffer.getNumChannels() == 0)
        return;

    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    run (curve, buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr, n);
}

void StripCompressor::processSideBySide (StripCompressor* const* compressors, juce::AudioBuffer<float>* const* buffers, int count,
                                         int numSamples, int glideSamples) noexcept
{
    count = juce::jmin (count, mostSideBySide);
    if (numSamples <= 0)
        return;

    // The compressors that run over the whole length, as `process` would begin them; one handed
    // a shorter buffer runs alone.
    struct Lane
    {
        StripCompressor* compressor;
        float* left;
        float* right;
    };
    std::array<Lane, mostSideBySide> lanes;
    std::array<stripGain::Curve, mostSideBySide> curves;
    int numLanes = 0;
    for (int c = 0; c < count; ++c)
    {
        auto& buffer = *buffers[c];
        auto& compressor = *compressors[c];
        stripGain::Curve curve;
        if (! compressor.beginCall (glideSamples, curve) || buffer.getNumChannels() == 0)
            continue;

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
        const auto n = juce::jmin (numSamples, buffer.getNumSamples());
        if (n < numSamples)
        {
            compressor.run (curve, left, right, n);
            continue;
        }
        curves[(size_t) numLanes] = curve;
        lanes[(size_t) numLanes++] = { &compressor, left, right };
    }

    constexpr int most = stripGain::mostLanes;
    float levels[most][stretch];
    float gains[most][stretch];
    const float* levelRows[most];
    float* levelOutputs[most];
    float* gainRows[most];
    float changes[most];
    const float* lefts[most];
    const float* rights[most];
    recursionScans::ScanState* states[most];
    const levelConversions::DetectorCoefficients* detectors[most];
    for (int k = 0; k < most; ++k)
    {
        levelRows[k] = levelOutputs[k] = levels[k];
        gainRows[k] = gains[k];
    }

    for (int first = 0; first < numLanes; first += most)
    {
        const auto here = juce::jmin (most, numLanes - first);
        const auto* group = lanes.data() + first;
        for (int k = 0; k < here; ++k)
        {
            states[k] = &group[k].compressor->meanSquare;
            detectors[k] = &group[k].compressor->detector;
        }
        for (int start = 0; start < numSamples; start += stretch)
        {
            // The stages of `run`, each over every compressor of the group.
            const auto m = juce::jmin (stretch, numSamples - start);
            const auto at = [start] (float* channel)
            { return channel != nullptr ? channel + start : nullptr; };
            for (int k = 0; k < here; ++k)
            {
                makeSquarable (at (group[k].left), at (group[k].right), m);
                lefts[k] = at (group[k].left);
                rights[k] = at (group[k].right);
                changes[k] = group[k].compressor->gainDb;
            }
            levelConversions::detectMeanSquaresSideBySide (lefts, rights, states, detectors, levelOutputs, here, m);
            for (int k = 0; k < here; ++k)
                levelConversions::meanSquaresToDecibels (levels[k], m);
            stripGain::followLanes (curves.data() + first, levelRows, changes, gainRows, here, m);
            for (int k = 0; k < here; ++k)
                group[k].compressor->applyStretch (changes[k], gains[k], at (group[k].left), at (group[k].right), m);
        }
    }
}

} // namespace tulo
