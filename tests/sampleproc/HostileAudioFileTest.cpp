#include "engine/core/EngineTestSupport.h"
#include "library/ImportServiceTestSupport.h"
#include "project/document/LegacyZipSupport.h"
#include "sampleproc/ConstantFlac.h"
#include "sampleproc/MediaFixtures.h"
#include "sampleproc/Mp4Writer.h"
#include "support/AllocationCounter.h"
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

/** Runs `work` and checks it took under `secondsBound` (a second unless told) and grew memory
    by under `bytesBound` (64 MB unless told): what stays resident, the process's peak, and
    what the calling thread held at its peak. */
template <typename Work>
void withinBounds (const juce::String& what, Work&& work, double secondsBound = maxSeconds, long long bytesBound = maxExtraBytes)
{
    const auto resident = residentBytes();
    const auto peak = peakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    long long threadPeak = 0;
    {
        AllocationCounter counter;
        work();
        threadPeak = counter.peakBytes();
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_LT (seconds, secondsBound) << what;
    if (memoryIsMeasurable)
    {
        EXPECT_LT (residentBytes() - resident, bytesBound) << what;
        EXPECT_LT (peakResidentBytes() - peak, bytesBound) << what;
        EXPECT_LT (threadPeak, bytesBound) << what;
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

namespace
{
/** A small file that really decodes far past the decode budget (600 s at 768 kHz: 921.6 or
    1,382.4 million samples), as a user may be handed one, and what refusing it may cost. */
struct BudgetCase
{
    const char* file;
    int channels;
    bool statesLength;
    long long bytesBound;
};

constexpr long long countedBytesBound = 600ll * 1024 * 1024;
constexpr double budgetSecondsBound = 2.0;
constexpr int budgetRate = 768000;

const BudgetCase budgetCases[] = {
    { "constant-600s-768k-stereo.flac", 2, true, maxExtraBytes },
    // Three channels are folded to stereo by FFmpeg: the budget holds before it is asked.
    { "constant-600s-768k-3ch.flac", 3, true, maxExtraBytes },
    // No length stated: the frames are counted by decoding, which stops at the budget.
    { "constant-600s-768k-stereo-unstated.flac", 2, false, countedBytesBound },
    { "constant-600s-768k-3ch-unstated.flac", 3, false, countedBytesBound },
};

juce::String overBudgetText (const juce::String& name)
{
    return "Could not read audio file: " + name + " (holds more audio than a pad takes)";
}
} // namespace

// A file within every bound in seconds and rate can still cost gigabytes to decode: every
// route a user's file takes refuses it by the budget in samples, quickly and in little
// memory, while a long high-rate file within the budget still loads.
TEST_F (HostileAudioFileTest, FilesOverTheDecodeBudgetAreRefusedOnEveryRouteAndALongFileWithinItLoads)
{
    EngineFixture f;
    MediaFolder media;
    const auto clickFolder = createUniqueTemporaryFolder ("tulo-budget-click");
    f.engine.setMetronomeFolder (clickFolder);
    startService();
    const auto good = tone ("Good/good.wav", 5);
    ASSERT_TRUE (f.engine.loadSampleToPad (0, good).ok);
    const auto before = f.pad (0).getSampleId();

    for (const auto& row : budgetCases)
    {
        SCOPED_TRACE (row.file);
        const auto file = media.file (row.file);
        const auto bytes = constantFlacBytes (row.channels, budgetRate, 600ll * budgetRate, row.statesLength);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_LT (bytes.getSize(), 200000u) << "a small file";
        const auto bounded = [&] (const char* route, auto&& work)
        { withinBounds (juce::String (row.file) + " " + route, work, budgetSecondsBound, row.bytesBound); };

        LoadResult padLoad;
        bounded ("on a pad", [&]
                 { padLoad = f.engine.loadSampleToPad (0, file); });
        EXPECT_FALSE (padLoad.ok);
        EXPECT_EQ (padLoad.message, overBudgetText (row.file));
        EXPECT_EQ (f.pad (0).getSampleId(), before);

        AudioEngine::DecodedAudio download;
        bounded ("as a download", [&]
                 { download = AudioEngine::decodeAudioBlock (bytes, row.file, false, f.engine.getSampleCache().getFormatManager()); });
        EXPECT_EQ (download.buffer, nullptr);
        EXPECT_EQ (download.error, "Could not read audio from URL stream: " + juce::String (row.file) + " (holds more audio than a pad takes)");

        const auto folder = samples.getChildFile (juce::String ("Budget-") + row.file);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (row.file)));
        const auto count = summaries.size();
        bounded ("in the library", [&]
                 {
                     service->importFolder (folder);
                     ASSERT_TRUE (waitForSummaries (count + 1)); });
        EXPECT_EQ (raw().scalar ("SELECT analysis_status FROM samples WHERE name = '" + juce::String (row.file) + "'"), "failed");

        const auto decodes = f.engine.previewDecodeCount();
        bounded ("as a preview", [&]
                 {
                     f.engine.previewFile (file);
                     ASSERT_TRUE (pumpUntil ([&]
                                             { return f.engine.previewDecodeCount() > decodes; },
                                             5000)); });
        EXPECT_LT (rms (f.render (EngineFixture::blockSize * 8), 0), 1.0e-6f) << "nothing plays";

        f.engine.setFileSamplingActive (true);
        juce::String sampled = "(no answer)";
        bounded ("sampled", [&]
                 {
                     f.engine.startFileSamplingFromFileAsync (file, [&] (bool ok, juce::String message)
                                                              { sampled = ok ? juce::String ("sampled") : message; });
                     ASSERT_TRUE (pumpUntil ([&]
                                             { return sampled != "(no answer)"; },
                                             5000)); });
        EXPECT_EQ (sampled, overBudgetText (row.file));
        f.engine.setFileSamplingActive (false);

        bool clicked = true;
        bounded ("as a metronome click", [&]
                 { clicked = f.engine.importCustomMetronomeSound (file); });
        EXPECT_FALSE (clicked);

        LegacyZip zip;
        zip.config (R"({"version": "1.0", "uiState": {"pads": [{"end": 100}, {"end": 100}]}, "sequencer": {}})");
        zip.add ("bank-A/pad-1-s.wav", bytes);
        zip.wav ("bank-A/pad-2-kick.wav");
        project::ProjectBundle bundle;
        juce::StringArray report;
        bounded ("in a legacy archive", [&]
                 { ASSERT_TRUE (zip.import (bundle, &report).ok); });
        EXPECT_TRUE (report.contains ("Pad A1 WAV holds more audio than a pad takes - skipped")) << report.joinIntoString (" | ");
    }

    // The most a pad takes at a high rate: 20 s of 96 kHz stereo loads whole on each route.
    const auto control = media.file ("control-20s-96k-stereo.flac");
    constexpr int controlFrames = 20 * 96000;
    ASSERT_TRUE (writeAudioFile (control, makeSineBuffer (2, controlFrames, 96000.0, 440.0, 0.5f), 96000.0, 24, "flac"));
    const auto loaded = f.engine.loadSampleToPad (0, control);
    ASSERT_TRUE (loaded.ok) << loaded.message;
    const auto* stored = f.engine.getSampleCache().find (control.getFullPathName());
    ASSERT_NE (stored, nullptr);
    EXPECT_NEAR (stored->getNumSamples() / f.engine.getSampleCache().sourceRateFor (control.getFullPathName()), 20.0, 0.01);
    juce::MemoryBlock controlBytes;
    ASSERT_TRUE (control.loadFileAsData (controlBytes));
    const auto download = AudioEngine::decodeAudioBlock (controlBytes, control.getFileName(), false, f.engine.getSampleCache().getFormatManager());
    ASSERT_NE (download.buffer, nullptr) << download.error;
    EXPECT_EQ (download.buffer->getNumSamples(), controlFrames);
    EXPECT_EQ (download.buffer->getNumChannels(), 2);
    const auto controlFolder = samples.getChildFile ("Control");
    ASSERT_TRUE (controlFolder.createDirectory());
    ASSERT_TRUE (control.copyFileTo (controlFolder.getChildFile (control.getFileName())));
    const auto count = summaries.size();
    service->importFolder (controlFolder);
    ASSERT_TRUE (waitForSummaries (count + 1, 60000));
    EXPECT_EQ (raw().scalar ("SELECT analysis_status || '|' || CAST(ROUND(duration_seconds) AS INTEGER) FROM samples WHERE name = '" + control.getFileName() + "'"), "done|20");
    clickFolder.deleteRecursively();
}

namespace
{
/** An M4A whose boxes claim far more index than their bytes: FFmpeg's demuxer would build an
    entry for each claimed sample, and one per sample per edit, before anything decodes. */
struct IndexCase
{
    const char* file;
    Mp4Layout layout;
};

const IndexCase indexCases[] = {
    { "stsz-constant-40m-samples.m4a", { .claimedSamples = 40'000'000 } },
    { "elst-4000-whole-track-edits.m4a", { .edits = 4000 } },
    { "trun-claims-40m-samples.m4a", { .fragmentSamples = 40'000'000 } },
    // FFmpeg inflates a compressed movie header into as much memory as it claims.
    { "movie-header-inflating-to-200-mb.m4a", { .compressedHeaderBytes = 200'000'000 } },
    // Where FFmpeg reads it as the track's edit list too, though no edit list belongs there.
    { "4000-edits-in-the-sample-entry.m4a", { .edits = 1, .editsInSampleEntry = 4000 } },
};

/** The same track with edit lists that play it once, or first. */
const IndexCase plainEditCases[] = {
    { "one-plain-edit.m4a", { .edits = 1 } },
    { "delay-then-plain-edit.m4a", { .edits = 1, .delayFirst = true } },
    { "three-whole-track-edits.m4a", { .edits = 3 } },
};

/** A refusal with a reason: the file's name and why, or one of the decoder's short answers. */
bool refusedWithAReason (const juce::String& message, const juce::String& name)
{
    // A sanitizer build's decoder has room to inflate a compressed header, which then holds
    // no sound.
    return message.contains (name) || message == "Out of memory" || message == "No audio stream" || message.startsWith ("Sample exceeds");
}
} // namespace

// A kilobyte of boxes can claim gigabytes of index: the pad load, a download and the library
// refuse such files within the decoder process's bounds, quickly, while the same track with an
// edit list that plays it once loads at its true length.
TEST_F (HostileAudioFileTest, MoviesWhoseBoxesClaimGigabytesAreRefusedWithinTheDecodersBounds)
{
    EngineFixture f;
    MediaFolder media;
    startService();
    constexpr int rate = 44100, frames = 30 * rate;
    const auto track = encodeAacSine (frames, rate);
    if (track.packets.empty())
        GTEST_SKIP() << "FFmpeg has no AAC encoder here";

    for (const auto& row : indexCases)
    {
        SCOPED_TRACE (row.file);
        const auto bytes = mp4Bytes (track, row.layout);
        const auto file = media.file (row.file);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto bounded = [&] (const char* route, auto&& work)
        { withinBounds (juce::String (row.file) + " " + route, work, budgetSecondsBound); };

        LoadResult padLoad;
        bounded ("on a pad", [&]
                 { padLoad = f.engine.loadSampleToPad (0, file); });
        EXPECT_FALSE (padLoad.ok);
        EXPECT_TRUE (refusedWithAReason (padLoad.message, row.file)) << padLoad.message;

        AudioEngine::DecodedAudio download;
        bounded ("as a download", [&]
                 { download = AudioEngine::decodeAudioBlock (bytes, row.file, false, f.engine.getSampleCache().getFormatManager()); });
        EXPECT_EQ (download.buffer, nullptr);
        EXPECT_TRUE (refusedWithAReason (download.error, row.file)) << download.error;

        // The library's scan takes no movies by name, but a movie named as a sound file is
        // found by its bytes.
        const auto named = juce::String (row.file) + ".wav";
        const auto folder = samples.getChildFile ("Index-" + named);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (named)));
        const auto count = summaries.size();
        bounded ("in the library", [&]
                 {
                     service->importFolder (folder);
                     ASSERT_TRUE (waitForSummaries (count + 1)); });
        EXPECT_EQ (raw().scalar ("SELECT analysis_status FROM samples WHERE name = '" + named + "'"), "failed");
    }

    for (const auto& row : plainEditCases)
    {
        SCOPED_TRACE (row.file);
        const auto bytes = mp4Bytes (track, row.layout);
        const auto file = media.file (row.file);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto loaded = f.engine.loadSampleToPad (0, file);
        ASSERT_TRUE (loaded.ok) << loaded.message;
        const auto* stored = f.engine.getSampleCache().find (file.getFullPathName());
        ASSERT_NE (stored, nullptr);
        // The pad keeps it at the machine's rate: 30 s, not a priming's 23 ms or an edit more.
        EXPECT_NEAR (stored->getNumSamples() / f.engine.getSampleCache().sourceRateFor (file.getFullPathName()), 30.0, 0.001);
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_TRUE (after == bytes) << "the file as it was";

        const auto download = AudioEngine::decodeAudioBlock (bytes, row.file, false, f.engine.getSampleCache().getFormatManager());
        ASSERT_NE (download.buffer, nullptr) << download.error;
        EXPECT_EQ (download.buffer->getNumSamples(), frames);
        EXPECT_LT (distanceFromEncodedSine (*download.buffer, rate), 0.05f) << "the sine from its first frame";

        const auto named = juce::String (row.file) + ".wav";
        const auto folder = samples.getChildFile ("Plain-" + named);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (named)));
        const auto count = summaries.size();
        service->importFolder (folder);
        ASSERT_TRUE (waitForSummaries (count + 1, 60000));
        EXPECT_EQ (raw().scalar ("SELECT analysis_status || '|' || CAST(ROUND(duration_seconds * sample_rate) AS INTEGER) FROM samples WHERE name = '"
                                 + named + "'"),
                   // Each after the first reads the same audio, which the library knows again.
                   (&row == plainEditCases ? "done|" : "duplicate|") + juce::String (frames));
    }

    // Sound stored a frame a sample has more samples than any packet index may, and loads whole:
    // FFmpeg indexes it a chunk at a time.
    const auto pcm = media.file ("minute-of-pcm.mov");
    ASSERT_TRUE (writeEncodedSine (pcm, "pcm_s16le", "mov", 60 * rate, rate));
    const auto pcmLoad = f.engine.loadSampleToPad (0, pcm);
    ASSERT_TRUE (pcmLoad.ok) << pcmLoad.message;
    const auto* pcmStored = f.engine.getSampleCache().find (pcm.getFullPathName());
    ASSERT_NE (pcmStored, nullptr);
    EXPECT_NEAR (pcmStored->getNumSamples() / f.engine.getSampleCache().sourceRateFor (pcm.getFullPathName()), 60.0, 0.001);
}
