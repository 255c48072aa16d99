#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

namespace tulo
{
/** The last copied or cut audio with its rate, shared by every editor (and every plug-in
    instance) of the process. Message thread only: it has no lock. */
class AudioClipboard
{
public:
    static AudioClipboard& instance();

    /** A buffer without channels or samples empties the store; any other is copied. Readers
        that hold the old shared buffer keep it. */
    void set (const juce::AudioBuffer<float>& source, double rate);

    std::shared_ptr<const juce::AudioBuffer<float>> buffer;
    double sampleRate = 0.0; // 0 while empty

private:
    AudioClipboard() = default;
};

/** Cut, copy and paste on whole buffers. Every operation returns a new buffer (none when it
    refuses) and leaves its inputs as they were. Results stay below 2^30 samples per channel. */
namespace audioEdit
{
    inline constexpr juce::int64 maxSamples = juce::int64 { 1 } << 30;

    /** The source with start..end replaced by the insert: an empty insert cuts, an empty
        range inserts. The range is clamped to the source; the result keeps the source's
        channel count (at least one), a narrower insert repeating its channels. */
    std::optional<juce::AudioBuffer<float>> replaceRange (const juce::AudioBuffer<float>& source, int start, int end, const juce::AudioBuffer<float>& insert);

    /** The length `length` samples at `fromRate` take at `toRate` (kept when the rates are
        within 0.1 Hz, at least 1); none when a rate is not above 0 or the length would reach
        maxSamples. A paste checks it before it converts anything. */
    std::optional<juce::int64> convertedLength (juce::int64 length, double fromRate, double toRate);

    /** Clipboard audio at the rate and width of the sample it is pasted into. */
    std::optional<juce::AudioBuffer<float>> convertForPaste (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate, int channels);

    /** At the new rate with exactly `length` samples (cut or padded with silence). */
    std::optional<juce::AudioBuffer<float>> resampleToLength (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate, int length);

    /** To one channel: the average of all; otherwise channel c is source channel c mod count. */
    juce::AudioBuffer<float> remapChannels (const juce::AudioBuffer<float>& buffer, int channels);
} // namespace audioEdit
} // namespace tulo
