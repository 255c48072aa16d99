/*
 * Turns bytes, numbers and text into the fixed hex forms used for content hashes and 32-bit
 * values, and back. Both hash overloads take one path, so equal bytes give equal names whichever
 * is called.
 */
#include "project/format/FormatHelpers.h"

#include "project/document/ProjectFolders.h"

#include <xxhash.h>

namespace tulo::project
{
juce::String contentHashHex (const void* data, size_t size)
{
    // The canonical form is big-endian, high half first, on every machine.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash (&canonical, XXH3_128bits (data, size));
    return juce::String::toHexString (canonical.digest, static_cast<int> (sizeof (canonical.digest)), 0);
}

juce::String contentHashHex (const juce::MemoryBlock& bytes)
{
    return contentHashHex (bytes.getData(), bytes.getSize());
}

juce::String hex8 (juce::uint32 value)
{
    // Widening from unsigned keeps large values positive; 0x1f becomes "1f" and is then padded to
    // "0000001f".
    return juce::String::toHexString (static_cast<juce::int64> (value)).paddedLeft ('0', 8);
}

juce::uint32 hexValue32 (const juce::String& text)
{
    // Other characters are skipped, so "1g2" gives 0x12; a ninth digit shifts the first one out.
    juce::uint32 result = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto digit = juce::CharacterFunctions::getHexDigitValue (*p); digit >= 0)
            result = (result << 4) | static_cast<juce::uint32> (digit);
    return result;
}

bool isContentHashText (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}

std::optional<juce::File> sampleStoreRoot()
{
    const auto folder = audioStoreFolder();
    if (folder == juce::File())
        return std::nullopt;
    return folder;
}
} // namespace tulo::project
