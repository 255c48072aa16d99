#pragma once

#include "state/ChannelStripSettings.h"

#include <juce_data_structures/juce_data_structures.h>

/* Reading and writing the seven strip properties on any node that carries them: groups,
   the master and the strips stored in a mix. */
namespace tulo
{
/** Each kind's property as float, unclamped, or the kind's default when absent; an invalid
    node gives the default record (six zeros, fader 1). */
ChannelStripSettings readStripNode (const juce::ValueTree& node);

/** Writes all seven kinds in kind order, each clamped and stored as a double, defaults
    included. Does nothing on an invalid node. */
void writeStripNode (juce::ValueTree& node, const ChannelStripSettings& strip);
} // namespace tulo
