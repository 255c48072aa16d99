#pragma once

#include <juce_core/juce_core.h>

/* What an import or a drop accepts, decided by the extension of a file name or path: the
   text after its last ".", compared without regard to case. A name without a "." or ending
   in one has no extension and matches nothing. */
namespace tulo::fileTypes
{
/** wav, aiff, aif, aifc, flac, ogg, mp3. */
bool isAudioFile (const juce::String& nameOrPath);

/** mp4, mov, m4a, m4v, mkv, avi, webm, ogv, wmv: files whose audio track is imported. */
bool isVideoFile (const juce::String& nameOrPath);

/** Folders that are packages and count as single files, so folder scans do not descend
    into them (app, vst3, component, ...). */
bool isBundlePackage (const juce::String& nameOrPath);

bool isImportableMediaFile (const juce::String& nameOrPath);

/** What a path names once links are followed, asked without opening it, so nothing that
    could block on open (a pipe, a device) is touched. `special` is a device, pipe or socket. */
enum class PathKind
{
    missing,
    folder,
    regular,
    special
};

PathKind pathKind (const juce::File& file);

/** `pathKind` is `regular`. */
inline bool isRegularFile (const juce::File& file) { return pathKind (file) == PathKind::regular; }

/** The file-chooser pattern of every audio then every video extension: "*.wav;*.aiff;...". */
juce::String importWildcards();
} // namespace tulo::fileTypes
