#include "engine/core/EngineTestSupport.h"
#include "library/ImportServiceTestSupport.h"
#include "project/document/LegacyZipSupport.h"
#include "support/BuiltFiles.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

using namespace tulo;
using namespace tulo::test;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryIsMeasurable = false; // the sanitizer's shadow memory swamps the deltas
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memoryIsMeasurable = false;
#else
constexpr bool memoryIsMeasurable = true;
#endif
#else
constexpr bool memoryIsMeasurable = true;
#endif

constexpr double maxSeconds = 1.0;
constexpr long long maxExtraBytes = 64ll * 1024 * 1024;

/** One damaged file: the shape a fuzzer found, where it breaks the framework's readers, and
    the most frames a read of it may give (the audio really present). */
struct HostileCase
{
    const char* file;
    bool throughLegacy; // a WAV a legacy archive may carry
    int maxFrames;
};

const HostileCase hostileCases[] = {
    { "pad-load-axml-overflow.wav", true, 16 },
    { "pad-load-smpl-claims-4gib.wav", true, 0 },
    { "pad-load-smpl-loops-timeout.wav", true, 16 },
    { "pad-load-aiff-4bit-div0.aif", false, 16 },
    { "pad-load-extensible-1500ch-ub.wav", true, 16 },
    { "pad-load-flac-claims-600s-768k.flac", false, 1500 },
    { "legacy-bext-claims-3.5gib.wav", true, 0 },
    // An RF64 file's chunks after its data chunk, which the framework's reader parses too.
    { "rf64-smpl-after-data-claims-4gib.wav", true, 1 },
    { "rf64-smpl-after-data-loops-timeout.wav", true, 1 },
    { "rf64-axml-after-data-cut-utf8.wav", true, 1 },
    // Past the walk's bound of chunks, a reader would parse what was never walked.
    { "chunks-4096-then-smpl-claims-4gib.wav", true, 1 },
    { "float64-wav-refused.wav", true, 88 },
    // An RF64 data chunk of 2^63-1 bytes: a reader that adds it to its position wraps.
    { "rf64-wrap-smpl-claims-4gib.wav", true, 22 },
    { "rf64-wrap-smpl-loops-timeout.wav", true, 34 },
    { "rf64-wrap-axml-cut-utf8.wav", true, 7 },
    { "rf64-wrap-loops-forever.wav", true, 1 },
    // A fmt of tag 2, 65 bits and rate 0xFFFFFFFF: INT_MIN / -1 in a reader that divides.
    { "wav-adpcm-fmt-intmin-div.wav", true, 0 },
    // The IEEE-float sub-format at 24 bits: integer patterns read as floats are NaN.
    { "wav-ext-float-guid-24bit-nan.wav", true, 16 },
};

juce::File fixture (const char* name)
{
    return tulo::test::testFixturesFolder().getChildFile ("hostile-audio").getChildFile (name);
}

long long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}

long long peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<long long> (usage.ru_maxrss) * 1024;
}

/** Runs `work` and checks it took under a second and grew memory by under 64 MB, both what
    stays resident and the process's peak. */
template <typename Work>
void withinBounds (const juce::String& what, Work&& work)
{
    const auto resident = residentBytes();
    const auto peak = peakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (seconds, maxSeconds) << what;
    if (memoryIsMeasurable)
    {
        EXPECT_LT (residentBytes() - resident, maxExtraBytes) << what;
        EXPECT_LT (peakResidentBytes() - peak, maxExtraBytes) << what;
    }
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

class HostileAudioFileTest : public ImportServiceFixture
{
};
} // namespace

TEST (HostileAudioFile, PadLoadsRefuseOrReadWithinBoundsAndLeaveThePadOnRefusal)
{
    EngineFixture f;
    const auto good = createUniqueTemporaryFolder ("tulo-hostile").getChildFile ("good.wav");
    ASSERT_TRUE (writeTone (good, 3));

    for (const auto& row : hostileCases)
    {
        ASSERT_TRUE (f.engine.loadSampleToPad (0, good).ok);
        const auto before = f.pad (0).getSampleId();
        const auto file = fixture (row.file);
        ASSERT_TRUE (file.existsAsFile()) << row.file;

        LoadResult result;
        withinBounds (row.file, [&]
                      { result = f.engine.loadSampleToPad (0, file); });
        if (result.ok)
        {
            const auto* buffer = f.engine.getSampleCache().find (file.getFullPathName());
            ASSERT_NE (buffer, nullptr) << row.file;
            EXPECT_LE (buffer->getNumSamples(), std::max (1, row.maxFrames)) << row.file;
            EXPECT_LE (buffer->getNumChannels(), 2) << row.file;
            EXPECT_TRUE (allFinite (*buffer)) << row.file;
        }
        else
        {
            EXPECT_TRUE (result.message.contains (file.getFileName())) << row.file << ": " << result.message;
            EXPECT_EQ (f.pad (0).getSampleId(), before) << row.file;
        }
    }
    good.getParentDirectory().deleteRecursively();
}

