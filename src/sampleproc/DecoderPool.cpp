/*
 * Runs decodes in child processes and copies the audio back through a memory file. A decode takes
 * an idle process or has the housekeeping thread spawn one, sends it the two descriptors, follows
 * its progress against a moving deadline, then copies the samples out and either keeps or kills
 * the process. One mutex guards the idle and busy lists, the start requests and the test hooks,
 * and one condition variable serves both the housekeeper and the threads waiting for a start. The
 * mutex is not recursive, and the slow work (spawning, killing, decoding) is done with it
 * released.
 */
#include "sampleproc/DecoderPool.h"

#include "sampleproc/DecodeBudget.h"
#include "sampleproc/DecoderProtocol.h"
#include "sampleproc/DecoderSandbox.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

extern char** environ;

namespace tulo
{
namespace
{
    using Clock = std::chrono::steady_clock;

    // Read a few megabytes at a time, each given back to the system once copied, so the audio
    // is held about once while it moves into the program.
    constexpr std::int64_t copyChunkBytes = 4 << 20;

    // `decoderFault` separates a process that was missing, died or ran out of time from an
    // ordinary refusal of the file, which leaves it false.
    ffmpegDecode::DecodeResult refusal (const juce::String& error, bool decoderFault = false)
    {
        ffmpegDecode::DecodeResult result;
        result.error = error;
        result.decoderFault = decoderFault;
        return result;
    }

    /** The path of the module this code was linked into: the plug-in's library inside its
        bundle, or the program itself. */
    juce::File runningModule()
    {
        // The link map gives the loader's full path for a shared library. A name that does not
        // start with a slash is not usable as a path, so it falls through to the executable's
        // link.
        Dl_info info {};
        link_map* module = nullptr;
        if (::dladdr1 (reinterpret_cast<void*> (&runningModule), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) != 0
            && module != nullptr && module->l_name != nullptr && module->l_name[0] == '/')
            return juce::File (juce::CharPointer_UTF8 (module->l_name));

        // The main program's entry has no name of its own.
        std::array<char, 4096> path {};
        // readlink writes no terminator, so the length it returns sets the end of the string.
        const auto length = ::readlink ("/proc/self/exe", path.data(), path.size() - 1);
        return length > 0 ? juce::File (juce::String::fromUTF8 (path.data(), (int) length)) : juce::File();
    }

