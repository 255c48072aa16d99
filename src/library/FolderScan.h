#pragma once

#include "library/LibraryStore.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

/* Which files of a folder become library samples, how the entries left out are counted, and
   the folder tag a new file is filed under. Free functions without state: any thread. */
namespace tulo::library
{
enum class ScanVerdict
{
    Accept = 0,
    Hidden = 1,
    Video = 2,
    InsidePackage = 3,
    LinkOutsideRoot = 4,
    NotMedia = 5
};

struct ScanClassification
{
    ScanVerdict verdict = ScanVerdict::NotMedia;
    /** The hidden folder or package that caused `Hidden` or `InsidePackage`; none for a
        hidden file. */
    std::optional<juce::File> folder;
};

struct ScanResult
{
    std::vector<juce::File> accepted;
    int skipped = 0;
};

/** Walks the folder recursively, following links but not into cycles; the cancel check runs
    before each entry and, when it returns true, ends the walk with what was gathered. */
ScanResult scanFolder (const juce::File& folder, const std::function<bool()>& cancelCheck);

ScanClassification classifyScanEntry (const juce::File& entry, const juce::File& root);

/** The file's folder below the root, "/"-separated, none when the file lies directly in it
    or outside it. */
std::optional<juce::String> relativeFolderOf (const juce::File& file, const juce::File& root);

/** The root name, then the folder below the root: "Samples/Drums/Kicks". */
std::optional<juce::String> folderTagFor (const juce::File& file, const juce::File& root, const juce::String& rootName);

/** The text of a path after its last "/". */
juce::String rootNameOf (const juce::File& folder);

LibraryStore::FileRecord makeFileRecord (const juce::File& file, std::optional<juce::String> tag);
} // namespace tulo::library
