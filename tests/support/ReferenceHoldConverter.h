#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tulo::test
{
/** The converter's band-limited hold, up from the engine rate, as it was before its sums were
    reduced within halves of four lanes and its timing was worked out in a pass of its own: the
    reference that `SampleRateConverter` in that mode must match bit for bit. Same interface
    and threading as the converter's. */
class ReferenceHoldConverter
{
public:
    static constexpr int maxIdleChannels = 64;

    ReferenceHoldConverter();
    ~ReferenceHoldConverter();

    /** Up from the input rate only (a ratio of at most 1). Allocates. */
    void prepare (double inputRate, double outputRate, int numChannels, int maxOutputBlock);
    void reset() noexcept;
    void process (const juce::AudioBuffer<float>& input, int numInput,
                  juce::AudioBuffer<float>& output, int numOutput, std::uint64_t activeChannels) noexcept;
    int getLatencySamples() const noexcept;
    int getInputNeeded (int numOutput) const noexcept;
    int getPendingCount() const noexcept { return pendingCount; }

private:
    struct HoldState
    {
        double phase = 0.0;
        int ringIndex = 0;
        bool headInRing = false;
        std::array<double, 256> ring {};
    };

    struct OnePoleSmoother
    {
        float m = 0.0f;
        float g = 1.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    int processChunk (const juce::AudioBuffer<float>& input, int inputStart, int numInput,
                      juce::AudioBuffer<float>& output, int outputStart, int numOutput, std::uint64_t activeChannels) noexcept;
    void appendInput (int channel, const juce::AudioBuffer<float>& input, int inputStart, int accepted) noexcept;
    void resynchroniseReturningChannels (int channels, std::uint64_t activeChannels) noexcept;
    int holdProcess (int available, int processedCount, juce::AudioBuffer<float>& output, int outputStart, int numOutput) noexcept;

    double ratio = 1.0;
    int numChannels = 2;
    int pendingCount = 0;
    std::uint64_t idleChannels = 0;

    std::vector<HoldState> holdStates;
    const std::vector<float>* stepTable = nullptr;
    std::vector<OnePoleSmoother> smoothers;
    juce::AudioBuffer<float> pending;
    int capacity = 0;
    int maxOutputBlock = 1;

    static constexpr int holdStretch = 64;
    std::vector<int> holdChannels;
    std::vector<int> holdEnds;
    std::vector<double> holdWeights;
    std::vector<const double*> holdRows;
    int holdTaps = 0;
    int holdWeightStride = 0;

    static constexpr int maxPhaseRows = 2048;
    std::vector<double> phaseTable;
    int phaseRowsStart = 0;
    int phaseRows = 0;

    JUCE_DECLARE_NON_COPYABLE (ReferenceHoldConverter)
};
} // namespace tulo::test
