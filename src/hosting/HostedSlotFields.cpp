/*
 * Stores a slot's plug-in description and its knob assignments as tree properties. Both knob
 * directions pass through toSixKnobs, so a list's index always stands for the same knob.
 */
#include "hosting/HostedSlotFields.h"

#include "hosting/HostedPluginState.h"
#include "state/Identifiers.h"

namespace tulo::hostedSlot
{
void writeDescription (juce::ValueTree slot, const juce::PluginDescription& description)
{
    hosted::writeHostedPluginState (slot, description);
}

juce::StringArray toSixKnobs (juce::StringArray knobs)
{
    // Eight entries lose the last two; four gain two empty ones at the end.
    while (knobs.size() > numKnobs)
        knobs.remove (knobs.size() - 1);
    while (knobs.size() < numKnobs)
        knobs.add ({});
    return knobs;
}

juce::StringArray readKnobParams (const juce::ValueTree& slot)
{
    juce::StringArray knobs;
    if (slot.hasProperty (ids::hostedKnobParams))
        knobs = juce::StringArray::fromLines (slot[ids::hostedKnobParams].toString());
    return toSixKnobs (knobs);
}

void writeKnobParams (juce::ValueTree slot, juce::StringArray knobs)
{
    knobs = toSixKnobs (knobs);
    // Empty entries between assigned ones are stored as blank lines, so "a", "", "c" comes back
    // with "c" still on the third knob.
    const auto anyAssigned = std::any_of (knobs.begin(), knobs.end(), [] (const juce::String& name)
                                          { return name.isNotEmpty(); });
    if (anyAssigned)
        slot.setProperty (ids::hostedKnobParams, knobs.joinIntoString ("\n"), nullptr);
    else
        slot.removeProperty (ids::hostedKnobParams, nullptr);
}
} // namespace tulo::hostedSlot
