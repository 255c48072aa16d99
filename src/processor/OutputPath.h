#pragma once

#include "engine/convert/SampleRateConverter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tulo
{
class AudioEngine;

/** The audio thread's road from a host or device block to the engine and back: it cuts the
    block into chunks no longer than the prepared size, carries MIDI that a chunk cannot take
    to the next chunk that renders, runs the engine at its own rate, converts to the outer
    rate and reports the latency that costs. It also owns the output fade that lets a long
    message-thread swap go quiet and come back without a click. */
class OutputPath
{
public:
    static constexpr int numOutputBuses = 32;
    static constexpr int maxChunkChannels = numOutputBuses * 2;
    /** One chunk's event budget, counting 8 bytes of overhead per event. */
    static constexpr int midiBufferBytes = 16384;
    /** Length of the swap fade, each way. */
    static constexpr double fadeSeconds = 0.005;

    /** What the owner does around each chunk. Audio thread. */
    struct ChunkHost
    {
        virtual ~ChunkHost() = default;
        /** Whether this chunk may render; a chunk that may not is silent and its events go. */
        virtual bool mayRender() noexcept = 0;
        /** The chunk starts `chunkOffset` samples into the outer block: settle its transport. */
        virtual void beginChunk (int chunkOffset) noexcept = 0;
        /** The chunk of `hostSamples` at `chunkOffset` is done, rendered or not. */
        virtual void endChunk (int, int, bool) noexcept {}
    };

    explicit OutputPath (AudioEngine& engine);

    /** Under the render gate. Prepares the engine and the converter for `sampleRate` (44,100
        when not positive) and chunks of `samplesPerBlock` (at least 1), and returns the
        latency the host must compensate. */
    int prepare (double sampleRate, int samplesPerBlock, int channels);

    /** Audio thread, under the render gate: one host or device block. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, ChunkHost& host) noexcept;

    /** Under the render gate: the converter's history dropped, as after a suspension. */
    void resetConverter() noexcept;

    double getHostRate() const noexcept { return hostRate; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    /** The largest engine block a host block is cut into. */
    int getEngineCapacity() const noexcept { return engineCapacity; }
    double getEngineRate() const noexcept { return engineRate; }
    int getChunkOffset() const noexcept { return chunkOffset; }
    SampleRateConverter::Mode getConverterMode() const noexcept { return converter.getMode(); }
    /** How many host samples the conversion delays a chunk's sound: the latency reported. */
    int getOutputDelay() const noexcept { return outputDelay; }
    /** Outer and engine samples through the converter before the chunk last rendered: engine
        time t of that chunk sounds at outer time (engine start + t) × ratio − outer start,
        plus the delay, from the chunk's start. Both 0 without conversion. */
    std::int64_t getChunkHostStart() const noexcept { return chunkHostStart; }
    std::int64_t getChunkEngineStart() const noexcept { return chunkEngineStart; }

    /** Any thread: events lost because even the carried events of later chunks were full. */
    std::uint64_t getDroppedMidiEvents() const noexcept { return droppedMidiEvents.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Message thread: the output glides to silence over `fadeSeconds` (`fadeIn` back). */
    void fadeOut() noexcept { fadeTarget.store (0, std::memory_order_release); }
    void fadeIn() noexcept { fadeTarget.store (1, std::memory_order_release); }
    /** Any thread: a fade out asked for has reached silence. */
    bool isFadedOut() const noexcept { return fadeTarget.load (std::memory_order_acquire) == 0 && fadeSilent.load (std::memory_order_acquire); }
    /** Any thread: counts the chunks rendered, so a waiter can tell whether audio runs. */
    std::uint64_t getRenderedChunks() const noexcept { return renderedChunks.load (std::memory_order_acquire); }

private:
    void renderChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, ChunkHost& host) noexcept;
    std::uint64_t renderEngine (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;
    /** Puts the carried events at 0, then the waiting and `midi`'s events at the engine
        samples their outer positions fall on, into `out` as far as the budget goes; the rest
        is carried. An event that falls past `lastPosition` waits for the next chunk. `n`: the
        chunk's outer length. */
    void collectEvents (const juce::MidiBuffer& midi, juce::MidiBuffer& out, double scale, int lastPosition, int n) noexcept;
    void carry (const juce::MidiMessageMetadata& event) noexcept;
    /** Keeps an event for the next chunk at its place `hostOffset` samples from that chunk's
        start (0 or less). */
    void wait (const juce::MidiMessageMetadata& event, int hostOffset) noexcept;
    /** Whether an event of the outer block belongs to the chunk being rendered. */
    bool isInChunk (int position) const noexcept;
    void applyFade (juce::AudioBuffer<float>& buffer) noexcept;
    void primeConverter() noexcept;

    AudioEngine& engine;
    double hostRate = 0.0;
    int preparedBlockSize = 0;
    double engineRate = 26040.0;
    int engineCapacity = 0;
    int outputDelay = 0;

    SampleRateConverter converter;
    juce::AudioBuffer<float> engineBuffer;
    // Where a split chunk renders: views of a host buffer with 32 or more channels would
    // allocate their channel list.
    juce::AudioBuffer<float> chunkBuffer;
    juce::MidiBuffer engineMidi, carriedMidi, carriedSwap;
    int carriedBytes = 0;
    // Events that fall on an engine sample of a later chunk, by their outer position from the
    // start of the next chunk.
    juce::MidiBuffer waitingMidi, waitingSwap;
    int waitingBytes = 0;
    // Outer and engine samples through the converter since it was last primed: an event goes
    // to the engine sample its outer position maps to, wherever the blocks fall.
    std::int64_t hostSamplesDone = 0, engineSamplesDone = 0;
    std::int64_t chunkHostStart = 0, chunkEngineStart = 0;
    int chunkOffset = 0;
    // The outer position where the chunk being rendered ends; past the last chunk, no end.
    int rangeEnd = 0;
    std::atomic<std::uint64_t> droppedMidiEvents { 0 };

    std::atomic<int> fadeTarget { 1 };
    std::atomic<bool> fadeSilent { false };
    float fadeGain = 1.0f;
    std::atomic<std::uint64_t> renderedChunks { 0 };
};
} // namespace tulo
