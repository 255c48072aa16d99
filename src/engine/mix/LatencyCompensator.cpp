/*
 * Works out how late each pad and group must run to meet the slowest path, then delays their audio
 * in place, block by block. Planning only stores target delays; the delay calls pick them up at
 * the next block, and a line whose delay differs from its last one starts again from silence.
 * Sizing must come first, since an unsized line leaves the audio undelayed. All lines share one
 * work area, so delay calls must not overlap in time.
 */
#include "engine/mix/LatencyCompensator.h"

namespace tulo
{
namespace
{
    int limitDelay (int samples) noexcept
    {
        return juce::jlimit (0, LatencyCompensator::maxDelaySamples, samples);
    }
} // namespace

LatencyCompensator::LatencyCompensator() = default;

void LatencyCompensator::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    maxBlockSize = juce::jmax (1, newMaxBlockSize);

    // Room for the longest delay plus a full block, so a block of the prepared size needs one pass
    // at any delay: with 512-sample blocks and a delay of 8192, 512 samples remain.
    const auto scratchLength = maxBlockSize + maxDelaySamples;
    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != scratchLength)
        scratch.setSize (2, scratchLength);
    scratch.clear();

    for (auto* lines : { &padLines, &groupLines, &alignmentLines })
    {
        for (auto& line : *lines)
        {
            line.setSize (2, maxDelaySamples, false, false, true);
            line.clear();
        }
    }

    padCompensation.fill (0);
    groupCompensation.fill (0);
    currentPadDelay.fill (0);
    currentGroupDelay.fill (0);
    currentAlignmentDelay.fill (0);
    groupOfPad.fill (0);
    active = false;
    prepared = true;
}

void LatencyCompensator::plan (const PadTable& padLatency, const GroupTable& groupChainLatency, const PadTable& padGroup) noexcept
{
    for (int pad = 0; pad < numPads; ++pad)
        if (padGroup[(size_t) pad] >= 1 && padGroup[(size_t) pad] <= numGroups)
            groupOfPad[(size_t) pad] = padGroup[(size_t) pad];

    // A negative report is no latency at all.
    const auto latencyOf = [&] (int pad)
    { return juce::jmax (0, padLatency[(size_t) pad]); };

    GroupTable groupMax {};
    std::array<bool, numGroups> used {};
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto group = groupOfPad[(size_t) pad];
        if (group < 1)
            continue;

        const auto g = (size_t) (group - 1);
        groupMax[g] = used[g] ? juce::jmax (groupMax[g], latencyOf (pad)) : latencyOf (pad);
        used[g] = true;
    }

    // For example, group 1 holds pads with latencies 100 and 30 and a chain of 20, group 2 one pad
    // of 50 and no chain latency. The totals are 120 and 50, so the pad with 30 is delayed by 70
    // and group 2 by 70.
    GroupTable total {};
    int slowest = 0;
    for (size_t g = 0; g < (size_t) numGroups; ++g)
    {
        total[g] = groupMax[g] + juce::jmax (0, groupChainLatency[g]);
        // A group without pads has no say here, or the latency of its idle chain would delay the
        // others.
        if (used[g])
            slowest = juce::jmax (slowest, total[g]);
    }

    active = false;
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto group = groupOfPad[(size_t) pad];
        padCompensation[(size_t) pad] = group >= 1 ? limitDelay (groupMax[(size_t) (group - 1)] - latencyOf (pad)) : 0;
        active = active || padCompensation[(size_t) pad] > 0;
    }

    for (size_t g = 0; g < (size_t) numGroups; ++g)
    {
        groupCompensation[g] = used[g] ? limitDelay (slowest - total[g]) : 0;
        active = active || groupCompensation[g] > 0;
    }
}

void LatencyCompensator::delayPad (int pad, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (juce::isPositiveAndBelow (pad, numPads))
        delayStrip (padLines[(size_t) pad], currentPadDelay[(size_t) pad], padCompensation[(size_t) pad], buffer, numSamples);
}

void LatencyCompensator::delayGroup (int group, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (group >= 1 && group <= numGroups)
    {
        const auto g = (size_t) (group - 1);
        delayStrip (groupLines[g], currentGroupDelay[g], groupCompensation[g], buffer, numSamples);
    }
}

void LatencyCompensator::delayPadBy (int pad, int delay, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The line and its current delay are separate from the compensation ones, so both delays can
    // apply to one pad in the same block.
    if (juce::isPositiveAndBelow (pad, numPads))
        delayStrip (alignmentLines[(size_t) pad], currentAlignmentDelay[(size_t) pad], delay, buffer, numSamples);
}

void LatencyCompensator::delayStrip (juce::AudioBuffer<float>& line, int& currentDelay, int delay,
                                     juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto d = limitDelay (delay);
    if (d != currentDelay)
    {
        // The line keeps its history in its first d samples, so audio stored for another delay
        // would come out at the wrong time. This runs before the early return, so a switch to 0
        // also drops the old audio.
        line.clear();
        currentDelay = d;
    }

    const auto total = juce::jmin (numSamples, buffer.getNumSamples());
    if (d == 0 || total <= 0 || line.getNumSamples() < d)
        return;

    // A block longer than the work area is delayed in pieces, so any block size works.
    const auto chunk = scratch.getNumSamples() - d;
    if (chunk <= 0)
        return;

    const auto channels = juce::jmin (2, buffer.getNumChannels(), line.getNumChannels());
    for (int start = 0; start < total; start += chunk)
    {
        const auto m = juce::jmin (chunk, total - start);
        for (int c = 0; c < channels; ++c)
        {
            auto* work = scratch.getWritePointer (c);
            auto* memory = line.getWritePointer (c);
            auto* samples = buffer.getWritePointer (c, start);

            // The work area joins the old history and the new samples. With d = 3, history a b c
            // and new samples 1 2, the output is a b and the history becomes c 1 2, so a piece
            // shorter than the delay works too.
            juce::FloatVectorOperations::copy (work, memory, d);
            juce::FloatVectorOperations::copy (work + d, samples, m);
            juce::FloatVectorOperations::copy (samples, work, m);
            juce::FloatVectorOperations::copy (memory, work + m, d);
        }
    }
}

int LatencyCompensator::getPadCompensation (int pad) const noexcept
{
    return juce::isPositiveAndBelow (pad, numPads) ? padCompensation[(size_t) pad] : 0;
}

int LatencyCompensator::getGroupCompensation (int group) const noexcept
{
    return group >= 1 && group <= numGroups ? groupCompensation[(size_t) (group - 1)] : 0;
}

int LatencyCompensator::getGroupOfPad (int pad) const noexcept
{
    return juce::isPositiveAndBelow (pad, numPads) ? groupOfPad[(size_t) pad] : 0;
}
} // namespace tulo
