/*
 * Converts whole buffers between sample rates in three ways: by running the streaming converter
 * over blocks, by a precomputed sinc bank behind a low-pass, and by JUCE's Lagrange interpolator.
 * Each returns null for a rate that is not positive, a plain copy when the rates differ by less
 * than 0.1, and otherwise a new buffer that the caller owns. The first two produce extra output
 * and drop the filter's delay from the front, so the result lines up with the source. The sinc
 * bank is shared by all calls and is read-only once built.
 */
#include "engine/convert/BufferResampler.h"

#include "engine/convert/EllipticLowpass.h"
#include "engine/convert/SampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tulo
{
std::unique_ptr<juce::AudioBuffer<float>> resampleWholeBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    const auto length = source.getNumSamples();
    const auto channels = source.getNumChannels();
    // Written as a negated comparison so that a NaN rate is refused too.
    if (length < 1 || channels < 1 || ! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;

    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    constexpr int block = 4096;
    SampleRateConverter converter;
    converter.setMode (SampleRateConverter::Mode::windowedSinc);
    converter.prepare (fromRate, toRate, channels, block);

    // Rounded to nearest: 1000 frames from 44100 to 48000 give 1088. A source so short that this
    // rounds to 0 still yields one silent sample.
    const auto outLength = static_cast<int> (std::llround (length * toRate / fromRate));
    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, juce::jmax (1, outLength));
    result->clear();

    // The first `latency` outputs are the converter's delay and have no place in the result, so
    // the loop runs that much longer to bring out the tail.
    const auto latency = converter.getLatencySamples();
    const auto total = outLength + latency;
    juce::AudioBuffer<float> piece (channels, block);
    juce::AudioBuffer<float> silence (channels, converter.getInputNeeded (block) + 16);
    silence.clear();

    int consumed = 0, produced = 0;
    while (produced < total)
    {
        const auto n = juce::jmin (block, total - produced);
        const auto needed = converter.getInputNeeded (n);
        const auto available = juce::jmin (needed, length - consumed);
        if (available > 0)
        {
            // The view refers to the source's own samples from `consumed` on, without copying; the
            // cast is there because this constructor takes non-const pointers.
            const juce::AudioBuffer<float> view (const_cast<float* const*> (source.getArrayOfReadPointers()), channels, consumed, available);
            converter.process (view, available, piece, n, ~std::uint64_t { 0 });
            consumed += available;
        }
        else
        {
            // Past the end the stream runs on silence, so the last samples come out whole.
            converter.process (silence, juce::jmin (needed, silence.getNumSamples()), piece, n, ~std::uint64_t { 0 });
        }

        for (int k = 0; k < n; ++k)
        {
            // Negative while the delay is still coming out; those samples are dropped.
            const auto index = produced + k - latency;
            if (index >= 0 && index < outLength)
                for (int c = 0; c < channels; ++c)
                    result->setSample (c, index, piece.getSample (c, k));
        }
        produced += n;
    }
    return result;
}

namespace
{
    /** The framework's windowed-sinc interpolator (a Hann-windowed sinc over 100 zero
        crossings each side, 200 samples of memory, 100 of delay) as a bank of precomputed
        phases, so each output is two contiguous dot products that vectorise instead of 200
        table look-ups with branches. */
    class SincBank
    {
    public:
        static constexpr int taps = 200;
        static constexpr int crossings = 100;
        static constexpr int phases = 1024;
        static constexpr int latency = 100;

        // One row more than `phases`, because valueAt blends row p with row p + 1. Row 0 has its
        // peak at tap 99 and row 1024 at tap 100, so an offset from 0 to 1 moves the reading point
        // from history[99] to history[100].
        SincBank() : table ((size_t) ((phases + 1) * taps))
        {
            for (int p = 0; p <= phases; ++p)
            {
                const auto offset = static_cast<double> (p) / phases;
                for (int j = 0; j < taps; ++j)
                    table[(size_t) (p * taps + j)] = static_cast<float> (kernel ((1.0 - offset) + (j - crossings)));
            }
        }

        /** The output at a fractional offset 0..1 over the 200 samples from `history`. */
        float valueAt (const float* history, double offset) const noexcept
        {
            // An offset of 0.3 gives position 307.2: row 307 blended with 0.2 of the way to row
            // 308. The clamp keeps an offset of 1 on row 1023 with frac 1, which lands on the last
            // row.
            const auto position = offset * phases;
            const auto p = juce::jlimit (0, phases - 1, static_cast<int> (position));
            const auto frac = static_cast<float> (position - p);
            const auto a = dot (history, table.data() + (size_t) (p * taps));
            const auto b = dot (history, table.data() + (size_t) ((p + 1) * taps));
            return a + frac * (b - a);
        }

