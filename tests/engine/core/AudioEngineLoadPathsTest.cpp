/*
 * Compares the ways a sample reaches a pad: loading at once, loading in the background and
 * fetching over HTTP. A set of awkward files is written to disk, each load is reduced to its
 * result plus a copy of the cached audio, and the outcomes are compared with each other and with a
 * table of expected messages. Further tests check that the audio sounds as the file does, and that
 * a background load which fails gives the pad its earlier state back. The cache is keyed by path
 * or URL, so copies in different folders are decoded separately.
 */
#include "EngineTestSupport.h"
#include "engine/jobs/SharedThreadPool.h"
#include "sampleproc/MediaFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double fileRate = 44100.0;
constexpr float centreLevel = 0.5f;
// 0.7071 as a gain. It is also the ratio of a sine's RMS to its peak, and the level checks use it
// in both roles.
const float minus3dB = std::sqrt (0.5f);

/** What one load path made of a file: its result and, on success, the audio it cached. */
struct PathOutcome
{
    LoadResult result;
    std::optional<juce::AudioBuffer<float>> audio;
};

PathOutcome cachedOutcome (EngineFixture& f, const juce::File& file, LoadResult result)
{
    PathOutcome outcome { result, {} };
    // Audio is taken only from a successful load, so a refused file has none even if something
    // lies under its key. The copy stays valid after the pad is cleared or loaded again.
    if (const auto* buffer = f.engine.getSampleCache().find (file.getFullPathName()); result.ok && buffer != nullptr)
        outcome.audio = *buffer;
    return outcome;
}

PathOutcome loadNow (EngineFixture& f, int pad, const juce::File& file)
{
    return cachedOutcome (f, file, f.engine.loadSampleToPad (pad, file));
}

PathOutcome loadInBackground (EngineFixture& f, int pad, const juce::File& file)
{
    std::optional<LoadResult> reported;
    f.engine.assignSampleToPadAsync (pad, file, [&] (LoadResult result)
                                     { reported = result; });
    // The completion comes through the message loop. If it does not come in time, the failure
    // carries a text that no row of the table expects, so the comparison fails clearly.
    if (! pumpUntil ([&]
                     { return reported.has_value(); },
                     30000))
        return { LoadResult::failure ("no completion"), {} };
    return cachedOutcome (f, file, *reported);
}

juce::AudioBuffer<float> clickBuffer()
{
    // A quarter of a second, 11025 samples, with the click at the very front: any samples an
    // encoder puts before it show up directly as a later onset.
    juce::AudioBuffer<float> buffer (1, static_cast<int> (fileRate / 4));
    buffer.clear();
    for (int i = 0; i < 4; ++i)
        buffer.setSample (0, i, 0.9f);
    return buffer;
}

/** The first sample whose magnitude reaches half the channel's peak. */
int onsetOf (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    // Relative to the peak, because lossy coding and resampling change the height of a click. A
    // silent channel has a threshold of 0 and answers index 0; a buffer without samples gives -1.
    const auto threshold = 0.5f * peak (buffer, channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) >= threshold)
            return i;
    return -1;
}

/** A WAV whose data chunk claims `claimedBytes` and whose file ends `presentBytes` into it;
    past the written bytes the file is a hole that takes no disk space. */
bool claimAndCut (const juce::File& file, std::uint32_t claimedBytes, std::int64_t presentBytes)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    // Offset of the chunk's header: the size field lies 4 bytes further on and the audio begins 8
    // bytes further on.
    const auto data = findWavChunk (bytes, "data");
    // The RIFF size leaves out its own first 8 bytes, so it is (data + 8 + claimed) - 8 = data +
    // claimed. Both sizes are patched so that the header agrees with itself.
    if (data < 0 || ! patchUint32 (file, data + 4, claimedBytes) || ! patchUint32 (file, 4, claimedBytes + (std::uint32_t) data))
        return false;
    // truncate() also lengthens a file, and that is how the hole comes about when more bytes are
    // to be present than were written.
    return ::truncate (file.getFullPathName().toRawUTF8(), (off_t) (data + 8 + presentBytes)) == 0;
}

/** Every awkward file once, written into a folder of its own, so the two load paths each
    read their own copy and cache it under their own key. */
