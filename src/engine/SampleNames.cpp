/*
 * Turns the key a pad names its audio by into a short label, testing for a stock sound, a pad
 * reference and a link before it reads the key as a path. The pad functions pick which property
 * serves as that key. A pad's own name wins over a derived one, and a change of key must read the
 * label first, because the label may come from the old key.
 */
#include "engine/SampleNames.h"

#include "engine/StockKit.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

namespace tulo::samplenames
{
namespace
{
    const juce::String padReferencePrefix { "tulo:" };

    bool hasPrefixIgnoringCase (const juce::String& key, const char* prefix)
    {
        return key.startsWithIgnoreCase (prefix);
    }

    juce::String nameOfUrl (const juce::String& key)
    {
        const auto path = key.upToFirstOccurrenceOf ("#", false, false).upToFirstOccurrenceOf ("?", false, false);
        const auto decoded = juce::URL::removeEscapeChars (path.fromLastOccurrenceOf ("/", false, false));
        const auto stem = decoded.upToLastOccurrenceOf (".", false, false);
        return decoded.containsChar ('.') && stem.isNotEmpty() ? stem : decoded;
    }

    juce::String nameOfPath (const juce::String& key)
    {
        const auto afterSlash = key.fromLastOccurrenceOf ("/", false, false);
        const auto segment = afterSlash.fromLastOccurrenceOf ("\\", false, false);
        // A dot at index 0 is part of the name, so ".wav" stays whole, while "Kick.wav#rev" loses
        // its tag along with the extension.
        const auto dot = segment.lastIndexOfChar ('.');
        return dot > 0 ? segment.substring (0, dot) : segment;
    }
} // namespace

juce::String nameFromSourceKey (const juce::String& key)
{
    if (key.isEmpty())
        return {};
    if (const auto stock = stockKit::displayNameFor (key); stock.isNotEmpty())
        return stock;
    if (key.startsWith (padReferencePrefix))
        return key.upToFirstOccurrenceOf ("#", false, false).fromFirstOccurrenceOf (":", false, false).removeCharacters (":");
    if (hasPrefixIgnoringCase (key, "file:") || hasPrefixIgnoringCase (key, "content:"))
        return nameOfUrl (key);
    return nameOfPath (key);
}

bool isGeneratedChopName (const juce::String& name)
{
    for (const auto* prefix : { "Chop ", "Region " })
        if (name.startsWith (prefix))
        {
            // An empty rest would pass containsOnly, hence the separate test: "Chop 12" matches,
            // "Chop " and "Chop 1b" do not.
            const auto rest = name.substring (juce::String (prefix).length());
            return rest.isNotEmpty() && rest.containsOnly ("0123456789");
        }
    return false;
}

juce::String padDisplayName (const PadParameters& pad)
{
    // The tree, not the live snapshot: the snapshot holds a bounded copy of long ids.
    const auto& tree = pad.getTree();
    const auto sampleId = tree[ids::sampleId].toString();
    if (! sampleId.startsWith (padReferencePrefix))
        return nameFromSourceKey (sampleId);

    if (const auto stock = stockKit::displayNameForPad (tree); stock.isNotEmpty())
        return stock;
    // Read as a key too, so a source kept as a full path or a link names its file, not the path.
    if (const auto source = tree[ids::sampleSource].toString(); source.isNotEmpty())
        return nameFromSourceKey (source);
    // With no source recorded, the label is what follows the prefix: "tulo:3#rev" reads as "3".
    return nameFromSourceKey (sampleId);
}

juce::String shownName (const PadParameters& pad)
{
    if (const auto own = pad.getPadName(); own.isNotEmpty())
        return own;
    return padDisplayName (pad);
}

void assignDerivedSample (PadParameters& pad, const juce::String& newKey)
{
    // Read before assignSampleId, which replaces the id this name may be derived from.
    const auto name = shownName (pad);
    pad.assignSampleId (newKey);
    if (name.isNotEmpty())
        pad.setPadName (name);
}
} // namespace tulo::samplenames
