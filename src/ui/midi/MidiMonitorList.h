#pragma once

#include "ui/midi/MidiActivityViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo
{
/** The table of the MIDI monitor: a header and one 20 px line per entry, newest on top. */
class MonitorList final : public juce::Component
{
public:
    static constexpr int rowHeight = 20;

    void setEntries (const std::vector<MidiMonitorEntry>& newEntries) { entries = newEntries; }
    const std::vector<MidiMonitorEntry>& getEntries() const noexcept { return entries; }

    void paint (juce::Graphics& g) override;

private:
    std::vector<MidiMonitorEntry> entries;
};
} // namespace tulo
