#pragma once

#include "project/format/ReadReport.h"

namespace tulo::project
{
/** The source reference a saved pad carries for the sample key its audio sits under:
    empty for audio sampled into the pad (liveSampled true), the key itself for stock sounds,
    and the file's name for URLs and paths. A decoded name never holds a path separator or
    NUL: "%2F", "%5C" and "%00" stay as written. */
juce::String sourceReference (const juce::String& keyBase, bool& liveSampled);

/** A pad's short label for reports: its name, else the stem of its source; printable ASCII,
    at most 24 characters. */
juce::String padLabel (const juce::String& padName, const juce::String& source);

/** The notice after a load whose pads lost audio; empty when nothing is missing. */
juce::String missingAudioMessage (const ReadReport& report);
/** "1 pad missing", "n pads missing", or empty. */
juce::String missingCountText (const ReadReport& report);
} // namespace tulo::project
