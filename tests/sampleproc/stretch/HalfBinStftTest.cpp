/*
 * Pins down the sizes, the windows and the frame round trip of HalfBinStft. The first tests read
 * what configure derives from a frame length and a hop, with expected sizes taken from rateTable.
 * The later ones run frames through the cycle that passThrough shows: push each channel, advance
 * the input once, analyse, synthesise, peek the output, advance it once. The two advance calls
 * take no channel, so one position serves all channels and may move only after each channel has
 * had its turn.
 */
#include "sampleproc/stretch/HalfBinStft.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// In each row bands is half of fftSize: with band centres at k + ½ a real signal has no separate
// DC and Nyquist bins, so N/2 complex bands hold a whole frame. At 26040 Hz the frame of 3124 gets
// 4096 points, since 3072 would be too short.
struct RateSizes
{
    double rate;
    int frameLength, hop, fftSize, bands;
};

// Frame and hop as the stretcher takes them: 0.12 s and 0.03 s, truncated.
const RateSizes rateTable[] = {
    { 8000, 960, 240, 1024, 512 },
    { 11025, 1323, 330, 1536, 768 },
    { 22050, 2646, 661, 3072, 1536 },
    { 26040, 3124, 781, 4096, 2048 },
    { 32000, 3840, 960, 4096, 2048 },
    { 44100, 5292, 1323, 6144, 3072 },
    { 48000, 5760, 1440, 6144, 3072 },
    { 96000, 11520, 2880, 12288, 6144 },
};

TEST (HalfBinStft, frameSizesFollowTheSampleRate)
{
    for (const auto& row : rateTable)
    {
        // The round trip through float is exact for these whole-number rates, so truncation alone
        // decides the sizes: 26040 * 0.12 is 3124.8 and gives 3124, 22050 * 0.03 is 661.5 and
        // gives 661.
        const auto rate = static_cast<double> (static_cast<float> (row.rate));
        EXPECT_EQ (static_cast<int> (rate * 0.12), row.frameLength) << row.rate;
        EXPECT_EQ (static_cast<int> (rate * 0.03), row.hop) << row.rate;

        tulo::HalfBinStft stft;
        stft.configure (1, row.frameLength, row.hop);
        EXPECT_EQ (stft.getFftSize(), row.fftSize) << row.rate;
        EXPECT_EQ (stft.getNumBands(), row.bands) << row.rate;
    }
}

TEST (HalfBinStft, fastSizeIsNeverShorterThanTheFrame)
{
    for (int frame = 1; frame < 20000; frame += 37)
    {
        const auto n = tulo::HalfBinStft::fastFftSize (frame);
        EXPECT_GE (n, frame);
        // Dividing out the factors of 2 must leave 1, 3 or 5; a size of 1536 gives 768 and then 3.
        // The loop needs n to be at least 2, because a rest of 0 would stay even for ever.
        auto rest = n / 2;
        while (rest % 2 == 0)
            rest /= 2;
        EXPECT_TRUE (rest == 1 || rest == 3 || rest == 5) << frame << " -> " << n;
    }
}

TEST (HalfBinStft, kaiserWindowForFourFoldOverlap)
{
    EXPECT_NEAR (tulo::HalfBinStft::windowBeta (4.0), 5.73562, 1.0e-5);

    // In each pair the hop is exactly a quarter of the frame, so the window peaks at frame / 2 and
    // has the same height there at all three lengths.
    for (const auto& [frame, hop] : { std::pair { 3124, 781 }, std::pair { 5292, 1323 }, std::pair { 960, 240 } })
    {
        tulo::HalfBinStft stft;
        stft.configure (1, frame, hop);
        EXPECT_EQ (stft.getAnalysisPeak(), frame / 2);
        EXPECT_EQ (stft.getSynthesisPeak(), frame / 2);
        EXPECT_NEAR (stft.getAnalysisWindow()[frame / 2], 0.816129, 1.0e-5) << frame;
    }
}