struct TroubleFiles
{
    explicit TroubleFiles (const juce::File& into)
        : folder (into)
    {
        folder.createDirectory();

        auto tone = makeSineBuffer (2, static_cast<int> (fileRate * 0.3), fileRate, 300.0, 0.5f);
        EXPECT_TRUE (writeAudioFile (file ("clean.wav"), tone, fileRate, 32));
        // NaN and both infinities, spread over the two channels and well inside the 13230 samples.
        // They need a floating-point file to survive, hence the depth of 32; integer samples
        // cannot hold them.
        tone.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        tone.setSample (1, 2000, std::numeric_limits<float>::infinity());
        tone.setSample (0, 5000, -std::numeric_limits<float>::infinity());
        EXPECT_TRUE (writeAudioFile (file ("nonfinite.wav"), tone, fileRate, 32));

        // Reading this one would never reach an end, so it has to be refused by its kind before
        // anything is read.
        EXPECT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("zero-link.wav"), true));
        // Opening a pipe for reading blocks until somebody writes to it. A loader that opened it
        // first would hang here and not fail.
        EXPECT_EQ (::mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_TRUE (makeUnixSocketFile (file ("socket.wav")));

        // Seven hundred seconds of stereo 16-bit at 48 kHz claimed, and the size to match.
        EXPECT_TRUE (writeAudioFile (file ("sparse.wav"), makeSineBuffer (2, 4800, 48000.0, 100.0, 0.5f), 48000.0));
        constexpr std::uint32_t sparseBytes = 700u * 48000u * 4u;
        // The claim, 134,400,000 bytes, fits the 32-bit field, and the file really is that long,
        // so the refusal is about the duration of 700 s and not about missing data.
        EXPECT_TRUE (claimAndCut (file ("sparse.wav"), sparseBytes, sparseBytes));

        const auto shortTone = makeSineBuffer (2, static_cast<int> (fileRate * 0.2), fileRate, 440.0, 0.5f);
        // AIFF content under a .wav name, with the same tone under its proper extension to compare
        // against.
        EXPECT_TRUE (writeAudioFile (file ("aiff.wav"), shortTone, fileRate, 16, "aiff"));
        EXPECT_TRUE (writeAudioFile (file ("real.aif"), shortTone, fileRate, 16, "aiff"));

        EXPECT_TRUE (writeAudioFile (file ("header-only.wav"), makeSineBuffer (2, 1000, fileRate, 440.0, 0.5f), fileRate, 24));
        // 1000 stereo frames of 24 bits are 1000 × 6 bytes claimed, with none of them present.
        EXPECT_TRUE (claimAndCut (file ("header-only.wav"), 1000 * 6, 0));

        EXPECT_TRUE (writeAudioFile (file ("short.wav"), makeSineBuffer (1, 1000, fileRate, 440.0, 0.5f), fileRate));
        // Mono 16-bit: 1000 frames claimed, 500 left. Unlike the file above it still has something
        // to play, so it loads with a warning.
        EXPECT_TRUE (claimAndCut (file ("short.wav"), 1000 * 2, 500 * 2));

        EXPECT_TRUE (writeEncodedClick (file ("click.mp3"), "libmp3lame", "mp3"));
        EXPECT_TRUE (writeEncodedClick (file ("click.m4a"), "aac", "ipod"));
        EXPECT_TRUE (writeAudioFile (file ("click.wav"), clickBuffer(), fileRate));

        juce::AudioBuffer<float> surround (6, static_cast<int> (fileRate * 0.3));
        surround.clear();
        const auto centre = makeSineBuffer (1, surround.getNumSamples(), fileRate, 500.0, centreLevel);
        // Channel 2, counted from 0, is the centre in the usual WAV order of a 5.1 file. The other
        // five stay silent, so whatever is heard came through the fold to stereo.
        surround.copyFrom (2, 0, centre, 0, 0, surround.getNumSamples());
        EXPECT_TRUE (writeAudioFile (file ("centre.wav"), surround, fileRate));
        juce::AudioBuffer<float> folded (2, surround.getNumSamples());
        // What the fold should give, made by hand: the centre at 0.7071 in both channels of a
        // stereo file.
        for (int c = 0; c < 2; ++c)
            folded.copyFrom (c, 0, centre.getReadPointer (0), surround.getNumSamples(), minus3dB);
        EXPECT_TRUE (writeAudioFile (file ("folded.wav"), folded, fileRate));
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

struct LoadPathCase
{
    const char* name;
    bool loads;
    // A message does not always mean failure: a file that loads can carry a warning, as short.wav
    // does.
    const char* message; // what the load says, "<name>" standing for the file's name
};

const LoadPathCase loadPathCases[] = {
    // A sound file's samples are all finite or it is not played at all.
    { "nonfinite.wav", false, "Could not read audio file: <name> (samples that are not finite)" },
    { "zero-link.wav", false, "Not a regular file: <name>" },
    { "pipe.wav", false, "Not a regular file: <name>" },
    { "socket.wav", false, "Not a regular file: <name>" },
    { "sparse.wav", false, "Sample exceeds 600s limit" },
    { "aiff.wav", true, "" },
    { "header-only.wav", false, "Audio file is empty: <name>" },
    { "short.wav", true, "<name> is shorter than its header says" },
    { "click.mp3", true, "" },
    { "click.m4a", true, "" },
    { "centre.wav", true, "" },
};

} // namespace

