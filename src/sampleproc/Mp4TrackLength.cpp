#include "sampleproc/Mp4TrackLength.h"

#include "sampleproc/Mp4Boxes.h"

extern "C"
{
#include <libavformat/avio.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace tulo::mp4TrackLength
{
namespace
{
    using mp4Boxes::bigEndian;
    using mp4Boxes::Box;
    using mp4Boxes::boxAt;
    using mp4Boxes::findBox;
    using mp4Boxes::findPath;
    using mp4Boxes::fourCc;
    using mp4Boxes::maxBoxesPerLevel;
    using mp4Boxes::mediaDurationField;
    using mp4Boxes::mediaScaleField;
    using mp4Boxes::movieScaleField;
    using mp4Boxes::readAt;
    using mp4Boxes::readField;
    using mp4Boxes::trackIdField;

    /** The first plain edit of a track: its duration in the movie's timescale and the media
        time it starts at. Empty edits (a delay) before it are passed over; a list that plays
        the track in several pieces loads its first piece alone, as FFmpeg plays it first. */
    struct Edit
    {
        std::int64_t duration = 0;
        std::int64_t mediaTime = 0;
    };

    // A plain edit comes first or after a delay or two; a list that holds none early on is
    // not a trim.
    constexpr std::int64_t editsLookedAt = 16;

    std::optional<Edit> plainEdit (AVIOContext& io, const Box& list)
    {
        std::array<std::uint8_t, 20> bytes {};
        if (list.end - list.body < 8 || ! readAt (io, list.body, bytes.data(), 8))
            return std::nullopt;
        const auto wide = bytes[0] == 1;
        const auto entrySize = wide ? 20 : 12;
        const auto entries = (std::int64_t) bigEndian (bytes.data() + 4, 4);
        if (bytes[0] > 1 || entries < 1)
            return std::nullopt;

        const auto width = wide ? 8 : 4;
        for (std::int64_t entry = 0; entry < std::min (entries, editsLookedAt); ++entry)
        {
            const auto at = list.body + 8 + entry * entrySize;
            if (list.end - at < entrySize || ! readAt (io, at, bytes.data(), entrySize))
                return std::nullopt;
            const auto duration = (std::int64_t) bigEndian (bytes.data(), width);
            auto mediaTime = (std::int64_t) bigEndian (bytes.data() + width, width);
            if (! wide)
                mediaTime = (std::int32_t) (std::uint32_t) mediaTime;
            if (mediaTime == -1)
                continue; // a delay
            if (duration < 0 || mediaTime < 0)
                return std::nullopt;
            return Edit { duration, mediaTime };
        }
        return std::nullopt;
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
