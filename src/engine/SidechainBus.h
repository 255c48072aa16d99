#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** Carries the mono sum of every pad and group output of one block to the effects that key
    from it (ducker, sidechained compressors) in the next stage of the render. Slots 0..31 are
    pads, 32..63 groups. Written during a block, read after endBlock swaps the two buffers.

    prepare runs on the message thread; everything else on the audio thread. */
class SidechainBus
{
public:
    static constexpr int numSlots = 64;

    SidechainBus();

    /** Allocates both buffers for blocks of up to `maxBlockSize` samples. */
    void prepare (int maxBlockSize);

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }
    int getCapacity() const noexcept { return capacity; }

    /** Zero-fills both buffers. No render may be running. */
    void clearBuffers() noexcept;

    /** Start of every block: clears the buffer being written. */
    void beginBlock() noexcept;

    /** Adds (left + right) / 2 of the source's first `length` samples into the slot from
        sample `start` of the block on; a mono source counts as left = right. */
    void addSource (int slot, const juce::AudioBuffer<float>& source, int start, int length) noexcept;

    /** End of every block: what was written becomes readable. */
    void endBlock() noexcept;

    /** The slot's samples of the last finished block (capacity samples), or nullptr. */
    const float* getSlot (int slot) const noexcept;

    const juce::AudioBuffer<float>& getReadBuffer() const noexcept { return buffers[readIndex]; }

private:
    juce::AudioBuffer<float> buffers[2];
    int writeIndex = 0;
    int readIndex = 1;
    int capacity = 0;
    bool enabled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainBus)
};
} // namespace tulo