TEST_F (HostileAudioFileTest, TheLibraryImportFailsTheRowOrReadsWithinBoundsAndLeavesOtherRows)
{
    const auto good = tone ("Good/good.wav", 5);
    startService().importFolder (good.getParentDirectory());
    ASSERT_TRUE (waitForSummaries (1));
    const auto goodRow = raw().scalar ("SELECT analysis_status || '|' || hash || '|' || duration_seconds FROM samples WHERE name = 'good.wav'");
    ASSERT_TRUE (goodRow.startsWith ("done|")) << goodRow;

    for (const auto& row : hostileCases)
    {
        const auto folder = samples.getChildFile (juce::String ("Hostile-") + row.file);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (fixture (row.file).copyFileTo (folder.getChildFile (row.file)));
        const auto count = summaries.size();
        withinBounds (row.file, [&]
                      {
                          service->importFolder (folder);
                          ASSERT_TRUE (waitForSummaries (count + 1)); });

        const auto frames = raw().scalar ("SELECT CAST(ROUND(duration_seconds * sample_rate) AS INTEGER) FROM samples WHERE name = '" + juce::String (row.file) + "'");
        const auto status = raw().scalar ("SELECT analysis_status FROM samples WHERE name = '" + juce::String (row.file) + "'");
        if (status == "failed")
            EXPECT_TRUE (frames.isEmpty() || frames == "NULL" || frames.getIntValue() == 0) << row.file << ": " << frames;
        else
            EXPECT_LE (frames.getIntValue(), std::max (1, row.maxFrames)) << row.file << ": " << status;
        EXPECT_EQ (raw().scalar ("SELECT analysis_status || '|' || hash || '|' || duration_seconds FROM samples WHERE name = 'good.wav'"), goodRow)
            << row.file;
    }
}

TEST (HostileAudioFile, LegacyImportRefusesOrReadsEachWavWithinBounds)
{
    for (const auto& row : hostileCases)
    {
        if (! row.throughLegacy)
            continue;
        LegacyZip zip;
        zip.config (R"({"version": "1.0", "uiState": {"pads": [{"end": 100}, {"end": 100}]}, "sequencer": {}})");
        zip.add ("bank-A/pad-1-s.wav", bytesOf (fixture (row.file)));
        zip.wav ("bank-A/pad-2-kick.wav");

        project::ProjectBundle bundle;
        project::LoadResult result;
        withinBounds (row.file, [&]
                      { result = zip.import (bundle); });
        ASSERT_TRUE (result.ok) << row.file << ": " << result.message;

        // The good pad beside it imports as it always did.
        bool kick = false;
        for (const auto& record : bundle.pads)
        {
            if (record.pad == 1)
            {
                kick = record.audio != nullptr && record.audio->getNumSamples() == 100;
                continue;
            }
            if (record.audio != nullptr)
            {
                EXPECT_LE (record.audio->getNumSamples(), std::max (1, row.maxFrames)) << row.file;
                EXPECT_TRUE (allFinite (*record.audio)) << row.file;
            }
        }
        EXPECT_TRUE (kick) << row.file;
    }
}

TEST (HostileAudioFile, PreviewsRefuseOrPlayWithinBounds)
{
    EngineFixture f;
    for (const auto& row : hostileCases)
    {
        const auto file = fixture (row.file);
        const auto decodes = f.engine.previewDecodeCount();
        withinBounds (row.file, [&]
                      {
                          f.engine.previewFile (file);
                          ASSERT_TRUE (pumpUntil ([&]
                                                  { return f.engine.previewDecodeCount() > decodes; },
                                                  5000)); });
        // What plays is at most the audio really present, at the engine's rate, and the few
        // dozen samples the anti-aliasing filter rings on after it.
        const auto out = f.render (static_cast<int> (engineTestRate));
        int sounding = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > 1.0e-6f)
                ++sounding;
        EXPECT_LE (sounding, std::max (1, row.maxFrames) * 2 + 64) << row.file;
        f.engine.stopPreview();
        f.render (EngineFixture::blockSize * 8);
    }
}

TEST (HostileAudioFile, UrlDownloadsRefuseNamingTheStreamOrReadWithinBounds)
{
    EngineFixture f;
    for (const auto& row : hostileCases)
    {
        AudioEngine::DecodedAudio decoded;
        withinBounds (row.file, [&]
                      { decoded = AudioEngine::decodeAudioBlock (bytesOf (fixture (row.file)), row.file, false, f.engine.getSampleCache().getFormatManager()); });
        if (decoded.buffer != nullptr)
        {
            EXPECT_LE (decoded.buffer->getNumSamples(), std::max (1, row.maxFrames)) << row.file;
            EXPECT_LE (decoded.buffer->getNumChannels(), 2) << row.file;
            EXPECT_TRUE (allFinite (*decoded.buffer)) << row.file;
        }
        else
        {
            EXPECT_TRUE (decoded.error.contains (row.file) || decoded.error.startsWith ("Sample exceeds")) << row.file << ": " << decoded.error;
        }
    }
}

TEST (HostileAudioFile, MetronomeClickImportsRefuseOrKeepAtMostTheAudioPresent)
{
    EngineFixture f;
    const auto folder = createUniqueTemporaryFolder ("tulo-hostile-click");
    f.engine.setMetronomeFolder (folder);
    for (const auto& row : hostileCases)
    {
        f.engine.customMetronomeFile().deleteFile();
        bool imported = false;
        withinBounds (row.file, [&]
                      { imported = f.engine.importCustomMetronomeSound (fixture (row.file)); });
        EXPECT_EQ (imported, f.engine.customMetronomeFile().existsAsFile()) << row.file;
        if (! imported)
            continue;
        // What was kept reads back as the program's own 16-bit WAV, within the audio present.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.engine.customMetronomeFile().createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << row.file;
        EXPECT_LE (reader->lengthInSamples, std::max (1, row.maxFrames)) << row.file;
    }
    folder.deleteRecursively();
}
