/*
 * Keeps two things in the project's state tree: the output bus and width of each channel, and a
 * copy of the machine settings marked for embedding. Channel nodes live under one routing node
 * that attachRoutingNode finds or creates; writes create a missing channel node, reads fall back
 * to defaults. embedMachineSettings deletes the old settings node and rebuilds it from the store.
 * Each change passes a null undo manager and so stays out of undo.
 */
#include "processor/ChannelRoutingModel.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"

namespace tulo
{
ChannelRoutingModel::ChannelRoutingModel (juce::ValueTree& root)
    : projectState (root)
{
    attachRoutingNode();
}

void ChannelRoutingModel::attachRoutingNode()
{
    // The routing member refers to one particular child, so if the project's routing node is
    // swapped for another, this must run again.
    routing = projectState.getChildWithName (tulo::ids::channelRouting);
    if (! routing.isValid())
    {
        routing = juce::ValueTree (tulo::ids::channelRouting);
        projectState.appendChild (routing, nullptr);
    }
}

juce::ValueTree ChannelRoutingModel::findChannel (int channel) const
{
    // A child without an index reads as -1 and so matches no channel from 0 up.
    for (const auto& child : routing)
        if (child.hasType (tulo::ids::channel) && static_cast<int> (child.getProperty (tulo::ids::channelIndex, -1)) == channel)
            return child;
    return {};
}

juce::ValueTree ChannelRoutingModel::getOrCreateChannel (int channel)
{
    if (auto found = findChannel (channel); found.isValid())
        return found;

    juce::ValueTree created (tulo::ids::channel);
    created.setProperty (tulo::ids::channelIndex, channel, nullptr);
    routing.appendChild (created, nullptr);
    return created;
}

void ChannelRoutingModel::setChannelOutput (int channel, int outputBus, int width)
{
    auto node = getOrCreateChannel (channel);
    node.setProperty (tulo::ids::outputBus, outputBus, nullptr);
    // Any width but 1 is stored as 2: 0 and 6 both become 2.
    node.setProperty (tulo::ids::outputWidth, width == 1 ? 1 : 2, nullptr);
}

int ChannelRoutingModel::getOutputBus (int channel) const
{
    // For an unknown channel the lookup gives an invalid tree, whose property read returns the
    // default, bus 0, without adding a node.
    return static_cast<int> (findChannel (channel).getProperty (tulo::ids::outputBus, 0));
}

int ChannelRoutingModel::getOutputWidth (int channel) const
{
    return static_cast<int> (findChannel (channel).getProperty (tulo::ids::outputWidth, 2));
}

//==============================================================================
void ChannelRoutingModel::embedMachineSettings (const SettingsStore& store)
{
    // Starting from nothing keeps out keys that an earlier embedding wrote but the table does not
    // mark.
    removeEmbeddedSettings();
    for (const auto& row : settingsKeyTable())
        if (row.embedInProject)
            setEmbeddedSetting (sectionNameForKind (row.section), row.key, store.get (row.key));
}

void ChannelRoutingModel::removeEmbeddedSettings()
{
    if (auto settings = projectState.getChildWithName (tulo::ids::settings); settings.isValid())
        projectState.removeChild (settings, nullptr);
}

juce::ValueTree ChannelRoutingModel::getOrCreateSettingsSection (const juce::Identifier& section)
{
    auto settings = projectState.getChildWithName (tulo::ids::settings);
    if (! settings.isValid())
    {
        settings = juce::ValueTree (tulo::ids::settings);
        projectState.appendChild (settings, nullptr);
    }

    auto node = settings.getChildWithName (section);
    if (! node.isValid())
    {
        node = juce::ValueTree (section);
        settings.appendChild (node, nullptr);
    }
    return node;
}

void ChannelRoutingModel::setEmbeddedSetting (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value)
{
    getOrCreateSettingsSection (section).setProperty (key, value, nullptr);
}

juce::Identifier ChannelRoutingModel::sectionNameForKind (SettingsSection section)
{
    switch (section)
    {
        case SettingsSection::audio: return tulo::ids::audio;
        case SettingsSection::engine:
        // Library settings share the engine node, so a key name used in both sections would end up
        // as one property.
        case SettingsSection::library: return tulo::ids::engine;
        case SettingsSection::metronome: return tulo::ids::metronome;
        case SettingsSection::midi: return tulo::ids::midi;
        case SettingsSection::appearance: return tulo::ids::appearance;
        case SettingsSection::general:
        case SettingsSection::turntable: break;
    }
    return tulo::ids::general;
}
} // namespace tulo
