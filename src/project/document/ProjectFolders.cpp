/*
 * Decides where projects, exports, settings and recovery files live, lists project files, sweeps
 * left-over temporary files and maintains the recent list. User folders derive from folderRoot,
 * which a process-wide override can move; settings folders derive from the settings file and do
 * not follow it. The store base and the root override are each guarded by their own lock, and
 * callers receive copies. The sweeps match a broad pattern first and delete only what a strict
 * name test confirms, so changing those tests changes which user files can be deleted.
 */
#include "project/document/ProjectFolders.h"

#include "processor/SettingsStore.h"
#include "project/format/AtomicFileReplace.h"
#include "project/format/ProjectContainer.h"

namespace tulo::project
{
namespace
{
    struct StoreBase
    {
        juce::CriticalSection lock;
        juce::File base;
    };

    StoreBase& storeBase()
    {
        // Built on first use, which keeps it independent of the order in which other statics are
        // initialised.
        static StoreBase instance;
        return instance;
    }

    struct RootOverride
    {
        juce::CriticalSection lock;
        juce::String path;
    };

    RootOverride& rootOverride()
    {
        static RootOverride instance;
        return instance;
    }

    // Also true for empty text, so callers check the length as well.
    bool isLowerHex (const juce::String& text) { return text.containsOnly ("0123456789abcdef"); }

    juce::Array<juce::File> filesMatching (const juce::File& folder, const juce::String& pattern)
    {
        if (! folder.isDirectory())
            return {};
        return folder.findChildFiles (juce::File::findFiles, false, pattern);
    }

