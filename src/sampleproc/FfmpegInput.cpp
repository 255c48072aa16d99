#include "sampleproc/FfmpegInput.h"

#include "sampleproc/FfmpegDecode.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tulo
{
namespace
{
    constexpr int callbackBufferSize = 0x8000;

    // The probe's sizes and the bound on leading ID3 tags, as FFmpeg's own probe has them.
    constexpr int firstProbeSize = 2048;
    constexpr int lastProbeSize = 1 << 20;
    constexpr int maxLeadingTags = 16;

    /** Stands in for FFmpeg's opener: a demuxer that would open another file or link gets
        nothing. */
    int openNothing (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
    {
        return AVERROR (EPERM);
    }

    bool allowed (const AVInputFormat& format)
    {
        return av_match_list (format.name, FfmpegInput::allowedDemuxers, ',') > 0;
    }

    /** Where the audio starts after the ID3v2 tags in front of it, which FFmpeg skips before
        any demuxer reads, so the probe looks past them as the demuxers will. */
    std::int64_t afterLeadingTags (AVIOContext& io)
    {
        std::int64_t position = 0;
        for (int tag = 0; tag < maxLeadingTags; ++tag)
        {
            std::array<std::uint8_t, 10> header {};
            if (avio_seek (&io, position, SEEK_SET) != position || avio_read (&io, header.data(), (int) header.size()) != (int) header.size())
                break;
            const auto isTag = header[0] == 'I' && header[1] == 'D' && header[2] == '3' && header[3] != 0xff && header[4] != 0xff
                               && ((header[6] | header[7] | header[8] | header[9]) & 0x80) == 0;
            if (! isTag)
                break;
            const auto size = (std::int64_t) header[6] << 21 | (std::int64_t) header[7] << 14 | (std::int64_t) header[8] << 7 | header[9];
            position += 10 + size + ((header[5] & 0x10) != 0 ? 10 : 0);
        }
        return position;
    }

    /** The allowed demuxer that claims the bytes most surely, by each one's own probe and the
        file's extension, in FFmpeg's own way: growing reads until one claim stands out, a tie
        claiming nothing. Null when none claims them. The stream is left at its start. */
    const AVInputFormat* probeAllowed (AVIOContext& io, const char* fileName)
    {
        const auto start = afterLeadingTags (io);
        std::vector<std::uint8_t> bytes;
        const AVInputFormat* found = nullptr;

        for (auto size = firstProbeSize;; size = std::min (size * 2, lastProbeSize))
        {
            bytes.assign ((size_t) size + AVPROBE_PADDING_SIZE, 0);
            auto held = 0;
            if (avio_seek (&io, start, SEEK_SET) == start)
                while (held < size)
                {
                    const auto got = avio_read (&io, bytes.data() + held, size - held);
                    if (got <= 0)
                        break;
                    held += got;
                }

            const auto everything = held < size || size == lastProbeSize;
            AVProbeData probe { fileName, bytes.data(), held, nullptr };
            auto best = everything ? 0 : AVPROBE_SCORE_RETRY;
            found = nullptr;

            void* iterator = nullptr;
            while (const auto* format = av_demuxer_iterate (&iterator))
            {
                if (! allowed (*format) || (format->flags & AVFMT_NOFILE) != 0)
                    continue;
                // This FFmpeg (5.1) offers a demuxer's own probe only through its format
                // record; the library's probe would weigh every demuxer instead.
                auto score = format->read_probe != nullptr ? format->read_probe (&probe) : 0;
                if (format->extensions != nullptr && fileName != nullptr && av_match_ext (fileName, format->extensions) > 0)
                    score = std::max (score, 1);
                if (score > best)
                {
                    best = score;
                    found = format;
                }
                else if (score == best)
                {
                    found = nullptr;
                }
            }

            if (found != nullptr || everything)
                break;
        }

        avio_seek (&io, 0, SEEK_SET);
        return found;
    }
} // namespace

FfmpegInput::FfmpegInput() = default;

/** A descriptor read by offset: nothing is opened, and the descriptor's own position is never
    moved, so one handed over by another process reads the same either way. */
struct FfmpegInput::DescriptorBytes
{
    int descriptor = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;

    static int read (void* opaque, std::uint8_t* destination, int count)
    {
        auto& self = *static_cast<DescriptorBytes*> (opaque);
        if (self.position >= self.size)
            return AVERROR_EOF;
        const auto wanted = (size_t) std::min<std::int64_t> (count, self.size - self.position);
        for (;;)
        {
            const auto got = ::pread (self.descriptor, destination, wanted, (off_t) self.position);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return AVERROR (errno);
            if (got == 0)
                return AVERROR_EOF;
            self.position += got;
            return (int) got;
        }
    }

    static std::int64_t seek (void* opaque, std::int64_t offset, int whence)
    {
        auto& self = *static_cast<DescriptorBytes*> (opaque);
        ffmpegDecode::MemoryReadContext view { nullptr, self.size, self.position };
        const auto target = ffmpegDecode::seekMemory (view, offset, whence);
        if (target >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE)
            self.position = target;
        return target;
    }
};

FfmpegInput::~FfmpegInput()
{
    avformat_close_input (&format);
    if (io == nullptr)
        return;
    av_freep (&io->buffer); // FFmpeg may have replaced the buffer it was given
    avio_context_free (&io);
}

int FfmpegInput::openDescriptor (int descriptor, const char* fileName)
{
    if (io != nullptr)
        return AVERROR (EINVAL);

    struct stat status
    {
    };
    if (::fstat (descriptor, &status) != 0)
        return AVERROR (errno);
    if (! S_ISREG (status.st_mode))
        return AVERROR (EINVAL);

    descriptorBytes = std::make_unique<DescriptorBytes> (DescriptorBytes { descriptor, (std::int64_t) status.st_size, 0 });
    if (const auto made = makeCallbackIo (descriptorBytes.get(), DescriptorBytes::read, DescriptorBytes::seek); made < 0)
        return made;
    return openFormat (nullptr, fileName);
}

int FfmpegInput::makeCallbackIo (void* opaque, ReadBytes read, SeekBytes seek)
{
    auto* buffer = static_cast<std::uint8_t*> (av_malloc (callbackBufferSize));
    if (buffer == nullptr)
        return AVERROR (ENOMEM);
    io = avio_alloc_context (buffer, callbackBufferSize, 0, opaque, read, nullptr, seek);
    if (io == nullptr)
    {
        av_free (buffer);
        return AVERROR (ENOMEM);
    }
    return 0;
}

int FfmpegInput::openCallbacks (void* opaque, ReadBytes read, SeekBytes seek)
{
    if (io != nullptr)
        return AVERROR (EINVAL);
    if (const auto made = makeCallbackIo (opaque, read, seek); made < 0)
        return made;
    return openFormat (nullptr, nullptr);
}

int FfmpegInput::openFormat (const char* url, const char* fileName)
{
    const auto* demuxer = probeAllowed (*io, fileName);
    if (demuxer == nullptr)
        return AVERROR_INVALIDDATA;

    format = avformat_alloc_context();
    if (format == nullptr)
        return AVERROR (ENOMEM);
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = openNothing;
    // Also held by FFmpeg itself, and handed on to any context a demuxer nests.
    format->format_whitelist = av_strdup (allowedDemuxers);
    format->protocol_whitelist = av_strdup ("");
    if (format->format_whitelist == nullptr || format->protocol_whitelist == nullptr)
    {
        avformat_free_context (format);
        format = nullptr;
        return AVERROR (ENOMEM);
    }

    // On failure the open frees the format context; the I/O context stays ours.
    const auto opened = avformat_open_input (&format, url, demuxer, nullptr);
    if (opened < 0)
        format = nullptr;
    return opened;
}

} // namespace tulo
