#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tulo
{
/** One word of a live snapshot: written whole by its single writer, read whole by any thread.
    Relaxed ordering is enough because no reader relies on the order of two fields. */
template <typename T>
class LiveValue
{
public:
    static_assert (std::atomic<T>::is_always_lock_free);

    constexpr LiveValue() noexcept = default;
    constexpr explicit LiveValue (T initial) noexcept : value (initial) {}

    LiveValue (const LiveValue&) = delete;
    LiveValue& operator= (const LiveValue&) = delete;

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return get(); }

    void set (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value {};
};

/** Plain copies of a pad's playback values, readable from any thread without locks.

    Every field is one naturally aligned word. The sample id text is the only field wider
    than a word: it is published under a sequence counter that the writer holds odd while it
    copies, and a reader repeats its copy until it saw the same even count before and after. */
struct PadLiveSnapshot
{
    static constexpr std::size_t sampleIdCapacity = 1024; // bytes, including the terminating zero

    PadLiveSnapshot() noexcept;

    /** Writer side (message thread): publishes the id, cut to its first 1023 bytes. */
    void publishSampleId (const juce::String& id) noexcept;

    using SampleIdText = std::array<char, sampleIdCapacity>;

    /** Any thread, the audio thread included: copies the published id into the caller's
        buffer as zero-terminated UTF-8 and returns its length in bytes. Never blocks or
        allocates; retries while a write is in flight. */
    std::size_t readSampleId (SampleIdText& text) const noexcept;

    /** Any thread but the audio thread (it builds a string): the published sample id. */
    juce::String getSampleId() const;

    /** The routing word: low 32 bits mix group, high 32 bits channel assignment. */
    static std::uint64_t makeRoutingWord (int channelAssignment, int mixGroup) noexcept;
    static int routingChannel (std::uint64_t word) noexcept;
    static int routingMixGroup (std::uint64_t word) noexcept;

    std::atomic<std::uint32_t> sampleIdSequence { 0 };
    std::array<std::atomic<std::uint64_t>, sampleIdCapacity / 8> sampleIdText {};

    LiveValue<bool> loading { false };
    LiveValue<float> volume { 1.0f };
    LiveValue<float> pan { 0.0f };
    LiveValue<float> pitch { 0.0f };
    LiveValue<float> turntableCleanPitch { 0.0f };
    LiveValue<float> finePitchCents { 0.0f };
    LiveValue<float> filterCutoff { 500.0f };
    LiveValue<float> filterResonance { 3.2f };
    LiveValue<float> filterEnvAmount { 100.0f };
    LiveValue<bool> ssm2044Bypass { true };
    LiveValue<int> chebyshevPreset { 1 };
    LiveValue<bool> chebyshevBypass { true };
    LiveValue<float> chebyshevBrightness { 1.0f };
    LiveValue<bool> multiFilterBypass { true };
    LiveValue<int> multiFilterMode { 0 };
    LiveValue<float> multiFilterCutoff { 1000.0f };
    LiveValue<float> multiFilterResonance { 0.707f };
    LiveValue<int> attackTime { 0 };
    LiveValue<int> decayTime { 31 };
    LiveValue<int> sustainLevel { 0 };
    LiveValue<int> releaseTime { 0 };
    LiveValue<float> startPoint { 0.0f };
    LiveValue<float> endPoint { 1.0f };
    LiveValue<float> loopPoint { 0.0f };
    LiveValue<float> stripEqHi { 0.0f };
    LiveValue<float> stripEqHiMid { 0.0f };
    LiveValue<float> stripEqLoMid { 0.0f };
    LiveValue<float> stripEqLow { 0.0f };
    LiveValue<float> stripComp { 0.0f };
    LiveValue<float> stripFader { 1.0f };
    LiveValue<int> coarseStartFader { 0 };
    LiveValue<int> fineStartFader { 0 };
    LiveValue<int> coarseEndFader { 127 };
    LiveValue<int> fineEndFader { 127 };
    LiveValue<int> loopFader { 0 };
    LiveValue<int> fineLoopFader { 0 };
    LiveValue<int> channelAssignment { 0 };
    LiveValue<int> mixGroup { 0 };
    alignas (8) LiveValue<std::uint64_t> routingWord { 0 };
    LiveValue<int> audioMode { 0 };
    LiveValue<int> triggerMode { 0 };
    LiveValue<int> pitchMode { 0 };
    LiveValue<int> padMidiNote { -1 };
    LiveValue<int> padMidiChannel { 1 };
    LiveValue<int> padMidiVelocityFixed { -1 };
    LiveValue<bool> padMidiVelocityIn { false };

    JUCE_DECLARE_NON_COPYABLE (PadLiveSnapshot)
};
} // namespace tulo
