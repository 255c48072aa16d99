/*
 * Runs a source buffer through a private effect chain and hands the result to a completion
 * callback. start() prepares the chain, then bakes at once or polls on the timer until the hosted
 * effects are ready or the tick limit is reached. Either way processChunk() does the whole bake:
 * source blocks first, then silent input for the tail, then a cut or a fade. The `started` and
 * `done` flags keep both steps to a single run, and `done` is set before the completion is called.
 */
#include "sampleproc/PadEffectBaker.h"

#include <cmath>

namespace tulo
{
namespace
{
    /** The block's largest magnitude over both channels; infinity for anything not finite, so
        a blown-up effect counts as audible rather than silent. */
    float blockPeak (const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
    {
        float peak = 0.0f;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto* data = buffer.getReadPointer (c, start);
            for (int i = 0; i < length; ++i)
            {
                const auto magnitude = std::abs (data[i]);
                // Tested before the maximum is taken, because a NaN compares false and jmax would
                // drop it.
                if (! std::isfinite (magnitude) || magnitude > 1.0e30f)
                    return std::numeric_limits<float>::infinity();
                peak = juce::jmax (peak, magnitude);
            }
        }
        return peak;
    }
} // namespace

PadEffectBaker::PadEffectBaker (juce::AudioBuffer<float> sourceToBake, double rate, juce::ValueTree tree, ChainContext chainContext,
                                Transport transportAtRequest, Options bakeOptions, std::function<void (Result)> completion)
    : source (std::move (sourceToBake)),
      sampleRate (rate),
      chainTree (std::move (tree)),
      context (chainContext),
      transport (transportAtRequest),
      options (bakeOptions),
      onComplete (std::move (completion))
{
}

PadEffectBaker::~PadEffectBaker()
{
    stopTimer();
    chain.resetEffects();
    chain.clearScratchBuffers();
}

void PadEffectBaker::start()
{
    if (started)
        return;
    started = true;

    if (source.getNumChannels() < 1 || source.getNumSamples() < 1)
    {
        done = true;
        if (onComplete)
            onComplete (Result { source, false, false, {} });
        return;
    }

    // The context and the tree are set before prepare(). ValueTree handles share their data, so
    // the deep copy keeps edits made after this point out of the bake.
    chain.hostingContext = context;
    chain.tree = chainTree.createCopy();
    chain.prepare (sampleRate, juce::jmax (1, options.blockSize));
    chain.resetEffects();
    // With the defaults, 5000 ms / 25 ms gives 200 ticks.
    tickLimit = juce::jmax (1, options.readyTimeoutMs / juce::jmax (1, options.timerIntervalMs));

    // With nothing to wait for, the completion runs inside this call, before start() returns.
    if (chain.allHostedEffectsReady())
        processChunk (false);
    else
        startTimer (juce::jmax (1, options.timerIntervalMs));
}

void PadEffectBaker::timerCallback()
{
    ++tickCount;
    if (chain.allHostedEffectsReady())
    {
        stopTimer();
        processChunk (false);
    }
    else if (tickCount >= tickLimit)
    {
        stopTimer();
        processChunk (true);
    }
}

void PadEffectBaker::processChunk (bool timedOut)
{
    if (done)
        return;
    done = true;
    stopTimer();

    const auto n = source.getNumSamples();
    const auto tailMax = juce::jmax (0, static_cast<int> (options.maxTailSeconds * sampleRate));
    const auto block = juce::jmax (1, options.blockSize);

    Result result;
    result.timedOut = timedOut;
    result.appliedEffectIds = chain.activeInstanceIds();

    // Room for the longest tail is allocated up front, and the part past the source stays zero: it
    // is the silent input that lets the effects ring out.
    auto& work = result.buffer;
    work.setSize (2, n + tailMax);
    work.clear();
    work.copyFrom (0, 0, source, 0, 0, n);
    // A mono source feeds both channels.
    work.copyFrom (1, 0, source, source.getNumChannels() > 1 ? 1 : 0, 0, n);

    EffectTransport effectTransport { transport.bpm, transport.ppqPosition, transport.playing };
    // At 120 bpm and 48000 Hz a block of 512 samples moves the position by 512 × 120 / (60 ×
    // 48000), about 0.0213 beats. A tempo of zero leaves it standing.
    const auto beatsPerSample = transport.bpm > 0.0 ? transport.bpm / (60.0 * sampleRate) : 0.0;
    auto run = [&] (int start, int length)
    {
        // The view works in place on `work`, which must not be resized until the last block has
        // run.
        juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, start, length);
        chain.process (view, length, 0, &effectTransport);
        effectTransport.ppqPosition += beatsPerSample * length;
    };

    for (int start = 0; start < n; start += block)
        run (start, juce::jmin (block, n - start));

    auto length = n;
    if (tailMax > 0)
    {
        // -90 dB becomes about 0.0000316. At -100 or below the threshold is 0, which even a silent
        // block meets, so the tail runs to its longest.
        const auto threshold = options.tailThresholdDb > -100.0 ? static_cast<float> (std::pow (10.0, options.tailThresholdDb * 0.05)) : 0.0f;
        const auto hold = juce::jmax (1, static_cast<int> (options.silenceHoldMs * 0.001 * sampleRate));
        int processed = 0;
        int lastAudibleEnd = 0;
        int quietRun = 0;
        bool anyAudible = false;

        while (processed < tailMax && quietRun < hold)
        {
            const auto blockLength = juce::jmin (block, tailMax - processed);
            run (n + processed, blockLength);
            processed += blockLength;

            const auto peak = blockPeak (work, n + processed - blockLength, blockLength);
            if (peak >= threshold)
            {
                anyAudible = true;
                lastAudibleEnd = processed;
                quietRun = 0;
            }
            else
            {
                // Quiet time adds up in whole blocks: a hold of 48000 samples ends after 94 blocks
                // of 512.
                quietRun += blockLength;
            }
        }

        if (! anyAudible)
        {
            length = n;
        }
        else if (quietRun >= hold)
        {
            // The silence that proved the end is cut off too.
            length = n + lastAudibleEnd;
        }
        else
        {
            length = n + tailMax;
            result.tailFaded = true;
            // Limited to the tail, so the ramp never reaches into the source.
            const auto fade = juce::jmin (tailMax, static_cast<int> (options.fadeOutMs * 0.001 * sampleRate));
            if (fade > 0)
                for (int c = 0; c < 2; ++c)
                    work.applyGainRamp (c, length - fade, fade, 1.0f, 0.0f);
        }
    }

    work.setSize (2, juce::jmax (1, length), true, true, false);
    if (onComplete)
        onComplete (std::move (result));
}
} // namespace tulo
