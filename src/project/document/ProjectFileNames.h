#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** A safe file base name from what the user typed: printable ASCII without the characters
    file systems refuse, no leading full stops or spaces, single spaces, at most 40
    characters, no bare device name, and never a name the stale-file sweep would take for a
    temporary one (both get "_" appended). May be empty; callers refuse that. */
juce::String sanitiseFileName (const juce::String& text);

/** The first of folder/base+ext, base-2+ext, ... base-9999+ext that does not exist as a file
    or folder; an empty file when every one does. `ext` includes its full stop. */
juce::File uniqueFileIn (const juce::File& folder, const juce::String& base, const juce::String& ext);
} // namespace tulo::project
