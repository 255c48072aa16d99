/*
 * Compares two fast transforms with slow sums in double precision, then pins the exact output bits
 * of the real one. The complex transform works in place on separate real and imaginary arrays; the
 * half-bin transform turns n real samples into n / 2 complex bands and back. Each object is
 * configured for a size before it is used. Inverses are not divided by the size, so a forward and
 * inverse pass returns the half-bin input multiplied by n.
 */
#include "sampleproc/stretch/ComplexFft.h"
#include "sampleproc/stretch/HalfBinRealFft.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace
{
using Spectrum = std::vector<std::complex<double>>;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// The reference, summed straight from the definition in quadratic time. A sign of -1 gives the
// forward transform and +1 the inverse, with no scaling in either. Both inputs must have the same
// length.
Spectrum plainDft (const std::vector<float>& re, const std::vector<float>& im, double sign)
{
    const auto size = re.size();
    Spectrum result (size);
    for (size_t k = 0; k < size; ++k)
    {
        std::complex<double> sum;
        for (size_t j = 0; j < size; ++j)
        {
            // Whole turns are removed in integers before the angle is computed, so large products
            // lose no precision. For size 8, j = 5 and k = 7 give 35 % 8 = 3, which is 3/8 of a
            // turn.
            const auto angle = sign * twoPi * static_cast<double> ((j * k) % size) / static_cast<double> (size);
            sum += std::complex<double> (re[j], im[j]) * std::polar (1.0, angle);
        }
        result[k] = sum;
    }
    return result;
}

// Float rounding grows with the size's logarithm and the spectrum's magnitude.
double tolerance (size_t size) { return 2.0e-6 * std::sqrt (static_cast<double> (size)) * (std::log2 (static_cast<double> (size)) + 2.0); }

class ComplexFftSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (ComplexFftSizes, forwardAndInverseEqualAPlainDft)
{
    const auto size = GetParam();
    ASSERT_TRUE (tulo::ComplexFft::isSupportedSize (size));
    tulo::ComplexFft fft;
    fft.configure (size);

    // Different seeds keep the two parts unrelated, so mixing them up would show.
    const auto re = tulo::test::makeNoise (size, 1.0f, 7);
    const auto im = tulo::test::makeNoise (size, 1.0f, 8);

    // Each direction starts from fresh copies because the transform overwrites its input, and the
    // reference still needs the original.
    for (const bool inverse : { false, true })
    {
        auto outRe = re;
        auto outIm = im;
        if (inverse)
            fft.inverse (outRe.data(), outIm.data());
        else
            fft.forward (outRe.data(), outIm.data());

        const auto expected = plainDft (re, im, inverse ? 1.0 : -1.0);
        double worst = 0.0;
        for (size_t k = 0; k < expected.size(); ++k)
            worst = std::max (worst, std::abs (expected[k] - std::complex<double> (outRe[k], outIm[k])));
        // For size 1024 the limit is 2e-6 · 32 · 12, about 7.7e-4. For size 1 the logarithm is 0,
        // and the added 2 keeps the limit above zero.
        EXPECT_LT (worst, tolerance (expected.size())) << "size " << size << (inverse ? " inverse" : " forward");
    }
}

// The rows are powers of two alone, then times 3, then times 5, starting from the bare factors 1,
// 3 and 5.
INSTANTIATE_TEST_SUITE_P (PowersOfTwoThreesAndFives, ComplexFftSizes,
                          ::testing::Values (1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048,
                                             3, 6, 12, 24, 48, 96, 384, 1536, 3072,
                                             5, 10, 20, 40, 80, 320, 1280, 2560));

// One factor of 3 or 5 is the most a size may have: 9, 15, 25 and 45 are refused although they
// contain no other primes. 14 and 3584 (512 · 7) fail on the 7, and zero and negative sizes are
// refused as well.
TEST (ComplexFft, refusesSizesWithOtherFactors)
{
    for (const auto size : { 0, -4, 7, 9, 14, 15, 25, 45, 3584 })
        EXPECT_FALSE (tulo::ComplexFft::isSupportedSize (size)) << size;
}

// The half-bin transform against its definition, in double.
class HalfBinRealFftSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (HalfBinRealFftSizes, forwardAndInverseMatchTheHalfBinSums)
{
    const auto n = GetParam();
    // Half the bands are enough for a real frame: band n - 1 - k is the complex conjugate of band
    // k.
    const auto bands = n / 2;
    tulo::HalfBinRealFft fft;
    fft.configure (n);
    ASSERT_EQ (fft.getNumBands(), bands);

    const auto frame = tulo::test::makeNoise (n, 1.0f, 3);
    std::vector<tulo::ComplexFloat> spectrum (static_cast<size_t> (bands));
    fft.forward (frame.data(), spectrum.data());

    double worst = 0.0;
    for (int k = 0; k < bands; ++k)
    {
        std::complex<double> sum;
        // The added 0.5 puts each band midway between two ordinary DFT bins, so no band sits at
        // zero frequency.
        for (int i = 0; i < n; ++i)
            sum += static_cast<double> (frame[static_cast<size_t> (i)]) * std::polar (1.0, -twoPi * (k + 0.5) * i / n);
        const auto& got = spectrum[static_cast<size_t> (k)];
        worst = std::max (worst, std::abs (sum - std::complex<double> (got.re, got.im)));
    }
    EXPECT_LT (worst, tolerance (static_cast<size_t> (n))) << "forward, N = " << n;

    // Any band values, not only those of a real frame: y[n] = 2·Re Σ X[k]·e^(+2πi(k + ½)n/N).
    const auto bandRe = tulo::test::makeNoise (bands, 1.0f, 4);
    const auto bandIm = tulo::test::makeNoise (bands, 1.0f, 5);
    // Replaces the forward result, so the inverse is checked on its own and an error in the
    // forward pass cannot hide one here.
    for (int k = 0; k < bands; ++k)
        spectrum[static_cast<size_t> (k)] = { bandRe[static_cast<size_t> (k)], bandIm[static_cast<size_t> (k)] };
    std::vector<float> output (static_cast<size_t> (n));
    fft.inverse (spectrum.data(), output.data());

    worst = 0.0;
    for (int i = 0; i < n; ++i)
    {
        std::complex<double> sum;
        for (int k = 0; k < bands; ++k)
            sum += std::complex<double> (bandRe[static_cast<size_t> (k)], bandIm[static_cast<size_t> (k)])
                   * std::polar (1.0, twoPi * (k + 0.5) * i / n);
        // Twice the real part stands for the missing upper half, whose conjugate terms double the
        // real parts and cancel the imaginary ones.
        worst = std::max (worst, std::abs (2.0 * sum.real() - output[static_cast<size_t> (i)]));
    }
    // The limit is doubled because the output is twice the real part of the sum, and so is its
    // rounding error.
    EXPECT_LT (worst, 2.0 * tolerance (static_cast<size_t> (n))) << "inverse, N = " << n;
}

INSTANTIATE_TEST_SUITE_P (StretchFrameSizes, HalfBinRealFftSizes, ::testing::Values (4, 16, 1024, 1536, 2560, 4096, 5120));

TEST (HalfBinRealFft, forwardThenInverseScalesByN)
{
    constexpr int n = 3072;
    tulo::HalfBinRealFft fft;
    fft.configure (n);
    const auto frame = tulo::test::makeNoise (n, 1.0f, 9);
    std::vector<tulo::ComplexFloat> spectrum (n / 2);
    std::vector<float> back (n);
    fft.forward (frame.data(), spectrum.data());
    fft.inverse (spectrum.data(), back.data());
    // The allowance grows with n like the values themselves: 1e-4 · 3072 is about 0.31 on samples
    // scaled up by 3072. ASSERT stops at the first bad sample instead of printing thousands.
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_NEAR (back[i], frame[i] * n, 1.0e-4 * n) << i;
}

// The transform at every frame length the stretcher uses, on a table of signals, forward and
// back, hashed bit for bit: a faster arrangement of the passes must do exactly the arithmetic
// it replaces, so stretched sounds stay as they were. When the arithmetic is changed on
// purpose, the new hashes are the ones the failing test prints.
std::vector<float> halfBinTestSignal (int kind, int n)
{
    switch (kind)
    {
        case 0:
            return tulo::test::makeNoise (n, 1.0f, 11);
        case 1:
            return tulo::test::makeSine (1234.5, 48000.0, n, 0.5f, 0.3);
        case 2:
        {
            // The impulse sits at index 1 because at index 0 each band would simply be 1. One
            // sample later, band k gets its own phase of -2π(k + ½) / n.
            std::vector<float> impulse (static_cast<size_t> (n), 0.0f);
            impulse[1] = 1.0f;
            return impulse;
        }
        // Reached by kind 3. A constant does not collapse into a single band here, since the bands
        // lie half a bin off zero.
        default:
            return std::vector<float> (static_cast<size_t> (n), 0.25f);
    }
}

TEST (HalfBinRealFft, givesTheSameBitsAsBeforeAtEveryStretchFrameLength)
{
    struct Case
    {
        int n;
        std::uint64_t forwardHash, inverseHash;
    };
    const Case cases[] = {
        { 3072, 0xb9bda6a0dd3fa327ull, 0x0586a590d3a6d2a4ull },
        { 4096, 0x3f9406c063b0e6b8ull, 0xda72d6c4b1989ef1ull },
        { 5120, 0x400ac7d1f17e4df1ull, 0x6ad6886bcc604d8cull },
        { 6144, 0x2769ce2e87e01800ull, 0x71aaa89035688ac7ull },
        { 8192, 0xab2d922704eda24cull, 0x60a604c16e5e50c5ull },
        { 12288, 0x502a9ec73932593full, 0x9e72675e071cafdbull },
    };

    for (const auto& c : cases)
    {
        tulo::HalfBinRealFft fft;
        fft.configure (c.n);
        std::vector<tulo::ComplexFloat> spectrum (static_cast<size_t> (c.n / 2));
        std::vector<float> back (static_cast<size_t> (c.n));
        // One running hash per direction covers all four signals, so a mismatch names the frame
        // length but not the signal. The order of the signals is part of the hash.
        XXH64_state_t* forwardState = XXH64_createState();
        XXH64_state_t* inverseState = XXH64_createState();
        XXH64_reset (forwardState, 0);
        XXH64_reset (inverseState, 0);
        for (int kind = 0; kind < 4; ++kind)
        {
            const auto frame = halfBinTestSignal (kind, c.n);
            fft.forward (frame.data(), spectrum.data());
            // Taken before the inverse runs, so nothing the inverse might do to the spectrum can
            // enter the forward hash. Raw bytes are hashed, so even 0.0 and -0.0 count as
            // different.
            XXH64_update (forwardState, spectrum.data(), spectrum.size() * sizeof (tulo::ComplexFloat));
            // The inverse works on the spectrum just computed, so a change in the forward pass can
            // alter both hashes. Look at the forward mismatch first.
            fft.inverse (spectrum.data(), back.data());
            XXH64_update (inverseState, back.data(), back.size() * sizeof (float));
        }
        // The digests must be read before the states are freed, and the states are allocated anew
        // for each frame length.
        const auto forwardHash = XXH64_digest (forwardState);
        const auto inverseHash = XXH64_digest (inverseState);
        XXH64_freeState (forwardState);
        XXH64_freeState (inverseState);
        // The switch to hexadecimal comes after N, so N is printed in decimal and only the hash in
        // hex, ready to be copied into the table.
        EXPECT_EQ (forwardHash, c.forwardHash) << "forward, N = " << c.n << std::hex << ", hash 0x" << forwardHash;
        EXPECT_EQ (inverseHash, c.inverseHash) << "inverse, N = " << c.n << std::hex << ", hash 0x" << inverseHash;
    }
}
} // namespace
