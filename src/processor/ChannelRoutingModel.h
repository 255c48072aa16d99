#pragma once

#include "processor/SettingsKeyTable.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class SettingsStore;

/** Two small pieces of project state over the project root: where each of the 32 mix
    channels goes on the device outputs (`channelRouting`), and the copy of the machine
    settings a project may carry (`settings`, present only while settings are embedded).

    Writes pass no undo manager. Message thread only. */
class ChannelRoutingModel
{
public:
    explicit ChannelRoutingModel (juce::ValueTree& projectState);

    /** Finds or creates the `channelRouting` node; called again after a project load. */
    void attachRoutingNode();

    /** Channel numbers are 0-based and not range-checked. */
    juce::ValueTree findChannel (int channel) const;
    juce::ValueTree getOrCreateChannel (int channel);
    /** Stores the bus as given; any width but 1 is stereo. */
    void setChannelOutput (int channel, int outputBus, int width);
    /** 0 for a channel that was never routed. */
    int getOutputBus (int channel) const;
    /** 1 mono, 2 stereo; 2 for a channel that was never routed. */
    int getOutputWidth (int channel) const;

    /** Rebuilds `settings` from the store's current values of every key the table marks for
        projects, each in its section's node. */
    void embedMachineSettings (const SettingsStore& store);
    void removeEmbeddedSettings();
    juce::ValueTree getOrCreateSettingsSection (const juce::Identifier& section);
    void setEmbeddedSetting (const juce::Identifier& section, const juce::Identifier& key, const juce::var& value);
    static juce::Identifier sectionNameForKind (SettingsSection section);

private:
    juce::ValueTree& projectState;
    juce::ValueTree routing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelRoutingModel)
};
} // namespace tulo
