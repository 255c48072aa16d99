#include "RealTime.h"

#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "sampleproc/DecoderPool.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/FfmpegInput.h"
#include "sampleproc/MediaFixtures.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// FFmpeg's decodes in the decoder process beside the same decodes in the program, by wall
// clock (the decoder's CPU is another process's). A pad load's read of a minute of AAC in M4A
// ("ratio": the decoder process's median over the program's, three rounds of loads in turn);
// and a library scan of 500 short M4As by the library's import service, from the folder's
// import until every file is analysed, beside the same scan with its decodes in the program
// (the scan's wall, less the 500 decodes through the decoder process, plus the same 500 in
// the program: each measured in the same round), medians of three rounds.

namespace
{
constexpr int m4aRate = 44100;
constexpr int minuteFrames = 60 * m4aRate;
constexpr int loadsPerRound = 3;
constexpr int scanFiles = 500;

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** The program's own decode of the file, as it ran before the decoder process: the same input
    and loop, on this thread. */
std::unique_ptr<juce::AudioBuffer<float>> decodeInProcess (const juce::File& file)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    {
        tulo::FfmpegInput input;
        if (input.openDescriptor (descriptor, file.getFileName().toRawUTF8()) == 0)
            buffer = std::move (tulo::ffmpegDecode::decodeStream (input.context(), tulo::SampleCache::maxSampleSeconds).buffer);
    }
    ::close (descriptor);
    return buffer;
}

void padLoadOfAMinuteOfM4aInTheDecoderBesideInProcess (benchmark::State& state)
{
    const tulo::test::MediaFolder media;
    const auto file = media.file ("minute.m4a");
    if (! tulo::test::writeEncodedSine (file, "aac", "ipod", minuteFrames, m4aRate))
    {
        state.SkipWithError ("FFmpeg's AAC encoder is missing");
        return;
    }
    // Held as the engine holds it, so the decoder process is kept between loads.
    const tulo::DecoderPool::Use decoders;
    tulo::SampleCache cache;
    auto ok = true;
    const auto padLoad = [&]
    {
        const auto begin = tulo::bench::wallSeconds();
        const auto decoded = tulo::sampleFileDecoder::decode (file, cache.getFormatManager(), tulo::SampleCache::maxSampleSeconds);
        ok = ok && decoded.buffer != nullptr && decoded.buffer->getNumSamples() == minuteFrames;
        return tulo::bench::wallSeconds() - begin;
    };
    const auto inProcess = [&]
    {
        const auto begin = tulo::bench::wallSeconds();
        const auto decoded = decodeInProcess (file);
        ok = ok && decoded != nullptr && decoded->getNumSamples() == minuteFrames;
        return tulo::bench::wallSeconds() - begin;
    };

    // The first load starts the decoder process; then both have the file in the page cache.
    tulo::DecoderPool::shared().closeIdle();
    const auto firstLoad = padLoad();
    inProcess();

    std::vector<double> worker, program;
    for (auto _ : state)
    {
        // In turn, each first every other load.
        for (int i = 0; i < loadsPerRound; ++i)
        {
            if (i % 2 == 0)
                program.push_back (inProcess());
            worker.push_back (padLoad());
            if (i % 2 != 0)
                program.push_back (inProcess());
        }
    }
    if (! ok)
    {
        state.SkipWithError ("a decode failed or fell short");
        return;
    }
    const auto ratio = median (worker) / median (program);
    state.counters["decoder_ms"] = 1000.0 * median (worker);
    state.counters["in_process_ms"] = 1000.0 * median (program);
    state.counters["first_load_ms"] = 1000.0 * firstLoad;
    state.counters["ratio"] = ratio;
    tulo::bench::reportAim (state, 1.15, ratio <= 1.15);
}

/** 500 short mono M4As of different lengths (no two the same sound), written once. The library
    takes no .m4a by name (the video list holds it), so they are named as WAVs, as a pack of
    sounds from elsewhere may be: the scan finds them by their bytes, and FFmpeg reads them. */
struct ShortM4as
{
    ShortM4as()
    {
        for (int i = 0; i < scanFiles && made; ++i)
        {
            auto file = media.file ("Pack " + juce::String (i % 10) + "/hit " + juce::String (i) + ".wav");
            made = file.getParentDirectory().createDirectory() && tulo::test::writeEncodedSine (file, "aac", "ipod", 11025 + 97 * i, m4aRate);
            files.push_back (file);
        }
    }

    tulo::test::MediaFolder media;
    std::vector<juce::File> files;
    bool made = true;
};

void libraryScanOf500M4asInTheDecoderBesideInProcess (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const ShortM4as source;
    if (! source.made)
    {
        state.SkipWithError ("FFmpeg's AAC encoder is missing");
        return;
    }

    std::vector<double> scans, workerDecodes, programDecodes, ratios;
    auto ok = true;
    for (auto _ : state)
    {
        const auto libraryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-decoder-scan-bench", {});
        tulo::library::LibraryStore store;
        store.open (libraryFolder.getChildFile ("library.db"));
        {
            tulo::library::LibraryImportService service (store);
            service.start();
            const auto started = tulo::bench::wallSeconds();
            service.importFolder (source.media.folder);
            const auto deadline = started + 600.0;
            while (service.getProcessedCount() < scanFiles && tulo::bench::wallSeconds() < deadline)
                juce::Thread::sleep (1);
            scans.push_back (tulo::bench::wallSeconds() - started);
            ok = ok && service.getProcessedCount() >= scanFiles;
            service.cancel();
            while (service.isBatchActive())
                juce::Thread::sleep (1);

            // The scan's own decodes, through the decoder processes it keeps, then in the program.
            auto begin = tulo::bench::wallSeconds();
            for (const auto& file : source.files)
                ok = ok && service.decode (file.getFullPathName()).buffer != nullptr;
            workerDecodes.push_back (tulo::bench::wallSeconds() - begin);
            begin = tulo::bench::wallSeconds();
            for (const auto& file : source.files)
                ok = ok && decodeInProcess (file) != nullptr;
            programDecodes.push_back (tulo::bench::wallSeconds() - begin);
        }
        ratios.push_back (scans.back() / (scans.back() - workerDecodes.back() + programDecodes.back()));
        libraryFolder.deleteRecursively();
    }
    if (! ok)
    {
        state.SkipWithError ("the scan or a decode failed");
        return;
    }
    const auto ratio = median (ratios);
    state.counters["scan_ms"] = 1000.0 * median (scans);
    state.counters["decoder_decodes_ms"] = 1000.0 * median (workerDecodes);
    state.counters["in_process_decodes_ms"] = 1000.0 * median (programDecodes);
    state.counters["decode_ratio"] = median (workerDecodes) / median (programDecodes);
    state.counters["ratio"] = ratio;
    tulo::bench::reportAim (state, 1.2, ratio <= 1.2);
}
} // namespace

BENCHMARK (padLoadOfAMinuteOfM4aInTheDecoderBesideInProcess)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (libraryScanOf500M4asInTheDecoderBesideInProcess)->Unit (benchmark::kMillisecond)->Iterations (3);
