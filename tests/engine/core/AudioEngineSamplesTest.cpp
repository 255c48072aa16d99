/*
 * Loads, decodes and clears samples and checks both the results and what a failure must leave
 * alone. BadMedia writes one good WAV and derives damaged or misnamed files from it, which the
 * loading and decoding tests share. Assignment notices arrive later through the message loop, so
 * the tests pump before they look at the listener. The last test changes the import switches and
 * follows them to the capture sink, the import processor and the cache generation.
 */
#include "EngineTestSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
// Keeps the notices in order with their ids, so a cleared pad shows up as an entry with an empty
// id.
struct RecordingListener : SampleAssignmentListener
{
    void sampleAssigned (int pad, const juce::String& sampleId) override { heard.push_back ({ pad, sampleId }); }
    std::vector<std::pair<int, juce::String>> heard;
};

/** Every kind of input a user can throw at the machine, written once. */
struct BadMedia
{
    BadMedia()
    {
        const auto sound = makeSineBuffer (2, 4410, 44100.0, 441.0, 0.5f);
        good = media.file ("good.wav");
        EXPECT_TRUE (writeAudioFile (good, sound, 44100.0));
        // Read back at once because the truncated file and the chunk search below work on these
        // bytes.
        good.loadFileAsData (goodBytes);

        truncated = media.file ("truncated.wav");
        // 30 bytes end before a data chunk can begin: the RIFF header takes 12 and a plain fmt
        // chunk at least 24, which makes 36.
        truncated.replaceWithData (goodBytes.getData(), 30);
        zeroLength = media.file ("zero.wav");
        zeroLength.create();
        wrongExtension = media.file ("really-a-wav.mp3");
        // Real WAV bytes under an .mp3 name, to tell a decision by content from one by extension.
        good.copyFileTo (wrongExtension);
        hugeHeader = media.file ("huge.wav");
        good.copyFileTo (hugeHeader);
        // The sample rate lies 12 bytes after the start of the fmt chunk: 4 for the id, 4 for the
        // size, 2 for the format tag and 2 for the channels. The value written is about 4.03
        // billion, more than a signed 32-bit number holds.
        patchUint32 (hugeHeader, findWavChunk (goodBytes, "fmt ") + 12, 0xF0000000u);
        notAudio = media.file ("letter.wav");
        notAudio.replaceWithText ("Dear machine, this is not a sound.");
        video = media.file ("clip.mkv");
        // The flag decides whether the video gets a sound track: this one does, silent.mkv does
        // not.
        EXPECT_TRUE (writeVideoFile (video, true));
        silentVideo = media.file ("silent.mkv");
        EXPECT_TRUE (writeVideoFile (silentVideo, false));
    }

    // Stands before the files because they are created inside its folder.
    MediaFolder media;
    juce::MemoryBlock goodBytes;
    juce::File good, truncated, zeroLength, wrongExtension, hugeHeader, notAudio, video, silentVideo;
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

TEST (AudioEngineSamples, LoadingAFilePointsThePadAtItsProcessedAudio)
{
    EngineFixture f;
    BadMedia files;
    RecordingListener listener;
    f.engine.addSampleAssignmentListener (&listener);

    const auto result = f.engine.loadSampleToPad (3, files.good);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    const auto path = files.good.getFullPathName();
    EXPECT_EQ (f.pad (3).getSampleId(), path);
    // The file was written at 44,100 Hz, but the cache entry carries engineTestRate, the rate of
    // the processed audio.
    EXPECT_EQ (f.engine.getSampleCache().sourceRateFor (path), engineTestRate);
    EXPECT_FALSE (f.pad (3).getTree().getProperty (ids::loading, false));
    EXPECT_EQ (f.engine.getPadLoadGeneration (3), 0) << "the synchronous load leaves the load generation";

    EXPECT_TRUE (listener.heard.empty()) << "the notice comes later";
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! listener.heard.empty(); }));
    EXPECT_EQ (listener.heard.front(), std::make_pair (3, path));

    f.engine.triggerPad (3, 1.0f);
    const auto out = f.render (4000);
    EXPECT_GT (rms (out, 0, 500, 2000), 0.05f);
    // The listener is declared after the fixture and is destroyed first, so it must leave the
    // engine while it still exists.
    f.engine.removeSampleAssignmentListener (&listener);
}