TEST (AudioEngineLoadPaths, BothPathsLoadOrRefuseEveryFileAlike)
{
    EngineFixture f;
    MediaFolder media;
    // The same files twice. With one shared folder the second path could find the first one's
    // audio in the cache and prove nothing.
    const TroubleFiles now (media.file ("now"));
    const TroubleFiles background (media.file ("background"));

    for (const auto& c : loadPathCases)
    {
        SCOPED_TRACE (c.name);
        const auto immediate = loadNow (f, 0, now.file (c.name));
        const auto queued = loadInBackground (f, 1, background.file (c.name));

        for (const auto* outcome : { &immediate, &queued })
        {
            const auto& file = outcome == &immediate ? now.file (c.name) : background.file (c.name);
            // A message names the file, never the folders it lies in.
            const auto expected = juce::String (c.message).replace ("<name>", file.getFileName());
            EXPECT_EQ (outcome->result.ok, c.loads);
            EXPECT_EQ (outcome->result.message, expected);
            EXPECT_EQ (outcome->audio.has_value(), c.loads);
        }
        // The count of replaced samples has to agree as well, for refused files and loaded ones
        // alike.
        EXPECT_EQ (immediate.result.nonFiniteReplaced, queued.result.nonFiniteReplaced);
        if (immediate.audio && queued.audio)
        {
            EXPECT_TRUE (sameAudio (*immediate.audio, *queued.audio)) << "the same file makes the same sound on both paths";
        }

        EXPECT_FALSE (isLoading (f, 1));
        // After a refusal the pad must be empty again, which relies on its having been empty
        // before this case.
        EXPECT_EQ (f.pad (0).getSampleId(), c.loads ? now.file (c.name).getFullPathName() : juce::String());
        EXPECT_EQ (f.pad (1).getSampleId(), c.loads ? background.file (c.name).getFullPathName() : juce::String());
        // A refused load gives the pad back its former sample. Without clearing, header-only.wav
        // would leave aiff.wav from the row before on both pads.
        f.engine.clearPadSample (0);
        f.engine.clearPadSample (1);
    }
}

TEST (AudioEngineLoadPaths, WhatLoadsSoundsAsTheFileDoes)
{
    EngineFixture f;
    // Only DC removal, the rate change and truncation, so levels are the file's own.
    InputStageSwitches faithful;
    faithful.flags.fill (false);
    // Set before the first load, because the processing shapes the audio that goes into the cache,
    // and that audio is what gets measured.
    f.engine.getSampleCache().getImportProcessing().setSwitches (faithful);
    MediaFolder media;
    const TroubleFiles files (media.file ("files"));
    const auto audioOf = [&] (const char* name)
    {
        const auto outcome = loadNow (f, 2, files.file (name));
        EXPECT_TRUE (outcome.result.ok) << name << ": " << outcome.result.message;
        // A failed load yields an empty stereo buffer, so the test reports the failure and carries
        // on without reading a missing value.
        return outcome.audio.value_or (juce::AudioBuffer<float> (2, 0));
    };

    // An AIFF is an AIFF whatever its name says.
    EXPECT_TRUE (sameAudio (audioOf ("aiff.wav"), audioOf ("real.aif")));

    // A WAV cut short plays the frames it has: 500 at 44.1 kHz, at the engine's rate.
    EXPECT_NEAR (audioOf ("short.wav").getNumSamples(), 500 * engineTestRate / fileRate, 1.0);

    // The centre of a 5.1 file is heard in both channels at -3 dB, as a stereo file holding
    // it there sounds.
    const auto centre = audioOf ("centre.wav");
    const auto folded = audioOf ("folded.wav");
    ASSERT_EQ (centre.getNumChannels(), 2);
    // The first factor turns the sine's peak into its RMS, the second is the gain of the fold: 0.5
    // × 0.7071 × 0.7071 = 0.25.
    const auto expectedRms = centreLevel * minus3dB * minus3dB;
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR (rms (centre, channel), expectedRms, 0.03f * expectedRms);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (centre, channel) / rms (folded, channel)), 0.0f, 0.2f);
    }

    // Lossy clicks start where the uncompressed one does, with no encoder priming in front.
    const auto reference = onsetOf (audioOf ("click.wav"));
    for (const auto* name : { "click.mp3", "click.m4a" })
        EXPECT_NEAR (onsetOf (audioOf (name)), reference, 1) << name;
}

