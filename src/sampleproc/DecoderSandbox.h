#pragma once

#include <cstdint>

/* The limits the decoder process puts on itself before it reads a byte of a file: a bound on
   its private memory, and a system-call filter that leaves it only what a decode needs. A
   file crafted to take over a decoder then reaches nothing of the user's, and a file whose
   boxes claim gigabytes of index costs at most the bound. */
namespace tulo::decoderSandbox
{
/** What FFmpeg's indexes, buffers and codec state may take beyond what the process holds when
    it starts; an audio file needs a few MB of it. The decoded audio goes to a memory file,
    which the bound does not count and the decode budget holds. */
inline constexpr std::int64_t privateMemoryBytes = 100LL << 20;

/** A sanitizer build's shadow memory and quarantine count against the bound too: it gets this
    much instead, and runs without the filter, whose calls the sanitizers' own reports need. */
inline constexpr std::int64_t sanitizedPrivateMemoryBytes = 1LL << 30;

/** True in a build with AddressSanitizer or ThreadSanitizer. */
bool sanitizedBuild() noexcept;

/** Bounds the process's private writable memory (RLIMIT_DATA) to what it holds now plus the
    allowance of its build. False when the limit could not be set. */
bool limitMemory() noexcept;

/** Installs the filter: reading and writing the descriptors it holds, its socket's messages,
    memory, time, signals and exit; no open, socket, exec or new thread. Any other call ends
    the process. Install it after the libraries are loaded. False when it could not be
    installed. */
bool installFilter() noexcept;
} // namespace tulo::decoderSandbox
