/*
 * Answers questions about a pad from its flat index: its label, whether it hosts an instrument,
 * and which sample it plays once its bank's multi mode is counted in.
 */
#include "edit/PadLookup.h"

#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
juce::String padLabel (int pad)
{
    // Pad 13 gives bank 1 and slot 5, so "B6". The clamps keep the label within A1 to D8 for a bad
    // index: 40 reads "D1".
    const auto bank = juce::jlimit (0, 3, pad / 8);
    const auto slot = juce::jlimit (0, 7, pad % 8);
    return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) + juce::String (slot + 1);
}

bool padHasInstrument (const IPadManager& padManager, int pad)
{
    if (pad < 0 || pad >= numPads)
        return false;
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    return parameters != nullptr && parameters->getTree().getChildWithName (ids::padInstrument).isValid();
}

juce::String effectiveSampleIdForPad (const IPadManager& padManager, int pad)
{
    if (! validPad (pad))
        return {};
    auto bank = pad / padsPerBank;
    auto slot = pad % padsPerBank;
    // In an active multi mode each pad of the bank yields the source pad's sample id.
    if (const auto* multi = padManager.getBankMultiMode (bank); multi != nullptr && multi->getActiveMode() != 0)
        slot = juce::jlimit (0, padsPerBank - 1, multi->getSourcePad());
    const auto* parameters = padManager.getPad (bank, slot);
    return parameters != nullptr ? parameters->getSampleId() : juce::String();
}
} // namespace tulo
