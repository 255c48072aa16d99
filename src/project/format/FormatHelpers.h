#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tulo::project
{
/** The 128-bit XXH3 hash of the bytes as 32 lower-case hex digits, high 64 bits first: the
    name of a shared-store entry and of a history blob. */
juce::String contentHashHex (const void* data, size_t size);
juce::String contentHashHex (const juce::MemoryBlock& bytes);

/** Exactly 8 lower-case hex digits. */
juce::String hex8 (juce::uint32 value);

/** The hex digits anywhere in the text, either case, as a number; the low 32 bits count. */
juce::uint32 hexValue32 (const juce::String& text);

/** Exactly 32 characters of "0123456789abcdef". */
bool isContentHashText (const juce::String& text);

/** The shared sample store's folder, or none while the system has no store. */
std::optional<juce::File> sampleStoreRoot();
} // namespace tulo::project
