/*
 * Turns the router's MIDI monitor records into text rows and watches the drop counters. The
 * constructor tries to claim the monitor; when that fails, tap stays null and poll lists no
 * messages but still reports counter changes. setActive empties the list, then repeated calls to
 * poll drain the tap through scratch, put the newest rows on top and notify the listeners.
 * diagnosticsText prints the counts that the last setActive or poll stored in baselines.
 */
#include "ui/midi/MidiActivityViewModel.h"

#include "midi/MidiDeviceManager.h"
#include "midi/MidiOutputPort.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace tulo
{
namespace
{
    // The low four bits hold a channel counted from 0, so 0x93 reads as 4; system messages, from
    // 0xF0 up, have no channel.
    juce::String monitorChannelText (int status) { return status < 0xF0 ? juce::String ((status & 0x0F) + 1) : juce::String ("-"); }

    juce::String monitorNumberText (int status, int data1) { return status >= 0x80 && status <= 0xBF ? juce::String (data1) : juce::String ("-"); }

    juce::String monitorValueText (int status, int data1, int data2)
    {
        if (status >= 0x80 && status <= 0xBF)
            return juce::String (data2);
        // Program and channel pressure carry a single data byte, so it is shown as the value and
        // the number column gets a dash.
        if (status >= 0xC0 && status <= 0xDF)
            return juce::String (data1);
        // Pitch bend and song position send 14 bits, low seven first: data1 0 and data2 64 give
        // 8192, the centre of the bend range.
        if ((status >= 0xE0 && status <= 0xEF) || status == 0xF2)
            return juce::String (data1 + 128 * data2);
        return "-";
    }
} // namespace

juce::String midiMessageName (int status, int data2)
{
    if (status < 0x80)
        return "Unknown";
    // Channel messages match on the high four bits, whatever their channel; 0xF0 and above match
    // no case here and go on to the switch on the full byte.
    switch (status & 0xF0)
    {
        case 0x80: return "Note Off";
        // In MIDI a Note On with velocity 0 means Note Off.
        case 0x90: return data2 != 0 ? "Note On" : "Note Off";
        case 0xA0: return "Poly Touch";
        case 0xB0: return "CC";
        case 0xC0: return "Program";
        case 0xD0: return "Pressure";
        case 0xE0: return "Pitch Bend";
        default: break;
    }
    switch (status)
    {
        case 0xF0: return "SysEx";
        case 0xF1: return "MTC Frame";
        case 0xF2: return "Song Pos";
        case 0xF3: return "Song Select";
        case 0xF6: return "Tune Req";
        case 0xF7: return "SysEx End";
        case 0xF8: return "Clock";
        case 0xFA: return "Start";
        case 0xFB: return "Continue";
        case 0xFC: return "Stop";
        case 0xFE: return "Active Sense";
        case 0xFF: return "Reset";
        default: return "System " + juce::String::toHexString (status & 0xFF);
    }
}

int readMonitorTap (MidiMonitorTap* tap, MidiMonitorRecord* destination)
{
    if (tap == nullptr || destination == nullptr)
        return 0;
    // The destination needs room for readSize records, because only the pointer is passed and its
    // length cannot be checked here.
    return tap->popMonitorEvents (destination, MidiActivityViewModel::readSize);
}

MidiActivityViewModel::MidiActivityViewModel (PluginProcessor& p) : processor (p)
{
    // Room for a full list plus a whole read, so the insert in poll does not reallocate.
    rows.reserve ((size_t) maxEntries + readSize);
    auto& router = processor.getMidiRouter();
    if (router.claimMonitor())
        tap = &router;
}

MidiActivityViewModel::~MidiActivityViewModel()
{
    // The feed must be switched off while tap is still set, since releasing clears it. setActive
    // also reads the counters, so the processor has to outlive this object.
    setActive (false);
    releaseMonitorTap();
}

void MidiActivityViewModel::releaseMonitorTap()
{
    if (tap != nullptr)
        tap->releaseMonitor();
    tap = nullptr;
}

void MidiActivityViewModel::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    if (tap != nullptr)
    {
        tap->setMonitorEnabled (active);
        // Pops up to readSize waiting records and drops them, so that old messages do not open the
        // new list.
        readMonitorTap (tap, scratch.data());
    }
    rows.clear();
    // The counts are stored as read, not zeroed; the next poll compares against them.
    baselines = readCounters();
}