    private:
        static double kernel (double x)
        {
            if (x == 0.0)
                return 1.0;
            // The Hann term is periodic and would rise again past the crossings, so the kernel is
            // cut to zero there.
            if (std::abs (x) >= crossings)
                return 0.0;
            const auto pix = juce::MathConstants<double>::pi * x;
            return std::sin (pix) / pix * 0.5 * (1.0 + std::cos (pix / crossings));
        }

        static float dot (const float* x, const float* w) noexcept
        {
            // Eight independent sums, so the compiler can keep them in one vector register.
            float sums[8] {};
            // Needs `taps` to be a multiple of 8, as 200 is; otherwise the last pass would read
            // beyond both arrays.
            for (int j = 0; j < taps; j += 8)
                for (int lane = 0; lane < 8; ++lane)
                    sums[lane] += x[j + lane] * w[j + lane];
            return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
        }

        std::vector<float> table;
    };

    const SincBank& sincBank()
    {
        static const SincBank bank;
        return bank;
    }
} // namespace

std::unique_ptr<juce::AudioBuffer<float>> resampleBufferAntiAliased (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    if (! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;
    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    const auto ratio = fromRate / toRate;
    const auto downsampling = ratio > 1.000000001;
    const auto channels = source.getNumChannels();
    const auto length = source.getNumSamples();
    const auto outLength = static_cast<int> (std::ceil (length * toRate / fromRate));
    // An empty source gives an empty buffer with the same channels, where resampleWholeBuffer
    // gives null.
    if (outLength <= 0 || length <= 0)
        return std::make_unique<juce::AudioBuffer<float>> (channels, 0);

    const auto& bank = sincBank();
    constexpr auto latency = SincBank::latency;
    // The delay is 100 input samples, counted here in outputs: 50 at a ratio of 2, 200 at a ratio
    // of 0.5.
    const auto skip = static_cast<int> (std::ceil (latency / std::max (ratio, 1.0e-9)));
    const auto produced = outLength + skip;

    // The interpolator's memory starts as silence and runs on silence past the input.
    const auto pushes = static_cast<std::size_t> (std::ceil (produced * ratio)) + 2;
    // Laid out as 200 samples of silence, the input, then silence. `pushes` bounds how far the
    // read position can advance over all outputs, and the final 200 keep the last window inside
    // the vector.
    std::vector<float> line ((size_t) SincBank::taps + pushes + (size_t) SincBank::taps, 0.0f);
    auto* input = line.data() + SincBank::taps;

    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    EllipticLowpass lowpass;

    for (int c = 0; c < channels; ++c)
    {
        std::fill (line.begin(), line.end(), 0.0f);
        if (downsampling)
        {
            // Filters at the source rate, before any samples are skipped, since content above the
            // new Nyquist frequency could not be removed once it had folded. From 96000 to 44100
            // the design frequency is 21697.2, just under 22050.
            lowpass.design (0.492 * toRate, fromRate);
            lowpass.process (source.getReadPointer (c), input, length);
        }
        else
        {
            std::copy_n (source.getReadPointer (c), length, input);
        }

        auto* out = result->getWritePointer (c);
        // Starts at 1 so that the first output takes in one sample. `pushed` counts whole input
        // steps and `position` keeps the fraction. At a ratio of 2, output 50 has pushed = 101 and
        // position 0, so tap 99 reads line[200], which is input[0].
        double position = 1.0;
        std::size_t pushed = 0;
        for (int k = 0; k < produced; ++k)
        {
            while (position >= 1.0)
            {
                ++pushed;
                position -= 1.0;
            }
            if (k >= skip)
                out[k - skip] = bank.valueAt (line.data() + pushed, position);
            position += ratio;
        }
    }
    return result;
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    if (! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;
    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    const auto channels = source.getNumChannels();
    const auto length = source.getNumSamples();
    // Rounded up, unlike resampleWholeBuffer: 1000 frames from 44100 to 48000 give 1089.
    const auto outLength = juce::jmax (0, static_cast<int> (std::ceil (toRate / fromRate * length)));
    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    if (outLength == 0 || length == 0)
    {
        result->clear();
        return result;
    }

    juce::LagrangeInterpolator interpolator;
    for (int c = 0; c < channels; ++c)
    {
        // One interpolator serves all channels, so its memory of the previous channel's last
        // samples must be cleared first.
        interpolator.reset();
        // The last argument is the wrap-around length; at 0 the interpolator is fed silence if it
        // needs input past the end.
        interpolator.process (fromRate / toRate, source.getReadPointer (c), result->getWritePointer (c), outLength, length, 0);
    }
    return result;
}
} // namespace tulo
