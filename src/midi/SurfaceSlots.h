#pragma once

#include "midi/ControlRegistry.h"

namespace tulo
{
/** Registers the 51 positional slots of the control surface (buttons, transport, pads,
    faders, knobs) with their names, kinds and ranges. They carry no callbacks: the registry
    resolves a positional address through its slot map to the control it drives. */
void registerSurfaceSlots (ControlRegistry& registry);

/** The "app" parameter key a fixed slot drives; empty for the pads and invalid slots. */
juce::String surfaceSlotTargetKey (SurfaceFamily family, int slot);
} // namespace tulo
