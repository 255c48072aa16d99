#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/ConstantFlac.h"
#include "sampleproc/MediaFixtures.h"
#include "sampleproc/SndfileAudioFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace tulo;

namespace
{
/** Bytes libsndfile does not recognise at all. */
juce::MemoryBlock unrecognisedBytes()
{
    const auto text = juce::String::repeatedString ("not a sound file at all", 4);
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** A WAV header whose fmt chunk gives no channels, and four bytes of sound. */
juce::MemoryBlock wavOfNoChannels()
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (40);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort (0); // channels
    out.writeInt (44100);
    out.writeInt (0);
    out.writeShort (0);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (4);
    out.writeInt (0);
    return out.getMemoryBlock();
}

/** A short mono 16-bit WAV, as a one-shot sample is. */
juce::MemoryBlock smallWav()
{
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 1, 16, {}, 0));
        const auto sound = test::makeSineBuffer (1, 441, 44100.0, 440.0, 0.5f);
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }
    return bytes;
}

/** Seconds one open of the bytes takes on this thread, the reader checked and dropped. */
double secondsToOpen (SndfileAudioFormat& format, const juce::MemoryBlock& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
    juce::String why;
    const auto reader = format.createReader (stream, why);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return reader != nullptr && reader->lengthInSamples > 0 ? seconds : 1.0e9;
}

/** The worst of the small opens that three threads make, one after another, while
    `meanwhile` runs on this thread. */
double worstSmallOpenWhile (SndfileAudioFormat& format, const juce::MemoryBlock& wav, const std::function<void()>& meanwhile)
{
    constexpr int smallThreads = 3;
    std::atomic<bool> done { false };
    std::atomic<int> started { 0 };
    std::vector<double> worst (smallThreads, 0.0);
    std::vector<int> opens (smallThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < smallThreads; ++t)
        threads.emplace_back ([&, t]
                              {
                                  started.fetch_add (1);
                                  while (! done.load())
                                  {
                                      worst[(size_t) t] = std::max (worst[(size_t) t], secondsToOpen (format, wav));
                                      ++opens[(size_t) t];
                                      std::this_thread::sleep_for (std::chrono::microseconds (200));
                                  } });
    while (started.load() < smallThreads)
        std::this_thread::yield();
    meanwhile();
    done = true;
    for (auto& thread : threads)
        thread.join();
    for (const auto count : opens)
        EXPECT_GT (count, 0);
    return *std::max_element (worst.begin(), worst.end());
}

/** The worst small open beside `slowWork`, and alone over as long a time, so that the
    machine's own pauses weigh alike on both. */
struct SmallOpens
{
    double beside = 0.0;
    double alone = 0.0;
};

SmallOpens smallOpensBesideAndAlone (SndfileAudioFormat& format, const std::function<void()>& slowWork)
{
    const auto wav = smallWav();
    SmallOpens opens;
    const auto slowStart = std::chrono::steady_clock::now();
    opens.beside = worstSmallOpenWhile (format, wav, slowWork);
    const auto slowPhase = std::chrono::steady_clock::now() - slowStart;
    opens.alone = worstSmallOpenWhile (format, wav, [&]
                                       { std::this_thread::sleep_for (slowPhase); });
    return opens;
}

/** A FLAC whose STREAMINFO is followed by `paddingBlocks` PADDING blocks of 16 MiB - 1 and then
    a block of a reserved type, which libsndfile refuses once it has read through the padding.
    The padding is left as holes in the file, so that it is written at once. */
bool writeFlacRefusedAfterPadding (const juce::File& file, int paddingBlocks)
{
    constexpr int blockBytes = (1 << 24) - 1;
    constexpr size_t streamInfoEnd = 4 + 4 + 34;
    const auto flac = test::constantFlacBytes (1, 44100, 4410, true);
    auto header = juce::MemoryBlock (flac.getData(), streamInfoEnd);
    header[4] = (char) (header[4] & 0x7F); // STREAMINFO is no longer the last block
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! out.write (header.getData(), header.getSize()))
        return false;
    for (int block = 0; block < paddingBlocks; ++block)
    {
        const char padding[] = { 1, (char) ((blockBytes >> 16) & 0xFF), (char) ((blockBytes >> 8) & 0xFF), (char) (blockBytes & 0xFF) };
        if (! out.write (padding, sizeof (padding)) || ! out.setPosition (out.getPosition() + blockBytes))
            return false;
    }
    const char reserved[] = { 0x7F, 0, 0, 4, 'a', 'b', 'c', 'd' };
    const auto tail = juce::String::repeatedString ("not a frame", 16);
    return out.write (reserved, sizeof (reserved)) && out.writeText (tail, false, false, nullptr);
}

juce::String sndfileReason (SndfileAudioFormat& format, const juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (bytes, false);
    juce::String why;
    const auto reader = format.createReader (stream, why);
    return reader == nullptr ? why : juce::String ("(read)");
}
} // namespace

