/*
 * Checks what the import makes of a file's content: which files the reader limits turn away, which
 * formats decode whatever their extension says, and how a sample ends when its result cannot be
 * stored. Most tests write files below the samples folder, start the service, wait for its one
 * summary and compare the counts with the rows in the samples table. The limits, and part of the
 * decoding, are tested by direct calls that do not involve the import thread.
 */
#include "ImportServiceTestSupport.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/ForeignWriters.h"
#include "sampleproc/MediaFixtures.h"

namespace tulo::test
{
namespace
{
    /** A PCM WAV file whose header says what the test wants, with the given data size. */
    bool writeRawWav (const juce::File& file, int channels, uint32_t rate, int bitsPerSample, int64_t dataBytes)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        // Bytes per frame: 513 channels of 16 bits make 1026.
        const auto blockAlign = static_cast<uint16_t> (channels * bitsPerSample / 8);
        out.write ("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, and the data follows.
        out.writeInt (static_cast<int> (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        // The fmt chunk is 16 bytes long, and the format tag 1 after it means PCM. writeInt and
        // writeShort write little-endian, as WAV requires.
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (static_cast<short> (channels));
        out.writeInt (static_cast<int> (rate));
        out.writeInt (static_cast<int> (rate * blockAlign));
        out.writeShort (static_cast<short> (blockAlign));
        out.writeShort (static_cast<short> (bitsPerSample));
        out.write ("data", 4);
        out.writeInt (static_cast<int> (dataBytes));
        // The data goes out in pieces of at most 1 MiB, so a long file needs no buffer of its full
        // size. The eleven-minute file has 29106000 bytes: 27 full pieces and a last one of
        // 794448.
        juce::HeapBlock<char> zeros (1 << 20, true);
        for (int64_t written = 0; written < dataBytes;)
        {
            const auto chunk = std::min<int64_t> (1 << 20, dataBytes - written);
            if (! out.write (zeros.get(), static_cast<size_t> (chunk)))
                return false;
            written += chunk;
        }
        return true;
    }

    class LibraryImportAnalysisTest : public ImportServiceFixture
    {
    };

    TEST_F (LibraryImportAnalysisTest, FilesOutsideTheReaderLimitsFailWithoutValues)
    {
        // Mono at 8 bits is one byte per frame, so the data size is simply seconds times rate.
        ASSERT_TRUE (writeRawWav (samples.getChildFile ("Limits/eleven-minutes.wav"), 1, 44100, 8, 11 * 60 * 44100));
        ASSERT_TRUE (writeRawWav (samples.getChildFile ("Limits/ten-minutes.wav"), 1, 44100, 8, 10 * 60 * 44100));
        // 100 frames of 513 channels at 2 bytes each: the length is harmless, and only the channel
        // count is over the limit.
        ASSERT_TRUE (writeRawWav (samples.getChildFile ("Limits/channels-513.wav"), 513, 44100, 16, 513 * 2 * 100));
        ASSERT_TRUE (writeRawWav (samples.getChildFile ("Limits/rate-0.wav"), 1, 0, 16, 2000));
        startService().importFolder (samples.getChildFile ("Limits"));

        ASSERT_TRUE (waitForSummaries (1, 60000));
        // One file imported, the ten-minute one, and three failed.
        expectSummary (summaries[0], { 1, 3, 0, 0, 0, 0, 0 });
        // A refused file keeps its row, but none of the measured columns may be filled.
        EXPECT_EQ (raw().column ("SELECT name FROM samples WHERE analysis_status = 'failed' AND hash IS NULL AND duration_seconds IS NULL "
                                 "AND sample_rate IS NULL AND num_channels IS NULL AND tonal IS NULL ORDER BY name")
                       .joinIntoString (","),
                   "channels-513.wav,eleven-minutes.wav,rate-0.wav");
        // Exactly 600 seconds is still accepted; the limit itself belongs to the allowed range.
        EXPECT_EQ (raw().scalar ("SELECT duration_seconds FROM samples WHERE name = 'ten-minutes.wav'"), "600.0");
    }

    TEST_F (LibraryImportAnalysisTest, ReaderLimitsAreExclusiveWhereTheyShouldBe)
    {
        struct Case
        {
            double rate;
            int64_t length;
            int channels;
            bool accepted;
        };
        // 26460000 frames at 44100 Hz are exactly 600 seconds, and one frame more is refused. The
        // last two cases concern frames times channels: 300000000 passes, while 150000001 frames
        // in stereo make 300000002 and fail, although they last only about 250 seconds. A rate of
        // 10000000 is already too high, whereas 512 channels are still allowed.
        const Case cases[] = {
            { 44100.0, 1, 1, true },
            { 0.0, 100, 1, false },
            { 10000000.0, 100, 1, false },
            { 9999999.0, 100, 1, true },
            { 44100.0, 0, 1, false },
            { 44100.0, 100, 0, false },
            { 44100.0, 100, 512, true },
            { 44100.0, 100, 513, false },
            { 44100.0, 26460000, 1, true },
            { 44100.0, 26460001, 1, false },
            { 600000.0, 300000000, 1, true },
            { 600000.0, 150000001, 2, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ (library::LibraryImportService::readerWithinLimits (c.rate, c.length, c.channels), c.accepted)
                << c.rate << " Hz, " << c.length << " frames, " << c.channels << " channels";
    }

    TEST_F (LibraryImportAnalysisTest, Mp3DecodesThroughFfmpegAndVideoIsNoSample)
    {
        // The service is made but not started, so decode runs on the test's own thread and no row
        // is touched yet.
        auto& importer = makeService();
        const auto mp3 = samples.getChildFile ("click.mp3");
        ASSERT_TRUE (writeEncodedClick (mp3, "libmp3lame", "mp3"));
        const auto decoded = importer.decode (mp3.getFullPathName());
        ASSERT_NE (decoded.buffer, nullptr) << decoded.error;
        EXPECT_EQ (decoded.rate, 44100.0);
        const auto& audio = *decoded.buffer;
        // MP3 encoding puts a delay in front of the sound. A peak within the first 64 samples
        // shows that the decoded audio does not carry it.
        EXPECT_GT (audio.getMagnitude (0, 0, 64), 0.3f) << "the click at the start";
        // Samples 64 to 2047 are left unchecked, as room for what the lossy coding smears after
        // the click.
        EXPECT_LT (audio.getMagnitude (0, 2048, audio.getNumSamples() - 2048), 0.05f) << "silence after it";

        const auto video = samples.getChildFile ("clip.mp4");
        ASSERT_TRUE (writeVideoFile (video, true));
        EXPECT_EQ (importer.decode (video.getFullPathName()).buffer, nullptr);
        // A folder and an empty path must also come back without a buffer.
        EXPECT_EQ (importer.decode (samples.getFullPathName()).buffer, nullptr);
        EXPECT_EQ (importer.decode ({}).buffer, nullptr);

        // Handed over directly, the video ends failed.
        const auto id = addSample (video.getFullPathName());
        // The row was added before the start and no import is requested: the service picks up
        // pending rows by itself.
        importer.start();
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 0, 1, 0, 0, 0, 0, 0 });
        EXPECT_EQ (status (id), "failed");
    }

    /** A tone written in the given format, whatever the file is named. */
    bool writeToneAs (juce::AudioFormat& format, const juce::File& file, int bits, int seed)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::AudioBuffer<float> buffer (2, 4410);
        // The second channel runs at twice the frequency of the first, so the channels differ.
        // With seed 3 the phase moves on by 0.03 and 0.06 radians per sample.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * std::sin (0.01f * static_cast<float> (seed * i * (c + 1))));
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        if (stream == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, bits, {}, 0));
        if (writer == nullptr)
            return false;
        // From here on the writer owns the stream and deletes it. Releasing it any earlier would
        // leak it when no writer could be made.
        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    TEST_F (LibraryImportAnalysisTest, FilesThatLoadOntoAPadImportByTheirContent)
    {
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::WavAudioFormat wav;
        const auto folder = samples.getChildFile ("Named");
        // Each extension contradicts the format inside, except in the cut file below. The seeds
        // differ so that no file counts as a duplicate of another.
        ASSERT_TRUE (writeToneAs (aiff, folder.getChildFile ("aiff-named.wav"), 16, 3));
        ASSERT_TRUE (writeToneAs (flac, folder.getChildFile ("flac-named.wav"), 16, 5));
        ASSERT_TRUE (writeToneAs (wav, folder.getChildFile ("wav-named.aif"), 24, 7));
        // Cut short of what its header claims: a pad plays the frames that are there.
        const auto cut = folder.getChildFile ("cut-short.wav");
        ASSERT_TRUE (writeToneAs (wav, cut, 16, 11));
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (cut.loadFileAsData (bytes));
            // 4000 bytes are 1000 stereo frames of 16 bits, taken from the end, while the header
            // still claims all 4410.
            bytes.setSize (bytes.getSize() - 4000);
            ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // Each of them loads onto a pad.
        SampleCache pads;
        // Asking the pads' decoder first shows that the files themselves are playable, so a
        // failure further down points to the import.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            EXPECT_NE (sampleFileDecoder::decode (file, pads.getFormatManager(), 600.0).buffer, nullptr) << file.getFileName();

        startService().importFolder (folder);
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 4, 0, 0, 0, 0, 0, 0 });
        // The inner SELECT sorts the rows before group_concat joins them, which gives the text a
        // fixed order.
        EXPECT_EQ (raw().scalar ("SELECT group_concat(name || ' ' || sample_rate || ' ' || num_channels, ',') FROM (SELECT * FROM samples WHERE analysis_status = 'done' ORDER BY name)"),
                   "aiff-named.wav 44100 2,cut-short.wav 44100 2,flac-named.wav 44100 2,wav-named.aif 44100 2");
    }

