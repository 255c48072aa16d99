/*
 * Turns bytes at a given file position into box extents and field values, with each step checked
 * against the end of what holds the box. boxAt parses one header, findBox repeats it from sibling
 * to sibling, and findPath repeats findBox from parent to child, so the caller's choice for
 * overruns applies at each level. Nothing is kept between calls but the stream's position, which
 * stays wherever the last read left it.
 */
#include "sampleproc/Mp4Boxes.h"

extern "C"
{
#include <libavformat/avio.h>
}

#include <array>
#include <limits>

namespace tulo::mp4Boxes
{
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

std::optional<Box> boxAt (AVIOContext& io, std::int64_t position, std::int64_t limit, Overrun overrun)
{
    // Room for both header forms: 4 bytes of size and 4 of type, then 8 more of size when the
    // first size is 1.
    std::array<std::uint8_t, 16> header {};
    if (limit - position < 8 || ! readAt (io, position, header.data(), 8))
        return std::nullopt;

    // Not negative, since the check above found at least 8 bytes left.
    const auto room = (std::uint64_t) (limit - position);
    auto size = bigEndian (header.data(), 4);
    auto headerSize = 8;
    if (size == 1)
    {
        if (room < 16 || ! readAt (io, position + 8, header.data() + 8, 8))
            return std::nullopt;
        size = bigEndian (header.data() + 8, 8);
        headerSize = 16;
    }
    else if (size == 0)
    {
        size = room; // to the end of what holds it
    }

    if (size > room)
    {
        if (overrun == Overrun::refused)
            return std::nullopt;
        size = room;
    }
    // A size below the header's own is refused, so `end` lies past `position` and a caller that
    // goes on from `end` moves forward.
    if (size < (std::uint64_t) headerSize)
        return std::nullopt;
    return Box { (std::uint32_t) bigEndian (header.data() + 4, 4), position, position + headerSize, position + (std::int64_t) size };
}

std::optional<Box> findBox (AVIOContext& io, std::int64_t start, std::int64_t end, std::uint32_t type, Overrun overrun)
{
    auto position = start;
    for (int visited = 0; visited < maxBoxesPerLevel && position < end; ++visited)
    {
        const auto box = boxAt (io, position, end, overrun);
        if (! box.has_value())
            return std::nullopt;
        if (box->type == type)
            return box;
        position = box->end;
    }
    return std::nullopt;
}

std::optional<Box> findPath (AVIOContext& io, const Box& parent, std::initializer_list<std::uint32_t> path, Overrun overrun)
{
    std::optional<Box> box = parent;
    for (const auto type : path)
    {
        box = findBox (io, box->body, box->end, type, overrun);
        if (! box.has_value())
            return std::nullopt;
    }
    return box;
}

std::optional<std::uint64_t> readField (AVIOContext& io, const Box& box, Field field)
{
    std::array<std::uint8_t, 8> bytes {};
    if (! readAt (io, box.body, bytes.data(), 1))
        return std::nullopt;
    const auto wide = bytes[0] == 1;
    const auto offset = wide ? field.offset64 : field.offset32;
    const auto size = wide ? field.size64 : field.size32;
    // With mediaDurationField, version 1 reads 8 bytes at 24 and needs a body of 32 bytes; version
    // 0 reads 4 at 16 and needs 20.
    if (bytes[0] > 1 || box.end - box.body < offset + size || ! readAt (io, box.body + offset, bytes.data(), size))
        return std::nullopt;
    return bigEndian (bytes.data(), size);
}
} // namespace tulo::mp4Boxes
