/*
 * Feeds about ten seconds of stereo noise per iteration through one export stage at a time: rate
 * conversion, output bus, or file writing. The three benchmarks share only the noise source and
 * the constants, so each cost stands alone. Each hands its frame count and rate to
 * reportRealTimeFraction.
 */
#include "RealTime.h"

#include "engine/convert/SampleRateConverter.h"
#include "engine/output/OutputBusState.h"
#include "project/document/ExportWavWriter.h"

#include <juce_events/juce_events.h>

#include <random>

// What only an export runs, part by part, each as the share of a core it takes for a stereo
// stream: the band-limited hold from the engine rate to 44.1 and 48 kHz in the export's blocks
// of 512 output frames, the main bus's output stage at the engine rate, and the WAV writer's
// conversion and writing of 24-bit frames.
namespace
{
constexpr double engineRate = 26040.0;
constexpr double secondsPerIteration = 10.0;
constexpr int exportBlock = 512;

// The fixed seed gives the same noise on every run. One generator fills the channels in turn, so
// left and right differ.
juce::AudioBuffer<float> stereoNoise (int length, float level)
{
    juce::AudioBuffer<float> buffer (2, length);
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-level, level);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, noise (generator));
    return buffer;
}

void exportHoldStereo (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    tulo::SampleRateConverter converter;
    converter.setMode (tulo::SampleRateConverter::Mode::bandLimitedHold);
    converter.prepare (engineRate, rate, 2, exportBlock);
    // The input must hold the most frames one block can ask for: 512 output frames span about 302
    // input frames at 44.1 kHz and 278 at 48 kHz, well within 1024.
    const auto input = stereoNoise (1024, 0.5f);
    juce::AudioBuffer<float> output (2, exportBlock);
    const auto totalOutput = static_cast<int> (rate * secondsPerIteration);

    for (auto _ : state)
    {
        // The count rounds up to whole blocks: 441,000 frames at 44.1 kHz take 862 calls. The
        // input needed is asked for anew before each call, as the rate ratio is not a whole
        // number.
        for (int done = 0; done < totalOutput; done += exportBlock)
            converter.process (input, converter.getInputNeeded (exportBlock), output, exportBlock, 3u);
        benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
    }
    tulo::bench::reportRealTimeFraction (state, rate * secondsPerIteration, rate);
}

void exportOutputStage (benchmark::State& state)
{
    tulo::OutputBusState bus;
    bus.prepare (engineRate);
    const auto source = stereoNoise (300, 0.7f);
    juce::AudioBuffer<float> block (2, source.getNumSamples());
    const tulo::OutputBusState::Switches switches;
    // 260,400 frames in blocks of 300 give exactly 868 blocks.
    const auto blocks = static_cast<int> (engineRate * secondsPerIteration) / source.getNumSamples();

    for (auto _ : state)
    {
        for (int i = 0; i < blocks; ++i)
        {
            // The bus works in place, so each block starts from a fresh copy; otherwise it would
            // process its own output again. The copy is part of the measured time.
            block.makeCopyOf (source, true);
            bus.process (block, switches);
        }
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }
    tulo::bench::reportRealTimeFraction (state, blocks * source.getNumSamples(), engineRate);
}

void exportWavWriting (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-wav", {});
    folder.createDirectory();
    constexpr double rate = 44100.0;
    const auto source = stereoNoise (exportBlock, 0.9f);
    // Rounds down here: 441,000 / 512 gives 861 blocks, and the 440,832 frames they hold are what
    // is reported.
    const auto blocks = static_cast<int> (rate * secondsPerIteration) / exportBlock;

    for (auto _ : state)
    {
        // A new writer opens the same file name in each iteration, so opening and discarding are
        // measured along with the writes.
        tulo::project::ExportWavWriter writer;
        if (! writer.open (folder.getChildFile ("out.wav"), rate, 24).ok)
        {
            // SkipWithError does not leave the loop by itself, hence the break; the folder is
            // still deleted below.
            state.SkipWithError ("could not open the file");
            break;
        }
        for (int i = 0; i < blocks; ++i)
            writer.write (source, 0, exportBlock);
        writer.discard();
    }
    folder.deleteRecursively();
    tulo::bench::reportRealTimeFraction (state, blocks * exportBlock, rate);
}
} // namespace

BENCHMARK (exportHoldStereo)->ArgName ("rate")->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);
BENCHMARK (exportOutputStage)->Unit (benchmark::kMillisecond);
BENCHMARK (exportWavWriting)->Unit (benchmark::kMillisecond);
