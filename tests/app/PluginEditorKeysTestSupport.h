#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/PadKeyPlayer.h"

#include <string>
#include <vector>

namespace tulo::test
{
/** Stands in for the pad grid: records what the pad keys play. */
struct RecordingPads final : tulo::PadKeyPlayer
{
    void pressSlotFromKey (int slot, float velocity) override
    {
        events.push_back ("press " + std::to_string (slot));
        lastVelocity = velocity;
    }
    void releaseSlotFromKey (int slot) override { events.push_back ("release " + std::to_string (slot)); }

    std::vector<std::string> events;
    float lastVelocity = 0.0f;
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
