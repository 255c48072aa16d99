#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

/* What a hosted plug-in leaves in its `effectSlot`: the plug-in's description and the
   plug-in parameters assigned to the faceplate's six knobs. No undo manager. */
namespace tulo::hostedSlot
{
inline constexpr int numKnobs = 6;

/** Gets or appends the slot's `hostedPlugin` child and writes the description into it. */
void writeDescription (juce::ValueTree slot, const juce::PluginDescription& description);

/** The slot's knob list: `hostedKnobParams` split into lines, cut or padded to six entries. */
juce::StringArray readKnobParams (const juce::ValueTree& slot);

/** Cuts or pads the list to six entries and stores them joined by line feeds; a list of
    empty entries removes the property. */
void writeKnobParams (juce::ValueTree slot, juce::StringArray knobs);

/** The list cut or padded to exactly six entries. */
juce::StringArray toSixKnobs (juce::StringArray knobs);
} // namespace tulo::hostedSlot
