/*
 * Sends test signals through the sample import and through the filters and resamplers it is built
 * on, and checks pitch, level, length, offset and bit depth of the result. The processor tests
 * choose which stages run with withOnly() or allOn() and convert through run(), which leaves its
 * input untouched so that the same signal can be used again. Switches and bit depth stay with a
 * processor between runs, but nothing of the sound may: several tests convert twice on one
 * processor. The ImportFilters tests call the filters and resamplers directly, where a caller has
 * to design, reset or delay-compensate them itself.
 */
#include "engine/import/SampleImportProcessor.h"
#include "engine/convert/BufferResampler.h"
#include "engine/convert/EllipticLowpass.h"
#include "engine/dsp/BitDepthTruncation.h"
#include "engine/import/AntiAliasFilter.h"
#include "engine/import/DcRemoval.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double fileRate = 44100.0;
constexpr double engineRate = 26040.0;

// All channels get the same signal, and sample 0 is exactly the offset, since the sine starts at
// phase 0.
juce::AudioBuffer<float> sine (int channels, int samples, double rate, double frequency, float level, float offset = 0.0f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, offset + level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    return buffer;
}

ImportResult run (SampleImportProcessor& processor, const juce::AudioBuffer<float>& input, double rate = fileRate)
{
    // The processor gets a buffer it may change. Callers reuse their input for a second run, so it
    // works on a copy.
    auto scratch = input;
    return processor.processImportedSample (scratch, rate);
}

// Compares bits, not values: 0.0 and -0.0 count as different, which makes this stricter than == on
// each sample.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** Whether every sample lies on the grid of the given depth. */
bool onGrid (const juce::AudioBuffer<float>& buffer, int bits)
{
    // At 12 bits there are 2048 steps to full scale: 0.25 gives 512 and lies on the grid, 0.0001
    // gives 0.2048 and does not. A coarser grid is part of a finer one, so 8-bit samples pass at
    // 12 bits too.
    const auto steps = (float) (1 << (bits - 1));
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto scaled = buffer.getSample (c, i) * steps;
            if (scaled != std::floor (scaled))
                return false;
        }
    return true;
}

InputStageSwitches withOnly (std::initializer_list<InputStageSwitch> on, bool dc = true)
{
    InputStageSwitches switches;
    // All flags are cleared first, the master inputStage included, so an empty list means master
    // off. DC removal is not one of the flags and stays on unless the caller says otherwise.
    switches.flags.fill (false);
    for (auto which : on)
        switches[which] = true;
    switches.dcRemovalEnabled = dc;
    return switches;
}

InputStageSwitches allOn()
{
    InputStageSwitches switches;
    // Includes phase inversion, which a new processor leaves off.
    switches.flags.fill (true);
    return switches;
}
} // namespace

TEST (SampleImportProcessor, ANewProcessorConvertsTo26040HzAt12BitsWithEveryStageButPhaseInversion)
{
    const auto processor = makeSampleImportProcessor();
    EXPECT_EQ (processor->getTargetRate(), engineRate);
    EXPECT_EQ (processor->getBitDepth(), 12);
    EXPECT_FALSE (processor->getSkipAnalogStage());

    const auto& switches = processor->getSwitches();
    EXPECT_TRUE (switches.dcRemovalEnabled);
    for (int i = 0; i < numInputStageSwitches; ++i)
        EXPECT_EQ (switches.flags[(size_t) i], static_cast<InputStageSwitch> (i) != InputStageSwitch::phaseInversion) << i;
}