MidiActivityViewModel::Counters MidiActivityViewModel::readCounters() const
{
    auto& router = processor.getMidiRouter();
    Counters counters {};
    // diagnosticsText reads these by index, so the order here and the texts there must change
    // together.
    counters[0] = (std::int32_t) processor.getMidiDeviceManager().getDroppedMessageCount();
    counters[1] = router.getIntentOverflows();
    const auto& port = processor.getMidiOutputPort();
    counters[2] = port.getDroppedOutput();
    counters[3] = port.getSkippedThru();
    counters[4] = router.getMonitorOverflows();
    return counters;
}

juce::String MidiActivityViewModel::slotLabel (int slot) const
{
    if (slot == MidiDeviceManager::hostSlot)
        return "Host";
    for (const auto& entry : processor.getMidiDeviceManager().getSlotEntries())
        if (entry.slot == slot)
            return entry.name;
    return "Slot " + juce::String (slot);
}

void MidiActivityViewModel::poll()
{
    const auto counters = readCounters();
    const bool countersChanged = counters != baselines;
    // Stored at once, so a counter change is reported by one poll only.
    baselines = counters;

    const auto count = readMonitorTap (tap, scratch.data());
    // Only the newest records can stay in the list: the older ones of a burst are never
    // spelled out. The kept rows move down once, and the new ones fill the top newest first.
    const auto kept = std::min (count, maxEntries);
    if (kept > 0)
    {
        rows.insert (rows.begin(), (size_t) kept, MidiMonitorEntry {});
        int lastPort = -1;
        juce::String lastLabel;
        for (int row = 0; row < kept; ++row)
        {
            // Records arrive oldest first: with count 60 and kept 48, row 0 takes record 59 and
            // row 47 takes record 12, while 0 to 11 are skipped.
            const auto& record = scratch[(size_t) (count - 1 - row)];
            const int status = record.status;
            // slotLabel searches the device entries, so its result is reused while the port stays
            // the same. The test for row 0 forces the first lookup even if the port equals the
            // starting -1.
            if (row == 0 || record.port != lastPort)
            {
                lastPort = record.port;
                lastLabel = slotLabel (record.port);
            }
            rows[(size_t) row] = { lastLabel, monitorChannelText (status), midiMessageName (status, record.data2),
                                   monitorNumberText (status, record.data1), monitorValueText (status, record.data1, record.data2) };
        }
    }
    if (rows.size() > (size_t) maxEntries)
        rows.resize ((size_t) maxEntries);

    // A counter can move without a new row, and the diagnostics text must follow it.
    if (count > 0 || countersChanged)
        notifyListeners();
}

juce::String MidiActivityViewModel::statusText() const
{
    // Listed rows need no explanation. Otherwise the first reason that holds wins: feed off,
    // monitor not held, then the state of the devices.
    if (! rows.empty())
        return {};
    if (! active)
        return "Monitoring is off.";
    if (tap == nullptr)
        return "The MIDI monitor is already open somewhere else.";
    for (const auto& entry : processor.getMidiDeviceManager().getSlotEntries())
        if (entry.active && entry.slot > 0)
            return "Connected, but nothing has arrived yet - check the device is sending, and on which channel.";
    return "No MIDI input device is connected.";
}

juce::String MidiActivityViewModel::diagnosticsText() const
{
    const auto c = baselines;
    juce::StringArray parts;
    if (c[0] > 0)
        parts.add ("Inbound queue full " + juce::String (c[0]) + "x - controller messages AND pad hits were dropped");
    if (c[1] > 0)
        parts.add ("Too many events in one audio block " + juce::String (c[1]) + "x");
    if (c[2] > 0)
        parts.add ("Outbound queue full " + juce::String (c[2]) + "x - MIDI this app sent was dropped");
    if (c[3] > 0)
        parts.add ("MIDI Thru echoes skipped " + juce::String (c[3]) + "x to protect this app's own output");
    if (c[4] > 0)
        parts.add ("This list skipped " + juce::String (c[4]) + " messages (display only)");
    if (parts.isEmpty())
        return {};
    return "Diagnostics since launch: " + parts.joinIntoString ("; ");
}

void MidiActivityViewModel::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MidiActivityViewModel::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void MidiActivityViewModel::notifyListeners()
{
    // A listener may add or remove listeners during its callback. The loop runs over a copy, and
    // the contains test skips one that was removed meanwhile; one added now waits for the next
    // change.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (listeners.contains (listener))
            listener->midiActivityChanged();
}
} // namespace tulo
