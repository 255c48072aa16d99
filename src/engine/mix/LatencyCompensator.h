#pragma once

#include "state/MachineCounts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tulo
{
/** Keeps pads and groups aligned when hosted plug-ins delay their output: within each mix
    group every pad is delayed up to the group's slowest pad, and every group up to the slowest
    group (its slowest pad plus its own chain). Every delay is at most `maxDelaySamples`.

    `prepare` runs while rendering is stopped (it allocates); everything else on the audio
    thread. */
class LatencyCompensator
{
public:
    static constexpr int maxDelaySamples = 8192;
    static constexpr int numPads = tulo::numPads;
    static constexpr int numGroups = tulo::numGroups;

    using PadTable = std::array<int, numPads>;
    using GroupTable = std::array<int, numGroups>;

    LatencyCompensator();

    /** Sizes and clears every delay line and the work area; clears the plan. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Plans the delays from each pad's latency, each group chain's own latency (index
        group − 1) and each pad's group 1..32; any other group value keeps the group the pad
        had at the previous plan. */
    void plan (const PadTable& padLatency, const GroupTable& groupChainLatency, const PadTable& padGroup) noexcept;

    /** Delays a pad's strip audio by its planned compensation; other pad numbers do nothing. */
    void delayPad (int pad, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Delays a group's audio (group 1..32) by its planned compensation. */
    void delayGroup (int group, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Delays a pad's voice sound by the given amount on the pad's second line, to line it up
        with the pad's hosted instrument. */
    void delayPadBy (int pad, int delay, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The delay step: the first two channels come out `delay` samples late, the line carrying
        the last samples to the next block. A changed delay clears the line first. */
    void delayStrip (juce::AudioBuffer<float>& line, int& currentDelay, int delay,
                     juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    int getPadCompensation (int pad) const noexcept;
    int getGroupCompensation (int group) const noexcept; // group 1..32
    int getGroupOfPad (int pad) const noexcept; // 0 = none yet
    bool isActive() const noexcept { return active; }
    bool isPrepared() const noexcept { return prepared; }

private:
    double sampleRate = 44100.0;
    int maxBlockSize = 1;
    bool prepared = false;

    PadTable padCompensation {};
    GroupTable groupCompensation {};
    PadTable currentPadDelay {};
    GroupTable currentGroupDelay {};
    PadTable currentAlignmentDelay {};
    PadTable groupOfPad {};
    bool active = false;

    std::array<juce::AudioBuffer<float>, numPads> padLines;
    std::array<juce::AudioBuffer<float>, numGroups> groupLines;
    std::array<juce::AudioBuffer<float>, numPads> alignmentLines;
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyCompensator)
};
} // namespace tulo
