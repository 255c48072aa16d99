#include "sampleproc/Mp4TrackLength.h"

extern "C"
{
#include <libavformat/avio.h>
#include <libavutil/mathematics.h>
}

#include <array>
#include <limits>
#include <optional>

namespace tulo::mp4TrackLength
{
namespace
{
    // A sound file holds a handful of boxes at each level; thousands mean a damaged or
    // fragmented file, which is read without this length.
    constexpr int maxBoxesPerLevel = 4096;

    constexpr std::uint32_t fourCc (const char (&name)[5]) noexcept
    {
        return (std::uint32_t) (unsigned char) name[0] << 24 | (std::uint32_t) (unsigned char) name[1] << 16
               | (std::uint32_t) (unsigned char) name[2] << 8 | (std::uint32_t) (unsigned char) name[3];
    }

    struct Box
    {
        std::uint32_t type = 0;
        std::int64_t body = 0; // where the box's contents start
        std::int64_t end = 0;
    };

    /** Reads `count` bytes at `position`; false when they are not all there. */
    bool readAt (AVIOContext& io, std::int64_t position, std::uint8_t* destination, int count)
    {
        return avio_seek (&io, position, SEEK_SET) == position && avio_read (&io, destination, count) == count;
    }

    std::uint64_t bigEndian (const std::uint8_t* bytes, int count) noexcept
    {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | bytes[i];
        return value;
    }

    /** The box starting at `position`, which must end within `limit`. */
    std::optional<Box> boxAt (AVIOContext& io, std::int64_t position, std::int64_t limit)
    {
        std::array<std::uint8_t, 16> header {};
        if (limit - position < 8 || ! readAt (io, position, header.data(), 8))
            return std::nullopt;

        auto size = (std::int64_t) bigEndian (header.data(), 4);
        auto headerSize = 8;
        if (size == 1)
        {
            if (limit - position < 16 || ! readAt (io, position + 8, header.data() + 8, 8))
                return std::nullopt;
            const auto large = bigEndian (header.data() + 8, 8);
            if (large > (std::uint64_t) std::numeric_limits<std::int64_t>::max())
                return std::nullopt;
            size = (std::int64_t) large;
            headerSize = 16;
        }
        else if (size == 0)
        {
            size = limit - position; // to the end of what holds it
        }

        if (size < headerSize || size > limit - position)
            return std::nullopt;
        return Box { (std::uint32_t) bigEndian (header.data() + 4, 4), position + headerSize, position + size };
    }

    /** The first box of a type among those from `start` to `end`. */
    std::optional<Box> findBox (AVIOContext& io, std::int64_t start, std::int64_t end, std::uint32_t type)
    {
        auto position = start;
        for (int visited = 0; visited < maxBoxesPerLevel && position < end; ++visited)
        {
            const auto box = boxAt (io, position, end);
            if (! box.has_value())
                return std::nullopt;
            if (box->type == type)
                return box;
            position = box->end;
        }
        return std::nullopt;
    }

    std::optional<Box> findPath (AVIOContext& io, const Box& parent, std::initializer_list<std::uint32_t> path)
    {
        std::optional<Box> box = parent;
        for (const auto type : path)
        {
            box = findBox (io, box->body, box->end, type);
            if (! box.has_value())
                return std::nullopt;
        }
        return box;
    }

    /** A full box's field: version 0 gives the 32-bit offset and size, version 1 the 64-bit. */
    struct Field
    {
        int offset32, size32, offset64, size64;
    };

    std::optional<std::uint64_t> readField (AVIOContext& io, const Box& box, Field field)
    {
        std::array<std::uint8_t, 8> bytes {};
        if (! readAt (io, box.body, bytes.data(), 1))
            return std::nullopt;
        const auto wide = bytes[0] == 1;
        const auto offset = wide ? field.offset64 : field.offset32;
        const auto size = wide ? field.size64 : field.size32;
        if (bytes[0] > 1 || box.end - box.body < offset + size || ! readAt (io, box.body + offset, bytes.data(), size))
            return std::nullopt;
        return bigEndian (bytes.data(), size);
    }

    constexpr Field movieScaleField { 12, 4, 20, 4 };
    constexpr Field trackIdField { 12, 4, 20, 4 };
    constexpr Field mediaScaleField { 12, 4, 20, 4 };
    constexpr Field mediaDurationField { 16, 4, 24, 8 };