TEST (HalfBinStft, squaredWindowSumsToOnePerHopResidue)
{
    for (const auto& row : rateTable)
    {
        tulo::HalfBinStft stft;
        stft.configure (1, row.frameLength, row.hop);
        const auto* w = stft.getSynthesisWindow();
        // Overlapping frames meet at window positions one hop apart, so each residue is summed on
        // its own. With 1323 and 330 the residues 0 to 2 take five window samples and the others
        // four, and both kinds must come to 1.
        for (int residue = 0; residue < row.hop; ++residue)
        {
            double sum = 0.0;
            for (int j = residue; j < row.frameLength; j += row.hop)
                sum += static_cast<double> (w[j]) * w[j];
            ASSERT_NEAR (sum, 1.0, 1.0e-5) << row.rate << " residue " << residue;
        }
    }
}

// Half the frame would be 661 and 1323 here, but the peak lies at 659 in the first case and at
// 1324 in the second. Code that needs the peak must therefore ask for it and not compute it from
// the frame length.
TEST (HalfBinStft, peaksAwayFromTheCentreWhenTheHopDoesNotDivideTheFrame)
{
    tulo::HalfBinStft at11025;
    at11025.configure (1, 1323, 330);
    EXPECT_EQ (at11025.getAnalysisPeak(), 659);
    tulo::HalfBinStft at22050;
    at22050.configure (1, 2646, 661);
    EXPECT_EQ (at22050.getAnalysisPeak(), 1324);
}

// Push a hop, analyse, synthesise unchanged, read a hop: the output is the input B − H
// samples later, once every output sample has all its frames.
std::vector<std::vector<float>> passThrough (tulo::HalfBinStft& stft, const std::vector<std::vector<float>>& input)
{
    const auto hop = stft.getHop();
    const auto channels = static_cast<int> (input.size());
    // Only whole hops are run: at 11025 Hz the 7938 samples are cut to 24 hops of 330, which is
    // 7920. The other channels must be at least as long as the first.
    const auto length = static_cast<int> (input[0].size()) / hop * hop;
    std::vector<std::vector<float>> output (input.size(), std::vector<float> (static_cast<size_t> (length)));
    for (int at = 0; at < length; at += hop)
    {
        for (int c = 0; c < channels; ++c)
            stft.pushInput (c, hop, input[static_cast<size_t> (c)].data() + at);
        stft.advanceInput (hop);
        for (int c = 0; c < channels; ++c)
            stft.analyseFrame (c, 0);
        for (int c = 0; c < channels; ++c)
            stft.synthesiseFrame (c);
        for (int c = 0; c < channels; ++c)
            stft.peekOutput (c, 0, hop, output[static_cast<size_t> (c)].data() + at);
        // The hop has to be read before this call, since offset 0 of peekOutput then means the
        // start of the next hop.
        stft.advanceOutput (hop);
    }
    return output;
}

TEST (HalfBinStft, unchangedFramesReconstructTheInput)
{
    for (const auto rate : { 8000.0, 11025.0, 22050.0, 26040.0, 44100.0 })
    {
        const auto frame = static_cast<int> (rate * 0.12);
        const auto hop = static_cast<int> (rate * 0.03);
        tulo::HalfBinStft stft;
        stft.configure (2, frame, hop);

        const auto length = 6 * frame;
        const std::vector<std::vector<float>> input { tulo::test::makeNoise (length, 0.5f, 1),
                                                      tulo::test::makeSine (997.0, rate, length, 0.7f) };
        const auto output = passThrough (stft, input);

        // The newest frame starts B − H samples before the hop just pushed, and the output is read
        // from that start. At 44100 Hz the delay is 5292 − 1323 = 3969 samples, and the comparison
        // begins one frame later, at 9261.
        const auto delay = frame - hop;
        const auto settled = delay + frame;
        float worst = 0.0f;
        for (size_t c = 0; c < 2; ++c)
            for (size_t t = static_cast<size_t> (settled); t < output[c].size(); ++t)
                worst = std::max (worst, std::abs (output[c][t] - input[c][t - static_cast<size_t> (delay)]));
        EXPECT_LT (worst, 2.0e-5f) << rate;

        // Before the first frames have all arrived the preload keeps the output bounded.
        EXPECT_LT (tulo::test::peak (output[0].data(), settled), 10.0f * tulo::test::peak (input[0].data(), length));
    }
}

