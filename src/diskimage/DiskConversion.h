#pragma once

#include "diskimage/SequenceRegion.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo::sp1200
{
/** How one pad's tuning goes to disk: the disk holds either a whole-semitone tuning or a
    decay per sound, not both. */
struct PadDiskTuning
{
    int semitones = 0;
    bool useDecay = false;
    int decayTime = 31;
    bool hasFraction = false;
    bool decayConflict = false;
};

/** Per disk slot: the tuning the caller read, the tuning written to disk, and what the slot
    holds in the kit being written. */
struct KitTuningTable
{
    std::array<int, 32> baseTuning {};
    std::array<int, 32> exportBase {};
    std::array<bool, 32> decayMode {};
    std::array<bool, 32> loaded {};
};

struct EventPitch
{
    int semitones = 0;
    bool hadCapturedBase = false;
    bool hasFraction = false;
};

/** Level codes 0..15 of the sounds written, by disk slot. */
using SlotLevels = std::array<int, 32>;

PadDiskTuning readPadTuning (const juce::ValueTree& padNode);
std::optional<float> readCapturedBasePitch (const juce::ValueTree& eventNode);
bool isSilentEvent (const juce::ValueTree& eventNode);
float clampPitch64 (float x);
std::optional<int> resolveEventSlot (const juce::ValueTree& eventNode, const KitTuningTable& table);
EventPitch eventAbsolutePitch (const juce::ValueTree& eventNode, const KitTuningTable& table, int slot);

/** Fills `exportBase`: for a slot whose events carry their own pitch, the base that lets most
    of them be written as 4-bit moves. */
void reportDecayLocks (const juce::ValueTree& sequencerNode, KitTuningTable& table, juce::StringArray& report);

/** The segments in disk form, events sorted by click; every rounding or loss is counted. */
std::vector<SequenceSegment> reportEvents (const juce::ValueTree& sequencerNode, juce::StringArray& report,
                                           const KitTuningTable* table, const SlotLevels* levels);

/** The songs as token lists at one tempo each; `defaultTempo` is used where the first step
    sets none. */
std::vector<SequenceSong> reportSongSteps (const juce::ValueTree& songsNode, double defaultTempo, juce::StringArray& report);

struct EncodedMix
{
    std::array<std::uint8_t, 32> bytes {};
    int defaultedSlots = 32;
};

EncodedMix encodeMix (const juce::ValueTree& mixNode);
/** The first eight mixes as the 256 stored-mix bytes. */
std::array<std::uint8_t, 256> reportMixes (const juce::ValueTree& mixesNode, juce::StringArray& report);
} // namespace tulo::sp1200
