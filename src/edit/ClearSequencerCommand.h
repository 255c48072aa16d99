#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PluginProcessor;

namespace tulo
{
/** "Clear Seg+Songs": every segment and every song gone in one step; undo puts them back
    with the active segment and song. The internal transport stops and rewinds unless the
    machine follows the host's or the MIDI clock's. */
class ClearSequencerCommand : public juce::UndoableAction
{
public:
    explicit ClearSequencerCommand (PluginProcessor& processor);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return sizeInUnits; }

private:
    void refresh();

    PluginProcessor& processor;
    juce::ValueTree savedSegments;
    juce::ValueTree savedSongs;
    juce::var savedActiveSegment;
    int sizeInUnits = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearSequencerCommand)
};
} // namespace tulo
