#pragma once

#include "midi/RoutingSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tulo
{
class MidiRouter;

/** Sets, changes or clears one binding slot (one port, class, channel and number). */
class MidiBindingCommand final : public juce::UndoableAction
{
public:
    static constexpr int sizeInUnits = 112;

    MidiBindingCommand (MidiRouter* router, int port, std::uint8_t messageClass, int channel, int number, BindingEntry oldEntry,
                        BindingEntry newEntry);

    bool perform() override { return write (newEntry); }
    bool undo() override { return write (oldEntry); }
    int getSizeInUnits() override { return sizeInUnits; }

    /** Called with the port after every successful perform and undo; may be empty. */
    std::function<void (int)> onPortChanged;

private:
    bool write (const BindingEntry& entry);

    MidiRouter* router;
    int port;
    std::uint8_t messageClass;
    int channel;
    int number;
    BindingEntry oldEntry;
    BindingEntry newEntry;
};
} // namespace tulo
