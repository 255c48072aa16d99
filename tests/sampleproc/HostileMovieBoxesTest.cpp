#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"
#include "engine/core/EngineTestSupport.h"
#include "library/ImportServiceTestSupport.h"
#include "sampleproc/DecoderPool.h"
#include "sampleproc/DecoderSandbox.h"
#include "sampleproc/MediaFixtures.h"
#include "sampleproc/Mp4Writer.h"
#include "support/PeakMemory.h"
#include "support/ProcessTreeMemory.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** What a refusal may cost, in this process and the decoder processes it starts together. A
    sanitized decoder has a larger allowance and runs slower, so it is given longer. */
constexpr long long maxTreeGrowthBytes = 200ll << 20;
double refusalSeconds() { return decoderSandbox::sanitizedBuild() ? 12.0 : 3.0; }

/** Boxes of a kilobyte (the edit lists' a few hundred) around a real track, that make FFmpeg
    build a sample index of 560 MB to 1.3 GB while it opens the file, from boxes it reads
    wherever it meets them. */
struct MovieCase
{
    const char* file;
    Mp4Layout layout;
};

const MovieCase movieCases[] = {
    { "movie-box-named-hoov.m4a", { .claimedSamples = 27'000'000, .movieBox = "hoov" } },
    { "movie-in-a-free-box.m4a", { .claimedSamples = 31'000'000, .movieBox = "free" } },
    { "tables-in-a-wave-box.m4a", { .claimedSamples = 36'000'000, .claimIn = ClaimPlace::waveInSampleTable } },
    { "tables-in-the-track-user-data.m4a", { .claimedSamples = 42'000'000, .claimIn = ClaimPlace::trackUserData } },
    { "tables-in-a-meta-after-64-bytes.m4a", { .claimedSamples = 48'000'000, .claimIn = ClaimPlace::trackMeta } },
    { "sample-table-of-size-0.m4a", { .claimedSamples = 55'000'000, .sampleTableToTheEnd = true } },
    // A 30 s track played whole 18,000 and 24,000 times: 23 and 31 million index entries.
    { "edit-list-of-version-2.m4a", { .edits = 18'000, .editListVersion = 2 } },
    { "edits-in-the-track-user-data.m4a", { .edits = 1, .editsInUserData = 24'000 } },
};

/** Runs `work`, and checks it ended within `secondsBound` and grew the resident memory of this
    process and its children by at most the bound (where that can be measured). */
template <typename Work>
void withinTreeBounds (const juce::String& what, Work&& work, double secondsBound)
{
    ProcessTreeMemoryWatch memory;
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto growth = memory.stop();
    EXPECT_LT (seconds, secondsBound) << what;
    // The sanitizer's shadow memory swamps the figures; the refusals are still checked.
    if (peakMemoryIsMeasurable())
    {
        EXPECT_LE (growth, maxTreeGrowthBytes) << what;
    }
}

/** A refusal with a reason: one that names the file (what FFmpeg made of it, or libsndfile's
    word where FFmpeg's is only a guess), or the decoder's short answers about the limits. */
bool refusedWithAReason (const juce::String& message, const juce::String& name)
{
    return message.contains (name) || message == "Out of memory" || message.startsWith ("Sample exceeds");
}

class HostileMovieBoxesTest : public ImportServiceFixture
{
};
} // namespace

// FFmpeg reads the boxes of its sample tables and edit lists wherever it meets them, in boxes a
// walk over the file's boxes would pass by: each such file is refused on the pad load, the
// library's scan and a download, within the decoder process's bounds, with a reason.
TEST_F (HostileMovieBoxesTest, BoxesFfmpegReadsAnywhereAreRefusedOnEveryRouteWithinTheDecodersBounds)
{
    EngineFixture f;
    MediaFolder media;
    startService();
    constexpr int rate = 44100;
    const auto track = encodeAacSine (30 * rate, rate);
    ASSERT_FALSE (track.packets.empty()) << "FFmpeg's AAC encoder";
    const auto good = media.file ("good.wav");
    ASSERT_TRUE (writeAudioFile (good, makeSineBuffer (1, 4410, rate, 440.0, 0.5f), rate));
    ASSERT_TRUE (f.engine.loadSampleToPad (0, good).ok);
    const auto kept = f.pad (0).getSampleId();

    for (const auto& row : movieCases)
    {
        SCOPED_TRACE (row.file);
        const auto bytes = mp4Bytes (track, row.layout);
        const auto file = media.file (row.file);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto bounded = [&] (const char* route, auto&& work)
        { withinTreeBounds (juce::String (row.file) + " " + route, work, refusalSeconds()); };

        LoadResult padLoad;
        bounded ("on a pad", [&]
                 { padLoad = f.engine.loadSampleToPad (0, file); });
        EXPECT_FALSE (padLoad.ok);
        EXPECT_TRUE (refusedWithAReason (padLoad.message, row.file)) << padLoad.message;
        EXPECT_EQ (f.pad (0).getSampleId(), kept);

        AudioEngine::DecodedAudio download;
        bounded ("as a download", [&]
                 { download = AudioEngine::decodeAudioBlock (bytes, row.file, false, f.engine.getSampleCache().getFormatManager()); });
        EXPECT_EQ (download.buffer, nullptr);
        EXPECT_TRUE (refusedWithAReason (download.error, row.file)) << download.error;

        // The library's scan takes no movies by name, but a movie named as a sound file is
        // found by its bytes.
        const auto named = juce::String (row.file) + ".wav";
        const auto folder = samples.getChildFile ("Movie-" + named);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.copyFileTo (folder.getChildFile (named)));
        const auto count = summaries.size();
        bounded ("in the library", [&]
                 {
                     service->importFolder (folder);
                     ASSERT_TRUE (waitForSummaries (count + 1)); });
        EXPECT_EQ (summaries.back().failed, 1);
        EXPECT_EQ (raw().scalar ("SELECT analysis_status FROM samples WHERE name = '" + named + "'"), "failed");
    }

    // Still up: the next good file loads.
    ASSERT_TRUE (f.engine.loadSampleToPad (1, good).ok);
}

// The longest sound a pad takes, in the format users bring most, decodes whole within the
// bound the hostile files are held to: its 106 MB of decoded audio are held once, not again
// by the decoder process; and it loads onto a pad at its true length.
TEST (HostileMovieBoxes, ATenMinuteM4aDecodesWithinTheSameMemoryAndLoadsAtItsTrueLength)
{
    EngineFixture f;
    MediaFolder media;
    constexpr int rate = 44100, frames = 600 * rate;
    const auto file = media.file ("ten-minutes.m4a");
    ASSERT_TRUE (writeEncodedSine (file, "aac", "ipod", frames, rate));

    // The decode a pad load and the library's scan make of a file.
    sampleFileDecoder::Decoded decoded;
    withinTreeBounds (
        "decoded", [&]
        { decoded = sampleFileDecoder::decode (file, f.engine.getSampleCache().getFormatManager(), SampleCache::maxSampleSeconds); },
        30.0);
    ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
    EXPECT_EQ (decoded.buffer->getNumSamples(), frames);
    decoded = {};

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    AudioEngine::DecodedAudio download;
    withinTreeBounds (
        "as a download", [&]
        { download = AudioEngine::decodeAudioBlock (bytes, file.getFileName(), false, f.engine.getSampleCache().getFormatManager()); },
        30.0);
    ASSERT_NE (download.buffer, nullptr) << download.error;
    EXPECT_EQ (download.buffer->getNumSamples(), frames);
    download = {};

    // The pad keeps it at the machine's rate, processed through its input stages.
    const auto loaded = f.engine.loadSampleToPad (0, file);
    ASSERT_TRUE (loaded.ok) << loaded.message;
    const auto* stored = f.engine.getSampleCache().find (file.getFullPathName());
    ASSERT_NE (stored, nullptr);
    EXPECT_NEAR (stored->getNumSamples() / f.engine.getSampleCache().sourceRateFor (file.getFullPathName()), 600.0, 0.001);
}

// A track without its header before hundreds of fragments makes FFmpeg spend most of a second
// on each fragment's run: the decoder's deadline for the open ends it, the load is refused so,
// and the program goes on.
TEST (HostileMovieBoxes, ATrackWithoutAHeaderBeforeHundredsOfFragmentsIsRefusedWithinTheOpensDeadline)
{
    EngineFixture f;
    MediaFolder media;
    constexpr int rate = 44100;
    const auto track = encodeAacSine (rate, rate);
    ASSERT_FALSE (track.packets.empty()) << "FFmpeg's AAC encoder";
    const auto bytes = mp4Bytes (track, { .fragmentSamples = 100, .fragments = 400, .trackHeader = false });
    ASSERT_LT (bytes.getSize(), 100'000u) << "tens of kilobytes";
    const auto file = media.file ("fragments-of-a-track-without-a-header.m4a");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto good = media.file ("good.m4a");
    ASSERT_TRUE (writeEncodedSine (good, "aac", "ipod", rate, rate));
    ASSERT_TRUE (f.engine.loadSampleToPad (0, good).ok);
    const auto kept = f.pad (0).getSampleId();

    const auto started = std::chrono::steady_clock::now();
    const auto refused = f.engine.loadSampleToPad (0, file);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.message, sampleFileDecoder::couldNotReadText (file.getFileName(), ffmpegDecode::decoderTimedOutReason));
    EXPECT_LT (seconds, DecoderPool::setUpSeconds + 2.0);
    EXPECT_EQ (f.pad (0).getSampleId(), kept);

    const auto next = f.engine.loadSampleToPad (1, good);
    ASSERT_TRUE (next.ok) << next.message;
}
