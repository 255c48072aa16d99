/*
 * Pins exact text rules: lower-case hash text of 32 digits, zero-padded hex and the shape of a
 * temporary file name. The last test differs in kind, because the audio store base outlives a
 * call, so it checks the unset state first, sets a base, checks both lookups and clears it again
 * for whatever runs next.
 */
#include "project/format/FormatHelpers.h"
#include "project/document/ProjectFolders.h"

#include <gtest/gtest.h>

using namespace tulo::project;

TEST (FormatHelpers, ContentHashIsCanonicalXxh3With128Bits)
{
    EXPECT_EQ (contentHashHex (juce::MemoryBlock()), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ (contentHashHex (juce::MemoryBlock ("abc", 3)), "06b05ab6733a618578af5f94892f3950");
    EXPECT_TRUE (isContentHashText (contentHashHex (juce::MemoryBlock ("abc", 3))));
}

TEST (FormatHelpers, Hex8AndHashTexts)
{
    EXPECT_EQ (hex8 (0xdeadbeef), "deadbeef");
    EXPECT_EQ (hex8 (255), "000000ff");
    EXPECT_EQ (hex8 (0), "00000000");

    EXPECT_TRUE (isContentHashText ("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE (isContentHashText ("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE (isContentHashText ("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE (isContentHashText ("0123456789abcdef0123456789abcdef0"));
}

TEST (FormatHelpers, TempFileNames)
{
    // One to eight lower-case hex digits may follow the last _temp, so a_temp_temp12345678.wav
    // passes.
    for (const auto* name : { "song_temp1a2b.tulo", "take_tempff.wav", "a_temp_temp12345678.wav", "x_temp0.wav" })
        EXPECT_TRUE (isTempFileName (name)) << name;

    // Among the broken rules: o is no hex digit, nine digits are too many, and _temp needs text
    // before it.
    for (const auto* name : { "song_tempo.tulo", "song_temp1A2B.tulo", "song_temp123456789.tulo", "_temp1.tulo",
                              "song_temp1a2b.json", "song_temp.wav", "song_temp1a2b.WAV", "song.tulo" })
        EXPECT_FALSE (isTempFileName (name)) << name;
}

TEST (FormatHelpers, NoStoreWhileTheStoreBaseIsUnset)
{
    EXPECT_EQ (audioStoreFolder(), juce::File());
    EXPECT_FALSE (sampleStoreRoot().has_value());

    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-store-base");
    setAudioStoreBase (base);
    EXPECT_EQ (audioStoreFolder(), base.getChildFile ("AudioStore"));
    EXPECT_EQ (sampleStoreRoot(), base.getChildFile ("AudioStore"));
    setAudioStoreBase ({});
    EXPECT_FALSE (sampleStoreRoot().has_value());
}