// libsndfile keeps the reason an open failed in one slot for the whole process: refusals of
// different files on several threads at once each give their own file's reason, as the reader
// does and as a download reports it, just as when one thread refuses them.
TEST (SndfileAudioFormatConcurrency, RefusalsOnSeveralThreadsAtOnceEachGiveTheirOwnFilesReason)
{
    const juce::MemoryBlock files[] = { unrecognisedBytes(), wavOfNoChannels() };
    const juce::String names[] = { "garbage.wav", "no-channels.wav" };
    SampleCache cache;
    SndfileAudioFormat format (SampleCache::maxSampleSeconds);

    juce::String alone[2], downloadAlone[2];
    for (int i = 0; i < 2; ++i)
    {
        alone[i] = sndfileReason (format, files[i]);
        downloadAlone[i] = AudioEngine::decodeAudioBlock (files[i], names[i], false, cache.getFormatManager()).error;
    }
    EXPECT_EQ (alone[0], "Format not recognised.");
    EXPECT_EQ (alone[1], "Channel count is zero.");
    EXPECT_TRUE (downloadAlone[1].contains (alone[1])) << downloadAlone[1];

    constexpr int threadCount = 8;
    constexpr int refusalsEach = 400;
    constexpr int downloadEvery = 20; // a download also asks FFmpeg, which is slower
    std::atomic<int> ready { 0 };
    std::mutex lock;
    juce::StringArray wrong;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back ([&, t]
                              {
                                  ready.fetch_add (1);
                                  while (ready.load() < threadCount)
                                      std::this_thread::yield();
                                  for (int n = 0; n < refusalsEach; ++n)
                                  {
                                      const auto which = (t + n) % 2;
                                      const auto download = n % downloadEvery == 0;
                                      const auto reason = download ? AudioEngine::decodeAudioBlock (files[which], names[which], false, cache.getFormatManager()).error
                                                                   : sndfileReason (format, files[which]);
                                      if (reason != (download ? downloadAlone[which] : alone[which]))
                                      {
                                          const std::lock_guard<std::mutex> held (lock);
                                          wrong.add (names[which] + ": " + reason);
                                      }
                                  } });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " refusals gave another reason, first: " << wrong[0];
}

// A header that takes long to parse holds up no other file's open: while a FLAC with 96 MB of
// PADDING before its audio opens again and again from disk (as a library scan meets it), small
// WAVs open on other threads about as fast as alone. Each side is its worst of many opens, so
// a busy machine's scheduling shows on both.
TEST (SndfileAudioFormatConcurrency, ASlowHeaderOnOneThreadHoldsUpNoOpenOnAnother)
{
    constexpr int flacFrames = 4410;
    test::MediaFolder media;
    const auto slowFile = media.file ("padded.flac");
    const auto padded = test::withPaddingBlocks (test::constantFlacBytes (1, 44100, flacFrames, true), 6);
    ASSERT_TRUE (slowFile.replaceWithData (padded.getData(), padded.getSize()));
    SndfileAudioFormat format (SampleCache::maxSampleSeconds);

    const auto openSlowFile = [&]
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<juce::InputStream> stream = slowFile.createInputStream();
        juce::String why;
        const auto reader = format.createReader (stream, why);
        EXPECT_NE (reader, nullptr) << why;
        if (reader != nullptr)
        {
            EXPECT_EQ (reader->lengthInSamples, flacFrames);
        }
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };
    openSlowFile(); // into the page cache

    double slowest = 0.0;
    const auto opens = smallOpensBesideAndAlone (format, [&]
                                                 {
                                                     for (int i = 0; i < 3; ++i)
                                                         slowest = std::max (slowest, openSlowFile()); });
    std::cout << "padded FLAC open " << slowest * 1000.0 << " ms; small WAV open alone at worst " << opens.alone * 1000.0 << " ms, beside it "
              << opens.beside * 1000.0 << " ms\n";
    EXPECT_LT (opens.beside, opens.alone + 0.050);
}

// A refused file's reason is read without holding up the opens beside it for as long as the
// file takes to parse: while a FLAC refused only after 256 MB of padding is opened again and
// again, small WAVs open on other threads about as fast as alone, and the refusal gives the
// reason it gives when nothing else opens.
TEST (SndfileAudioFormatConcurrency, ARefusedFileHoldsUpNoOpenOnAnotherWhileItsReasonIsRead)
{
    test::MediaFolder media;
    const auto refusedFile = media.file ("refused-after-padding.flac");
    ASSERT_TRUE (writeFlacRefusedAfterPadding (refusedFile, 16));
    SndfileAudioFormat format (SampleCache::maxSampleSeconds);

    const auto reasonForRefusedFile = [&]
    {
        std::unique_ptr<juce::InputStream> stream = refusedFile.createInputStream();
        juce::String why;
        const auto reader = format.createReader (stream, why);
        EXPECT_EQ (reader, nullptr);
        return why;
    };
    const auto aloneStart = std::chrono::steady_clock::now();
    const auto reasonAlone = reasonForRefusedFile();
    const auto refusalAlone = std::chrono::duration<double> (std::chrono::steady_clock::now() - aloneStart).count();
    EXPECT_EQ (reasonAlone, "Error : unknown error in flac decoder.");

    juce::StringArray reasonsBeside;
    const auto opens = smallOpensBesideAndAlone (format, [&]
                                                 {
                                                     for (int i = 0; i < 2; ++i)
                                                         reasonsBeside.add (reasonForRefusedFile()); });
    for (const auto& reason : reasonsBeside)
        EXPECT_EQ (reason, reasonAlone);
    std::cout << "refused FLAC open alone " << refusalAlone * 1000.0 << " ms; small WAV open alone at worst " << opens.alone * 1000.0
              << " ms, beside it " << opens.beside * 1000.0 << " ms\n";
    EXPECT_LT (opens.beside, opens.alone + 0.050);
}
