#pragma once

#include <cstdint>

/* What the program and its decoder process say to each other over their socket (a sequenced
   packet socket, so each message arrives whole). A request carries two descriptors: the bytes
   to decode (a regular file opened by the program, or a sealed memory file) and an empty memory
   file for the audio. The decoder answers with progress while it decodes and then one reply.
   Each channel's samples lie in the audio file at `channelStride` bytes from the one before,
   from `firstFrame` on. Plain structs of fixed layout: both ends are built together. */
namespace tulo::decoderProtocol
{
inline constexpr std::uint32_t requestMagic = 0x54554c44; // "TULD"
inline constexpr std::uint32_t progressMagic = 0x54554c50; // "TULP"
inline constexpr std::uint32_t replyMagic = 0x54554c52; // "TULR"

/** The descriptor the decoder finds its socket on. */
inline constexpr int socketDescriptor = 3;

struct Request
{
    std::uint32_t magic = requestMagic;
    std::uint32_t reserved = 0;
    double maxSeconds = 0.0;
    char fileName[256] {}; // only for the probe's look at the extension; may be empty
};

/** Sent once the stream is set up (with its rate), then as audio comes. */
struct Progress
{
    std::uint32_t magic = progressMagic;
    std::uint32_t reserved = 0;
    double sampleRate = 0.0;
    std::int64_t frames = 0;
};

struct Reply
{
    std::uint32_t magic = replyMagic;
    std::uint8_t ok = 0;
    std::uint8_t overBudget = 0;
    std::uint16_t reserved = 0;
    double sampleRate = 0.0;
    std::int32_t numChannels = 0;
    std::int32_t reserved2 = 0;
    std::int64_t firstFrame = 0;
    std::int64_t frames = 0;
    std::int64_t channelStride = 0;
    char error[128] {};
};
} // namespace tulo::decoderProtocol
