#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace tulo
{
/** A whole buffer at another rate, through the streaming converter's windowed-sinc path
    with its delay taken out: round (length × to / from) samples. A plain copy when the rates
    are within 0.1 Hz; none for an empty buffer or a rate that is not positive. Any thread
    but the audio thread (it allocates). */
std::unique_ptr<juce::AudioBuffer<float>> resampleWholeBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate);

/** A whole buffer at another rate without aliasing: when the rate falls, each channel first
    passes the 13th-order elliptic low-pass at 0.492 × the new rate; then a windowed-sinc
    interpolator, its delay taken out, gives ceil (length × to / from) samples. A copy when
    the rates are within 0.1 Hz; none for a rate that is not positive. Any thread but the
    audio thread. */
std::unique_ptr<juce::AudioBuffer<float>> resampleBufferAntiAliased (const juce::AudioBuffer<float>& source, double fromRate, double toRate);

/** Plain Lagrange interpolation to another rate, ceil (to / from × length) samples, with no
    filtering and no delay compensation. A copy within 0.1 Hz; none for a rate that is not
    positive. Any thread but the audio thread. */
std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate);
} // namespace tulo
