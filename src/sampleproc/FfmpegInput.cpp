#include "sampleproc/FfmpegInput.h"

#include "sampleproc/Mp4IndexBound.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <array>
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

/** The stream as FFmpeg should read it: the bytes of the one it wraps, with patches over them. */
struct FfmpegInput::PatchedBytes
{
    AVIOContext* source = nullptr;
    std::vector<mp4IndexBound::Patch> patches;

    static int read (void* opaque, std::uint8_t* destination, int size)
    {
        auto& self = *static_cast<PatchedBytes*> (opaque);
        const auto position = avio_tell (self.source);
        const auto got = avio_read (self.source, destination, size);
        if (got <= 0)
            return got == 0 ? AVERROR_EOF : got;
        mp4IndexBound::applyPatches (self.patches, position, destination, got);
        return got;
    }

    static std::int64_t seek (void* opaque, std::int64_t offset, int whence)
    {
        auto& self = *static_cast<PatchedBytes*> (opaque);
        if ((whence & AVSEEK_SIZE) != 0)
            return avio_size (self.source);
        return avio_seek (self.source, offset, whence & ~AVSEEK_FORCE);
    }
};

FfmpegInput::FfmpegInput() = default;

FfmpegInput::~FfmpegInput()
{
    avformat_close_input (&format);
    if (patchedIo != nullptr)
    {
        av_freep (&patchedIo->buffer);
        avio_context_free (&patchedIo);
    }
    if (io == nullptr)
        return;
    if (ioOwnsItsBuffer)
    {
        avio_closep (&io);
        return;
    }
    av_freep (&io->buffer); // FFmpeg may have replaced the buffer it was given
    avio_context_free (&io);
}

int FfmpegInput::openFile (const juce::String& path)
{
    if (io != nullptr)
        return AVERROR (EINVAL);

    // The "file" protocol alone: a path that reads as a link or a device is no file.
    AVDictionary* options = nullptr;
    av_dict_set (&options, "protocol_whitelist", "file", 0);
    const auto opened = avio_open2 (&io, ("file:" + path).toRawUTF8(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free (&options);
    if (opened < 0)
        return opened;
    ioOwnsItsBuffer = true;
    return openFormat (path.toRawUTF8(), path.toRawUTF8());
}

int FfmpegInput::openCallbacks (void* opaque, ReadBytes read, SeekBytes seek)
{
    if (io != nullptr)
        return AVERROR (EINVAL);

    auto* buffer = static_cast<std::uint8_t*> (av_malloc (callbackBufferSize));
    if (buffer == nullptr)
        return AVERROR (ENOMEM);
    io = avio_alloc_context (buffer, callbackBufferSize, 0, opaque, read, nullptr, seek);
    if (io == nullptr)
    {
        av_free (buffer);
        return AVERROR (ENOMEM);
    }
    return openFormat (nullptr, nullptr);
}

int FfmpegInput::openFormat (const char* url, const char* fileName)
{
    const auto* demuxer = probeAllowed (*io, fileName);
    if (demuxer == nullptr)
        return AVERROR_INVALIDDATA;
    if (juce::String (demuxer->name).startsWith ("mov,"))
        if (const auto screened = screenMovie(); screened < 0)
            return screened;

    format = avformat_alloc_context();
    if (format == nullptr)
        return AVERROR (ENOMEM);
    format->pb = patchedIo != nullptr ? patchedIo : io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = openNothing;
    // Also held by FFmpeg itself, and handed on to any context a demuxer nests.
    format->format_whitelist = av_strdup (allowedDemuxers);
    format->protocol_whitelist = av_strdup (ioOwnsItsBuffer ? "file" : "");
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

int FfmpegInput::screenMovie()
{
    auto screening = mp4IndexBound::screen (*io);
    if (screening.verdict == mp4IndexBound::Verdict::overBudget)
        return overBudgetError;
    if (screening.verdict == mp4IndexBound::Verdict::unreadable)
        return AVERROR_INVALIDDATA;
    if (screening.patches.empty())
        return 0;

    patched = std::make_unique<PatchedBytes>();
    patched->source = io;
    patched->patches = std::move (screening.patches);
    auto* buffer = static_cast<std::uint8_t*> (av_malloc (callbackBufferSize));
    if (buffer == nullptr)
        return AVERROR (ENOMEM);
    patchedIo = avio_alloc_context (buffer, callbackBufferSize, 0, patched.get(), PatchedBytes::read, nullptr, PatchedBytes::seek);
    if (patchedIo == nullptr)
    {
        av_free (buffer);
        return AVERROR (ENOMEM);
    }
    return 0;
}
} // namespace tulo