    void sortNewestFirst (juce::Array<juce::File>& files)
    {
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                          {
                              const auto timeA = a.getLastModificationTime().toMilliseconds();
                              const auto timeB = b.getLastModificationTime().toMilliseconds();
                              // Files changed in the same millisecond are ordered by name,
                              // ignoring case, so the list does not depend on the order in which
                              // the folder was read.
                              if (timeA != timeB)
                                  return timeA > timeB;
                              return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    }

    // Paths name the same file by the platform's rule: on Linux two spellings that differ
    // only in case are two files.
    bool containsFile (const juce::StringArray& list, const juce::File& file)
    {
        for (const auto& entry : list)
            if (juce::File (entry) == file)
                return true;
        return false;
    }
} // namespace

juce::File audioStoreFolder()
{
    auto& store = storeBase();
    const juce::ScopedLock hold (store.lock);
    // An unset base must give an empty path, not a folder built from an empty one, because callers
    // take empty to mean there is no store.
    return store.base == juce::File() ? juce::File() : store.base.getChildFile ("AudioStore");
}

void setAudioStoreBase (const juce::File& base)
{
    auto& store = storeBase();
    const juce::ScopedLock hold (store.lock);
    store.base = base;
}

// For "Beat_temp1f.tulo" the stem is "Beat_temp1f", the marker sits at 4 and the digits are "1f",
// so it matches. "Beat_temp.tulo" has no digits and "Beat_tempo.tulo" has a letter outside a to f,
// so both count as ordinary names. The comparison is case-sensitive, extension included.
bool isTempFileName (const juce::String& fileName)
{
    juce::String stem;
    if (fileName.endsWith (".tulo"))
        stem = fileName.dropLastCharacters (5);
    else if (fileName.endsWith (".wav"))
        stem = fileName.dropLastCharacters (4);
    else
        return false;

    const auto marker = stem.lastIndexOf ("_temp");
    // Covers both a missing marker (-1) and a name that begins with it (0).
    if (marker < 1)
        return false;

    const auto digits = stem.substring (marker + 5);
    return digits.length() >= 1 && digits.length() <= 8 && isLowerHex (digits);
}

bool isUntitledAutosaveName (const juce::String& fileName)
{
    if (! fileName.endsWith (".tulo"))
        return false;
    const auto stem = fileName.dropLastCharacters (5);
    if (! stem.startsWith ("untitled-"))
        return false;
    // 9 is the length of "untitled-".
    const auto digits = stem.substring (9);
    return digits.length() == 32 && isLowerHex (digits);
}

bool isLegacyProjectFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    juce::ZipFile zip (file);
    // A file that is not a zip shows no entries and is turned down by the first test.
    return zip.getNumEntries() > 0 && zip.getIndexOfFileName ("config.json", false) >= 0
           && zip.getIndexOfFileName ("project.json", false) < 0;
}

//==============================================================================
juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String folderRootOverride()
{
    auto& root = rootOverride();
    const juce::ScopedLock hold (root.lock);
    return root.path;
}

void setFolderRootOverride (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The path is worked out before the lock is taken, so the lock is held only for the
    // assignment. Relative text becomes an empty string, which folderRoot reads as no override.
    const auto path = juce::File::isAbsolutePath (trimmed) ? juce::File (trimmed).getFullPathName() : juce::String();
    auto& root = rootOverride();
    const juce::ScopedLock hold (root.lock);
    root.path = path;
}

juce::File folderRoot()
{
    // Works on one copy, so another thread changing the override cannot come between the test and
    // the use.
    const auto path = folderRootOverride();
    return path.isNotEmpty() ? juce::File (path) : documentsFolder();
}

juce::File tuloFolder() { return folderRoot().getChildFile ("Tulo"); }
juce::File projectsFolder() { return tuloFolder().getChildFile ("Projects"); }
juce::File exportsFolder() { return tuloFolder().getChildFile ("Exports"); }

juce::File exportKindFolder (const juce::File& exportsRoot, int kind)
{
    switch (kind)
    {
        case 0: return exportsRoot.getChildFile ("Pads");
        case 1: return exportsRoot.getChildFile ("Beats");
        case 2: return exportsRoot.getChildFile ("Stems");
        case 3: return exportsRoot.getChildFile ("SP-1200").getChildFile ("SP12");
        case 4: return exportsRoot.getChildFile ("SP-1200").getChildFile ("HFE");
        default: return exportsRoot;
    }
}

juce::File exportsKindFolder (int kind) { return exportKindFolder (exportsFolder(), kind); }

juce::File settingsFolder() { return SettingsStore::makeOptions().getDefaultFile().getParentDirectory(); }
juce::File autosaveFolder() { return settingsFolder().getChildFile ("autosave"); }
juce::File texturesFolder() { return settingsFolder().getChildFile ("Textures"); }
juce::File backgroundsFolder() { return settingsFolder().getChildFile ("Backgrounds"); }

// Callers must check for an empty result before building paths on it.
juce::File ensureFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return {};
    if (folder.isDirectory())
        return folder;
    if (folder.exists())
        return {};
    // createDirectory also makes missing parents. The folder is looked up again afterwards, so the
    // answer rests on what is actually on disk.
    return folder.createDirectory().wasOk() && folder.isDirectory() ? folder : juce::File();
}

juce::String projectFilePattern() { return "*.tulo"; }

juce::Array<juce::File> listProjectFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> result;
    for (const auto& file : filesMatching (folder, projectFilePattern()))
        if (! isTempFileName (file.getFileName()))
            result.add (file);
    sortNewestFirst (result);
    return result;
}

juce::Array<juce::File> listProjectFiles() { return listProjectFilesIn (projectsFolder()); }

// Unlike listProjectFilesIn, this keeps the order in which the folder was read and does not leave
// out temporary names. It opens each candidate as a zip, so it costs more on a large folder.
juce::Array<juce::File> listLegacyProjectFiles (const juce::File& folder)
{
    juce::Array<juce::File> result;
    for (const auto& file : filesMatching (folder, projectFilePattern()))
        if (isLegacyProjectFile (file))
            result.add (file);
    return result;
}

int removeStaleTempFiles (const juce::File& folder, double maxAgeSeconds)
{
    if (! folder.isDirectory())
        return 0;

    // File times are in milliseconds: an age of 600 seconds puts the cutoff 600000 ms back, so a
    // file changed 5 minutes ago stays and one changed 12 minutes ago goes. The age limit protects
    // temporary files that a running save may still be writing.
    const auto cutoff = juce::Time::currentTimeMillis() - static_cast<juce::int64> (maxAgeSeconds * 1000.0);
    int removed = 0;
    // The pattern also finds names such as "my_template.tulo"; isTempFileName keeps those from
    // being deleted. A file that cannot be deleted is left and not counted.
    for (const auto& file : filesMatching (folder, "*_temp*"))
        if (isTempFileName (file.getFileName()) && file.getLastModificationTime().toMilliseconds() <= cutoff && file.deleteFile())
            ++removed;
    return removed;
}

