/*
 * Reads the name of a pad's hosted instrument straight from the pad's parameter tree.
 */
#include "ui/mixer/PadInstrumentName.h"

#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
juce::String padInstrumentName (IPadManager& pads, int pad)
{
    if (! validPad (pad))
        return {};
    const auto* parameters = pads.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return {};
    // A missing child comes back as an invalid tree, whose properties read as empty, so no step
    // needs its own check.
    return parameters->getTree().getChildWithName (ids::padInstrument).getChildWithName (ids::hostedPlugin)[ids::pluginName].toString();
}
} // namespace tulo
