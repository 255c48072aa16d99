/*
 * Serves decode requests from a socket, one at a time. Each request brings two descriptors, the
 * file to read and the memory file to fill, and FFmpeg's decode pushes converted blocks into a
 * sink that writes them straight to the second. Progress messages go out on the same socket
 * meanwhile, and the reply follows them with the figures that locate the samples: first frame,
 * frame count and channel stride. Trimming changes only those figures, not the data already
 * written.
 */
#include "sampleproc/DecoderWorker.h"

#include "sampleproc/DecodeSink.h"
#include "sampleproc/FfmpegDecode.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace tulo::decoderWorker
{
namespace
{
    constexpr std::int64_t pageBytes = 4096;

    /** Planar float written into a memory file, a channel at a fixed stride. */
    class MemoryFileSink final : public DecodeSink
    {
    public:
        MemoryFileSink (int descriptorToWrite, const ProgressCallback& progressToTell)
            : descriptor (descriptorToWrite), progress (progressToTell)
        {
        }

        bool begin (int numChannels, double sampleRate, std::int64_t maxFrames) override
        {
            channels = std::clamp (numChannels, 1, 2);
            rate = sampleRate;
            bound = std::max<std::int64_t> (maxFrames, 0);
            // Rounds a channel's largest size up to whole pages, which fixes where the second
            // channel starts before the real length is known. 480000 frames are 1920000 bytes,
            // which become 469 pages or 1921024 bytes.
            stride = (bound * (std::int64_t) sizeof (float) + pageBytes - 1) / pageBytes * pageBytes;
            nextReport = (std::int64_t) rate;
            tell();
            return true;
        }

        Append append (const float* const* planes, int count) override
        {
            if (count <= 0)
                return Append::done;
            if (stored + count > bound)
                return Append::pastTheBound;
            for (int c = 0; c < channels; ++c)
                if (! writeAll (planes[c], (size_t) count * sizeof (float), (std::int64_t) c * stride + stored * (std::int64_t) sizeof (float)))
                    return Append::outOfMemory;
            // Counted only once each channel is written, so a failure halfway leaves no frames
            // that exist in one channel alone.
            stored += count;
            if (stored >= nextReport)
            {
                // Counts a second from here, not from the last mark: at 48000 Hz a block that ends
                // at 50688 frames puts the next report at 98688 or later.
                nextReport = stored + (std::int64_t) rate;
                tell();
            }
            return Append::done;
        }

        // Trims move the two edges inward, each clamped to what is left, so this never goes
        // negative: of 1000 frames, dropFront (300) and then dropBack (900) take 300 and 700 and
        // leave 0.
        std::int64_t frames() const noexcept override { return stored - front - back; }
        void dropFront (std::int64_t count) noexcept override { front += std::clamp<std::int64_t> (count, 0, frames()); }
        void dropBack (std::int64_t count) noexcept override { back += std::clamp<std::int64_t> (count, 0, frames()); }
        void keepAtMost (std::int64_t count) noexcept override
        {
            if (count >= 0 && frames() > count)
                back += frames() - count;
        }

        std::int64_t firstFrame() const noexcept { return front; }
        std::int64_t channelStride() const noexcept { return stride; }

    private:
        bool writeAll (const float* samples, size_t bytes, std::int64_t offset)
        {
            const auto* from = reinterpret_cast<const char*> (samples);
            while (bytes > 0)
            {
                // The explicit offset lets the channels be written in turn without relying on a
                // file position, and a short write goes round again for the rest. A result of zero
                // counts as failure, or the loop might never end.
                const auto written = ::pwrite (descriptor, from, bytes, (off_t) offset);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                from += written;
                offset += written;
                bytes -= (size_t) written;
            }
            return true;
        }

        void tell()
        {
            if (progress)
                progress ({ decoderProtocol::progressMagic, 0, rate, stored });
        }

        int descriptor;
        // Held by reference, so the callback must outlive the sink.
        const ProgressCallback& progress;
        int channels = 1;
        double rate = 0.0;
        std::int64_t bound = 0, stride = 0, stored = 0, front = 0, back = 0, nextReport = 0;
    };

    void copyText (char* destination, size_t size, const juce::String& text)
    {
        std::strncpy (destination, text.toRawUTF8(), size - 1);
        destination[size - 1] = 0;
    }

    bool sendWhole (int socket, const void* message, size_t size)
    {
        for (;;)
        {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which
            // would by default end the process.
            const auto sent = ::send (socket, message, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            return sent == (ssize_t) size;
        }
    }

    /** One request and its two descriptors; false at the program's end of the socket. */
    bool receive (int socket, decoderProtocol::Request& request, std::array<int, 2>& descriptors)
    {
        // Sized for two descriptors; control data that does not fit sets MSG_CTRUNC, and the
        // request is then refused below.
        alignas (cmsghdr) std::array<char, CMSG_SPACE (sizeof (int) * 2)> control {};
        iovec part { &request, sizeof (request) };
        msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();

        ssize_t got = 0;
        do
            got = ::recvmsg (socket, &message, MSG_CMSG_CLOEXEC);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;

        descriptors = { -1, -1 };
        for (auto* header = CMSG_FIRSTHDR (&message); header != nullptr; header = CMSG_NXTHDR (&message, header))
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            {
                const auto count = (header->cmsg_len - CMSG_LEN (0)) / sizeof (int);
                for (size_t i = 0; i < count && i < 2; ++i)
                    std::memcpy (&descriptors[i], CMSG_DATA (header) + i * sizeof (int), sizeof (int));
            }
        return got == (ssize_t) sizeof (request) && request.magic == decoderProtocol::requestMagic && (message.msg_flags & MSG_CTRUNC) == 0;
    }
} // namespace

decoderProtocol::Reply decodeToFile (int input, int output, const char* fileName, double maxSeconds, const ProgressCallback& progress)
{
    decoderProtocol::Reply reply;
    try
    {
        MemoryFileSink sink (output, progress);
        const auto result = ffmpegDecode::decodeDescriptor (input, fileName, maxSeconds, sink);
        reply.ok = result.ok ? 1 : 0;
        reply.overBudget = result.overBudget ? 1 : 0;
        copyText (reply.error, sizeof (reply.error), result.error);
        if (result.ok)
        {
            reply.sampleRate = result.sampleRate;
            reply.numChannels = result.numChannels;
            reply.firstFrame = sink.firstFrame();
            reply.frames = sink.frames();
            reply.channelStride = sink.channelStride();
        }
    }
    catch (const std::bad_alloc&)
    {
        // Drops whatever was filled in before the throw, so the reply carries the failure and no
        // stale figures.
        reply = {};
        copyText (reply.error, sizeof (reply.error), "Out of memory");
    }
    return reply;
}

int serve (int socket)
{
    for (;;)
    {
        decoderProtocol::Request request;
        std::array<int, 2> descriptors { -1, -1 };
        const auto received = receive (socket, request, descriptors);
        if (! received || descriptors[0] < 0 || descriptors[1] < 0)
        {
            // receive can hand over descriptors and still fail, for example on a wrong magic, and
            // they would stay open in this process.
            for (auto descriptor : descriptors)
                if (descriptor >= 0)
                    ::close (descriptor);
            return received ? 2 : 0;
        }

        // The name arrives as raw bytes; without this a completely filled field would be read past
        // its end.
        request.fileName[sizeof (request.fileName) - 1] = 0;
        // After one failed send no further progress is tried. The callback cannot stop the decode,
        // which runs to its end before the loop is left below.
        auto live = true;
        const ProgressCallback progress = [&] (const decoderProtocol::Progress& step)
        { live = live && sendWhole (socket, &step, sizeof (step)); };
        const auto reply = decodeToFile (descriptors[0], descriptors[1], request.fileName[0] != 0 ? request.fileName : nullptr,
                                         request.maxSeconds, progress);
        ::close (descriptors[0]);
        ::close (descriptors[1]);
        if (! live || ! sendWhole (socket, &reply, sizeof (reply)))
            return 0; // the program is gone
    }
}
} // namespace tulo::decoderWorker