TEST (SampleImportProcessor, ASineKeepsItsPitchLevelAndLengthAtTheEngineRate)
{
    auto processor = makeSampleImportProcessor();
    const auto input = sine (2, 44100, fileRate, 1000.0, 0.5f);
    const auto result = run (*processor, input);

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.sourceRate, fileRate);
    EXPECT_EQ (result.outputRate, engineRate);
    EXPECT_EQ (result.sourceBitDepth, 32);
    EXPECT_EQ (result.bitDepth, 12);
    ASSERT_EQ (result.buffer->getNumChannels(), 2);
    ASSERT_EQ (result.buffer->getNumSamples(), (int) std::ceil (44100 * engineRate / fileRate));

    for (int c = 0; c < 2; ++c)
    {
        // Skips the start, where the filters are still settling. The span ends at sample 22,000 of
        // 26,040, clear of the end as well.
        const auto* samples = result.buffer->getReadPointer (c) + 2000;
        const auto span = 20000;
        EXPECT_NEAR (dominantFrequency (samples, span, engineRate), 1000.0, 0.5);
        EXPECT_NEAR (toDecibels ((float) toneAmplitude (samples, span, engineRate, 1000.0)), toDecibels (0.5f), 0.3);
    }
    // A 1 kHz sine at level 0.5 moves by at most 0.5 * 2 pi * 1000 / 26040, about 0.12, per
    // sample. Anything over 0.15 is a jump that the tone cannot have made.
    EXPECT_LT (maxStep (result.buffer->getReadPointer (0) + 100, 25000), 0.15f) << "no clicks";
}

TEST (SampleImportProcessor, RerunsAreBitIdentical)
{
    auto processor = makeSampleImportProcessor();
    const auto input = sine (2, 30000, fileRate, 440.0, 0.9f, 0.05f);
    const auto first = run (*processor, input);
    // Another channel count, length and rate, so that any state kept from this run would show in
    // the next. The noise and dither switches are on by default, so those stages have to begin
    // alike in each run too.
    const auto other = run (*processor, sine (1, 5000, 48000.0, 100.0, 0.3f), 48000.0);
    const auto second = run (*processor, input);

    ASSERT_TRUE (first.ok && other.ok && second.ok);
    EXPECT_TRUE (sameSamples (*first.buffer, *second.buffer)) << "a run in between leaves nothing behind";
}

TEST (SampleImportProcessor, WithTheMasterSwitchOffOnlyDcRemovalResamplingAndTruncationApply)
{
    const auto input = sine (2, 20000, fileRate, 700.0, 0.8f, 0.1f);

    for (const auto dc : { true, false })
    {
        SCOPED_TRACE (dc);
        auto processor = makeSampleImportProcessor();
        // The other switches stay on, to show that without the master they have no effect.
        auto switches = allOn();
        switches[InputStageSwitch::inputStage] = false;
        switches.dcRemovalEnabled = dc;
        processor->setSwitches (switches);

        // The expected result is built from the same parts in the order of the processor: offset
        // out at the file rate, then resampling, then truncation. The comparison is by bits, so
        // another order would fail it.
        auto expected = input;
        dcRemoval::Filters filters;
        if (dc)
            dcRemoval::apply (filters, expected, fileRate);
        auto resampled = resampleBufferAntiAliased (expected, fileRate, engineRate);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < resampled->getNumSamples(); ++i)
                resampled->setSample (c, i, truncateToBitDepth (resampled->getSample (c, i), 12));

        const auto result = run (*processor, input);
        ASSERT_TRUE (result.ok);
        EXPECT_TRUE (sameSamples (*result.buffer, *resampled));

        double sum = 0.0;
        // 8000 samples hold about 215 periods of the 700 Hz tone, which cancel out in the mean.
        // What is left is the offset: near 0.1 without DC removal, near 0 with it.
        for (int i = 2000; i < 10000; ++i)
            sum += result.buffer->getSample (0, i);
        EXPECT_EQ (std::abs (sum / 8000.0) < 0.01, dc) << "the offset goes only with DC removal";
    }
}

