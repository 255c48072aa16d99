/*
 * Turns typed text into a usable file base name and finds a free file name in a folder.
 * sanitiseFileName filters, trims and shortens first and tests for reserved or temporary-looking
 * names last, because the earlier steps can produce such a name.
 */
#include "project/document/ProjectFileNames.h"

#include "project/document/ProjectFolders.h"

namespace tulo::project
{
namespace
{
    constexpr int maxNameLength = 40;

    bool isDeviceName (const juce::String& part)
    {
        static const juce::StringArray plain { "CON", "PRN", "AUX", "NUL" };
        if (plain.contains (part, true))
            return true;
        // COM1 to COM9 and LPT1 to LPT9 match in either case; COM0 and COM10 do not.
        if (part.length() != 4)
            return false;
        const auto prefix = part.substring (0, 3);
        const auto digit = part[3];
        return (prefix.equalsIgnoreCase ("COM") || prefix.equalsIgnoreCase ("LPT")) && digit >= '1' && digit <= '9';
    }

    /** Room for the "_" that marks a name as the user's. */
    juce::String withMark (juce::String text)
    {
        // A 40-character name is cut to 39 so that the mark still fits within the limit.
        if (text.length() >= maxNameLength)
            text = text.substring (0, maxNameLength - 1);
        return text + "_";
    }
} // namespace

juce::String sanitiseFileName (const juce::String& text)
{
    juce::String result;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Characters outside printable ASCII are dropped, not replaced: "Café" becomes "Caf".
        if (c >= 0x20 && c <= 0x7e)
            result += juce::String::charToString (c);
    }

    result = result.trim();
    // Removing characters can expose new edges and gaps, so trimming and space merging follow:
    // "..My / Beat?." becomes "My Beat".
    result = result.removeCharacters ("/\\:*?\"<>|");
    result = result.trimCharactersAtStart (".");
    result = result.trimCharactersAtEnd (". ");
    result = result.trimCharactersAtStart (" ");
    // One pass only halves a run of spaces, hence the loop.
    while (result.contains ("  "))
        result = result.replace ("  ", " ");

    // The cut may land just after a space or full stop, so the end is trimmed again.
    if (result.length() > maxNameLength)
        result = result.substring (0, maxNameLength).trimCharactersAtEnd (". ");

    const auto firstStop = result.indexOfChar ('.');
    const auto beforeStop = firstStop < 0 ? result : result.substring (0, firstStop);
    if (isDeviceName (beforeStop))
        result = withMark (result);

    // A user's file named like a writer's left-over would be deleted by the stale-file sweep.
    if (isTempFileName (result + ".tulo"))
        result = withMark (result);

    return result;
}

juce::File uniqueFileIn (const juce::File& folder, const juce::String& base, const juce::String& ext)
{
    const auto first = folder.getChildFile (base + ext);
    if (! first.exists())
        return first;
    // The plain name counts as the first: with "Beat.tulo" and "Beat-2.tulo" taken, the answer is
    // "Beat-3.tulo".
    for (int i = 2; i <= 9999; ++i)
    {
        const auto candidate = folder.getChildFile (base + "-" + juce::String (i) + ext);
        if (! candidate.exists())
            return candidate;
    }
    return {};
}
} // namespace tulo::project