TEST (AudioEngineSamples, BadInputLeavesThePadAndTheCacheAsTheyWere)
{
    EngineFixture f;
    BadMedia files;
    // The only entry in the cache, which is why each failed load below must still find a count of
    // 1.
    ASSERT_TRUE (f.engine.getSampleCache().store ("stock:kick", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (100.0, 0.1)), engineTestRate).ok);
    auto& pad = f.pad (5);
    // Id, name and cue points are set up so that a load which clears the pad before it fails would
    // be noticed.
    pad.assignSampleId ("stock:kick");
    pad.setPadName ("Kick");
    pad.setCuePosition (1, 0.25f);
    const auto cuesBefore = pad.getCuePoints().size();

    auto instrumentTree = f.pad (6).getTree();
    // An instrument node in the tree is enough to make pad 6 refuse a sample; no instrument has to
    // run.
    instrumentTree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    // A message names the file, not the folders it lies in.
    const auto notFound = [] (const juce::File& file)
    { return "File does not exist: " + file.getFileName(); };
    // ... and libsndfile's reason.
    const auto unreadable = [] (const juce::File& file, const char* why)
    { return "Could not read audio file: " + file.getFileName() + " (" + why + ")"; };
    // 32 and -1 lie just outside the valid pads 0 to 31. A folder gets the same answer as a file
    // that is absent.
    const struct
    {
        int pad;
        juce::File file;
        juce::String message;
    } cases[] = {
        { 32, files.good, "Invalid pad index: 32" },
        { -1, files.good, "Invalid pad index: -1" },
        { 6, files.good, "Pad hosts an instrument - clear it first" },
        { 5, files.media.folder, notFound (files.media.folder) },
        { 5, files.media.file ("absent.wav"), notFound (files.media.file ("absent.wav")) },
        { 5, files.truncated, unreadable (files.truncated, "Error in WAV file. No 'data' chunk marker.") },
        { 5, files.zeroLength, unreadable (files.zeroLength, "the file is empty") },
        { 5, files.hugeHeader, unreadable (files.hugeHeader, "Internal error : SF_INFO struct incomplete.") },
        { 5, files.notAudio, unreadable (files.notAudio, "Format not recognised.") },
        { 5, files.silentVideo, "No audio stream" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.toStdString());
        const auto result = f.engine.loadSampleToPad (c.pad, c.file);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        // Pad 5 is checked in each round, also when the load was aimed at another pad.
        EXPECT_EQ (pad.getSampleId(), "stock:kick");
        EXPECT_EQ (pad.getPadName(), "Kick");
        EXPECT_EQ (pad.getCuePoints().size(), cuesBefore);
        EXPECT_EQ (f.engine.getSampleCache().numEntries(), 1);
        EXPECT_TRUE (f.pad (6).getSampleId().isEmpty());
    }

    // What the bytes are decides, not the name: a WAV called .mp3 and the sound of a video
    // load here as they do in the background.
    for (const auto& file : { files.wrongExtension, files.video })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto result = f.engine.loadSampleToPad (7, file);
        EXPECT_TRUE (result.ok) << result.message;
        EXPECT_EQ (f.pad (7).getSampleId(), file.getFullPathName());
    }
}

