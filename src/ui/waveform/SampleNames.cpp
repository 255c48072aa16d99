/*
 * Derives the name shown for a pad's sample, from the stock kit or from the sample's source.
 */
#include "ui/waveform/SampleNames.h"

#include "engine/StockKit.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

namespace tulo::samplenames
{
juce::String padDisplayName (const PadParameters& pad)
{
    const auto& tree = pad.getTree();
    const auto source = tree[ids::sampleSource].toString();
    // Either the source or the sample id is enough to mark a stock sound.
    if (stockKit::isStockId (source) || stockKit::isStockId (pad.getSampleId()))
        return stockKit::displayNameForPad (tree);
    if (source.isEmpty())
        return {};

    // A link or a path: its last part, decoded, without the extension.
    auto name = source.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    // The query is cut before decoding, so an encoded question mark survives in the name.
    // "kits/My%20Kick.wav?x=1" ends up as "My Kick".
    name = juce::URL::removeEscapeChars (name.upToFirstOccurrenceOf ("?", false, false));
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
} // namespace tulo::samplenames
