#pragma once

#include "midi/RoutingSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class MidiRouter;

/** The whole mapping of one input port: its 16 routes and every present binding. */
struct MidiPortState
{
    struct Route
    {
        std::uint8_t kind = static_cast<std::uint8_t> (RouteKind::padTriggerAndControls);
        std::uint8_t instrumentPad = 255;
        std::uint8_t thru = 0;
    };

    struct Binding
    {
        std::int32_t port = 0;
        std::uint8_t messageClass = 0;
        std::int32_t channel = 1;
        std::int32_t number = 0;
        BindingEntry entry;
    };

    std::int32_t port = 0;
    std::array<Route, midiPorts::numChannels> routes {};
    std::vector<Binding> bindings;
};

using DeviceMapping = MidiPortState;

/** A device's saved mapping file before and after a step: its bytes, or no file. */
struct MappingFileChange
{
    juce::File file;
    std::optional<juce::MemoryBlock> before;
    std::optional<juce::MemoryBlock> after;
};

/** Puts whole port states live at once, as loading, resetting or clearing a device mapping
    does: one published snapshot for all listed ports. */
class MidiDeviceMappingCommand final : public juce::UndoableAction
{
public:
    static constexpr int baseUnits = 128;
    static constexpr int unitsPerMapping = 80;
    static constexpr int unitsPerBinding = 24;

    MidiDeviceMappingCommand (MidiRouter* router, std::vector<MidiPortState> before, std::vector<MidiPortState> after);

    bool perform() override { return apply (after) && putFile (fileChange.after); }
    bool undo() override { return apply (before) && putFile (fileChange.before); }
    int getSizeInUnits() override;

    /** Called once per state, with its port, after every successful perform and undo. */
    std::function<void (int)> onPortChanged;

    /** Makes the step put the device's saved file back as well, so a step that deleted or
        replaced it is undone on disk and not only in the live tables. */
    void setFileChange (MappingFileChange change) { fileChange = std::move (change); }

    /** Writes the bytes to the file, or removes it when there are none. */
    static bool putFile (const juce::File& file, const std::optional<juce::MemoryBlock>& contents);

private:
    bool apply (const std::vector<MidiPortState>& states);
    bool putFile (const std::optional<juce::MemoryBlock>& contents) const;

    MidiRouter* router;
    std::vector<MidiPortState> before;
    std::vector<MidiPortState> after;
    MappingFileChange fileChange;
};
} // namespace tulo
