#pragma once

#include "diskimage/Sp12Image.h"

namespace tulo::sp1200
{
/** One sound to place in sample memory. Sounds with the same `groupKey` share one buffer and
    so one placement; a null key is a group of its own. */
struct KitSound
{
    int spSamples = 0;
    const void* groupKey = nullptr;
    juce::String label;
};

struct SoundPlacement
{
    int segment = 0;
    int startAddr = 4;
};

struct FitResult
{
    bool ok = false;
    juce::String message;
    std::vector<SoundPlacement> placements; // one per sound, in input order; empty when not ok
};

namespace packing
{
    constexpr int firstAddress = 4;
    constexpr int usedEndLimit = 0xFFFE;
    constexpr int wordsPerSegment = usedEndLimit - firstAddress;
    constexpr int maxSamples = 65534;
} // namespace packing

/** Segments 0..7, or 0, 1, 6, 7 in the Original mode. */
std::vector<int> availableSegments (bool eightSegments);

/** First fit, largest first: a placement for every sound, or the first reason it cannot be. */
FitResult fitSoundsToSegments (const std::vector<KitSound>& kitSounds, bool eightSegments);
/** The same for disk sounds: a shared sample buffer is one group. */
FitResult fitKitToSegments (const std::vector<Sp12Sound>& sounds, bool eightSegments);

int longestFreeBlock (const std::vector<KitSound>& kitSounds, bool eightSegments);
int totalAllocatedWords (const std::vector<KitSound>& kitSounds);
int capacityWords (bool eightSegments);
int freeWordsAfterKit (const std::vector<KitSound>& kitSounds, bool eightSegments);
} // namespace tulo::sp1200
