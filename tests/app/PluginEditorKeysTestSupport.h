#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/PadGridComponent.h"

#include <string>
#include <vector>

namespace tulo::test
{
/** Records what the pad keys play on the grid, through the hooks other modes use to watch
    pad presses (which let every press through). */
struct RecordingPads
{
    explicit RecordingPads (PadGridComponent& padGrid) : grid (&padGrid)
    {
        grid->onModifierPadPress = [this] (int slot)
        {
            events.push_back ("press " + std::to_string (slot));
            return false;
        };
        grid->onErasePadRelease = [this] (int slot)
        { events.push_back ("release " + std::to_string (slot)); };
    }
    ~RecordingPads()
    {
        // A fixture may close the editor, and the grid with it, before this goes.
        if (grid == nullptr)
            return;
        grid->onModifierPadPress = nullptr;
        grid->onErasePadRelease = nullptr;
    }

    juce::Component::SafePointer<PadGridComponent> grid;
    std::vector<std::string> events;
};

/** Counts a face button's presses and releases, keeping what the face does with them. */
struct PressCount
{
    explicit PressCount (tulo::ButtonComponent& button)
    {
        button.onPress = [this, previous = button.onPress]
        {
            ++presses;
            if (previous)
                previous();
        };
        button.onRelease = [this, previous = button.onRelease]
        {
            ++releases;
            if (previous)
                previous();
        };
    }
    int presses = 0;
    int releases = 0;
};
} // namespace tulo::test
