#include "engine/mix/StripCompressor.h"

#include "engine/dsp/DetectorLevels.h"
#include "engine/dsp/LevelConversions.h"
#include "engine/dsp/TargetClones.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    // Both channels take the stretch's gains.
    TULO_TARGET_CLONES void applyGains (const float* gains, float* left, float* right, int m) noexcept
    {
        for (int i = 0; i < m; ++i)
            left[i] *= gains[i];
        if (right != nullptr)
            for (int i = 0; i < m; ++i)
                right[i] *= gains[i];
    }

    // The gains in dB as factors, multiplied into both channels in the same pass; the samples
    // past the last whole group of eight take theirs from a group of their own, so that no
    // conversion runs one sample at a time.
    TULO_TARGET_CLONES void applyDecibelGains (const float* gains, float* left, float* right, int m) noexcept
    {
        constexpr int width = recursionScans::width;
        const auto full = m / width * width;
        float tail[width];
        for (int j = 0; j < width; ++j)
            tail[j] = full + j < m ? gains[full + j] : 0.0f;
        for (int j = 0; j < width; ++j)
            tail[j] = levelConversions::decibelsToGain (tail[j]);

        if (right != nullptr)
        {
            for (int i = 0; i < full; ++i)
            {
                const auto factor = levelConversions::decibelsToGain (gains[i]);
                left[i] *= factor;
                right[i] *= factor;
            }
            for (int i = full; i < m; ++i)
            {
                left[i] *= tail[i - full];
                right[i] *= tail[i - full];
            }
        }
        else
        {
            for (int i = 0; i < full; ++i)
                left[i] *= levelConversions::decibelsToGain (gains[i]);
            for (int i = full; i < m; ++i)
                left[i] *= tail[i - full];
        }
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
        static_assert (lanesPerRegister == width && mostSamples % width == 0);
        m = m < mostSamples ? m : mostSamples;
        const auto select = [] (LaneMask where, Lanes whereSet, Lanes otherwise) noexcept
        { return (Lanes) (((LaneMask) whereSet & where) | ((LaneMask) otherwise & ~where)); };

        for (int first = 0; first < lanes; first += width)
        {
            const auto here = lanes - first < width ? lanes - first : width;

            // Lane by lane what `follow` keeps in scalars; the lanes past the last run on silence.
            Lanes threshold {}, slope {}, makeup {}, attack {}, release {}, g {};
            for (int k = 0; k < here; ++k)
            {
                const auto& curve = curves[first + k];
                threshold[k] = curve.threshold;
                slope[k] = curve.slope;
                makeup[k] = curve.makeup;
                attack[k] = curve.attack;
                release[k] = curve.release;
                g[k] = changes[first + k];
            }

            // Sample i of every lane in row i, eight rows at a time.
            Lanes rows[mostSamples];
            for (int i = 0; i < m; i += width)
            {
                Lanes block[width];
                for (int k = 0; k < width; ++k)
                    if (k < here && i + width <= m)
                        block[k] = recursionScans::load (levels[first + k] + i);
                    else
                        for (int j = 0; j < width; ++j)
                            block[k][j] = k < here && i + j < m ? levels[first + k][i + j] : -120.0f;
                recursionScans::transposeEight (block);
                for (int j = 0; j < width; ++j)
                    rows[i + j] = block[j];
            }

            // The curve, operation for operation as `follow` works it out, then the recursion,
            // each lane waiting on itself only.
            for (int i = 0; i < m; ++i)
            {
                const auto over = rows[i] - threshold;
                const auto knee = (over + 3.0f) * (over + 3.0f) / 12.0f;
                const auto above = select ((over > -3.0f) & (over < 3.0f), knee, select (over < 0.0f, Lanes {}, over));
                rows[i] = above * slope;
            }
            for (int i = 0; i < m; ++i)
            {
                const auto target = rows[i];
                g = target + (g - target) * select (g > target, attack, release);
                rows[i] = g + makeup;
            }

            for (int i = 0; i < m; i += width)
            {
                Lanes block[width];
                for (int j = 0; j < width; ++j)
                    block[j] = rows[i + j];
                recursionScans::transposeEight (block);
                for (int k = 0; k < here; ++k)
                    if (i + width <= m)
                        recursionScans::store (gains[first + k] + i, block[k]);
                    else
                        for (int j = 0; i + j < m; ++j)
                            gains[first + k][i + j] = block[k][j];
            }
            for (int k = 0; k < here; ++k)
                changes[first + k] = g[k];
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
    levelConversions::keepSquarable (l, m);
    if (r != nullptr)
        levelConversions::keepSquarable (r, m);
}

void StripCompressor::detect (float* l, float* r, float* levels, int m) noexcept
{
    makeSquarable (l, r, m);
    // An input so loud that its square overflows starts the detector again from silence.
    levelConversions::detectMeanSquares (l, r, meanSquare, detector, levels, m);
    levelConversions::meanSquaresToDecibels (levels, levelConversions::wholeGroups (m));
}

void StripCompressor::applyStretch (float g, float* gains, float* l, float* r, int m) noexcept
{
    gainDb = std::isfinite (g) ? g : 0.0f;
    levelConversions::decibelsToGains (gains, levelConversions::wholeGroups (m));
    applyGains (gains, l, r, m);
}

// In stretches of up to 128 samples (a block the render makes is one): the detector's
// recursion, then the levels (no recursion, so they vectorise), then the gain's recursion, then
// the gains and the multiplication (vectorised again). The stretches do not change the sound:
// the detector's groups and the gain's recursion run on across them.
constexpr int stretch = 128;
static_assert (stretch <= stripGain::mostSamples);

void StripCompressor::run (const stripGain::Curve& curve, float* left, float* right, int n) noexcept
{
    float levels[stretch] {};
    float gains[stretch] {};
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

    // Scratch rows, written before they are read: the detector's fill whole groups of eight,
    // the gains' the stretch.
    constexpr int most = stripGain::lanesPerRegister;
    float levels[most][stretch];
    float gains[most][stretch];
    const float* levelRows[most];
    float* levelOutputs[most];
    float* gainRows[most];
    float changes[most];
    float* lefts[most];
    float* rights[most];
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
                lefts[k] = at (group[k].left);
                rights[k] = at (group[k].right);
                changes[k] = group[k].compressor->gainDb;
            }
            levelConversions::detectLevelsSideBySide (lefts, rights, states, detectors, levelOutputs, here, m);
            stripGain::followLanes (curves.data() + first, levelRows, changes, gainRows, here, m);
            for (int k = 0; k < here; ++k)
            {
                const auto g = changes[k];
                group[k].compressor->gainDb = std::isfinite (g) ? g : 0.0f;
                applyDecibelGains (gains[k], lefts[k], rights[k], m);
            }
        }
    }
}

} // namespace tulo