TEST (SampleImportProcessor, QuantisationFollowsTheDepthAndTheConverterSwitches)
{
    const auto input = sine (2, 20000, fileRate, 300.0, 0.7f);
    using S = InputStageSwitch;

    struct Case
    {
        const char* name;
        InputStageSwitches switches;
        int bits;
        int grid; // the depth every sample lies on, 0 when it lies on none
    };
    // The converter switches count at 12 bits with the master on, where they move samples off the
    // grid. At 8 bits, or with the master off, plain truncation applies and the samples lie on the
    // grid; at 16 bits there is no grid at all.
    const Case cases[] = {
        { "12 bits, converter model", withOnly ({ S::inputStage, S::dacInl, S::carryGlitch, S::comparatorDither, S::settling }), 12, 0 },
        { "12 bits, no converter switch", withOnly ({ S::inputStage }), 12, 12 },
        { "8 bits with converter switches", withOnly ({ S::inputStage, S::dacInl, S::carryGlitch, S::comparatorDither, S::settling }), 8, 8 },
        { "master off at 8 bits", withOnly ({ S::dacInl }), 8, 8 },
        { "16 bits, converter switches on", withOnly ({ S::inputStage, S::dacInl, S::comparatorDither }), 16, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeSampleImportProcessor();
        processor->setSwitches (c.switches);
        processor->setBitDepth (c.bits);
        const auto result = run (*processor, input);
        ASSERT_TRUE (result.ok);
        EXPECT_EQ (result.bitDepth, c.bits);
        if (c.grid > 0)
            EXPECT_TRUE (onGrid (*result.buffer, c.grid));
        else
            EXPECT_FALSE (onGrid (*result.buffer, 12));
    }

    // At 16 bits and more nothing quantises: the converter switches change nothing.
    auto withConverter = makeSampleImportProcessor();
    auto without = makeSampleImportProcessor();
    withConverter->setSwitches (withOnly ({ S::inputStage, S::dacInl, S::carryGlitch, S::comparatorDither, S::settling }));
    without->setSwitches (withOnly ({ S::inputStage }));
    for (auto* p : { withConverter.get(), without.get() })
        p->setBitDepth (16);
    // Resampled floats fall between the steps of 1/32768 unless something rounds them, so a result
    // off the 16-bit grid shows that 24 bits leaves them alone.
    auto master = makeSampleImportProcessor();
    master->setSwitches (withOnly ({}));
    master->setBitDepth (24);
    EXPECT_TRUE (sameSamples (*run (*withConverter, input).buffer, *run (*without, input).buffer));
    EXPECT_FALSE (onGrid (*run (*master, input).buffer, 16));
}

TEST (SampleImportProcessor, FullScaleTruncatesTo12BitsAsTheConverterWould)
{
    auto processor = makeSampleImportProcessor();
    // No stage, no DC removal and, at the engine rate, no resampling: the four values reach the
    // truncation as they are.
    processor->setSwitches (withOnly ({}, false));

    juce::AudioBuffer<float> input (1, 4);
    input.setSample (0, 0, 1.0f);
    input.setSample (0, 1, -1.0f);
    input.setSample (0, 2, 0.0001f);
    input.setSample (0, 3, -0.0001f);

    const auto result = run (*processor, input, engineRate);
    ASSERT_TRUE (result.ok);
    ASSERT_EQ (result.buffer->getNumSamples(), 4) << "a buffer at the engine rate is copied";
    // A 12-bit step is 16 units of 1/32768. Full scale is limited to 32767 and rounds down to 2047
    // * 16 = 32752; -0.0001 is about -3.3 units and rounds down to -16, while 0.0001 goes to 0.
    EXPECT_EQ (result.buffer->getSample (0, 0), 32752.0f / 32768.0f);
    EXPECT_EQ (result.buffer->getSample (0, 1), -1.0f);
    EXPECT_EQ (result.buffer->getSample (0, 2), 0.0f);
    EXPECT_EQ (result.buffer->getSample (0, 3), -16.0f / 32768.0f) << "negative values move down";
}

TEST (SampleImportProcessor, SkippingTheAnalogStageChangesOnlyThatStage)
{
    using S = InputStageSwitch;
    const auto input = sine (1, 8000, fileRate, 500.0, 0.5f);
    auto analogOnly = makeSampleImportProcessor();
    analogOnly->setSwitches (withOnly ({ S::inputStage, S::preampNoise, S::slew }, false));
    // At 24 bits no quantisation blurs the comparison, so a difference can come from the analog
    // stage alone.
    analogOnly->setBitDepth (24);

    auto masterOff = makeSampleImportProcessor();
    masterOff->setSwitches (withOnly ({}, false));
    masterOff->setBitDepth (24);

    const auto withStage = run (*analogOnly, input);
    // Set on a processor that has already run: the setting must take hold at the next run, without
    // a new processor.
    analogOnly->setSkipAnalogStage (true);
    const auto skipped = run (*analogOnly, input);
    EXPECT_FALSE (sameSamples (*withStage.buffer, *skipped.buffer)) << "the preamplifier's noise is heard";
    EXPECT_TRUE (sameSamples (*skipped.buffer, *run (*masterOff, input).buffer));
}

TEST (SampleImportProcessor, ThreeChannelsShareTheSecondConverterSlot)
{
    using S = InputStageSwitch;
    auto processor = makeSampleImportProcessor();
    processor->setSwitches (withOnly ({ S::inputStage, S::carryGlitch, S::settling }, false));
    auto input = sine (3, 6000, engineRate, 400.0, 0.6f);
    const auto result = run (*processor, input, engineRate);
    ASSERT_TRUE (result.ok);
    ASSERT_EQ (result.buffer->getNumChannels(), 3);
    // Channel 0 is left out, as it has a slot of its own. Channels 1 and 2 agree from the first
    // sample on only if the shared slot starts afresh for each of them.
    for (int i = 0; i < 6000; ++i)
        ASSERT_EQ (result.buffer->getSample (1, i), result.buffer->getSample (2, i)) << "same input, same slot, same start";
}

TEST (SampleImportProcessor, ARateThatIsNotPositiveFailsTheRun)
{
    auto processor = makeSampleImportProcessor();
    const auto result = run (*processor, sine (1, 100, fileRate, 100.0, 0.5f), 0.0);
    // A failed run returns no buffer, so callers have to look at ok before they use it.
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.buffer, nullptr);
    EXPECT_EQ (result.error, "Anti-aliased downsample to the SP-1200 rate failed");
}

