/*
 * Matches names against fixed extension tables, and asks the file system only in `pathKind`. The
 * audio and video tables feed both the name checks and the chooser pattern, so an extension added
 * there reaches both. The name checks see text alone: a folder called "x.wav" passes as audio, and
 * only `pathKind` tells it apart.
 */
#include "sampleproc/FileTypes.h"

#include <sys/stat.h>

#include <array>

namespace tulo::fileTypes
{
namespace
{
    // Entries carry no dot: they are compared with the text after it, and the pattern adds its own
    // "*.".
    constexpr std::array<const char*, 7> audioExtensions { "wav", "aiff", "aif", "aifc", "flac", "ogg", "mp3" };

    constexpr std::array<const char*, 9> videoExtensions { "mp4", "mov", "m4a", "m4v", "mkv", "avi", "webm", "ogv", "wmv" };

    constexpr std::array<const char*, 12> packageExtensions { "app", "vst3", "component", "appex", "framework", "bundle",
                                                              "band", "logicx", "plugin", "kext", "prefpane", "qlgenerator" };

    template <std::size_t size>
    bool hasExtensionIn (const juce::String& nameOrPath, const std::array<const char*, size>& extensions)
    {
        // The search covers the whole path, so "/a.b/kick" yields "b/kick", which equals no entry;
        // "Synth.app/" yields "app/" and fails too.
        const auto dot = nameOrPath.lastIndexOfChar ('.');
        if (dot < 0)
            return false;

        const auto extension = nameOrPath.substring (dot + 1);
        if (extension.isEmpty())
            return false;

        for (const auto* candidate : extensions)
            if (extension.equalsIgnoreCase (candidate))
                return true;

        return false;
    }
} // namespace

bool isAudioFile (const juce::String& nameOrPath) { return hasExtensionIn (nameOrPath, audioExtensions); }
bool isVideoFile (const juce::String& nameOrPath) { return hasExtensionIn (nameOrPath, videoExtensions); }
bool isBundlePackage (const juce::String& nameOrPath) { return hasExtensionIn (nameOrPath, packageExtensions); }

bool isImportableMediaFile (const juce::String& nameOrPath)
{
    return isAudioFile (nameOrPath) || isVideoFile (nameOrPath);
}

juce::String importWildcards()
{
    juce::StringArray patterns;

    for (const auto* extension : audioExtensions)
        patterns.add (juce::String ("*.") + extension);
    for (const auto* extension : videoExtensions)
        patterns.add (juce::String ("*.") + extension);

    return patterns.joinIntoString (";");
}

PathKind pathKind (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat status
    {
    };
    // Any failure of `stat` counts as missing, so a dangling link or a path behind an unsearchable
    // folder does too.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &status) != 0)
        return PathKind::missing;
    if (S_ISDIR (status.st_mode))
        return PathKind::folder;
    return S_ISREG (status.st_mode) ? PathKind::regular : PathKind::special;
}
} // namespace tulo::fileTypes