TEST (AudioEngineSamples, DecodersGiveTheirTextsForBadInputAndReadWhatFfmpegCan)
{
    EngineFixture f;
    BadMedia files;
    auto& formats = f.engine.getSampleCache().getFormatManager();
    const auto path = [] (const juce::File& file)
    { return file.getFullPathName(); };

    // The flag picks the decoder: false reads through the format manager, true goes to FFmpeg. The
    // count stays at the 4,410 frames written, so decoding alone does not resample.
    const auto decodedBlock = AudioEngine::decodeAudioBlock (bytesOf (files.good), "good.wav", false, formats);
    ASSERT_NE (decodedBlock.buffer, nullptr) << decodedBlock.error;
    EXPECT_EQ (decodedBlock.buffer->getNumSamples(), 4410);
    EXPECT_EQ (decodedBlock.rate, 44100.0);

    // The decoding runs while this table is built; the loop only compares. Where several texts are
    // listed, any one of them will do.
    const struct
    {
        const char* what;
        AudioEngine::DecodedAudio decoded;
        juce::StringArray acceptable;
    } failures[] = {
        { "truncated, reader", AudioEngine::decodeAudioBlock (bytesOf (files.truncated), "", false, formats), { "Could not read audio from URL stream (Error in WAV file. No 'data' chunk marker.)" } },
        { "truncated, FFmpeg", AudioEngine::decodeAudioBlock (bytesOf (files.truncated), "", true, formats), { "Corrupt file", "Could not open file", "I/O error" } },
        { "zero-length, reader", AudioEngine::decodeAudioBlock ({}, "", false, formats), { "Could not read audio from URL stream (the file is empty)" } },
        { "zero-length, FFmpeg", AudioEngine::decodeAudioBlock ({}, "", true, formats), { "Empty container buffer" } },
        { "zero-length file", AudioEngine::decodeVideoFile (path (files.zeroLength)), { "Corrupt file", "Could not open file", "I/O error" } },
        { "huge header, reader", AudioEngine::decodeAudioBlock (bytesOf (files.hugeHeader), "", false, formats), { "Could not read audio from URL stream (Internal error : SF_INFO struct incomplete.)" } },
        { "huge header, FFmpeg", AudioEngine::decodeVideoFile (path (files.hugeHeader)), { "Unknown sample rate", "Corrupt file" } },
        { "not audio, reader", AudioEngine::decodeAudioBlock (bytesOf (files.notAudio), "", false, formats), { "Could not read audio from URL stream (Format not recognised.)" } },
        { "not audio, FFmpeg", AudioEngine::decodeVideoFile (path (files.notAudio)), { "Corrupt file" } },
        { "silent video", AudioEngine::decodeVideoFile (path (files.silentVideo)), { "No audio stream" } },
        { "missing", AudioEngine::decodeVideoFile (path (files.media.file ("gone.mkv"))), { "File not found" } },
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE (c.what);
        // A failure is told by the null buffer; the error text only gives the reason.
        EXPECT_EQ (c.decoded.buffer, nullptr);
        EXPECT_TRUE (c.acceptable.contains (c.decoded.error)) << c.decoded.error;
    }

    for (const auto& file : { files.wrongExtension, files.video })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto decoded = AudioEngine::decodeVideoFile (path (file));
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        // The rate is that of the file: conversion to the engine's rate is no part of decoding.
        EXPECT_EQ (decoded.rate, 44100.0);
        EXPECT_EQ (decoded.buffer->getNumChannels(), 2);
        EXPECT_GT (rms (*decoded.buffer, 0), 0.1f);
    }

    const auto fromMemory = AudioEngine::decodeAudioBlock (bytesOf (files.video), "clip.mkv", true, formats);
    ASSERT_NE (fromMemory.buffer, nullptr) << fromMemory.error;
    // The clip decoded from memory has 44,100 frames, one second at its rate of 44,100 Hz.
    EXPECT_EQ (fromMemory.buffer->getNumSamples(), 44100);
}