TEST (ImportFilters, AntiAliasFilterPassesTheBandAndStopsAbove)
{
    AntiAliasFilter filter;
    EXPECT_FALSE (filter.isDesigned());
    filter.design (fileRate, 15000.0);
    ASSERT_TRUE (filter.isDesigned());

    // Each entry is a frequency with the lowest and highest gain allowed. The design frequency is
    // 15 kHz: 1 and 12 kHz have to pass nearly unchanged, 19 kHz has to be at least 50 dB down.
    // The -400 only keeps the lower check from ever mattering there.
    for (const auto& [frequency, lowDb, highDb] : { std::tuple { 1000.0, -0.2, 0.2 }, std::tuple { 12000.0, -0.6, 0.6 },
                                                    std::tuple { 19000.0, -400.0, -50.0 } })
    {
        SCOPED_TRACE (frequency);
        auto buffer = sine (2, 20000, fileRate, frequency, 0.5f);
        // One filter serves all three tones; without the reset the end of one would ring into the
        // start of the next.
        filter.reset();
        filter.process (buffer);
        for (int c = 0; c < 2; ++c)
        {
            const auto gainDb = toDecibels ((float) toneAmplitude (buffer.getReadPointer (c) + 5000, 15000, fileRate, frequency) / 0.5f);
            EXPECT_GT (gainDb, lowDb);
            EXPECT_LT (gainDb, highDb);
        }
    }
}

