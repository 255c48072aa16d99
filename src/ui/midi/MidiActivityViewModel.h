#pragma once

#include "midi/MidiRouter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

class PluginProcessor;

namespace tulo
{
/** The router's monitor ring and the records it holds. */
using MidiMonitorTap = MidiRouter;
using MidiMonitorRecord = MonitorEvent;

/** One listed message: device, channel, message, number, value. */
struct MidiMonitorEntry
{
    juce::String device, channel, message, number, value;
};

/** "Note On", "CC", "Clock", …; the undefined system bytes read "System f4". */
juce::String midiMessageName (int status, int data2);

/** Copies what waits in the tap (at most 256 records, oldest first) into the destination and
    returns the count; 0 without a tap or destination. */
int readMonitorTap (MidiMonitorTap* tap, MidiMonitorRecord* destination);

/** The live list of the MIDI settings page: it holds the router's monitor tap (one monitor at
    a time), keeps the 48 newest messages as text rows and reads the MIDI path's drop counters.
    Message thread only; the audio thread writes the tap and the counters. */
class MidiActivityViewModel final
{
public:
    static constexpr int maxEntries = 48;
    static constexpr int readSize = 256;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiActivityChanged() = 0;
    };

    explicit MidiActivityViewModel (PluginProcessor& processor);
    ~MidiActivityViewModel();

    /** Switches the router's feed of the tap and starts the list and the counters afresh. */
    void setActive (bool active);
    bool isActive() const noexcept { return active; }
    bool holdsTap() const noexcept { return tap != nullptr; }

    /** Lists what arrived since the last poll and tells the listeners when anything changed. */
    void poll();

    const std::vector<MidiMonitorEntry>& entries() const noexcept { return rows; }
    juce::String statusText() const;
    juce::String diagnosticsText() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    using Counters = std::array<std::int32_t, 5>;

    Counters readCounters() const;
    juce::String slotLabel (int slot) const;
    void notifyListeners();
    void releaseMonitorTap();

    PluginProcessor& processor;
    std::vector<MidiMonitorEntry> rows;
    std::array<MidiMonitorRecord, readSize> scratch {};
    juce::Array<Listener*> listeners;
    bool active = false;
    MidiMonitorTap* tap = nullptr;
    Counters baselines {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiActivityViewModel)
};
} // namespace tulo