TEST (AudioEngineSamples, FilesWithoutAReaderAreLeftToFfmpeg)
{
    EngineFixture f;
    // None of these files has to exist, since the answer comes from the name. Upper case must not
    // matter, and the dot in the folder take.v2 must not pass for an extension of noext.
    const struct
    {
        const char* path;
        bool ffmpeg;
    } cases[] = {
        { "/s/kick.wav", false },
        { "/s/KICK.FLAC", false },
        { "/s/loop.mp3", false },
        { "/s/clip.mkv", true },
        { "/s/noext", true },
        { "/s/take.v2/noext", true },
        { "/s/clip.MP4", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.engine.needsFfmpegDecode (juce::File (c.path)), c.ffmpeg) << c.path;
}

TEST (AudioEngineSamples, ClearingAPadSilencesItAndStalesItsLoads)
{
    EngineFixture f;
    RecordingListener listener;
    f.engine.addSampleAssignmentListener (&listener);
    f.load (2, toneBuffer (300.0, 2.0));
    // Kept from before the clear, as the pad no longer knows its key afterwards.
    const auto key = f.pad (2).getSampleId();

    f.engine.triggerPad (2, 1.0f);
    ASSERT_GT (rms (f.render (2000), 0, 500, 1000), 0.05f);

    f.engine.clearPadSample (2);
    EXPECT_TRUE (f.pad (2).getSampleId().isEmpty());
    // Goes from 0 to 1, so a load begun under the old number can be recognised as stale.
    EXPECT_EQ (f.engine.getPadLoadGeneration (2), 1);
    EXPECT_TRUE (f.engine.getSampleCache().contains (key)) << "the cache keeps the buffer";
    const auto after = f.render (4000);
    // Measured from sample 1,000 on, which leaves room for the cut voice to fade out.
    EXPECT_LT (rms (after, 0, 1000, 3000), 1.0e-4f) << "the voice is cut in the next block";

    // Outside pads 0 to 31. The call must return without effect, and the last notice heard must
    // still be the one for pad 2.
    f.engine.clearPadSample (40); // nothing happens
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! listener.heard.empty(); }));
    EXPECT_EQ (listener.heard.back(), std::make_pair (2, juce::String()));
    f.engine.removeSampleAssignmentListener (&listener);
}

TEST (AudioEngineSamples, SwitchChangesReachTheImportChainAndStaleTheCache)
{
    // Remembers only the latest set of six switches it was given.
    struct CaptureSink : ICaptureSwitchSink
    {
        void setAnalogInputSwitches (const std::array<bool, 6>& switches) override { last = switches; }
        std::array<bool, 6> last {};
    };

    EngineFixture f;
    CaptureSink capture;
    f.engine.setCaptureSwitchSink (&capture);
    // No switch has been changed yet: installing the sink alone hands it the current state, in
    // which only the sixth is off.
    EXPECT_EQ (capture.last, (std::array<bool, 6> { true, true, true, true, true, false }));

    auto& processing = f.engine.getSampleCache().getImportProcessing();
    // Each of the five setter calls that follow must raise the generation by one, so that samples
    // processed with old settings count as stale: slew, clock bleed, DC removal, bit depth and
    // rate.
    const auto before = f.engine.getSampleCache().getGeneration();
    f.engine.setInputStageSwitch ((int) InputStageSwitch::slew, false);
    EXPECT_FALSE (processing.getSwitches()[InputStageSwitch::slew]);
    // Slew is the third switch in the sink's array, at index 2.
    EXPECT_FALSE (capture.last[2]);
    f.engine.setInputStageSwitch ((int) InputStageSwitch::clockBleed, false);
    EXPECT_FALSE (processing.getSwitches()[InputStageSwitch::clockBleed]);
    f.engine.setDcRemovalEnabled (false);
    EXPECT_FALSE (processing.getSwitches().dcRemovalEnabled);
    f.engine.setEngineBitDepth (8);
    f.engine.setSp1200SampleRate (32000);
    EXPECT_EQ (f.engine.getSampleCache().getGeneration(), before + 5);

    // The processor is reached only inside the callback, so the two values are returned as a pair
    // and compared outside.
    const auto result = processing.withProcessor ([] (SampleImportProcessor& p)
                                                  { return std::make_pair (p.getBitDepth(), p.getTargetRate()); });
    EXPECT_EQ (result, std::make_pair (8, 32000.0));
    // The sink is a local that is destroyed before the fixture, so the engine must let go of its
    // pointer first.
    f.engine.setCaptureSwitchSink (nullptr);
}
