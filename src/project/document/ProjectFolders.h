#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** The shared sample store's folder: store base / "AudioStore", or an empty path while the
    store base is unset, and then every caller works without a store. Any thread. */
juce::File audioStoreFolder();

/** Sets the process-wide store base; an empty path unsets it. Nothing in the product sets it
    yet: projects carry their audio in the file. Any thread. */
void setAudioStoreBase (const juce::File& base);

/** A name the framework's temporary files take beside their target: it ends with ".tulo" or
    ".wav", and the last "_temp", after the first character, is followed to the end by 1 to 8
    digits or lower-case letters a to f. */
bool isTempFileName (const juce::String& fileName);

/** "untitled-" + 32 lower-case hex digits + ".tulo": an untitled project's recovery copy. */
bool isUntitledAutosaveName (const juce::String& fileName);

/** An existing zip with a "config.json" entry and no "project.json" entry. */
bool isLegacyProjectFile (const juce::File& file);

//==============================================================================
// Folders. The root is the "tuloFolderLocation" override when set, else the user's
// Documents folder. The override is read and written under its own lock, from any thread.

juce::File documentsFolder();
juce::String folderRootOverride();
/** Keeps the trimmed text when it is an absolute path, else clears the override. */
void setFolderRootOverride (const juce::String& text);
juce::File folderRoot();
juce::File tuloFolder();
juce::File projectsFolder();
juce::File exportsFolder();
/** 0 pads, 1 beats, 2 stems, 3 SP-1200 disk images, 4 SP-1200 floppy images; any other kind
    gives the exports root itself. */
juce::File exportKindFolder (const juce::File& exportsRoot, int kind);
juce::File exportsKindFolder (int kind);
/** The folder of the machine settings file, home of the recovery copies and pictures. */
juce::File settingsFolder();
juce::File autosaveFolder();
juce::File texturesFolder();
juce::File backgroundsFolder();
/** The folder when it exists or could be made; empty otherwise (a file in the way, no path). */
juce::File ensureFolder (const juce::File& folder);

juce::String projectFilePattern();

/** The "*.tulo" files directly in the folder that are not temporary names, newest first. */
juce::Array<juce::File> listProjectFilesIn (const juce::File& folder);
juce::Array<juce::File> listProjectFiles();
juce::Array<juce::File> listLegacyProjectFiles (const juce::File& folder);

/** How old a temporary-named file must be before a sweep takes it for a left-over. */
inline constexpr double staleTempFileSeconds = 600.0;

/** Deletes the temporary-named files directly in the folder whose last change is at least
    `maxAgeSeconds` old; answers how many went. */
int removeStaleTempFiles (const juce::File& folder, double maxAgeSeconds);
/** Exactly the name a save of `project` gives its temporary copy: the project's name without
    its extension, "_temp", 1 to 8 lower-case hex digits, the project's extension. */
bool isSaveCopyNameOf (const juce::File& project, const juce::String& fileName);
/** Deletes the temporary copies that killed saves of this project left beside it, whatever
    their age: only those of its own names that no live save holds. Answers how many went.
    The staging folders no save holds go too. */
int removeAbandonedSaveCopies (const juce::File& project);
/** The same over the folder and its direct "*-stems*" subfolders. */
int removeStaleTempFilesWithStems (const juce::File& folder, double maxAgeSeconds);

//==============================================================================
// The recent-projects list: paths joined by line feeds, most recent first.

juce::StringArray parseRecentList (const juce::String& text);
juce::String joinRecentList (const juce::StringArray& list);
/** At most 10 entries: the path first, then the earlier ones that still name files. */
juce::StringArray addRecentPath (const juce::StringArray& list, const juce::String& path);
/** The stored recent files that still exist, then every other project file. */
juce::StringArray mergeRecentLists (const juce::StringArray& stored, const juce::Array<juce::File>& projectFiles);
} // namespace tulo::project
