/*
 * Checks that a file's kind follows from its name alone, then checks the chooser's wildcard list
 * against the same predicates. The first test runs a table of names through the audio, video,
 * package and importable checks. The second pins the exact list and feeds each pattern back in as
 * a name, so list and predicate cannot drift apart.
 */
#include "sampleproc/FileTypes.h"

#include <gtest/gtest.h>

namespace fileTypes = tulo::fileTypes;

TEST (FileTypes, ExtensionDecidesTheKindWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        bool audio;
        bool video;
        bool package;
    };

    // Several rows test where the extension begins: "/samples/drums.wav/snare" has its dot in a
    // folder, "loop.flac.bak" counts by its last part, and ".ogg" is audio though nothing precedes
    // the dot.
    const Case cases[] = {
        { "Kick.WAV", true, false, false },
        { "kick", false, false, false },
        { "kick.", false, false, false },
        { "clip.m4a", false, true, false },
        { "Synth.vst3", false, false, true },
        { "/samples/drums.v2/snare.aif", true, false, false },
        { "loop.AIFC", true, false, false },
        { "/samples/drums.wav/snare", false, false, false },
        { "loop.flac.bak", false, false, false },
        { "take.MKV", false, true, false },
        { "Logic Project.logicx", false, false, true },
        { ".ogg", true, false, false },
        { "", false, false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (fileTypes::isAudioFile (c.name), c.audio) << c.name;
        EXPECT_EQ (fileTypes::isVideoFile (c.name), c.video) << c.name;
        EXPECT_EQ (fileTypes::isBundlePackage (c.name), c.package) << c.name;
        EXPECT_EQ (fileTypes::isImportableMediaFile (c.name), c.audio || c.video) << c.name;
    }
}

TEST (FileTypes, ImportWildcardsListAudioThenVideoExtensions)
{
    EXPECT_EQ (fileTypes::importWildcards(),
               "*.wav;*.aiff;*.aif;*.aifc;*.flac;*.ogg;*.mp3;*.mp4;*.mov;*.m4a;*.m4v;*.mkv;*.avi;*.webm;*.ogv;*.wmv");

    // Every pattern the chooser offers is a file the import then accepts.
    for (const auto& pattern : juce::StringArray::fromTokens (fileTypes::importWildcards(), ";", {}))
        EXPECT_TRUE (fileTypes::isImportableMediaFile ("x" + pattern.substring (1))) << pattern;
}
