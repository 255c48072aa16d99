#include "RealTime.h"

#include "diskimage/HfeImage.h"
#include "diskimage/SpModeBudget.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

// A full SP-1200 disk: 32 sounds filling the four sample segments a floppy carries, 100
// segments of events and a song. Decoding its HFE image and importing the payload as a
// project should take under a tenth of a second of one core together. The memory readout
// of that project (kit list, status and sequence budget), shown ten times a second, should
// take under 2 % of one core.

namespace
{
using namespace tulo::sp1200;

Bytes fullDisk()
{
    Sp12Image image;
    constexpr int segments[4] = { 0, 1, 6, 7 };
    constexpr int perSegment = 8;
    constexpr int count = (65530 / perSegment - 10) & ~1;
    for (int slot = 0; slot < 32; ++slot)
    {
        auto words = std::make_shared<SampleWords> (static_cast<size_t> (count));
        for (int i = 0; i < count; ++i)
            (*words)[static_cast<size_t> (i)] = static_cast<std::uint16_t> (((i * (slot + 3)) & 0xFFF) << 4);
        Sp12Sound sound;
        sound.slot = slot;
        sound.name = "S" + juce::String (slot);
        sound.samples = words;
        sound.segment = segments[slot / perSegment];
        sound.startAddr = 4 + (slot % perSegment) * (count + 10);
        image.sounds.push_back (sound);
    }

    SequenceData sequence;
    for (int index = 0; index < 100; ++index)
    {
        SequenceSegment segment;
        segment.index = index;
        segment.totalClicks = 384;
        for (int click = 0; click < 384; click += 6)
            segment.events.push_back ({ click, (click + index) % 32, false, 0, false });
        sequence.segments.push_back (segment);
    }
    SequenceSong song;
    for (int index = 0; index < 90; ++index)
        song.tokens.push_back (static_cast<std::uint8_t> (index));
    song.tokens.push_back (201);
    song.header[0] = 92;
    sequence.songs.push_back (song);

    serializeSequenceRegion (sequence, image.sequenceRegion);
    Bytes bytes;
    encodeSp12Image (image, bytes);
    return bytes;
}

const Bytes& hfeImage()
{
    static const auto image = []
    {
        Bytes hfe;
        encodeSp12ToHfe (fullDisk(), hfe);
        return hfe;
    }();
    return image;
}

void BM_DecodeHfeToSp12 (benchmark::State& state)
{
    const auto& image = hfeImage();
    double cpu = 0.0;
    for (auto _ : state)
    {
        Bytes payload;
        const auto start = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (decodeHfeToSp12 (image, payload).ok);
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    state.counters["core_seconds"] = cpu / static_cast<double> (state.iterations());
}
BENCHMARK (BM_DecodeHfeToSp12)->Unit (benchmark::kMillisecond);

void BM_ImportDiskToProject (benchmark::State& state)
{
    Bytes payload;
    decodeHfeToSp12 (hfeImage(), payload);
    double cpu = 0.0;
    for (auto _ : state)
    {
        tulo::project::ProjectBundle bundle;
        juce::StringArray report;
        const auto start = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (importDiskToProject (payload, bundle, &report, false).ok);
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    state.counters["core_seconds"] = cpu / static_cast<double> (state.iterations());
}
BENCHMARK (BM_ImportDiskToProject)->Unit (benchmark::kMillisecond);

// The whole HFE import as the document runs it, without the file read.
void BM_HfeImportWhole (benchmark::State& state)
{
    const auto& image = hfeImage();
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        Bytes payload;
        tulo::project::ProjectBundle bundle;
        juce::StringArray report;
        benchmark::DoNotOptimize (decodeHfeToSp12 (image, payload, &report).ok && importDiskToProject (payload, bundle, &report, false).ok);
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto perImport = cpu / static_cast<double> (state.iterations());
    state.counters["core_seconds"] = perImport;
    tulo::bench::reportAim (state, 0.1, perImport < 0.1);
}
BENCHMARK (BM_HfeImportWhole)->Unit (benchmark::kMillisecond);
// The machine view's memory readout over the imported project: 32 pads, 100 busy segments.
void BM_MemoryReadout (benchmark::State& state)
{
    Bytes payload;
    decodeHfeToSp12 (hfeImage(), payload);
    tulo::project::ProjectBundle bundle;
    importDiskToProject (payload, bundle, nullptr, false);
    const auto project = bundle.state;
    namespace budget = tulo::project::SpModeBudget;
    // A loaded project names each pad's sample; the import leaves that to the loader.
    for (int n = 0; n < 32; ++n)
        budget::findPadTree (project.getChildWithName (tulo::ids::pads), n / 8, n % 8).setProperty (tulo::ids::sampleId, "bench:" + juce::String (n), nullptr);
    const budget::LengthFunction lengthOf = [] (int)
    { return budget::PadLengthInfo { 8000, 44100.0 }; };

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        const auto kit = collectPadFiles (project, lengthOf, -1);
        const auto sequence = budget::sequenceBudget (project, 92.0, lengthOf);
        const auto status = budget::memoryStatus (false, kit, sequence);
        if (kit.sounds.size() != 32 || ! sequence.fits)
            state.SkipWithError ("the readout did not measure the whole kit and sequence");
        benchmark::DoNotOptimize (budget::memoryReadoutText (status.remainingSeconds, status.longestSeconds));
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fractionOfCore = 10.0 * cpu / static_cast<double> (state.iterations());
    state.counters["core_fraction_at_10Hz"] = fractionOfCore;
    tulo::bench::reportAim (state, 0.02, fractionOfCore < 0.02);
}
BENCHMARK (BM_MemoryReadout)->Unit (benchmark::kMillisecond);
} // namespace
