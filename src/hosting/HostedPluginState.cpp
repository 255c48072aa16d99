/*
 * Keeps a plug-in's identity as properties of a `hostedPlugin` child node and turns that node back
 * into a description. Writing finds or makes the child, stamps the format version and passes the
 * node on for the identity properties; reading looks the child up under the same identifier.
 */
#include "hosting/HostedPluginState.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

namespace tulo::hosted
{
void writeHostedPluginState (juce::ValueTree& tree, const juce::PluginDescription& description)
{
    if (! tree.isValid())
        return;

    // The tree handle refers to a shared node, so passing it by value below still writes into this
    // child.
    auto plugin = state::getOrCreateChild (tree, ids::hostedPlugin);
    plugin.setProperty (ids::hostedFormatVersion, hostedFormatVersion, nullptr);
    writePluginDescription (plugin, description);
}

void writePluginDescription (juce::ValueTree plugin, const juce::PluginDescription& description)
{
    if (! plugin.isValid())
        return;

    plugin.setProperty (ids::pluginUid, description.uniqueId, nullptr);
    plugin.setProperty (ids::pluginFormat, description.pluginFormatName, nullptr);
    plugin.setProperty (ids::pluginName, description.name, nullptr);
    plugin.setProperty (ids::pluginManufacturer, description.manufacturerName, nullptr);
    plugin.setProperty (ids::pluginFileOrId, description.fileOrIdentifier, nullptr);
}

bool qualifiesForLoad (const juce::PluginDescription& description) noexcept
{
    // A unique id of 0 counts as having none.
    return description.fileOrIdentifier.isNotEmpty() || description.uniqueId != 0 || description.name.isNotEmpty();
}

bool decodeOpaqueState (const juce::String& text, juce::MemoryBlock& blob)
{
    blob.reset();
    if (blob.fromBase64Encoding (text))
        return true;
    // A decode that fails part way can leave a sized, partly filled block.
    blob.reset();
    return false;
}

std::optional<juce::PluginDescription> readHostedPluginState (const juce::ValueTree& tree)
{
    const auto plugin = tree.getChildWithName (ids::hostedPlugin);
    // A child without properties still yields a description, with id 0 and empty texts, which
    // qualifiesForLoad turns down.
    if (! plugin.isValid())
        return std::nullopt;

    juce::PluginDescription description;
    description.uniqueId = static_cast<int> (plugin.getProperty (ids::pluginUid, 0));
    description.pluginFormatName = plugin.getProperty (ids::pluginFormat).toString();
    description.name = plugin.getProperty (ids::pluginName).toString();
    description.manufacturerName = plugin.getProperty (ids::pluginManufacturer).toString();
    description.fileOrIdentifier = plugin.getProperty (ids::pluginFileOrId).toString();
    return description;
}
} // namespace tulo::hosted
