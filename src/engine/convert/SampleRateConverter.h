#pragma once

#include "engine/convert/ButterworthLowpass8.h"
#include "engine/convert/EllipticLowpass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tulo
{
/** Changes the rate of a multichannel stream block by block: the caller hands in input and
    asks for an exact number of output samples; input not yet used waits in a pending buffer
    for the next call.

    The band-limited hold mode gives the machine its output sound: it treats the input as a
    staircase (each sample held for one input period, as a zero-order-hold converter does)
    and band-limits that staircase at the output rate, so the images above the input's
    Nyquist frequency survive up to the output's band edge. In that mode a channel whose
    active bit is clear costs nothing and gives silence; it rejoins in step with channel 0.

    Before asking for n output samples the caller feeds `getInputNeeded` (n) new input samples;
    with less, the band-limited hold repeats the last input sample.

    `setMode`, `prepare` and `reset` run while no `process` is in progress; `process` and
    `drain` allocate nothing and run on one thread at a time (the audio thread for the
    engine's converters). */
class SampleRateConverter
{
public:
    enum class Mode : int
    {
        windowedSinc = 0,
        lagrange = 1,
        bandLimitedHold = 2
    };

    static constexpr int maxIdleChannels = 64;

    SampleRateConverter();
    ~SampleRateConverter();

    /** Takes effect at the next `prepare`. */
    void setMode (Mode newMode) noexcept { mode = newMode; }
    Mode getMode() const noexcept { return mode; }

    /** Sets everything up for a stream: filters, interpolators and a pending buffer big enough
        for output blocks of `maxOutputBlock` samples. Allocates. */
    void prepare (double inputRate, double outputRate, int numChannels, int maxOutputBlock);

    /** Clears every history and the pending input; keeps the design. */
    void reset() noexcept;

    /** Appends up to `numInput` input samples per channel and writes exactly `numOutput`
        samples to each processed output channel. Bit c of `activeChannels` tells that channel
        c carries signal (read only in the band-limited hold mode). A one-channel input feeds
        every channel; output channels beyond the converter's are left untouched. A block
        longer than the prepared maximum is converted in pieces. */
    void process (const juce::AudioBuffer<float>& input, int numInput,
                  juce::AudioBuffer<float>& output, int numOutput, std::uint64_t activeChannels) noexcept;

    /** Converts the given input and as much of the pending input as it can fully support, at
        the end of a stream; returns the number of output samples written. */
    int drain (const juce::AudioBuffer<float>& input, int numInput, juce::AudioBuffer<float>& output) noexcept;

    /** The delay of the whole conversion in output samples. */
    int getLatencySamples() const noexcept;

    /** max (0, ceil (numOutput × ratio) − pending + 8): the input to feed before asking for
        `numOutput` samples. */
    int getInputNeeded (int numOutput) const noexcept;

    double getRatio() const noexcept { return ratio; }
    int getNumChannels() const noexcept { return numChannels; }
    int getPendingCount() const noexcept { return pendingCount; }
    int getCapacity() const noexcept { return capacity; }
    bool isDownsampling() const noexcept { return downsampling; }
    int getAntiAliasDelay() const noexcept { return antiAliasDelay; }
    int getImageFilterDelay() const noexcept { return imageFilterDelay; }
    std::uint64_t getIdleChannels() const noexcept { return idleChannels; }

private:
    struct HoldState
    {
        double phase = 0.0;
        int ringIndex = 0;
        bool headInRing = false;
        // 128 held values, written twice (at i and i + 128) so that a tap window is
        // contiguous, and widened once on the way in rather than at every tap.
        std::array<double, 256> ring {};
    };

    struct OnePoleSmoother
    {
        float m = 0.0f;
        float g = 1.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    enum class Path
    {
        bandLimitedHold,
        lagrange,
        windowedSinc
    };

    Path currentPath() const noexcept;
    int processChunk (const juce::AudioBuffer<float>& input, int inputStart, int numInput,
                      juce::AudioBuffer<float>& output, int outputStart, int numOutput, std::uint64_t activeChannels) noexcept;
    void appendInput (int channel, const juce::AudioBuffer<float>& input, int inputStart, int accepted) noexcept;
    void appendFilteredInput (int channels, const juce::AudioBuffer<float>& input, int inputStart, int accepted) noexcept;
    void resynchroniseReturningChannels (int channels, std::uint64_t activeChannels) noexcept;
    int holdProcess (int available, int processedCount, juce::AudioBuffer<float>& output, int outputStart, int numOutput) noexcept;
    int interpolate (int channel, int available, float* destination, int numOutput) noexcept;
    int sincProcess (int channels, int available, juce::AudioBuffer<float>& output, int outputStart, int numOutput) noexcept;

    Mode mode = Mode::lagrange;
    Mode preparedMode = Mode::lagrange;
    double ratio = 1.0;
    int numChannels = 2;
    int pendingCount = 0;
    bool downsampling = false;
    int imageFilterDelay = 0;
    int antiAliasDelay = 0;
    std::uint64_t idleChannels = 0;

    std::vector<juce::LagrangeInterpolator> lagrangeInterpolators;
    std::vector<HoldState> holdStates;
    const std::vector<float>* stepTable = nullptr;
    std::vector<EllipticLowpass> antiAliasFilters;
    std::vector<ButterworthLowpass8> imageFilters;
    std::vector<OnePoleSmoother> smoothers;
    juce::AudioBuffer<float> pending;
    int capacity = 0;
    int maxOutputBlock = 1;

    // Work areas of the band-limited hold, sized by prepare: the channels processed this
    // block, and per output sample of a stretch its ring index after its pushes and its
    // step weights.
    static constexpr int holdStretch = 64;
    std::vector<int> holdChannels;
    std::vector<int> holdEnds;
    std::vector<double> holdWeights;
    std::vector<const double*> holdRows;
    int holdTaps = 0;
    int holdWeightStride = 0;

    // When the ratio is p / q with a small q, the phase only ever lies within a rounding of
    // i / q, so the step weights of phases 0, 1 / q, ..., 1 are worked out once, in prepare.
    // Empty when the ratio has no such form: the weights are then computed as the phase goes.
    static constexpr int maxPhaseRows = 2048;
    std::vector<double> phaseTable;
    int phaseRowsStart = 0;
    int phaseRows = 0;

    // The windowed sinc: every channel shares one position, so the tap weights are worked out
    // once per output sample for a stretch and then each channel runs through it. A channel's
    // line holds its kernel's history of recent input samples followed by this block's pushes.
    static constexpr int sincStretch = 32;
    double sincPosition = 1.0;
    juce::AudioBuffer<float> sincLines;
    std::vector<float> sincWeights;
    std::vector<int> sincStarts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRateConverter)
};
} // namespace tulo
