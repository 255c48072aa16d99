#pragma once

#include "midi/ControlRegistry.h"

#include <functional>

namespace tulo
{
class IPadManager;
class IPadTrigger;

/** What the machine's own controls read and write; a missing member leaves out the controls
    that need it. */
struct MachineTargetStores
{
    IPadManager* pads = nullptr;
    IPadTrigger* padTrigger = nullptr;
    std::function<void (bool)> setRunning;
    std::function<bool()> isRunning;
    std::function<void (bool)> setRecordArmed;
    std::function<bool()> isRecordArmed;
    std::function<void()> tapTempo;
    /** Any mode but 0 couples pitch and decay. */
    std::function<int()> sp1200Mode;
    std::function<int()> getSwing; // index 0..5
    std::function<void (int)> setSwing;
};

/** Registers the 32 pads as playable controls, 16 sound parameters of each, and the
    transport and swing controls, all under stable identities. Message thread. */
void registerMachineTargets (ControlRegistry& registry, const MachineTargetStores& stores);

/** A 7-bit value centred on 64 as whole semitones −16..16: 0 → −16, 64 → 0, 127 → 16. */
float midiToBipolar16 (int m) noexcept;
/** The inverse: −16 → 0, 0 → 64, 16 → 127. */
int bipolar16ToMidi (float semitones) noexcept;
} // namespace tulo
