/*
 * Feeds malformed files to the fuzz readers as ordinary tests, with limits on time and peak
 * memory. Shapes for the project, disk and mapping readers are found by listing a folder, while
 * audio shapes are named one by one and become separate test cases. Both go through replay(),
 * which measures a single read and hands back its verdict. The audio seeds are measured on their
 * own because their limits are tighter.
 */
#include "FuzzReaders.h"
#include "sampleproc/DecoderSandbox.h"
#include "support/AllocationCounter.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <chrono>

// Every shape in tests/fixtures/hostile goes through the readers the fuzz targets call, on
// every run: each must answer (accept or refuse) within a bounded time and memory.

namespace tulo
{
namespace
{
    juce::File hostileFolder() { return tulo::test::testFixturesFolder().getChildFile ("hostile"); }

    // A failed load is reported, but the block is still returned because a function with a result
    // cannot use ASSERT.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    // The pointer borrows the block's memory, so the block must be held in a variable for as long
    // as a reader uses it.
    const std::uint8_t* dataOf (const juce::MemoryBlock& block) { return static_cast<const std::uint8_t*> (block.getData()); }

    /** The bytes as the "project.json" of an otherwise empty container. */
    juce::MemoryBlock asContainerManifest (const juce::MemoryBlock& json)
    {
        // The builder takes ownership of the stream created here. Passing true gives the stream
        // its own copy of the JSON, so it does not depend on the caller's block.
        juce::ZipFile::Builder builder;
        // The fixed time, 1 January 2000 in UTC since JUCE counts months from 0, keeps the clock
        // out of the zip and makes its bytes repeatable.
        builder.addEntry (new juce::MemoryInputStream (json, true), 6, "project.json", juce::Time (2000, 0, 1, 0, 0, 0, 0, false));
        juce::MemoryOutputStream out;
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        return out.getMemoryBlock();
    }

    // These limits are wide, 256 MiB and ten seconds, so that they catch runaway reads and not a
    // slow machine.
    constexpr long long maxPeakBytes = 256ll * 1024 * 1024;
    constexpr double maxSeconds = 10.0;

    /** Runs one reader on one shape and checks that it stayed within its bounds. */
    template <typename Read>
    bool replay (const juce::String& what, Read&& read)
    {
        // The peak is taken right after the read and before the checks, so text built for a
        // failure message is not counted. The verdict is returned and not judged, because some
        // callers require one and others accept both.
        const auto started = std::chrono::steady_clock::now();
        test::AllocationCounter counter;
        const bool accepted = read();
        const auto peak = counter.peakBytes();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_LT (peak, maxPeakBytes) << what;
        EXPECT_LT (took.count(), maxSeconds) << what;
        return accepted;
    }
} // namespace

TEST (HostileFileReplay, EveryShapeThroughTheProjectDiskImageAndMappingReaders)
{
    // Only the folder itself is listed, without subfolders, and sorting gives the same order on
    // every file system.
    auto files = hostileFolder().findChildFiles (juce::File::findFiles, false);
    files.sort();
    // A missing or empty folder would let the loop pass without testing anything, so a minimum
    // count is required.
    ASSERT_GE (files.size(), 15);

    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        SCOPED_TRACE (name.toStdString());
        const auto bytes = bytesOf (file);
        const auto* data = dataOf (bytes);
        const auto size = bytes.getSize();

        // None of the shapes is a container, a disk or a floppy image these readers take.
        EXPECT_FALSE (replay (name + " as a container", [&]
                              { return fuzz::readProjectContainer (data, size); }));
        EXPECT_FALSE (replay (name + " as an SP-1200 disk", [&]
                              { return fuzz::readSp12Image (data, size); }));
        EXPECT_FALSE (replay (name + " as a floppy image", [&]
                              { return fuzz::readHfeImage (data, size); }));
        EXPECT_FALSE (replay (name + " as a MIDI map", [&]
                              { return fuzz::readMidiMap (data, size); }));
        // The legacy archives decode their audio on import: those rows are the audio ones below.
        if (! name.startsWith ("legacy-"))
        {
            EXPECT_FALSE (replay (name + " as a legacy project", [&]
                                  { return fuzz::readLegacyProject (data, size); }));
        }

        // One shape, json-double-drift.json, is valid project JSON and must be accepted. It shows
        // that the reader does more than refuse everything.
        const auto json = replay (name + " as project.json", [&]
                                  { return fuzz::readProjectJson (data, size); });
        EXPECT_EQ (json, name == "json-double-drift.json");
        // Wrapping the same bytes in a zip takes them through the container reader, which must
        // reach the same verdict as the bare JSON reader.
        const auto wrapped = asContainerManifest (bytes);
        const auto read = replay (name + " in a container", [&]
                                  { return fuzz::readProjectContainer (dataOf (wrapped), wrapped.getSize()); });
        EXPECT_EQ (read, name == "json-double-drift.json");
    }
}

struct AudioShape
{
    const char* file;
};

// Holds no state: it exists so that TEST_P runs its body once per file and reports each one under
// its own name.
class HostileAudioReplay : public ::testing::TestWithParam<AudioShape>
{
};

