#pragma once

#include "midi/ControlAddress.h"

namespace tulo
{
class MidiAssignController;

/** What the mixer desk's strips are bound under for MIDI learn. Message thread. */
class DeskActions
{
public:
    /** The target of pad `pad` (grid slot `slot`): the desk's positional pad slot when the
        controller's registry knows it, else the pad's own stable identity; with no
        controller the positional slot. */
    static ControlAddress padTargetDescriptor (const MidiAssignController* controller, int slot, int pad);
};
} // namespace tulo
