#include "state/StripNode.h"

namespace tulo
{
ChannelStripSettings readStripNode (const juce::ValueTree& node)
{
    ChannelStripSettings strip;
    if (! node.isValid())
        return strip;

    for (int kind = 0; kind < numStripParamKinds; ++kind)
    {
        const auto value = node.getProperty (stripParamId (kind), static_cast<double> (defaultStripValue (kind)));
        strip.values[static_cast<size_t> (kind)] = static_cast<float> (static_cast<double> (value));
    }
    return strip;
}

void writeStripNode (juce::ValueTree& node, const ChannelStripSettings& strip)
{
    if (! node.isValid())
        return;

    for (int kind = 0; kind < numStripParamKinds; ++kind)
    {
        const auto value = clampStripParam (kind, strip.values[static_cast<size_t> (kind)]);
        node.setProperty (stripParamId (kind), static_cast<double> (value), nullptr);
    }
}
} // namespace tulo
