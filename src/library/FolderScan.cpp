/*
 * A folder walk sorts every file it meets into accepted, counted as skipped or ignored, and small
 * path helpers turn an accepted file into a store record with a folder tag. classifyScanEntry
 * decides from the entry's path and links alone, and scanFolder does the counting. All comparisons
 * are on path text, so a root and its files have to be spelled the same way.
 */
#include "library/FolderScan.h"

#include "sampleproc/FileTypes.h"

#include <set>

#include <sys/stat.h>

namespace tulo::library
{
namespace
{
    // Paths are compared exactly: this file system tells "Kick" from "kick".
    bool samePath (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName() == b.getFullPathName();
    }

    bool isInside (const juce::File& file, const juce::File& root)
    {
        // The added slash keeps siblings apart: "/Samples2/a.wav" is not inside "/Samples".
        return file.getFullPathName().startsWith (root.getFullPathName() + "/");
    }
} // namespace

ScanResult scanFolder (const juce::File& folder, const std::function<bool()>& cancelCheck)
{
    ScanResult result;
    // Folders already counted. Three files in ".cache" add 1 to `skipped`, not 3, while a hidden
    // file directly in a normal folder has no folder to remember and adds 1 by itself.
    std::set<juce::String> foldersSeen;

    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
    {
        if (cancelCheck && cancelCheck())
            break;

        const auto entry = item.getFile();
        const auto classification = classifyScanEntry (entry, folder);
        switch (classification.verdict)
        {
            case ScanVerdict::Accept:
                result.accepted.push_back (entry);
                break;
            case ScanVerdict::Hidden:
            case ScanVerdict::InsidePackage:
                // A hidden folder or a package counts once however many files it holds.
                if (! classification.folder.has_value() || foldersSeen.insert (classification.folder->getFullPathName()).second)
                    ++result.skipped;
                break;
            case ScanVerdict::Video:
            case ScanVerdict::LinkOutsideRoot:
                ++result.skipped;
                break;
            case ScanVerdict::NotMedia:
                break;
        }
    }
    return result;
}

ScanClassification classifyScanEntry (const juce::File& entry, const juce::File& root)
{
    if (entry.getFileName().startsWithChar ('.'))
        return { ScanVerdict::Hidden, std::nullopt };

    // The climb ends below the root, so a root that is itself hidden or a package can still be
    // scanned. The nearest match is reported: for ".a/.b/x.wav" that is ".b", which counts
    // separately from ".a".
    for (auto folder = entry.getParentDirectory(); ! samePath (folder, root) && isInside (folder, root); folder = folder.getParentDirectory())
    {
        if (folder.getFileName().startsWithChar ('.'))
            return { ScanVerdict::Hidden, folder };
        if (fileTypes::isBundlePackage (folder.getFullPathName()))
            return { ScanVerdict::InsidePackage, folder };
    }

    // Every step of the path is tested, not just the file, because a linked folder puts ordinary
    // files outside the root. Links that stay within the root are accepted. This precedes the type
    // tests, so a text file behind an outside link is counted as skipped rather than ignored.
    for (auto path = entry; ! samePath (path, root) && isInside (path, root); path = path.getParentDirectory())
    {
        if (! path.isSymbolicLink())
            continue;
        const auto target = path.getLinkedTarget();
        if (! samePath (target, root) && ! isInside (target, root))
            return { ScanVerdict::LinkOutsideRoot, std::nullopt };
    }

    if (fileTypes::isVideoFile (entry.getFullPathName()))
        return { ScanVerdict::Video, std::nullopt };
    if (fileTypes::isAudioFile (entry.getFullPathName()))
        return { ScanVerdict::Accept, std::nullopt };
    return { ScanVerdict::NotMedia, std::nullopt };
}

std::optional<juce::String> relativeFolderOf (const juce::File& file, const juce::File& root)
{
    auto relative = file.getParentDirectory().getRelativePathFrom (root).replaceCharacter ('\\', '/');
    // With root "/Samples", "/Samples/Drums/Kicks/a.wav" gives "Drums/Kicks", while a file
    // directly in the root or elsewhere gives none.
    if (relative.isEmpty() || relative == "." || relative == ".." || relative.startsWith ("../") || juce::File::isAbsolutePath (relative))
        return std::nullopt;
    relative = relative.trimCharactersAtStart ("/").trimCharactersAtEnd ("/");
    if (relative.isEmpty())
        return std::nullopt;
    return relative;
}

std::optional<juce::String> folderTagFor (const juce::File& file, const juce::File& root, const juce::String& rootName)
{
    const auto relative = relativeFolderOf (file, root);
    // With a root name there is always a tag, the bare name for a file directly in the root.
    // Without one, such a file has no tag.
    if (rootName.isNotEmpty())
        return relative.has_value() ? rootName + "/" + *relative : rootName;
    return relative;
}

juce::String rootNameOf (const juce::File& folder)
{
    return folder.getFullPathName().fromLastOccurrenceOf ("/", false, false);
}

LibraryStore::FileRecord makeFileRecord (const juce::File& file, std::optional<juce::String> tag)
{
    LibraryStore::FileRecord record;
    record.path = file.getFullPathName();
    record.name = record.path.fromLastOccurrenceOf ("/", false, false);
    const auto lastDot = record.path.lastIndexOfChar ('.');
    // A dot before the last slash belongs to a folder: "/Kit.v2/kick" gets no format,
    // "/Kit.v2/kick.WAV" gets "WAV" with its case kept.
    if (lastDot > record.path.lastIndexOfChar ('/'))
        record.format = record.path.substring (lastDot + 1);
    // The framework's modification time drops the milliseconds, so the attributes are read here.
    struct stat attributes
    {
    };
    // When the attributes cannot be read, size and time keep the record's defaults and the record
    // is still returned.
    if (record.path.isNotEmpty() && ::stat (record.path.toRawUTF8(), &attributes) == 0)
    {
        record.fileSize = static_cast<int64_t> (attributes.st_size);
        // Milliseconds since the epoch: 12 s and 345678901 ns become 12345.
        record.mtime = static_cast<int64_t> (attributes.st_mtim.tv_sec) * 1000 + attributes.st_mtim.tv_nsec / 1000000;
    }
    record.tags = std::move (tag);
    return record;
}
} // namespace tulo::library
