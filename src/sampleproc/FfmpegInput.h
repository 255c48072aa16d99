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
    probing among them alone; the bytes come through callbacks, never a protocol that opens
    anything; and any further open a demuxer asks for is refused. What a demuxer or codec may
    cost is bounded from outside, by the decoder process it runs in (see DecoderPool). Owns
    and frees every object it opens. Any thread but the audio thread. */
class FfmpegInput
{
public:
    /** The demuxers of the files a user imports, and of the sound files and streams that come
        named as them (a WAV that is an MP3, an ADTS stream named .m4a). */
    static constexpr const char* allowedDemuxers = "wav,w64,aiff,flac,ogg,mp3,mov,matroska,avi,asf,aac,caf";

    FfmpegInput();
    FfmpegInput (const FfmpegInput&) = delete;
    FfmpegInput& operator= (const FfmpegInput&) = delete;
    ~FfmpegInput();

    using ReadBytes = int (*) (void* opaque, std::uint8_t* destination, int size);
    using SeekBytes = std::int64_t (*) (void* opaque, std::int64_t offset, int whence);

    /** Opens the regular file behind a descriptor, read by offset; `fileName` (which may be
        null) only helps the probe by its extension. 0, or a negative FFmpeg error code. */
    int openDescriptor (int descriptor, const char* fileName);

    /** Opens bytes given through the callbacks; `opaque` must outlive this object. 0, or a
        negative FFmpeg error code. */
    int openCallbacks (void* opaque, ReadBytes read, SeekBytes seek);

    /** The opened input, null until an open succeeds. */
    AVFormatContext* context() const noexcept { return format; }

private:
    int makeCallbackIo (void* opaque, ReadBytes read, SeekBytes seek);
    int openFormat (const char* url, const char* fileName);

    struct DescriptorBytes;

    std::unique_ptr<DescriptorBytes> descriptorBytes;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
};
} // namespace tulo
