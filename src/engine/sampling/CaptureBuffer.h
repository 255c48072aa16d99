#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace tulo
{
/** The take of the sampling capture: up to a fixed number of seconds of one or two channels,
    with its state.

    `state` and `length` are atomics: the thread that feeds input appends while the state is
    recording, the message thread starts, stops and reads the length. The buffer itself is
    read (`copyOut`) and re-sized (`prepare`) only while nothing appends: the owner sees to
    that. */
class CaptureBuffer
{
public:
    enum State : int
    {
        idle = 0,
        recording = 1,
        stopped = 2,
        kept = 3 // the last take went to its pad; a new one may start
    };

    /** Channels clamped to 1..2, capacity rate × seconds; re-allocates only when the size or
        the channel count changes, then clears. Length 0, idle, prepared. */
    void prepare (double rate, int channels, double seconds);

    /** Only while recording and prepared: copies as much as fits after the recorded part of
        the first min (channels, channelCount) channels. */
    void append (const float* const* channelData, int channelCount, int numSamples) noexcept;
    /** Only while recording and prepared: as much silence as fits after the recorded part. */
    void appendSilence (int numSamples) noexcept;

    /** The recorded part, `channels` × `length`; an empty buffer when nothing was recorded. */
    std::unique_ptr<juce::AudioBuffer<float>> copyOut() const;

    double seconds() const noexcept;
    bool isFull() const noexcept { return getLength() >= capacity; }

    /** Idle or kept → recording (from a length of 0); false when another state held. */
    bool tryStart() noexcept;
    /** Recording → stopped. */
    bool tryStop() noexcept;
    void clear() noexcept;
    /** Stopped → kept, length 0 (the take has been handed over). */
    void markKept() noexcept;

    int getState() const noexcept { return state.load (std::memory_order_acquire); }
    int getLength() const noexcept { return length.load (std::memory_order_acquire); }
    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return channels; }
    double getRate() const noexcept { return rate; }
    bool isPrepared() const noexcept { return prepared; }

private:
    juce::AudioBuffer<float> buffer;
    std::atomic<int> state { idle };
    std::atomic<int> length { 0 };
    double rate = 44100.0;
    int channels = 2;
    int capacity = 0;
    bool prepared = false;
};
} // namespace tulo
