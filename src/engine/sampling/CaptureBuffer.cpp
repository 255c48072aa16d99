/*
 * Holds one take of audio that one thread fills while another controls it through an atomic state.
 * Samples land behind the recorded part and the new length is published last, so a reader of the
 * length finds those samples written. prepare must run first, and start and stop are
 * compare-exchanges on the state.
 */
#include "engine/sampling/CaptureBuffer.h"

namespace tulo
{
void CaptureBuffer::prepare (double newRate, int newChannels, double seconds)
{
    rate = newRate;
    channels = juce::jlimit (1, 2, newChannels);
    capacity = juce::jmax (0, static_cast<int> (newRate * seconds));
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != capacity)
        buffer.setSize (channels, capacity);
    buffer.clear();
    length.store (0, std::memory_order_release);
    state.store (idle, std::memory_order_release);
    prepared = true;
}

void CaptureBuffer::append (const float* const* channelData, int channelCount, int numSamples) noexcept
{
    if (getState() != recording || ! prepared || channelData == nullptr)
        return;
    const auto start = getLength();
    // Only what still fits is taken: with a capacity of 1000 and 900 recorded, a block of 256 adds
    // 100 frames and the rest is dropped.
    const auto count = juce::jmin (numSamples, capacity - start);
    if (count <= 0)
        return;
    const auto used = juce::jmin (channels, channelCount);
    for (int c = 0; c < used; ++c)
        if (channelData[c] != nullptr)
            buffer.copyFrom (c, start, channelData[c], count);
    // The release store follows the copies and pairs with the acquire load in getLength.
    length.store (start + count, std::memory_order_release);
}

void CaptureBuffer::appendSilence (int numSamples) noexcept
{
    if (getState() != recording || ! prepared)
        return;
    const auto start = getLength();
    const auto count = juce::jmin (numSamples, capacity - start);
    if (count <= 0)
        return;
    for (int c = 0; c < channels; ++c)
        buffer.clear (c, start, count);
    length.store (start + count, std::memory_order_release);
}

std::unique_ptr<juce::AudioBuffer<float>> CaptureBuffer::copyOut() const
{
    const auto n = getLength();
    auto out = std::make_unique<juce::AudioBuffer<float>> (channels, n);
    for (int c = 0; c < channels && n > 0; ++c)
        out->copyFrom (c, 0, buffer, c, 0, n);
    return out;
}

double CaptureBuffer::seconds() const noexcept
{
    return rate > 0.0 ? getLength() / rate : 0.0;
}

bool CaptureBuffer::tryStart() noexcept
{
    // Idle and kept always have a length of 0 (every way into them clears it), so a start
    // never writes the length the feeding thread may already be appending to.
    for (const auto from : { idle, kept })
    {
        // A failed exchange overwrites expected with the state it found, so each round needs a
        // fresh copy.
        int expected = from;
        if (state.compare_exchange_strong (expected, recording, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

bool CaptureBuffer::tryStop() noexcept
{
    // When a manual and an automatic stop coincide, the exchange lets only one of them return
    // true.
    int expected = recording;
    return state.compare_exchange_strong (expected, stopped, std::memory_order_acq_rel);
}

void CaptureBuffer::clear() noexcept
{
    state.store (idle, std::memory_order_release);
    length.store (0, std::memory_order_release);
}

void CaptureBuffer::markKept() noexcept
{
    // The length goes to 0 before kept is visible, because tryStart may begin a new take from kept
    // at once.
    length.store (0, std::memory_order_release);
    state.store (kept, std::memory_order_release);
}
} // namespace tulo
