#include "sampleproc/stretch/ComplexFft.h"
#include "sampleproc/stretch/HalfBinRealFft.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Spectrum = std::vector<std::complex<double>>;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

Spectrum plainDft (const std::vector<float>& re, const std::vector<float>& im, double sign)
{
    const auto size = re.size();
    Spectrum result (size);
    for (size_t k = 0; k < size; ++k)
    {
        std::complex<double> sum;
        for (size_t j = 0; j < size; ++j)
        {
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

    const auto re = tulo::test::makeNoise (size, 1.0f, 7);
    const auto im = tulo::test::makeNoise (size, 1.0f, 8);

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
        EXPECT_LT (worst, tolerance (expected.size())) << "size " << size << (inverse ? " inverse" : " forward");
    }
}

INSTANTIATE_TEST_SUITE_P (PowersOfTwoThreesAndFives, ComplexFftSizes,
                          ::testing::Values (1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048,
                                             3, 6, 12, 24, 48, 96, 384, 1536, 3072,
                                             5, 10, 20, 40, 80, 320, 1280, 2560));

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
        for (int i = 0; i < n; ++i)
            sum += static_cast<double> (frame[static_cast<size_t> (i)]) * std::polar (1.0, -twoPi * (k + 0.5) * i / n);
        const auto& got = spectrum[static_cast<size_t> (k)];
        worst = std::max (worst, std::abs (sum - std::complex<double> (got.re, got.im)));
    }
    EXPECT_LT (worst, tolerance (static_cast<size_t> (n))) << "forward, N = " << n;

    // Any band values, not only those of a real frame: y[n] = 2·Re Σ X[k]·e^(+2πi(k + ½)n/N).
    const auto bandRe = tulo::test::makeNoise (bands, 1.0f, 4);
    const auto bandIm = tulo::test::makeNoise (bands, 1.0f, 5);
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
        worst = std::max (worst, std::abs (2.0 * sum.real() - output[static_cast<size_t> (i)]));
    }
    EXPECT_LT (worst, 2.0 * tolerance (static_cast<size_t> (n))) << "inverse, N = " << n;
}

INSTANTIATE_TEST_SUITE_P (StretchFrameSizes, HalfBinRealFftSizes, ::testing::Values (4, 16, 1024, 1536, 2560, 4096));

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
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_NEAR (back[i], frame[i] * n, 1.0e-4 * n) << i;
}
} // namespace