    // Passes both descriptors as ancillary data of the one packet, input first and output second.
    // The receiver gets duplicates of its own, so the caller still has to close its copies.
    bool sendRequest (int socket, const decoderProtocol::Request& request, int input, int output)
    {
        // Control data is read and written through cmsghdr, so the byte array needs that type's
        // alignment.
        alignas (cmsghdr) std::array<char, CMSG_SPACE (sizeof (int) * 2)> control {};
        iovec part { const_cast<decoderProtocol::Request*> (&request), sizeof (request) };
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        auto* header = CMSG_FIRSTHDR (&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN (sizeof (int) * 2);
        const int descriptors[] = { input, output };
        std::memcpy (CMSG_DATA (header), descriptors, sizeof (descriptors));

        for (;;)
        {
            // MSG_NOSIGNAL turns a vanished peer into an error return; without it a SIGPIPE could
            // end the whole program.
            const auto sent = ::sendmsg (socket, &message, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            return sent == (ssize_t) sizeof (request);
        }
    }

    /** Reads the channels the decoder wrote into the memory file; null when the reply does not
        describe audio that is there. */
    std::unique_ptr<juce::AudioBuffer<float>> readAudio (int file, const decoderProtocol::Reply& reply, juce::String& error)
    {
        const auto channels = reply.numChannels;
        const auto frames = reply.frames;
        const auto frameBytes = (std::int64_t) sizeof (float);
        // Set ahead of the checks so that each early return below carries a reason; it is cleared
        // on success.
        error = "Decode error";
        // The numbers come from another process, so they are bounded before they are used in
        // offsets. The order matters: `frames` and `firstFrame` are limited before they are added
        // and multiplied. For firstFrame 1,000 and 48,000 frames the stride must be at least
        // 196,000 bytes, which also keeps one channel's samples from running into the next one's.
        if (channels < 1 || channels > 2 || frames <= 0 || frames > std::numeric_limits<int>::max() || ! decodeBudget::fits (frames, channels)
            || reply.firstFrame < 0 || reply.firstFrame > decodeBudget::maxDecodedSamples || reply.channelStride < (reply.firstFrame + frames) * frameBytes
            || reply.channelStride > decodeBudget::maxDecodedSamples * frameBytes * 2)
            return nullptr;

        std::unique_ptr<juce::AudioBuffer<float>> buffer;
        try
        {
            buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) frames);
        }
        catch (const std::bad_alloc&)
        {
            error = "Out of memory";
            return nullptr;
        }

        for (int c = 0; c < channels; ++c)
        {
            const auto start = (std::int64_t) c * reply.channelStride;
            auto* destination = reinterpret_cast<char*> (buffer->getWritePointer (c));
            const auto bytes = frames * frameBytes;
            for (std::int64_t done = 0; done < bytes;)
            {
                const auto wanted = std::min (copyChunkBytes, bytes - done);
                // pread may return less than was asked, so the loop advances by what came. With
                // firstFrame 1,000, channel 1 is read from its stride plus 4,000 bytes on.
                const auto got = ::pread (file, destination + done, (size_t) wanted, (off_t) (start + reply.firstFrame * frameBytes + done));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    return nullptr; // the decoder claimed more than it wrote
                // The hole punched next starts at the channel's start, so the skipped frames
                // before `firstFrame` are given back too. Keeping the file size leaves the later
                // offsets valid, and a failed punch costs memory but no samples.
                done += got;
                ::fallocate (file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start, reply.firstFrame * frameBytes + done);
            }
        }
        error.clear();
        return buffer;
    }
} // namespace

// Lives on the stack of the thread waiting in start(). The housekeeper may use it until it has set
// `done` and let go of the lock; after that the waiting thread may return and the object is gone.
struct DecoderPool::StartRequest
{
    Worker worker;
    bool done = false;
    bool started = false;
};

DecoderPool& DecoderPool::shared()
{
    static DecoderPool pool;
    return pool;
}

DecoderPool::Use::Use() { shared().addUse(); }
DecoderPool::Use::~Use() { shared().endUse(); }

// The flag is set under the lock so the housekeeper cannot miss it between its check and its wait.
// The join comes after the lock is released, because the housekeeper needs the lock to leave its
// loop.
DecoderPool::~DecoderPool()
{
    std::vector<Worker> left;
    {
        const std::lock_guard held (lock);
        stopping = true;
        left.swap (idle);
    }
    wake.notify_all();
    if (housekeeper.joinable())
        housekeeper.join();
    for (auto& worker : left)
        end (worker);
}

juce::File DecoderPool::executable()
{
    return runningModule().getSiblingFile (executableName);
}

// Takes the lock itself, so a caller must not hold it: start() calls this before locking, and the
// housekeeper calls it while spawning with the lock released.
juce::File DecoderPool::decoderToStart() const
{
    const std::lock_guard held (lock);
    return executableOverride == juce::File() ? executable() : executableOverride;
}

void DecoderPool::useExecutable (const juce::File& decoder)
{
    // Processes idle now run the former executable, so they are ended first. closeIdle() locks for
    // itself and has to come before the lock below.
    closeIdle();
    const std::lock_guard held (lock);
    executableOverride = decoder;
}

void DecoderPool::onProgress (std::function<void (pid_t, std::int64_t)> observer)
{
    const std::lock_guard held (lock);
    progressObserver = std::move (observer);
}

std::vector<pid_t> DecoderPool::processIds() const
{
    const std::lock_guard held (lock);
    auto ids = busy;
    for (const auto& worker : idle)
        ids.push_back (worker.pid);
    return ids;
}

void DecoderPool::closeIdle()
{
    // Swapped out under the lock and ended outside it, since each end waits for a process to die
    // and would hold up other decodes.
    std::vector<Worker> left;
    {
        const std::lock_guard held (lock);
        left.swap (idle);
    }
    for (auto& worker : left)
        end (worker);
}

void DecoderPool::addUse()
{
    const std::lock_guard held (lock);
    ++uses;
}

void DecoderPool::endUse()
{
    {
        const std::lock_guard held (lock);
        if (--uses > 0)
            return;
    }
    closeIdle();
}

// Kills and then reaps, so no zombie is left; the wait is repeated when a signal interrupts it.
// The worker is reset at the end, which makes a second call do nothing.
void DecoderPool::end (Worker& worker)
{
    if (worker.socket >= 0)
        ::close (worker.socket);
    if (worker.pid > 0)
    {
        ::kill (worker.pid, SIGKILL);
        while (::waitpid (worker.pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    worker = {};
}

bool DecoderPool::acquire (Worker& worker)
{
    {
        const std::lock_guard held (lock);
        while (! idle.empty())
        {
            // The most recently used process is taken first, so the ones at the front can age past
            // the idle limit when fewer decodes run at once.
            worker = idle.back();
            idle.pop_back();
            // Zero means the child is still running. Any other result means there is no child left
            // to signal, and since its process id may be used again, the worker is dropped here
            // without going through end().
            if (::waitpid (worker.pid, nullptr, WNOHANG) == 0)
            {
                busy.push_back (worker.pid);
                return true;
            }
            ::close (worker.socket); // it went while idle, and has been reaped
            worker = {};
        }
    }
    return start (worker);
}

void DecoderPool::release (Worker worker, bool healthy)
{
    {
        const std::lock_guard held (lock);
        // Taken off the busy list before the process is ended, so processIds() does not report an
        // id that has already been reaped.
        busy.erase (std::remove (busy.begin(), busy.end(), worker.pid), busy.end());
        // With no `Use` alive nothing is kept, and each decode ends the process it ran in.
        if (healthy && uses > 0 && ! stopping)
        {
            worker.idleSince = Clock::now();
            idle.push_back (worker);
            return;
        }
    }
    end (worker);
}

// Hands the spawn to the housekeeper and blocks until it is answered. The thread is created on the
// first request, and a pool that is stopping refuses at once because nobody would answer.
bool DecoderPool::start (Worker& worker)
{
    if (! decoderToStart().existsAsFile())
        return false;

    StartRequest request;
    std::unique_lock held (lock);
    if (stopping)
        return false;
    if (! housekeeper.joinable())
        housekeeper = std::thread ([this]
                                   { housekeep(); });
    startRequests.push_back (&request);
    // All waiters are woken because starters and the housekeeper share one condition variable; a
    // single wake could go to another starter, whose own request is not done yet.
    wake.notify_all();
    wake.wait (held, [&]
               { return request.done; });
    if (! request.started)
        return false;
    worker = request.worker;
    busy.push_back (worker.pid);
    return true;
}

void DecoderPool::housekeep()
{
    const auto spawn = [this] (Worker& worker)
    {
        int ends[2] = { -1, -1 };
        // Both ends are close-on-exec, so other programs started from this process do not inherit
        // them; the dup2 below is what lets the decoder keep its end.
        if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        auto child = ends[1];
        if (child == decoderProtocol::socketDescriptor)
        {
            // Moved away, so the dup onto its own number still clears close-on-exec.
            child = ::fcntl (ends[1], F_DUPFD_CLOEXEC, decoderProtocol::socketDescriptor + 1);
            ::close (ends[1]);
        }

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init (&actions);
        posix_spawnattr_init (&attributes);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        // A sanitizer's report is the one thing a decoder has to say; otherwise nothing it prints
        // (a library's chatter) reaches the program's or the host's own output.
        if (! decoderSandbox::sanitizedBuild())
            posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, child, decoderProtocol::socketDescriptor);

        // The program's own signal handling and masks stay with it.
        sigset_t none, defaults;
        sigemptyset (&none);
        sigemptyset (&defaults);
        // Signals that are ignored stay ignored across exec, so a host that ignores SIGPIPE, for
        // example, would pass that on without this list. The empty mask likewise unblocks whatever
        // this thread had blocked.
        for (const auto signal : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM })
            sigaddset (&defaults, signal);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const auto path = decoderToStart().getFullPathName().toStdString();
        const auto parent = std::to_string (::getpid());
        char* arguments[] = { const_cast<char*> (path.c_str()), const_cast<char*> ("--parent"), const_cast<char*> (parent.c_str()), nullptr };
        pid_t pid = 0;
        const auto spawned = ::posix_spawn (&pid, path.c_str(), &actions, &attributes, arguments, environ);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        ::close (child);
        // The parent's copy of the child's end is closed by now. If it stayed open, a decoder's
        // death would not show as an end of the connection, and exchange() would wait out its
        // deadline.
        if (spawned != 0)
        {
            ::close (ends[0]);
            return false;
        }
        worker = { pid, ends[0], {} };
        return true;
    };

    std::unique_lock held (lock);
    while (! stopping)
    {
        while (! startRequests.empty())
        {
            auto* request = startRequests.back();
            startRequests.pop_back();
            // Released while spawning so that other decodes can go on. The list is looked at
            // afresh after relocking, because requests may have been added meanwhile.
            held.unlock();
            const auto started = spawn (request->worker);
            held.lock();
            request->started = started;
            request->done = true;
            wake.notify_all();
        }

        std::vector<Worker> stale;
        const auto now = Clock::now();
        for (auto i = idle.begin(); i != idle.end();)
        {
            if (now - i->idleSince > std::chrono::duration<double> (idleSeconds))
            {
                stale.push_back (*i);
                i = idle.erase (i);
            }
            else
                ++i;
        }
        if (! stale.empty())
        {
            held.unlock();
            for (auto& worker : stale)
                end (worker);
            held.lock();
        }

        // Wakes at least about once a second to look for stale processes, so one that falls idle
        // goes soon after its 20 seconds. The predicate also catches a request that came in while
        // the lock was released above.
        wake.wait_for (held, std::chrono::seconds (1), [this]
                       { return stopping || ! startRequests.empty(); });
    }

    // Requests that arrived during the last unlocked stretch are answered with `started` still
    // false; otherwise their threads would wait forever.
    for (auto* request : startRequests)
        request->done = true;
    startRequests.clear();
    wake.notify_all();
}

// Runs one request and its answers. `unsent` is returned only when the request could not be sent,
// so the caller may repeat it; once it has been sent, each problem up to the reply's audio fills
// `result` with a refusal and returns `failed`.
DecoderPool::Outcome DecoderPool::exchange (Worker& worker, int descriptor, const juce::String& fileName, double maxSeconds,
                                            ffmpegDecode::DecodeResult& result)
{
    const auto output = ::memfd_create ("tulo-decoded", MFD_CLOEXEC);
    if (output < 0)
    {
        result = refusal ("Out of memory");
        return Outcome::failed;
    }

    decoderProtocol::Request request;
    request.maxSeconds = maxSeconds;
    // The copy stops one byte short of the zero-filled array, so a long name is cut and still
    // terminated.
    std::strncpy (request.fileName, fileName.toRawUTF8(), sizeof (request.fileName) - 1);
    if (! sendRequest (worker.socket, request, descriptor, output))
    {
        ::close (output);
        return Outcome::unsent;
    }

    const auto started = Clock::now();
    auto deadline = started + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (setUpSeconds));
    auto setUpAt = Clock::time_point {};
    decoderProtocol::Reply reply;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        if (left <= 0)
        {
            ::close (output); // past its deadline: a hang, or a file that costs too long; it is ended
            result = refusal (ffmpegDecode::decoderTimedOutReason, true);
            return Outcome::failed;
        }

        pollfd watched { worker.socket, POLLIN, 0 };
        const auto ready = ::poll (&watched, 1, (int) std::min<std::int64_t> (left, 1000));
        // A timeout and an interrupted poll both go back to the deadline check; the wait is at
        // most a second at a time.
        if (ready <= 0)
            continue;

        // Eight bytes longer than a reply: recv cuts a packet to the buffer, so with an exact fit
        // an overlong message would pass for a reply of the right length.
        alignas (8) std::array<char, sizeof (decoderProtocol::Reply) + 8> message {};
        const auto got = ::recv (worker.socket, message.data(), message.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        std::uint32_t magic = 0;
        if (got >= (ssize_t) sizeof (magic))
            std::memcpy (&magic, message.data(), sizeof (magic));

        // Length and magic must both match before the bytes are copied into a struct.
        if (got == (ssize_t) sizeof (decoderProtocol::Progress) && magic == decoderProtocol::progressMagic)
        {
            decoderProtocol::Progress progress;
            std::memcpy (&progress, message.data(), sizeof (progress));
            if (setUpAt == Clock::time_point {})
                setUpAt = Clock::now();
            const auto audioSeconds = progress.sampleRate > 0.0 ? (double) std::max<std::int64_t> (progress.frames, 0) / progress.sampleRate : 0.0;
            // Counted from the first progress, not from the latest one, so repeating the same
            // progress buys no time. 120 s of decoded audio allows 10 + 120 * 0.5 = 70 s from that
            // first message.
            deadline = setUpAt + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (setUpSeconds + audioSeconds * secondsPerAudioSecond));
            // Copied under the lock and called without it, so an observer may call processIds() or
            // other locking methods without a deadlock.
            std::function<void (pid_t, std::int64_t)> observer;
            {
                const std::lock_guard held (lock);
                observer = progressObserver;
            }
            if (observer)
                observer (worker.pid, progress.frames);
            continue;
        }
        if (got == (ssize_t) sizeof (decoderProtocol::Reply) && magic == decoderProtocol::replyMagic)
        {
            std::memcpy (&reply, message.data(), sizeof (reply));
            break;
        }

        // Gone (a signal, the memory or system-call bound) or saying what it should not.
        ::close (output);
        result = refusal (ffmpegDecode::decoderStoppedReason, true);
        return Outcome::failed;
    }

