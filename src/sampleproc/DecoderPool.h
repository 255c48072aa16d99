#pragma once

#include "sampleproc/FfmpegDecode.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tulo
{
/** The decoder processes that run FFmpeg for the program: a small executable of ours beside
    the running module (the standalone program, or the plug-in's library inside its bundle),
    each process held to a memory limit and a system-call filter of its own (DecoderSandbox),
    and watched from here against a deadline. A file that makes FFmpeg build gigabytes of
    index, fault or hang costs a refusal; the program and its host stay up.

    Processes are started on first need, one for each decode running at once, and kept for the
    next decode; they go after a spell idle, when the last `Use` ends (the engine that closes,
    the last plug-in instance), and with the program. Each leaves by itself when its parent
    goes. Any thread but the audio thread; decodes run side by side. */
class DecoderPool
{
public:
    /** The name of the decoder executable beside the running module. */
    static constexpr const char* executableName = "tulo-decoder";

    /** The open and the stream's set-up must be done within this; the decode then within
        this plus `secondsPerAudioSecond` for each second of audio it has given. */
    static constexpr double setUpSeconds = 10.0;
    static constexpr double secondsPerAudioSecond = 0.5;

    /** How long an idle decoder process is kept. */
    static constexpr double idleSeconds = 20.0;

    /** The one pool of the process. */
    static DecoderPool& shared();

    /** Holds the pool's processes for reuse while it lives; the last one to go ends them. */
    class Use
    {
    public:
        Use();
        ~Use();
        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;
    };

    ~DecoderPool();

    /** Decodes the regular file or sealed memory file behind `descriptor` in a decoder
        process; `fileName` only helps the probe (it may be empty). */
    ffmpegDecode::DecodeResult decode (int descriptor, const juce::String& fileName, double maxSeconds);

    /** The decoder executable that belongs to the running module; may not exist. */
    static juce::File executable();

    /** The decoder this pool starts: `executable()` unless a test chose another. */
    juce::File decoderToStart() const;

    /** The process ids of the decoder processes alive now, busy or idle. For tests. */
    std::vector<pid_t> processIds() const;

    /** Ends every idle decoder process now. */
    void closeIdle();

    /** For tests: the decoder to start in place of the one beside the module (none: that
        one), and a call on the decoding thread at each progress a decoder reports. */
    void useExecutable (const juce::File& decoder);
    void onProgress (std::function<void (pid_t, std::int64_t frames)> observer);

private:
    struct Worker
    {
        pid_t pid = 0;
        int socket = -1;
        std::chrono::steady_clock::time_point idleSince {};
    };

    enum class Outcome
    {
        replied,
        unsent, // the request never reached the process (it had gone): a fresh one may try
        failed
    };

    DecoderPool() = default;

    bool acquire (Worker& worker);
    void release (Worker worker, bool healthy);
    bool start (Worker& worker);
    Outcome exchange (Worker& worker, int descriptor, const juce::String& fileName, double maxSeconds, ffmpegDecode::DecodeResult& result);
    void addUse();
    void endUse();
    void housekeep();
    static void end (Worker& worker);

    mutable std::mutex lock;
    std::condition_variable wake;
    std::vector<Worker> idle;
    std::vector<pid_t> busy;
    int uses = 0;
    bool stopping = false;

    // Decoder processes leave when the thread that started them ends (their parent-death
    // signal follows the thread): one thread of the pool's own starts them all, and lives as
    // long as the pool.
    struct StartRequest;
    std::vector<StartRequest*> startRequests;
    juce::File executableOverride;
    std::function<void (pid_t, std::int64_t)> progressObserver;
    std::thread housekeeper;
};
} // namespace tulo
