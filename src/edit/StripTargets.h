#pragma once

#include "midi/ControlRegistry.h"

#include <functional>

namespace tulo
{
class IPadManager;
class MasterStripModel;
class PadGroupModel;

/** The models the strip controls read and write; a missing one registers no controls. */
struct StripTargetStores
{
    IPadManager* pads = nullptr;
    PadGroupModel* groups = nullptr;
    MasterStripModel* master = nullptr;
};

/** Registers every channel-strip value of the 32 pad strips (no gain), the 32 group strips
    and the master strip as an assignable control. Moving one writes the live model without an
    undo step and then calls `afterChange`. Message thread. */
void registerStripTargets (ControlRegistry& registry, const StripTargetStores& stores, std::function<void()> afterChange);

/** One strip control: strip type 0 pad (0..31), 1 group (1..32), 2 master (0), kind 0..6. */
void registerOne (ControlRegistry& registry, const StripTargetStores& stores, int stripType, int index, int kind,
                  std::function<void()> afterChange);
} // namespace tulo