    // The text is read as a C string, so a terminator is forced in case the decoder filled the
    // whole array.
    reply.error[sizeof (reply.error) - 1] = 0;
    if (reply.ok == 0)
    {
        ::close (output);
        result = refusal (juce::String::fromUTF8 (reply.error));
        result.overBudget = reply.overBudget != 0;
        return Outcome::failed;
    }

    juce::String error;
    result = {};
    result.buffer = readAudio (output, reply, error);
    ::close (output);
    if (result.buffer == nullptr)
    {
        result = refusal (error);
        return Outcome::failed;
    }
    result.sampleRate = reply.sampleRate;
    result.numChannels = reply.numChannels;
    // A rate that is not a number fails the comparison as well.
    result.ok = reply.sampleRate > 0.0 && reply.sampleRate <= ffmpegDecode::maxDecodeSampleRate;
    if (! result.ok)
        result = refusal ("Unknown sample rate");
    // Returned for a bad rate too; decode() also looks at `result.ok`, so such a process is not
    // kept.
    return Outcome::replied;
}

// Makes a second attempt only when the first request was not sent. A file that stops or hangs its
// decoder is therefore not given to another one.
ffmpegDecode::DecodeResult DecoderPool::decode (int descriptor, const juce::String& fileName, double maxSeconds)
{
    ffmpegDecode::DecodeResult result;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Worker worker;
        if (! acquire (worker))
            return refusal (ffmpegDecode::decoderMissingReason, true);

        const auto outcome = exchange (worker, descriptor, fileName, maxSeconds, result);
        if (outcome == Outcome::unsent)
        {
            release (worker, false); // it had gone while idle: once more with a fresh one
            continue;
        }
        // A worker stays only after a good decode: whatever a refused file left in it goes.
        release (worker, outcome == Outcome::replied && result.ok);
        return result;
    }
    return refusal (ffmpegDecode::decoderStoppedReason, true);
}
} // namespace tulo
