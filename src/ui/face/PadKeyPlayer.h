#pragma once

namespace tulo
{
/** What the pad keys of the computer keyboard play: slot 0..7 of the active bank, pressed and
    released as a held pad. The pad grid implements it. Message thread. */
class PadKeyPlayer
{
public:
    virtual ~PadKeyPlayer() = default;

    /** Slots outside 0..7 are ignored. */
    virtual void pressSlotFromKey (int slot, float velocity) = 0;
    virtual void releaseSlotFromKey (int slot) = 0;
};
} // namespace tulo