    TEST_F (LibraryImportAnalysisTest, FloatAndAifcFilesOtherProgramsWriteAreListedAndImported)
    {
        const auto folder = samples.getChildFile ("Foreign");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        juce::StringArray names;
        // Raised before each use, so the first file holds 350 Hz, the second 400 Hz and so on.
        double frequency = 300.0;
        for (const auto& foreign : foreignFloatAndAifcFiles())
        {
            // Each its own sound: the library keeps one row of a sound.
            const auto tone = makeSineBuffer (1, 22050, 44100.0, frequency += 50.0, 0.5f);
            ASSERT_TRUE (foreign.write (folder.getChildFile (foreign.name), tone, 44100.0)) << foreign.name;
            // The expected text for this file: name, rate, channel count and the 22050 frames
            // written.
            names.add (juce::String (foreign.name) + " 44100 1 22050");
        }
        // A case-sensitive sort matches SQLite's default byte order for ORDER BY; otherwise names
        // of mixed case could come out in another order than the query's.
        names.sort (false);

        startService().importFolder (folder);
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { names.size(), 0, 0, 0, 0, 0, 0 });
        // Duration times rate gives back the frame count, 0.5 seconds at 44100 Hz being 22050.
        // Rounding absorbs the error of the floating-point duration.
        EXPECT_EQ (raw().scalar ("SELECT group_concat(name || ' ' || sample_rate || ' ' || num_channels || ' ' || CAST(ROUND(duration_seconds * sample_rate) AS INTEGER), ',') FROM (SELECT * FROM samples WHERE analysis_status = 'done' ORDER BY name)"),
                   names.joinIntoString (","));
    }

    TEST_F (LibraryImportAnalysisTest, Mp3InAFolderIsImported)
    {
        ASSERT_TRUE (samples.getChildFile ("Enc").createDirectory().wasOk());
        ASSERT_TRUE (writeEncodedClick (samples.getChildFile ("Enc/click.mp3"), "libmp3lame", "mp3"));
        startService().importFolder (samples.getChildFile ("Enc"));
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 1, 0, 0, 0, 0, 0, 0 });
        // The whole table is read without a filter, since the folder holds just this one file.
        EXPECT_EQ (raw().scalar ("SELECT format || ' ' || sample_rate || ' ' || num_channels FROM samples"), "mp3 44100 1");
    }

    TEST_F (LibraryImportAnalysisTest, SampleWhoseWriteStaysLockedFailsAndStaysPending)
    {
        // Registered by an earlier run; another connection then holds the write lock past the
        // store's five-second busy wait.
        addSample (tone ("Locked/a.wav", 1).getFullPathName());
        RawDatabase blocker (library.file);
        // IMMEDIATE takes the write lock at once and not at the first write. The row above had to
        // be added before this, or its own insert would have met the lock.
        ASSERT_TRUE (blocker.exec ("BEGIN IMMEDIATE"));
        startService();
        ASSERT_TRUE (waitForSummaries (1, 20000));
        // The lock is kept until the summary is in, so the service cannot store its result in the
        // meantime. The 20 seconds allowed above leave room for the busy wait.
        blocker.exec ("ROLLBACK");
        expectSummary (summaries[0], { 0, 1, 0, 0, 0, 0, 0 });
        // The summary counts a failure, but the status could not be written either, so the row
        // stays pending and can be picked up by a later start.
        EXPECT_EQ (raw().scalar ("SELECT analysis_status FROM samples"), "pending");
    }
} // namespace
} // namespace tulo::test
