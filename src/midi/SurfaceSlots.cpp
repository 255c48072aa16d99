/*
 * Describes the fixed controls of the surface in parallel tables. slotRows builds one row per
 * slot, and registerSurfaceSlots turns each row into a descriptor at a positional address.
 * surfaceSlotTargetKey maps the same family and slot to a parameter key. The two sides are tied by
 * position alone, so a slot inserted, removed or moved in one must change in the same place in the
 * other.
 */
#include "midi/SurfaceSlots.h"

#include <array>

namespace tulo
{
namespace
{
    struct SlotRow
    {
        SurfaceFamily family;
        int slot;
        juce::String name;
        ControlKind kind;
        float maxValue;
        float defaultValue;
    };

    // The rows are 29 buttons, 3 transport keys, 8 pads, 8 faders and 3 knobs, 51 in all. Slots
    // start again at 0 in each family, so an address needs family and slot together.
    std::vector<SlotRow> slotRows()
    {
        using F = SurfaceFamily;
        using K = ControlKind;
        std::vector<SlotRow> rows;
        const std::array<std::pair<const char*, K>, 9> firstButtons { { { "Bank", K::trigger },
                                                                        { "Setup", K::trigger },
                                                                        { "Disk", K::trigger },
                                                                        { "Midi", K::trigger },
                                                                        { "Sample", K::trigger },
                                                                        { "Tempo", K::momentary },
                                                                        { "Left", K::momentary },
                                                                        { "Right", K::momentary },
                                                                        { "Enter", K::momentary } } };
        // One counter runs through all the buttons: 0 to 8 come from the array, 9 to 18 are the
        // numpad, 19 and 20 are Mode and Song/Segment, 21 to 28 are Programming 1 to 8.
        int slot = 0;
        for (const auto& [name, kind] : firstButtons)
            rows.push_back ({ F::button, slot++, name, kind, 1.0f, 0.0f });
        for (int n = 0; n < 10; ++n)
            rows.push_back ({ F::button, slot++, "Numpad " + juce::String (n), K::momentary, 1.0f, 0.0f });
        rows.push_back ({ F::button, slot++, "Mode", K::trigger, 1.0f, 0.0f });
        rows.push_back ({ F::button, slot++, "Song/Segment", K::toggle, 1.0f, 0.0f });
        for (int n = 1; n <= 8; ++n)
            rows.push_back ({ F::button, slot++, "Programming " + juce::String (n), K::momentary, 1.0f, 0.0f });
        rows.push_back ({ F::transport, 0, "Tap/Repeat", K::momentary, 1.0f, 0.0f });
        rows.push_back ({ F::transport, 1, "Run/Stop", K::trigger, 1.0f, 0.0f });
        rows.push_back ({ F::transport, 2, "Rec/Edit", K::trigger, 1.0f, 0.0f });
        for (int n = 0; n < 8; ++n)
            rows.push_back ({ F::pad, n, "Pad " + juce::String (n + 1), K::momentary, 1.0f, 0.0f });
        for (int n = 0; n < 8; ++n)
            rows.push_back ({ F::fader, n, "Fader " + juce::String (n + 1), K::continuous, 127.0f, 64.0f });
        rows.push_back ({ F::knob, 0, "Mix Volume", K::continuous, 127.0f, 64.0f });
        rows.push_back ({ F::knob, 1, "Metronome Volume", K::continuous, 127.0f, 64.0f });
        rows.push_back ({ F::knob, 2, "Sample Gain", K::continuous, 127.0f, 64.0f });
        return rows;
    }

    // Indexed by the button counter of slotRows: "Numpad 3" is slot 12, and entry 12 here is
    // numpad3.
    constexpr const char* buttonKeys[] = { "bank", "menuSetup", "menuDisk", "menuMidi", "menuSample", "navTempo",
                                           "navLeft", "navRight", "navEnter", "numpad0", "numpad1", "numpad2",
                                           "numpad3", "numpad4", "numpad5", "numpad6", "numpad7", "numpad8",
                                           "numpad9", "mode", "songSegment", "prog1", "prog2", "prog3",
                                           "prog4", "prog5", "prog6", "prog7", "prog8" };
    constexpr const char* transportKeys[] = { "tapTempo", "runStop", "recArm" };
    constexpr const char* knobKeys[] = { "mixVolume", "metronomeVolume", "sampleGain" };
} // namespace

juce::String surfaceSlotTargetKey (SurfaceFamily family, int slot)
{
    // The key arrays are read with no further check, so slotCount must not exceed their lengths:
    // 29 buttons, 3 transport keys, 3 knobs.
    if (slot < 0 || slot >= ControlAddress::slotCount (family))
        return {};
    switch (family)
    {
        case SurfaceFamily::button: return buttonKeys[slot];
        case SurfaceFamily::transport: return transportKeys[slot];
        // Keys count from 0 while the names count from 1: slot 0 is named "Fader 1" and has the
        // key fader0.
        case SurfaceFamily::fader: return "fader" + juce::String (slot);
        case SurfaceFamily::knob: return knobKeys[slot];
        case SurfaceFamily::pad: break;
    }
    return {};
}

void registerSurfaceSlots (ControlRegistry& registry)
{
    for (const auto& row : slotRows())
    {
        ControlDescriptor d;
        d.address = ControlAddress::makePositional (row.family, row.slot);
        d.name = row.name;
        d.kind = row.kind;
        // Every range starts at 0; buttons, transport and pads end at 1, faders and knobs at 127
        // with a default of 64.
        d.minValue = 0.0f;
        d.maxValue = row.maxValue;
        d.defaultValue = row.defaultValue;
        registry.registerControl (std::move (d));
    }
}
} // namespace tulo
