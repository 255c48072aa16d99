/*
 * Holds the shared clipboard audio and builds new buffers for cuts, inserts and pastes.
 * `convertForPaste` brings a clip to a given rate and channel count, combining the length rule,
 * the resampler and the channel mapping, so that `replaceRange` can splice it in without knowing
 * about rates. Refusals come back as an empty optional, which differs from a valid buffer with no
 * samples.
 */
#include "sampleproc/AudioEdit.h"

#include "engine/convert/BufferResampler.h"

#include <cmath>

namespace tulo
{
AudioClipboard& AudioClipboard::instance()
{
    static AudioClipboard clipboard;
    return clipboard;
}

void AudioClipboard::set (const juce::AudioBuffer<float>& source, double rate)
{
    if (source.getNumChannels() < 1 || source.getNumSamples() < 1)
    {
        buffer.reset();
        sampleRate = 0.0;
        return;
    }
    // The copy is finished before the old pointer is let go, so `source` may be the stored buffer
    // itself.
    buffer = std::make_shared<const juce::AudioBuffer<float>> (source);
    sampleRate = rate;
}

namespace audioEdit
{
    namespace
    {
        // 44100 and 44100.05 count as one rate, which spares a resampling pass over a rounding
        // difference.
        bool sameRate (double a, double b) { return std::abs (a - b) < 0.1; }
    } // namespace

    std::optional<juce::AudioBuffer<float>> replaceRange (const juce::AudioBuffer<float>& source, int start, int end, const juce::AudioBuffer<float>& insert)
    {
        const auto length = source.getNumSamples();
        start = juce::jlimit (0, length, start);
        // An end before the start becomes the start, which turns a reversed range into a plain
        // insert.
        end = juce::jlimit (start, length, end);
        const auto inserted = insert.getNumChannels() > 0 ? insert.getNumSamples() : 0;
        const auto tail = length - end;
        // Summed in 64 bits because the three parts together can exceed an int. With 10 samples,
        // range 3 to 5 and an insert of 4, the total is 3 + 4 + 5 = 12 and the tail lands at 7.
        const auto total = static_cast<juce::int64> (start) + inserted + tail;
        if (total >= maxSamples)
            return std::nullopt;

        const auto sourceChannels = source.getNumChannels();
        juce::AudioBuffer<float> result (juce::jmax (1, sourceChannels), static_cast<int> (total));
        // Cleared because a source without channels still yields one channel, whose head and tail
        // nothing below fills.
        result.clear();
        for (int c = 0; c < result.getNumChannels(); ++c)
        {
            if (sourceChannels > 0)
            {
                const auto s = juce::jmin (sourceChannels - 1, c);
                if (start > 0)
                    result.copyFrom (c, 0, source, s, 0, start);
                if (tail > 0)
                    result.copyFrom (c, start + inserted, source, s, end, tail);
            }
            if (inserted > 0)
                result.copyFrom (c, start, insert, c % insert.getNumChannels(), 0, inserted);
        }
        return result;
    }

    juce::AudioBuffer<float> remapChannels (const juce::AudioBuffer<float>& buffer, int channels)
    {
        const auto sourceChannels = buffer.getNumChannels();
        const auto length = buffer.getNumSamples();
        channels = juce::jmax (1, channels);
        // A source without channels has nothing to spread, so its copy keeps zero channels
        // whatever was asked for.
        if (channels == sourceChannels || sourceChannels < 1)
            return juce::AudioBuffer<float> (buffer);

        juce::AudioBuffer<float> result (channels, length);
        result.clear();
        if (channels == 1)
        {
            // The equal share keeps the sum within the source's range: each channel of a stereo
            // buffer counts half.
            const auto scale = 1.0f / static_cast<float> (sourceChannels);
            for (int c = 0; c < sourceChannels; ++c)
                result.addFrom (0, 0, buffer, c, 0, length, scale);
            return result;
        }
        // Stereo to four channels gives 0, 1, 0, 1; three channels to two drops the third.
        for (int c = 0; c < channels; ++c)
            result.copyFrom (c, 0, buffer, c % sourceChannels, 0, length);
        return result;
    }

    std::optional<juce::AudioBuffer<float>> resampleToLength (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate, int length)
    {
        if (sameRate (fromRate, toRate))
            return juce::AudioBuffer<float> (buffer);
        if (fromRate <= 0.0 || toRate <= 0.0 || length < 0)
            return std::nullopt;

        // Going down in rate, content above half the new rate would fold back as false tones, so
        // that direction takes the anti-aliased resampler.
        const auto resampled = fromRate > toRate ? resampleBufferAntiAliased (buffer, fromRate, toRate)
                                                 : resampleBuffer (buffer, fromRate, toRate);
        if (resampled == nullptr)
            return std::nullopt;

        juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
        result.clear();
        // The resampler's own sample count may differ from `length`; extra samples are cut and a
        // shortfall stays silent from the clear above.
        const auto kept = juce::jmin (length, resampled->getNumSamples());
        for (int c = 0; c < result.getNumChannels() && c < resampled->getNumChannels(); ++c)
            if (kept > 0)
                result.copyFrom (c, 0, *resampled, c, 0, kept);
        return result;
    }

    std::optional<juce::int64> convertedLength (juce::int64 length, double fromRate, double toRate)
    {
        // Written as a negated comparison so that a NaN rate is refused too.
        if (! (fromRate > 0.0) || ! (toRate > 0.0) || length < 0)
            return std::nullopt;
        if (! sameRate (fromRate, toRate))
        {
            const auto scaled = static_cast<double> (length) * toRate / fromRate;
            // Checked before rounding, since `llround` has no defined result for a value out of
            // its range.
            if (! std::isfinite (scaled) || scaled > static_cast<double> (maxSamples))
                return std::nullopt;
            // 44100 samples from 44100 to 48000 Hz become 48000; one sample from 48000 to 8000 Hz
            // would round to 0 and is kept as 1.
            length = juce::jmax<juce::int64> (1, std::llround (scaled));
        }
        if (length > maxSamples - 1)
            return std::nullopt;
        return length;
    }

    std::optional<juce::AudioBuffer<float>> convertForPaste (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate, int channels)
    {
        const auto target = juce::jmax (1, channels);
        if (! (fromRate > 0.0) || ! (toRate > 0.0))
            return std::nullopt;
        // An empty clip is a success with no samples, so pasting it over a range acts as a cut.
        if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
            return juce::AudioBuffer<float> (target, 0);

        const auto length = convertedLength (buffer.getNumSamples(), fromRate, toRate);
        if (! length.has_value())
            return std::nullopt;
        const auto samples = static_cast<int> (*length);

        // The resampler runs on the smaller channel count: mono to stereo resamples one channel
        // and then copies it, while stereo to mono averages first and resamples the average.
        if (target > buffer.getNumChannels())
        {
            auto resampled = resampleToLength (buffer, fromRate, toRate, samples);
            if (! resampled.has_value())
                return std::nullopt;
            return remapChannels (*resampled, target);
        }
        return resampleToLength (remapChannels (buffer, target), fromRate, toRate, samples);
    }
} // namespace audioEdit
} // namespace tulo
