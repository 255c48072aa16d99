#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tulo
{
/** One level tap of the mixer desk's meters: the peaks the audio thread saw since the last
    read. The audio thread only ever raises the values; a reader takes them (and so lowers
    them). Clipping stays flagged until the owner clears it. */
class MeterTap
{
public:
    /** One read of a tap: linear peak levels and the clip flag. All zero is silence. */
    struct Reading
    {
        float left = 0.0f;
        float right = 0.0f;
        float peak = 0.0f; // the mid signal (left + right) / 2
        bool clipped = false;
    };

    MeterTap() = default;

    /** Raises the peaks with the first n samples of the buffer; a mono buffer sets all three.
        NaN, negative and absurd (1e6 and more) peaks count as 0. Audio thread; lock-free. */
    void update (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The peaks gathered since the previous read, restarting them. Any thread. */
    Reading read() noexcept;

    /** The current values without restarting them. Any thread. */
    Reading peek() const noexcept;

    /** Zeroes the peaks and the clip flag. Any thread. */
    void reset() noexcept;

    void clearClip() noexcept { clipped.store (false, std::memory_order_relaxed); }

    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };
    std::atomic<float> peakMid { 0.0f };
    std::atomic<bool> clipped { false };

private:
    JUCE_DECLARE_NON_COPYABLE (MeterTap)
};

/** The engine's 130 taps: pads and groups after and before their faders, and the master. */
inline constexpr int numMeterTaps = 130;
using MeterBank = std::array<MeterTap, numMeterTaps>;

namespace meterTaps
{
    constexpr int padPostFader (int pad) noexcept { return pad; } // 0..31
    constexpr int groupPostFader (int group) noexcept { return 31 + group; } // group 1..32
    inline constexpr int masterPostFader = 64;
    constexpr int padPreFader (int pad) noexcept { return 65 + pad; } // 65..96
    constexpr int groupPreFader (int group) noexcept { return 96 + group; } // group 1..32
    inline constexpr int masterPreFader = 129;
} // namespace meterTaps

/** Zeroes the peaks and the clip flags of all 130 taps. */
void resetMeterBank (MeterBank& bank) noexcept;
} // namespace tulo
