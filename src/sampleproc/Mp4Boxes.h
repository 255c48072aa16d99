#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

struct AVIOContext;

/* Reading an MP4 (QuickTime) file's boxes through a seekable FFmpeg stream: each box's type
   and extent, bounded by what holds it, and the fields of the small boxes the reader looks
   at. Nothing is read but the bytes asked for. */
namespace tulo::mp4Boxes
{
constexpr std::uint32_t fourCc (const char (&name)[5]) noexcept
{
    return (std::uint32_t) (unsigned char) name[0] << 24 | (std::uint32_t) (unsigned char) name[1] << 16
           | (std::uint32_t) (unsigned char) name[2] << 8 | (std::uint32_t) (unsigned char) name[3];
}

// A sound file holds a handful of boxes at each level; thousands mean a damaged file.
inline constexpr int maxBoxesPerLevel = 4096;

struct Box
{
    std::uint32_t type = 0;
    std::int64_t start = 0; // where its header starts
    std::int64_t body = 0; // where the box's contents start
    std::int64_t end = 0;
};

/** Reads `count` bytes at `position`; false when they are not all there. */
bool readAt (AVIOContext& io, std::int64_t position, std::uint8_t* destination, int count);

std::uint64_t bigEndian (const std::uint8_t* bytes, int count) noexcept;

/** What a box that claims to run past what holds it is taken as. */
enum class Overrun
{
    refused, // none: the file is damaged there
    clamped // as FFmpeg takes it: it ends where what holds it ends
};

/** The box starting at `position`, held to end within `limit`. */
std::optional<Box> boxAt (AVIOContext& io, std::int64_t position, std::int64_t limit, Overrun overrun = Overrun::refused);

/** The first box of a type among those from `start` to `end`. */
std::optional<Box> findBox (AVIOContext& io, std::int64_t start, std::int64_t end, std::uint32_t type, Overrun overrun = Overrun::refused);

/** The box at the end of a path of types, each the first of its type inside the one before. */
std::optional<Box> findPath (AVIOContext& io, const Box& parent, std::initializer_list<std::uint32_t> path, Overrun overrun = Overrun::refused);

/** A full box's field: version 0 gives the 32-bit offset and size, version 1 the 64-bit. */
struct Field
{
    int offset32, size32, offset64, size64;
};

std::optional<std::uint64_t> readField (AVIOContext& io, const Box& box, Field field);

inline constexpr Field movieScaleField { 12, 4, 20, 4 };
inline constexpr Field trackIdField { 12, 4, 20, 4 };
inline constexpr Field mediaScaleField { 12, 4, 20, 4 };
inline constexpr Field mediaDurationField { 16, 4, 24, 8 };
} // namespace tulo::mp4Boxes
