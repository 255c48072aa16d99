#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class PadParameters;

/* Short names for the keys pads name their audio by (stock sounds, other pads, files,
   content-store entries, each possibly followed by render-variant tags), and the test for
   the names the waveform editor gives chops by itself. Message thread. */
namespace samplenames
{
    /** The display name a key reads as; empty for an empty key. */
    juce::String nameFromSourceKey (const juce::String& key);

    /** "Chop " or "Region " followed by digits only: a name the editor made up. */
    bool isGeneratedChopName (const juce::String& name);

    /** The name a pad's sample is shown by: from its sample id, or for a sample derived from
        another pad ("tulo:") from the source it came from. */
    juce::String padDisplayName (const PadParameters& pad);

    /** The name a pad with a sample shows: its own `padName`, else `padDisplayName`. */
    juce::String shownName (const PadParameters& pad);

    /** Points a pad at a sample made from its own audio (an edit, a render, a resample) and
        keeps the name it showed: one read off the old key becomes the pad's `padName`, since
        the new key, and the key a saved project gives it, name no file. */
    void assignDerivedSample (PadParameters& pad, const juce::String& newKey);
} // namespace samplenames
} // namespace tulo
