#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** One code point read from UTF-8 bytes, and how many bytes it took. */
struct Utf8CodePoint
{
    juce::juce_wchar codePoint = 0;
    int length = 0;
};

/** Reads the code point at `text`, which points into zero-terminated UTF-8. Every malformed
    sequence, an overlong form, a value past U+10FFFF and a UTF-16 surrogate read as U+FFFD, so
    whatever re-encodes the result writes valid UTF-8. A sequence cut short stops before the
    byte that breaks it (the terminating zero included): a walk never passes the end. */
Utf8CodePoint readUtf8CodePoint (const char* text) noexcept;
} // namespace tulo