TEST (ImportFilters, DcRemovalTakesTheOffsetAndKeepsTheTone)
{
    dcRemoval::Filters filters;
    // Three channels, although the filters serve two: the third has to come out untouched, offset
    // included.
    auto buffer = sine (3, 44100, fileRate, 200.0, 0.4f, 0.25f);
    dcRemoval::apply (filters, buffer, fileRate);

    for (int c = 0; c < 2; ++c)
    {
        double sum = 0.0;
        // The filter needs time to let go of the offset, so the first 10,000 samples, about 0.23
        // s, are not counted.
        for (int i = 10000; i < 34100; ++i)
            sum += buffer.getSample (c, i);
        EXPECT_NEAR (sum / 24100.0, 0.0, 0.002);
        EXPECT_NEAR (toneAmplitude (buffer.getReadPointer (c) + 10000, 24100, fileRate, 200.0), 0.4, 0.004);
    }
    EXPECT_EQ (buffer.getSample (2, 100), sine (1, 101, fileRate, 200.0, 0.4f, 0.25f).getSample (0, 100)) << "only two channels";
}

TEST (ImportFilters, ResamplersKeepPitchAndTheAntiAliasedOneStopsFoldback)
{
    const auto tone = sine (1, 44100, fileRate, 1000.0, 0.5f);
    for (const auto& [from, to] : { std::pair { fileRate, engineRate }, std::pair { engineRate, 48000.0 } })
    {
        SCOPED_TRACE (to);
        const auto input = sine (1, (int) from, from, 1000.0, 0.5f);
        // Elements of an initializer list are const and a unique_ptr cannot be moved out of one,
        // so the raw pointers are listed and owned again inside the loop.
        for (const auto* resampled : { resampleBufferAntiAliased (input, from, to).release(), resampleBuffer (input, from, to).release() })
        {
            const std::unique_ptr<const juce::AudioBuffer<float>> owned (resampled);
            ASSERT_NE (owned, nullptr);
            // The input is one second long, so the output has as many samples as its rate: 26,040
            // on the way down, 48,000 on the way up.
            EXPECT_EQ (owned->getNumSamples(), (int) std::ceil (from * to / from));
            EXPECT_NEAR (dominantFrequency (owned->getReadPointer (0) + 1000, 16000, to), 1000.0, 0.5);
            EXPECT_NEAR (toneAmplitude (owned->getReadPointer (0) + 1000, 16000, to, 1000.0), 0.5, 0.01);
        }
    }

    // 15 kHz is above the new Nyquist: without the low-pass it would fold back to 11,040 Hz.
    const auto high = sine (1, 44100, fileRate, 15000.0, 0.5f);
    const auto filtered = resampleBufferAntiAliased (high, fileRate, engineRate);
    EXPECT_LT (toDecibels (rms (*filtered, 0, 1000, 20000)), -70.0f);
    EXPECT_GT (toDecibels (rms (*resampleBuffer (high, fileRate, engineRate), 0, 1000, 20000)), -20.0f) << "the plain one aliases";

    // A rate of zero or below, on either side, gives no buffer.
    EXPECT_EQ (resampleBufferAntiAliased (tone, 0.0, engineRate), nullptr);
    EXPECT_EQ (resampleBuffer (tone, fileRate, -1.0), nullptr);
    // Rates 0.05 Hz apart count as equal: the input comes back bit for bit, without passing the
    // low-pass.
    EXPECT_TRUE (sameSamples (*resampleBufferAntiAliased (tone, fileRate, fileRate + 0.05), tone));
    EXPECT_TRUE (sameSamples (*resampleBuffer (tone, fileRate, fileRate), tone));
}

