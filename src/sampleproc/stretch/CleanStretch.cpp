#include "sampleproc/stretch/AttackDetector.h"
#include "sampleproc/stretch/SpectralStretcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tulo::timeStretch
{
namespace
{
    constexpr float outputLimit = 4.0f;
    constexpr double minFactor = 0.1;
    constexpr double maxFactor = 8.0;
    constexpr double maxSampleRate = 1.0e7;
    constexpr int maxOutputSamples = 1 << 26;

    constexpr double onsetGuardSeconds = 0.001; // copied ahead of a rise, so none of it is lost
    constexpr double attackTailSeconds = 0.002; // copied past the end of a rise
    constexpr double spliceFadeSeconds = 0.003;
    constexpr float minLevelGain = 0.5f;
    constexpr float maxLevelGain = 2.0f;
    constexpr double levelFloor = 1.0e-10; // mean energy below which a level is not matched

    float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Running sums of the energy summed over channels, so any window's mean is two reads.
    std::vector<double> energySums (const juce::AudioBuffer<float>& buffer, int start, int count)
    {
        std::vector<double> sums (static_cast<size_t> (count) + 1, 0.0);
        for (int i = 0; i < count; ++i)
        {
            double energy = 0.0;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto x = static_cast<double> (finiteOrZero (buffer.getSample (c, start + i)));
                energy += x * x;
            }
            sums[static_cast<size_t> (i) + 1] = sums[static_cast<size_t> (i)] + energy;
        }
        return sums;
    }

    double meanOf (const std::vector<double>& sums, int from, int to) noexcept
    {
        return to > from ? (sums[static_cast<size_t> (to)] - sums[static_cast<size_t> (from)]) / (to - from) : 0.0;
    }

    /** Where the vocoder's frames meet with phases that no longer agree, their overlap adds
        partly out of phase and the output loses level (several dB at large factors, and on
        noise at any factor). One gain per span brings its mean level back to the source's;
        a gain that rode the level frame by frame would modulate steady tones. */
    void matchLevel (const juce::AudioBuffer<float>& source, int start, int count, juce::AudioBuffer<float>& output)
    {
        const auto outLength = output.getNumSamples();
        if (count <= 0 || outLength <= 0)
            return;

        const auto wanted = meanOf (energySums (source, start, count), 0, count);
        const auto got = meanOf (energySums (output, 0, outLength), 0, outLength);
        if (wanted > levelFloor && got > levelFloor)
            output.applyGain (juce::jlimit (minLevelGain, maxLevelGain, static_cast<float> (std::sqrt (wanted / got))));
    }

    /** One span of the source through a fresh vocoder, to exactly `outLength` samples. */
    juce::AudioBuffer<float> stretchSpan (const juce::AudioBuffer<float>& source, int start, int count, double rate, int outLength)
    {
        const auto numChannels = source.getNumChannels();
        juce::AudioBuffer<float> result (numChannels, outLength);
        result.clear();
        if (count <= 0 || outLength <= 0)
            return result;

        const auto frameLength = std::max (1, static_cast<int> (rate * SpectralStretcher::frameSeconds));
        const auto hop = std::max (1, static_cast<int> (rate * SpectralStretcher::hopSeconds));
        SpectralStretcher stretcher;
        stretcher.configure (numChannels, frameLength, hop);
        const auto inDelay = stretcher.inputDelay();
        const auto outDelay = stretcher.outputDelay();
        const auto head = std::min (count, inDelay);

        juce::AudioBuffer<float> preRollInput (numChannels, inDelay);
        juce::AudioBuffer<float> mainInput (numChannels, count);
        juce::AudioBuffer<float> work (numChannels, outLength + outDelay);
        preRollInput.clear();
        mainInput.clear();
        work.clear();
        for (int c = 0; c < numChannels; ++c)
        {
            preRollInput.copyFrom (c, 0, source, c, start, head);
            mainInput.copyFrom (c, 0, source, c, start + head, count - head);
        }

        const auto speed = static_cast<double> (count) / static_cast<double> (outLength);
        stretcher.preRoll (preRollInput.getArrayOfReadPointers(), inDelay, speed);
        stretcher.process (mainInput.getArrayOfReadPointers(), count, work.getArrayOfWritePointers(), outLength);

        std::vector<float*> tail (static_cast<size_t> (numChannels));
        for (int c = 0; c < numChannels; ++c)
            tail[static_cast<size_t> (c)] = work.getWritePointer (c) + outLength;
        stretcher.drain (tail.data(), outDelay, 0.0);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* in = work.getReadPointer (c) + outDelay;
            auto* out = result.getWritePointer (c);
            for (int i = 0; i < outLength; ++i)
                out[i] = std::isfinite (in[i]) ? juce::jlimit (-outputLimit, outputLimit, in[i]) : 0.0f;
        }
        matchLevel (source, start, count, result);
        return result;
    }

    // A stretch of the source between two hits, or before the first: its output span and how
    // much of its start is a hit's rise, copied as it is.
    struct Piece
    {
        int start = 0;
        int end = 0;
        int outStart = 0;
        int outEnd = 0;
        int attack = 0;
    };

    std::vector<Piece> piecesOf (const std::vector<AttackDetector::Attack>& attacks, int n, int outLength, double factor, double rate)
    {
        const auto guard = static_cast<int> (std::lround (rate * onsetGuardSeconds));
        const auto tailLength = static_cast<int> (std::lround (rate * attackTailSeconds));
        std::vector<Piece> pieces;
        auto previousStart = 0;
        auto previousOut = 0;
        for (const auto& attack : attacks)
        {
            const auto start = std::max (previousStart, attack.onset - guard);
            // The rise keeps its place in time: its first sample lands at onset × factor.
            const auto outStart = std::clamp (static_cast<int> (std::llround (attack.onset * factor)) - (attack.onset - start),
                                              previousOut, outLength);
            if (pieces.empty() && start > 0)
                pieces.push_back ({ 0, start, 0, outStart, 0 });
            else if (! pieces.empty())
            {
                pieces.back().end = start;
                pieces.back().outEnd = outStart;
            }
            pieces.push_back ({ start, n, outStart, outLength, attack.peak + tailLength - start });
            previousStart = start;
            previousOut = outStart;
        }
        if (pieces.empty())
            pieces.push_back ({ 0, n, 0, outLength, 0 });
        return pieces;
    }

    // Fades the output at [at, at + length) over to the source from `from` on; the rest of the
    // source copy follows unfaded.
    void fadeToSource (juce::AudioBuffer<float>& output, int at, const juce::AudioBuffer<float>& source, int from, int length, bool rising)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto w = (static_cast<float> (i) + 0.5f) / static_cast<float> (length);
            const auto toSource = rising ? w : 1.0f - w;
            const auto index = from + i;
            for (int c = 0; c < output.getNumChannels(); ++c)
            {
                const auto original = index >= 0 && index < source.getNumSamples() ? source.getSample (c, index) : 0.0f;
                const auto mixed = output.getSample (c, at + i) * (1.0f - toSource) + finiteOrZero (original) * toSource;
                output.setSample (c, at + i, mixed);
            }
        }
    }
} // namespace

