#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "sampleproc/SndfileAudioFormat.h"

#include <gtest/gtest.h>

#include <atomic>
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