TEST (ImportFilters, TheAntiAliasedResamplerIsAsCleanAsTheFrameworksWindowedSinc)
{
    // The same chain written with the framework's interpolator: low-pass, 100 samples of
    // delay taken out, silence past the end. Each output is measured by what is left after
    // the best-fitting 3 kHz sine is taken away.
    const auto input = sine (1, 20000, fileRate, 3000.0, 0.5f, 0.0f);
    const auto ratio = fileRate / engineRate;
    const auto outLength = (int) std::ceil (20000 * engineRate / fileRate);
    // The delay is 100 samples at the file rate. With a ratio of about 1.69 that is 59.05 output
    // samples, rounded up to 60, and the reference is read from there on.
    const auto skip = (int) std::ceil (100.0 / ratio);

    // The zeros at the end are the silence that the interpolator reads past the last input sample.
    std::vector<float> filtered (20000 + 104, 0.0f);
    EllipticLowpass lowpass;
    lowpass.design (0.492 * engineRate, fileRate);
    lowpass.process (input.getReadPointer (0), filtered.data(), 20000);
    std::vector<float> reference ((size_t) (outLength + skip));
    juce::WindowedSincInterpolator interpolator;
    interpolator.process (ratio, filtered.data(), reference.data(), outLength + skip, (int) filtered.size(), 0);

    // Fits a * sin + b * cos to the samples by least squares and returns the rms of the rest.
    // Level and phase are free in the fit, so a small delay or gain difference between the two
    // resamplers does not count; distortion, noise and aliasing do.
    const auto residual = [] (const float* samples, int n)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * 3000.0 / engineRate;
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto s = std::sin (w * i), c = std::cos (w * i);
            ss += s * s, sc += s * c, cc += c * c, ys += samples[i] * s, yc += samples[i] * c;
        }
        const auto det = ss * cc - sc * sc;
        const auto a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double error = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto e = samples[i] - (a * std::sin (w * i) + b * std::cos (w * i));
            error += e * e;
        }
        return std::sqrt (error / n);
    };

    const auto ours = resampleBufferAntiAliased (input, fileRate, engineRate);
    ASSERT_EQ (ours->getNumSamples(), outLength);
    // Both are measured over 6000 samples from output sample 2000, away from the start and the end
    // of the tone.
    const auto ourResidual = residual (ours->getReadPointer (0) + 2000, 6000);
    const auto theirResidual = residual (reference.data() + skip + 2000, 6000);
    EXPECT_LT (ourResidual, 1.0e-3);
    EXPECT_LE (ourResidual, theirResidual * 1.05) << ourResidual << " against " << theirResidual;
}

TEST (SampleImportProcessor, NonFiniteInputBecomesSilenceBeforeAnyStage)
{
    // Each switch set on its own too: DC removal alone is what spread a NaN over everything.
    InputStageSwitches dcOnly;
    dcOnly.flags.fill (false);
    for (const auto& switches : { InputStageSwitches {}, dcOnly })
    {
        auto processor = makeSampleImportProcessor();
        processor->setSwitches (switches);
        const auto clean = sine (2, 20000, fileRate, 500.0, 0.5f);
        auto spoiled = clean;
        // One bad value in the first channel and two in the second: the count of 3 covers the
        // whole buffer, not one channel.
        spoiled.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        spoiled.setSample (1, 9000, std::numeric_limits<float>::infinity());
        spoiled.setSample (1, 15000, -std::numeric_limits<float>::infinity());

        const auto expected = run (*processor, clean);
        const auto result = run (*processor, spoiled);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.nonFiniteReplaced, 3);
        EXPECT_EQ (expected.nonFiniteReplaced, 0);
        for (int c = 0; c < 2; ++c)
        {
            // A channel that was silenced as a whole would fail here. Losing one or two samples
            // may change the rms by no more than 2 %.
            EXPECT_GT (peak (*result.buffer, c), 0.3f);
            EXPECT_NEAR (rms (*result.buffer, c), rms (*expected.buffer, c), 0.02f * rms (*expected.buffer, c));
            for (int i = 0; i < result.buffer->getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (result.buffer->getSample (c, i))) << c << ", " << i;
        }
    }
}