juce::AudioBuffer<float> renderClean (const juce::AudioBuffer<float>& source, double sampleRate, double factor)
{
    // Callers pass 0.1..8 and a decoded file's rate; anything else must still not reach
    // undefined conversions.
    factor = std::isnan (factor) ? 1.0 : juce::jlimit (minFactor, maxFactor, factor);
    const auto numChannels = source.getNumChannels();
    const auto n = source.getNumSamples();
    const auto outLength = static_cast<int> (std::min (static_cast<long long> (maxOutputSamples),
                                                       std::max (1LL, std::llround (static_cast<double> (n) * factor))));
    juce::AudioBuffer<float> result (std::max (0, numChannels), outLength);
    result.clear();
    if (numChannels <= 0 || ! (sampleRate > 0.0 && sampleRate < maxSampleRate) || source.hasBeenCleared())
        return result;

    // Quiet bands would otherwise take the slow denormal path; flushing them is also the
    // same on every calling thread, whatever its own floating-point mode.
    const juce::ScopedNoDenormals noDenormals;
    const auto rate = static_cast<double> (static_cast<float> (sampleRate));
    const auto fade = std::max (1, static_cast<int> (std::lround (rate * spliceFadeSeconds)));

    for (const auto& piece : piecesOf (AttackDetector::find (source, rate), n, outLength, factor, rate))
    {
        const auto inLength = piece.end - piece.start;
        const auto outSpan = piece.outEnd - piece.outStart;
        if (outSpan <= 0)
            continue;

        // A piece too short to hold its whole rise keeps half of it for the stretch.
        auto copied = std::min ({ piece.attack, outSpan, inLength });
        if (copied > 0 && copied >= inLength && outSpan > inLength)
            copied = inLength / 2;

        if (piece.attack > 0)
        {
            // The piece before a hit fades over to the source just ahead of the rise, which
            // holds only what precedes the hit.
            const auto lead = std::min (fade, piece.outStart);
            fadeToSource (result, piece.outStart - lead, source, piece.start - lead, lead, true);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < copied; ++i)
                    result.setSample (c, piece.outStart + i, finiteOrZero (source.getSample (c, piece.start + i)));
        }

        const auto restOut = outSpan - copied;
        if (restOut <= 0)
            continue;
        const auto rest = stretchSpan (source, piece.start + copied, inLength - copied, rate, restOut);
        for (int c = 0; c < numChannels; ++c)
            result.copyFrom (c, piece.outStart + copied, rest, c, 0, restOut);
        if (copied > 0)
            fadeToSource (result, piece.outStart + copied, source, piece.start + copied, std::min (fade, restOut), false);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = result.getWritePointer (c);
        for (int i = 0; i < outLength; ++i)
            out[i] = std::isfinite (out[i]) ? juce::jlimit (-outputLimit, outputLimit, out[i]) : 0.0f;
    }
    return result;
}
} // namespace tulo::timeStretch
