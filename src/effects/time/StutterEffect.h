#pragma once

#include "effects/Effect.h"

#include <array>
#include <atomic>
#include <limits>
#include <vector>

namespace tulo
{
/** A stutter: the timeline is cut into note-value slices; of every group of repeats + 1
    slices the first plays through while it is recorded and the others repeat the recording.
    With a seed, every beat gets its own subdivision instead, the same for the same seed and
    position. Slice edges either ramp ("Smooth") or get a 3 ms crossfade, and the output fades
    in over 5 ms when playback starts. It follows the host's position while the transport
    plays and counts its own samples otherwise. */
class StutterEffect : public Effect
{
public:
    enum Param
    {
        slice,
        repeats,
        smooth,
        seedParam
    };

    /** The slice lengths in quarter notes, by the "Slice" choice. */
    static constexpr std::array<double, 7> sliceBeats { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125, 1.0 / 12.0 };

    StutterEffect();

    EffectType getType() const override { return EffectType::stutter; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

    /** Message or audio thread: the slices are cleared at the start of the next block. */
    void requestFlush() override { flushRequested.store (true); }

    /** The repeats still to come of a recorded slice: one cycle of slices (a beat at least,
        which covers the seeded subdivisions). */
    int tailSamples() const override;

    /** A slice (a beat with a seed): a short hit recorded at a slice's start is silent until
        its first repeat. */
    int longestDelaySamples() const override;

private:
    static constexpr juce::int64 noCapture = std::numeric_limits<juce::int64>::min();

    struct Slice
    {
        juce::int64 start = 0, end = 0;
        int repeat = 0;
    };

    struct BlockContext
    {
        juce::AudioBuffer<float>* buffer;
        int channels;
        int cycle;
        int seed;
        double sliceLength; // samples
        double samplesPerBeat;
        int crossfadeLength; // the slice window's ramp, 0 for hard edges
        int edgeLength; // the crossfade after a jump
    };

    void clearState() noexcept;
    double samplesPerBeat() const noexcept;
    Slice randomSlice (juce::int64 samplePosition, const BlockContext& context) const noexcept;
    void renderSample (int index, int offset, int length, int repeat, juce::int64 start, const BlockContext& context) noexcept;

    int capacity = 0;
    int playLength = 1;
    double lastBpm = 120.0;
    juce::int64 position = 0;
    juce::int64 sliceIndex = 0, sliceStart = 0, sliceEnd = 0;
    juce::int64 savedPosition = 0;
    std::array<std::vector<float>, 2> playBuffer;
    std::array<std::vector<float>, 2> captureBuffer;
    juce::int64 captureId = noCapture;
    int capturedCount = 0;
    bool wasPlaying = false;
    std::atomic<bool> flushRequested { false };
    int lastSlice = -1, lastSeed = -1, lastRepeats = -1;
    bool restartPending = false;
    int xfadeRemaining = 0;
    std::array<float, 2> lastOut {};
    std::array<float, 2> xfadeOffset {};
};
} // namespace tulo