// For "Beat.tulo" the stem is "Beat_temp", so "Beat_temp1f.tulo" leaves "1f" and matches, while
// "Beat 2_temp1f.tulo" belongs to another project and does not.
bool isSaveCopyNameOf (const juce::File& project, const juce::String& fileName)
{
    const auto stem = project.getFileNameWithoutExtension() + "_temp";
    const auto extension = project.getFileExtension();
    // A stem of 5 characters is "_temp" alone, meaning the project has no name to match against.
    if (stem.length() <= 5 || extension.isEmpty() || ! fileName.startsWith (stem) || ! fileName.endsWith (extension))
        return false;
    const auto digits = fileName.substring (stem.length(), fileName.length() - extension.length());
    return digits.length() >= 1 && digits.length() <= 8 && digits.containsOnly ("0123456789abcdef");
}

int removeAbandonedSaveCopies (const juce::File& project)
{
    // Runs before the path checks, so staging folders are swept even when the project path is
    // empty.
    sweepStaleStagingFolders();
    const auto folder = project.getParentDirectory();
    if (project.getFullPathName().isEmpty() || ! folder.isDirectory())
        return 0;
    int removed = 0;
    // No age test here: the exact name ties the file to this project, and deleteUnclaimedFile
    // decides whether it may go.
    for (const auto& file : filesMatching (folder, "*_temp*"))
        if (isSaveCopyNameOf (project, file.getFileName()) && deleteUnclaimedFile (file))
            ++removed;
    return removed;
}

int removeStaleTempFilesWithStems (const juce::File& folder, double maxAgeSeconds)
{
    auto removed = removeStaleTempFiles (folder, maxAgeSeconds);
    // Goes one level down only; folders inside a stems folder are not searched.
    if (folder.isDirectory())
        for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*-stems*"))
            removed += removeStaleTempFiles (sub, maxAgeSeconds);
    return removed;
}

//==============================================================================
juce::StringArray parseRecentList (const juce::String& text)
{
    // Blank lines and surrounding spaces are dropped, so stray line feeds in the stored text do
    // not become entries.
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray result;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            result.add (line.trim());
    return result;
}

juce::String joinRecentList (const juce::StringArray& list) { return list.joinIntoString ("\n"); }

// The new path is not checked for existence, but the older entries are. With ten other valid
// entries stored, the new path takes first place and the last of the ten falls off.
juce::StringArray addRecentPath (const juce::StringArray& list, const juce::String& path)
{
    if (path.isEmpty())
        return list;

    juce::StringArray result { path };
    const juce::File added (path);
    for (const auto& entry : list)
    {
        if (result.size() >= 10)
            break;
        // Tested before a File is made from the entry, since juce::File expects an absolute path.
        if (entry.isEmpty() || ! juce::File::isAbsolutePath (entry))
            continue;
        const juce::File file (entry);
        // Leaves out the older entry for the same file, so reopening a project moves it to the
        // front instead of listing it twice.
        if (file != added && file.existsAsFile())
            result.add (entry);
    }
    return result;
}

// Stored entries come first in their own order, then the project files in theirs. A file in both
// lists appears once, at its stored place, and there is no limit of ten here.
juce::StringArray mergeRecentLists (const juce::StringArray& stored, const juce::Array<juce::File>& projectFiles)
{
    juce::StringArray result;
    for (const auto& entry : stored)
    {
        if (! juce::File::isAbsolutePath (entry))
            continue;
        const juce::File file (entry);
        // Adds the path as juce::File writes it, so the text can differ from the stored entry.
        const auto path = file.getFullPathName();
        if (path.isNotEmpty() && file.existsAsFile() && ! containsFile (result, file))
            result.add (path);
    }
    for (const auto& file : projectFiles)
        if (! containsFile (result, file))
            result.add (file.getFullPathName());
    return result;
}
} // namespace tulo::project
