#include "engine/core/EngineTestSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "sampleproc/Mp4Writer.h"

#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/DecoderPool.h"
#include "sampleproc/DecoderSandbox.h"
#include "sampleproc/FfmpegDecode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double padLoadSeconds = 600.0;

/** The decoder processes that are children of this process now, as the system lists them. */
std::vector<pid_t> decoderChildren()
{
    std::vector<pid_t> found;
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto close = stat.lastIndexOfChar (')');
        if (close < 0 || ! stat.substring (stat.indexOfChar ('(') + 1, close).startsWith (DecoderPool::executableName))
            continue;
        const auto fields = juce::StringArray::fromTokens (stat.substring (close + 2), " ", "");
        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid() && fields[0] != "Z")
            found.push_back ((pid_t) entry.getFileName().getIntValue());
    }
    return found;
}

/** How a child process that installed the decoder's filter ended after one call. */
int signalAfterFilteredCall (void (*call)())
{
    const auto child = ::fork();
    if (child == 0)
    {
        if (! decoderSandbox::installFilter())
            ::_exit (3);
        call();
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFSIGNALED (status) ? WTERMSIG (status) : -WEXITSTATUS (status);
}
} // namespace

// What a decode needs passes the filter; opening a file, making a socket or starting a program
// ends the process, so a decoder taken over by a crafted file reaches nothing of the user's.
TEST (DecoderSandbox, TheFilterEndsAProcessThatOpensConnectsOrStartsAProgram)
{
    struct Case
    {
        const char* what;
        void (*call)();
        int signal; // 0: it goes on and exits
    };
    const Case cases[] = {
        { "writing, time and memory", []
          {
              [[maybe_unused]] auto wrote = ::write (STDERR_FILENO, "", 0);
              timespec now {};
              ::clock_gettime (CLOCK_MONOTONIC, &now);
              auto* block = static_cast<char*> (::malloc (64 << 20));
              block[1 << 20] = 1;
              ::free (block);
          },
          0 },
        { "an open", []
          { ::open ("/etc/passwd", O_RDONLY); },
          SIGSYS },
        { "a socket", []
          { ::socket (AF_INET, SOCK_STREAM, 0); },
          SIGSYS },
        { "a program", []
          {
              char* arguments[] = { const_cast<char*> ("/bin/true"), nullptr };
              ::execv ("/bin/true", arguments);
          },
          SIGSYS },
    };
    for (const auto& c : cases)
        EXPECT_EQ (signalAfterFilteredCall (c.call), c.signal) << c.what;
}

// The formats users bring that only FFmpeg reads decode in the decoder process, under its
// filter and memory bound, to the frames they hold.
TEST (DecoderProcess, DecodesEveryKindOfTheReadersRealWorldListUnderItsLimits)
{
    ASSERT_TRUE (DecoderPool::executable().existsAsFile()) << DecoderPool::executable().getFullPathName();
    MediaFolder media;
    constexpr int rate = 44100, frames = 3 * rate;
    struct Kind
    {
        const char* name;
        const char* encoder;
        const char* container;
    };
    const Kind kinds[] = {
        { "aac.m4a", "aac", "ipod" },
        { "alac.m4a", "alac", "ipod" },
        { "pcm.mov", "pcm_s16le", "mov" },
    };
    for (const auto& kind : kinds)
    {
        const auto file = media.file (kind.name);
        if (! writeEncodedSine (file, kind.encoder, kind.container, frames, rate))
        {
            ADD_FAILURE() << kind.name << ": FFmpeg could not write it here";
            continue;
        }
        const auto decoded = ffmpegDecode::decodeFile (file, padLoadSeconds);
        ASSERT_TRUE (decoded.ok) << kind.name << ": " << decoded.error;
        EXPECT_EQ (decoded.buffer->getNumSamples(), frames) << kind.name;
        EXPECT_LT (distanceFromEncodedSine (*decoded.buffer, rate), 0.05f) << kind.name;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto fromMemory = ffmpegDecode::decodeMemory (bytes, padLoadSeconds);
        ASSERT_TRUE (fromMemory.ok) << kind.name << ": " << fromMemory.error;
        EXPECT_EQ (fromMemory.buffer->getNumSamples(), frames) << kind.name;
    }

    const auto video = media.file ("with-sound.mkv");
    ASSERT_TRUE (writeVideoFile (video, true));
    const auto sound = ffmpegDecode::decodeFile (video, padLoadSeconds);
    ASSERT_TRUE (sound.ok) << sound.error;
    EXPECT_NEAR (sound.buffer->getNumSamples() / sound.sampleRate, 1.0, 0.05);
}