TEST (AudioEngineLoadPaths, AFileRemovedWhileItLoadsGivesThePadBackAsItWas)
{
    EngineFixture f;
    MediaFolder media;
    const auto previous = media.file ("previous.wav");
    const auto doomed = media.file ("doomed.wav");
    ASSERT_TRUE (writeAudioFile (previous, makeSineBuffer (1, 4410, fileRate, 300.0, 0.5f), fileRate));
    ASSERT_TRUE (writeAudioFile (doomed, makeSineBuffer (1, 4410, fileRate, 600.0, 0.5f), fileRate));

    auto& pad = f.pad (4);
    ASSERT_TRUE (f.engine.loadSampleToPad (4, previous).ok);
    // State that belongs to the previous sound. The failed load has to bring it back along with
    // the sample id.
    pad.setPadName ("Kick");
    pad.setCuePosition (1, 0.25f);
    const auto cuesBefore = pad.getCuePoints();
    ASSERT_FALSE (cuesBefore.empty());

    // Every pool thread waits until the file is gone, so the load's job runs only after.
    auto pool = sharedThreadPool();
    // Manual reset, so one signal releases every waiting job; an automatic event would wake a
    // single thread and leave the others to their timeout.
    juce::WaitableEvent release (true);
    // One blocking job for each thread fills the pool, which forces the load to queue behind them.
    // The timeout keeps a failed test from hanging the shared pool.
    for (int i = 0; i < pool->getNumThreads(); ++i)
        pool->addJob ([&release]
                      { release.wait (10000); });

    std::optional<LoadResult> reported;
    f.engine.assignSampleToPadAsync (4, doomed, [&] (LoadResult result)
                                     { reported = result; });
    EXPECT_TRUE (isLoading (f, 4));
    // The pad takes the new id as soon as the load is requested, before the file has been read.
    // That is why a failure needs a way back.
    EXPECT_EQ (pad.getSampleId(), doomed.getFullPathName());
    ASSERT_TRUE (doomed.deleteFile());
    release.signal();

    ASSERT_TRUE (pumpUntil ([&]
                            { return reported.has_value(); },
                            10000));
    EXPECT_FALSE (reported->ok);
    EXPECT_EQ (reported->message, "File not found: doomed.wav");
    EXPECT_FALSE (isLoading (f, 4));
    EXPECT_EQ (pad.getSampleId(), previous.getFullPathName());
    EXPECT_EQ (pad.getPadName(), "Kick");
    EXPECT_EQ (pad.getCuePoints().size(), cuesBefore.size());

    f.engine.triggerPad (4, 1.0f);
    // The previous file lasts 4410 × 26040 / 44100 = 2604 samples, so the 2048 rendered here lie
    // inside it.
    EXPECT_GT (rms (f.render (2048), 0), 0.05f) << "the previous sound plays again";
}

TEST (AudioEngineLoadPaths, AFetchedFileDecodesAsTheSameFileOnDiskDoes)
{
    EngineFixture f;
    MediaFolder media;
    const TroubleFiles files (media.file ("files"));
    LoopbackHttpServer server;

    // A lossy file, one whose extension is wrong and one with six channels: cases where a fetch
    // that decoded by its own rules would differ.
    for (const auto* name : { "click.mp3", "aiff.wav", "centre.wav" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (files.file (name).loadFileAsData (bytes));
        const auto path = juce::String ("/") + name;
        server.serve (path, { 200, bytes, 0 });
        const auto url = server.urlFor (path);

        std::optional<LoadResult> reported;
        f.engine.assignSampleToPadAsync (3, juce::URL (url), [&] (LoadResult result)
                                         { reported = result; });
        ASSERT_TRUE (pumpUntil ([&]
                                { return reported.has_value(); },
                                30000));
        ASSERT_TRUE (reported->ok) << reported->message;
        const auto onDisk = loadNow (f, 4, files.file (name));
        ASSERT_TRUE (onDisk.audio.has_value()) << onDisk.result.message;
        // Fetched audio is cached under its URL and the disk copy under its path, so two separate
        // decodes are compared.
        const auto* fetched = f.engine.getSampleCache().find (url);
        ASSERT_NE (fetched, nullptr);
        EXPECT_TRUE (sameAudio (*fetched, *onDisk.audio));
    }
}