TEST_P (HostileAudioReplay, ThroughThePadDecoderOrTheLegacyImport)
{
    const auto& shape = GetParam();
    const auto file = hostileFolder().getChildFile (shape.file);
    // A misspelt row stops here and cannot pass as an empty input that every reader refuses.
    ASSERT_TRUE (file.existsAsFile()) << shape.file;

    const auto bytes = bytesOf (file);
    // A zip goes to the legacy import alone and returns. Any other file is decoded three times: as
    // a pad load, then as a block without FFmpeg and with it. The verdicts are dropped, since only
    // the limits matter here.
    if (file.hasFileExtension ("zip"))
    {
        replay (file.getFileName() + " through the legacy import", [&]
                { return fuzz::readLegacyProject (dataOf (bytes), bytes.getSize()); });
        return;
    }
    replay (file.getFileName() + " through a pad load", [&]
            { return fuzz::decodeAudioFile (dataOf (bytes), bytes.getSize(), file.getFileName()); });
    for (const auto useFfmpeg : { false, true })
        replay (file.getFileName() + (useFfmpeg ? " through FFmpeg" : " as a download"), [&]
                { return fuzz::decodeAudioBlock (dataOf (bytes), bytes.getSize(), file.getFileName(), useFfmpeg); });
}

// The seeds of the audio fuzz target through its own entry, within the bounds a user's file
// is held to: a second and 64 MB. Real files among them must decode.
TEST (HostileFileReplay, EveryAudioFuzzSeedDecodesOrIsRefusedWithinItsBounds)
{
    auto seeds = tulo::test::testFixturesFolder().getChildFile ("fuzz-audio").findChildFiles (juce::File::findFiles, false, "*.fuzz");
    seeds.sort();
    // As with the shapes, a minimum count keeps a missing folder from passing unnoticed.
    ASSERT_GE (seeds.size(), 50);

    for (const auto& seed : seeds)
    {
        const auto name = seed.getFileName();
        SCOPED_TRACE (name.toStdString());
        const auto bytes = bytesOf (seed);
        // Measured here and not through replay(), whose 256 MiB and ten seconds would hide a
        // breach of the 64 MiB and one second that apply to a seed.
        const auto started = std::chrono::steady_clock::now();
        test::AllocationCounter counter;
        const auto decoded = fuzz::readAudioFuzzInput (dataOf (bytes), bytes.getSize());
        const auto peak = counter.peakBytes();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_LT (peak, 64ll * 1024 * 1024);
        // A sanitizer build's decoder has room for what FFmpeg builds of a hostile file before
        // its bound refuses it, at the sanitizer's speed.
        EXPECT_LT (took.count(), decoderSandbox::sanitizedBuild() ? 5.0 : 1.0);
        // Reads as an implication: a seed whose name starts with good- must decode, and for other
        // names either verdict passes.
        EXPECT_TRUE (decoded || ! name.startsWith ("good-")) << "a real file refused";
    }
}

// A file in the hostile folder is not picked up by the audio test on its own; it needs a row here.
INSTANTIATE_TEST_SUITE_P (Shapes,
                          HostileAudioReplay,
                          ::testing::Values (AudioShape { "pad-load-axml-overflow.wav" },
                                             AudioShape { "pad-load-smpl-claims-4gib.wav" },
                                             AudioShape { "pad-load-smpl-loops-timeout.wav" },
                                             AudioShape { "pad-load-aiff-4bit-div0.aif" },
                                             AudioShape { "pad-load-extensible-1500ch-ub.wav" },
                                             AudioShape { "pad-load-flac-claims-600s-768k.flac" },
                                             AudioShape { "legacy-axml-overflow.zip" },
                                             AudioShape { "legacy-bext-claims-3.5gib.zip" },
                                             AudioShape { "legacy-smpl-loops-timeout.zip" },
                                             AudioShape { "rf64-smpl-after-data-claims-4gib.wav" },
                                             AudioShape { "rf64-smpl-after-data-loops-timeout.wav" },
                                             AudioShape { "rf64-axml-after-data-cut-utf8.wav" },
                                             AudioShape { "chunks-4096-then-smpl-claims-4gib.wav" },
                                             AudioShape { "float64-wav-refused.wav" },
                                             AudioShape { "legacy-rf64-smpl-loops-timeout.zip" },
                                             AudioShape { "rf64-wrap-smpl-claims-4gib.wav" },
                                             AudioShape { "rf64-wrap-smpl-loops-timeout.wav" },
                                             AudioShape { "rf64-wrap-axml-cut-utf8.wav" },
                                             AudioShape { "rf64-wrap-loops-forever.wav" },
                                             AudioShape { "legacy-rf64-wrap-smpl-claims-4gib.zip" },
                                             AudioShape { "wav-adpcm-fmt-intmin-div.wav" },
                                             AudioShape { "legacy-wav-adpcm-fmt-intmin-div.zip" },
                                             AudioShape { "wav-ext-float-guid-24bit-nan.wav" }),
                          [] (const ::testing::TestParamInfo<AudioShape>& shape)
                          {
                              // Parameter names in gtest may hold only letters, digits and
                              // underscores, and must be unique. Dashes and dots both become
                              // underscores, so legacy-bext-claims-3.5gib.zip turns into
                              // legacy_bext_claims_3_5gib_zip, and two files that differ only in
                              // those characters would clash.
                              return juce::String (shape.param.file).replaceCharacters ("-.", "__").toStdString();
                          });
} // namespace tulo