// A decoder that is killed, faults or stops in the middle of a decode costs the load, with a
// reason that names the file, within the decode's deadline; the pad keeps its sound, and the
// next file loads in a fresh decoder.
TEST (DecoderProcess, ADecoderKilledFaultingOrStoppedMidDecodeCostsOnlyThatLoad)
{
    EngineFixture f;
    MediaFolder media;
    constexpr int rate = 44100;
    const auto longFile = media.file ("minute.m4a");
    const auto goodFile = media.file ("short.m4a");
    ASSERT_TRUE (writeEncodedSine (longFile, "aac", "ipod", 60 * rate, rate));
    ASSERT_TRUE (writeEncodedSine (goodFile, "aac", "ipod", rate, rate));
    const auto wav = media.file ("kept.wav");
    ASSERT_TRUE (writeAudioFile (wav, makeSineBuffer (1, 4410, rate, 440.0, 0.5f), rate));

    struct Case
    {
        int signal;
        const char* reason;
    };
    const Case cases[] = {
        { SIGKILL, ffmpegDecode::decoderStoppedReason },
        { SIGSEGV, ffmpegDecode::decoderStoppedReason },
        { SIGSTOP, ffmpegDecode::decoderTimedOutReason },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (strsignal (c.signal));
        ASSERT_TRUE (f.engine.loadSampleToPad (0, wav).ok);
        const auto kept = f.pad (0).getSampleId();

        std::atomic<bool> sent { false };
        DecoderPool::shared().onProgress ([&] (pid_t decoder, std::int64_t frames)
                                          {
                                              if (frames > 0 && ! sent.exchange (true))
                                                  ::kill (decoder, c.signal); });
        const auto started = std::chrono::steady_clock::now();
        const auto refused = f.engine.loadSampleToPad (0, longFile);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        DecoderPool::shared().onProgress (nullptr);

        ASSERT_TRUE (sent.load());
        EXPECT_FALSE (refused.ok);
        EXPECT_EQ (refused.message, sampleFileDecoder::couldNotReadText ("minute.m4a", c.reason));
        EXPECT_LT (seconds, DecoderPool::setUpSeconds + 2.0 * DecoderPool::secondsPerAudioSecond + 2.0);
        EXPECT_EQ (f.pad (0).getSampleId(), kept);

        const auto next = f.engine.loadSampleToPad (0, goodFile);
        ASSERT_TRUE (next.ok) << next.message;
        const auto* stored = f.engine.getSampleCache().find (goodFile.getFullPathName());
        ASSERT_NE (stored, nullptr);
        EXPECT_NEAR (stored->getNumSamples() / f.engine.getSampleCache().sourceRateFor (goodFile.getFullPathName()), 1.0, 0.001);
    }
}

// Without its decoder the program says what is missing for the formats only FFmpeg reads, and
// reads libsndfile's formats as ever.
TEST (DecoderProcess, AMissingDecoderRefusesOnlyWhatNeedsItAndSaysToReinstall)
{
    EngineFixture f;
    MediaFolder media;
    const auto m4a = media.file ("sound.m4a");
    const auto wav = media.file ("sound.wav");
    ASSERT_TRUE (writeEncodedSine (m4a, "aac", "ipod", 44100, 44100));
    ASSERT_TRUE (writeAudioFile (wav, makeSineBuffer (1, 4410, 44100, 440.0, 0.5f), 44100));

    DecoderPool::shared().useExecutable (media.file (DecoderPool::executableName));
    const auto refused = f.engine.loadSampleToPad (0, m4a);
    const auto wavLoad = f.engine.loadSampleToPad (1, wav);
    DecoderPool::shared().useExecutable ({});

    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.message, sampleFileDecoder::couldNotReadText ("sound.m4a", ffmpegDecode::decoderMissingReason));
    EXPECT_TRUE (wavLoad.ok) << wavLoad.message;
    EXPECT_TRUE (f.engine.loadSampleToPad (0, m4a).ok);
}

// Loads side by side each get their own decoder and their own answer; the decoders stay for
// reuse while the engine lives and go with it.
TEST (DecoderPoolConcurrency, TwentyLoadsFromEightThreadsGiveEachItsOwnAnswerAndLeaveNoDecoder)
{
    MediaFolder media;
    constexpr int rate = 44100;
    const auto track = encodeAacSine (2 * rate, rate);
    if (track.packets.empty())
        GTEST_SKIP() << "FFmpeg has no AAC encoder here";

    struct Load
    {
        juce::File file;
        int frames = 0; // 0: refused
    };
    std::vector<Load> loads;
    for (int i = 0; i < 20; ++i)
    {
        Load load;
        load.file = media.file ("load-" + juce::String (i) + ".m4a");
        if (i % 3 == 2)
        {
            const auto bytes = mp4Bytes (track, { .claimedSamples = 30'000'000 + i });
            EXPECT_TRUE (load.file.replaceWithData (bytes.getData(), bytes.getSize()));
        }
        else
        {
            load.frames = (i + 1) * 2205;
            EXPECT_TRUE (writeEncodedSine (load.file, "aac", "ipod", load.frames, rate));
        }
        loads.push_back (load);
    }

    {
        EngineFixture f;
        std::atomic<int> next { 0 };
        std::vector<sampleFileDecoder::Decoded> results (loads.size());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back ([&]
                                  {
                                      for (int i; (i = next++) < (int) loads.size();)
                                          results[(size_t) i] = sampleFileDecoder::decode (loads[(size_t) i].file, f.engine.getSampleCache().getFormatManager(), padLoadSeconds); });
        for (auto& thread : threads)
            thread.join();

        for (size_t i = 0; i < loads.size(); ++i)
        {
            const auto name = loads[i].file.getFileName();
            if (loads[i].frames > 0)
            {
                ASSERT_NE (results[i].buffer, nullptr) << name << ": " << results[i].error;
                EXPECT_EQ (results[i].buffer->getNumSamples(), loads[i].frames) << name;
            }
            else
            {
                EXPECT_EQ (results[i].buffer, nullptr) << name;
                EXPECT_TRUE (results[i].error.contains (name)) << name << ": " << results[i].error;
            }
        }
        EXPECT_FALSE (decoderChildren().empty()) << "kept for the next decode";
    }
    EXPECT_TRUE (DecoderPool::shared().processIds().empty());
    EXPECT_TRUE (decoderChildren().empty());
}