TEST (HalfBinStft, positionsNoFrameHasReachedReadAsZero)
{
    tulo::HalfBinStft stft;
    stft.configure (1, 960, 240);
    // Filled with ones so that a peek that writes nothing fails the test.
    std::vector<float> read (960, 1.0f);
    stft.peekOutput (0, 0, 960, read.data());
    for (const auto v : read)
        ASSERT_EQ (v, 0.0f);

    const auto noise = tulo::test::makeNoise (240);
    stft.pushInput (0, 240, noise.data());
    stft.advanceInput (240);
    stft.analyseFrame (0, 0);
    // Moving on by a whole frame leaves its last sample behind, so the read must give zeros and
    // not remains of the frame.
    stft.advanceOutput (960);
    stft.peekOutput (0, 0, 960, read.data());
    for (const auto v : read)
        ASSERT_EQ (v, 0.0f);
}

TEST (HalfBinStft, framesAreRotatedToTheWindowPeak)
{
    // An impulse d samples before the peak is time −d of the transform: band k turns by
    // +2π(k + ½)d/N, the sign inversion of the wrapped half making it continuous.
    constexpr int frame = 960, hop = 240;
    tulo::HalfBinStft stft;
    stft.configure (1, frame, hop);
    const auto n = stft.getFftSize();
    const auto peak = stft.getAnalysisPeak();

    for (const auto d : { 0, 3, -5 })
    {
        stft.clear (0.1f);
        std::vector<float> input (frame + hop, 0.0f);
        // The frame at offset 0 is the last 960 samples pushed, so its sample 0 is input[240].
        // With the peak at 480 and d = 3 the impulse has index 477 in the frame and stands at
        // input[717].
        const auto index = peak - d;
        input[static_cast<size_t> (hop + index)] = 1.0f;
        stft.pushInput (0, frame + hop, input.data());
        stft.advanceInput (frame + hop);
        stft.analyseFrame (0, 0);

        const auto w = stft.getAnalysisWindow()[index];
        for (int k = 0; k < stft.getNumBands(); k += 37)
        {
            // For d = 3, k = 37 and N = 1024 the angle is 2π * 37.5 * 3 / 1024, about 0.69 rad. At
            // d = 0 it is 0 in all bands, which leaves the window value as a purely real spectrum.
            const auto angle = 2.0 * juce::MathConstants<double>::pi * (k + 0.5) * d / n;
            const auto& band = stft.getSpectrum (0)[k];
            ASSERT_NEAR (band.re, w * std::cos (angle), 1.0e-5) << d << " " << k;
            ASSERT_NEAR (band.im, w * std::sin (angle), 1.0e-5) << d << " " << k;
        }
    }
}

TEST (HalfBinStft, framesAllocateNothing)
{
    tulo::HalfBinStft stft;
    stft.configure (2, 5292, 1323);
    const auto noise = tulo::test::makeNoise (1323);
    std::vector<float> out (1323);

    // The counter starts after configure and after the test's own vectors exist, so only the frame
    // cycle is counted. Eight hops of 1323 samples fill two whole frames.
    tulo::test::AllocationCounter counter;
    for (int f = 0; f < 8; ++f)
    {
        for (int c = 0; c < 2; ++c)
            stft.pushInput (c, 1323, noise.data());
        stft.advanceInput (1323);
        for (int c = 0; c < 2; ++c)
        {
            stft.analyseFrame (c, 0);
            stft.analyseFrame (c, 1323);
        }
        for (int c = 0; c < 2; ++c)
            stft.synthesiseFrame (c);
        for (int c = 0; c < 2; ++c)
            stft.peekOutput (c, 0, 1323, out.data());
        stft.advanceOutput (1323);
    }
    stft.holdWeights();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace
