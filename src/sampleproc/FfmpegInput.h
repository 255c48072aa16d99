#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVIOContext;

namespace tulo
{
/** One FFmpeg input that reads the bytes it was handed and nothing else. FFmpeg can demux
    lists and playlists that open the files or links they name (concat, HLS, DASH, image
    sequences and the like), so bytes from outside could make the program read files the user
    never chose. Here only the demuxers a sound file needs may read the stream, chosen by
    probing among them alone; a file opens through the "file" protocol alone; and any further
    open a demuxer asks for, on either route, is refused. An MP4 (QuickTime) file's boxes are
    walked before its demuxer reads them (see Mp4IndexBound), so no claim in them costs more
    than the decode budget. Owns and frees every object it opens.
    Any thread but the audio thread. */
class FfmpegInput
{
public:
    /** The demuxers of the files a user imports, and of the sound files and streams that come
        named as them (a WAV that is an MP3, an ADTS stream named .m4a). */
    static constexpr const char* allowedDemuxers = "wav,w64,aiff,flac,ogg,mp3,mov,matroska,avi,asf,aac,caf";

    /** The open's answer for a file whose boxes claim more than the decode budget takes
        (checked before FFmpeg reads them; see Mp4IndexBound). */
    static constexpr int overBudgetError = -(int) ('B' | 'D' << 8 | 'G' << 16 | (unsigned) 'T' << 24);

    FfmpegInput();
    FfmpegInput (const FfmpegInput&) = delete;
    FfmpegInput& operator= (const FfmpegInput&) = delete;
    ~FfmpegInput();

    using ReadBytes = int (*) (void* opaque, std::uint8_t* destination, int size);
    using SeekBytes = std::int64_t (*) (void* opaque, std::int64_t offset, int whence);

    /** Opens the file at a full path: 0, or a negative FFmpeg error code. */
    int openFile (const juce::String& path);

    /** Opens bytes given through the callbacks; `opaque` must outlive this object. 0, or a
        negative FFmpeg error code. */
    int openCallbacks (void* opaque, ReadBytes read, SeekBytes seek);

    /** The opened input, null until an open succeeds. */
    AVFormatContext* context() const noexcept { return format; }

private:
    int openFormat (const char* url, const char* fileName);
    int screenMovie();

    struct PatchedBytes;

    AVIOContext* io = nullptr;
    std::unique_ptr<PatchedBytes> patched; // what FFmpeg reads instead of `io`, where it must
    AVIOContext* patchedIo = nullptr;
    bool ioOwnsItsBuffer = false; // opened by FFmpeg rather than on our callbacks
    AVFormatContext* format = nullptr;
};
} // namespace tulo