    /** The one plain edit of a track: its duration in the movie's timescale and the media time
        it starts at. Empty edits (a delay) or several pieces are not a plain trim. */
    struct Edit
    {
        std::int64_t duration = 0;
        std::int64_t mediaTime = 0;
    };

    std::optional<Edit> plainEdit (AVIOContext& io, const Box& list)
    {
        std::array<std::uint8_t, 20> bytes {};
        if (list.end - list.body < 8 || ! readAt (io, list.body, bytes.data(), 8))
            return std::nullopt;
        const auto wide = bytes[0] == 1;
        const auto entrySize = wide ? 20 : 12;
        const auto entries = (std::int64_t) bigEndian (bytes.data() + 4, 4);
        if (bytes[0] > 1 || entries != 1 || list.end - list.body < 8 + entrySize || ! readAt (io, list.body + 8, bytes.data(), entrySize))
            return std::nullopt;

        const auto width = wide ? 8 : 4;
        const auto duration = (std::int64_t) bigEndian (bytes.data(), width);
        auto mediaTime = (std::int64_t) bigEndian (bytes.data() + width, width);
        if (! wide)
            mediaTime = (std::int32_t) (std::uint32_t) mediaTime;
        if (duration < 0 || mediaTime < 0)
            return std::nullopt;
        return Edit { duration, mediaTime };
    }

    std::int64_t framesIn (AVIOContext& io, int wantedTrack, int sampleRate)
    {
        const auto fileEnd = avio_size (&io);
        if (fileEnd <= 0 || sampleRate <= 0)
            return -1;

        const auto movie = findBox (io, 0, fileEnd, fourCc ("moov"));
        if (! movie.has_value())
            return -1;
        const auto header = findBox (io, movie->body, movie->end, fourCc ("mvhd"));
        const auto movieScale = header.has_value() ? readField (io, *header, movieScaleField).value_or (0) : std::uint64_t { 0 };

        auto position = movie->body;
        for (int visited = 0; visited < maxBoxesPerLevel && position < movie->end; ++visited)
        {
            const auto track = boxAt (io, position, movie->end);
            if (! track.has_value())
                return -1;
            position = track->end;
            if (track->type != fourCc ("trak"))
                continue;

            const auto trackHeader = findBox (io, track->body, track->end, fourCc ("tkhd"));
            if (! trackHeader.has_value() || readField (io, *trackHeader, trackIdField) != (std::uint64_t) wantedTrack)
                continue;

            const auto media = findPath (io, *track, { fourCc ("mdia"), fourCc ("mdhd") });
            if (! media.has_value())
                return -1;
            const auto scale = readField (io, *media, mediaScaleField).value_or (0);
            const auto duration = readField (io, *media, mediaDurationField).value_or (0);
            // All ones is "unknown"; the bound keeps the sums below within range.
            if (scale == 0 || scale > (std::uint64_t) std::numeric_limits<std::int32_t>::max() || duration == 0
                || duration >= ((std::uint64_t) 1 << 52))
                return -1;

            auto length = (std::int64_t) duration;
            if (const auto list = findPath (io, *track, { fourCc ("edts"), fourCc ("elst") }); list.has_value())
            {
                const auto edit = plainEdit (io, *list);
                if (! edit.has_value() || edit->mediaTime >= length)
                    return -1;
                length -= edit->mediaTime;

                // The edit's duration, rounded to the movie's units, cuts only where it is shorter
                // than that rounding can explain: an end padding the media duration holds.
                if (edit->duration > 0 && edit->duration < ((std::int64_t) 1 << 52) && movieScale > 0
                    && movieScale <= (std::uint64_t) std::numeric_limits<std::int32_t>::max())
                {
                    const auto editLength = av_rescale (edit->duration, (std::int64_t) scale, (std::int64_t) movieScale);
                    const auto rounding = ((std::int64_t) scale + (std::int64_t) movieScale - 1) / (std::int64_t) movieScale;
                    if (editLength + rounding < length)
                        length = editLength;
                }
            }
            return av_rescale (length, sampleRate, (std::int64_t) scale);
        }
        return -1;
    }
} // namespace

std::int64_t framesOf (AVIOContext& io, int trackId, int sampleRate)
{
    const auto position = avio_tell (&io);
    const auto frames = framesIn (io, trackId, sampleRate);
    avio_seek (&io, position, SEEK_SET);
    return frames;
}
} // namespace tulo::mp4TrackLength
