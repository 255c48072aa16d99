#pragma once

#include "diskimage/KitPacking.h"
#include "diskimage/SequenceRegion.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tulo
{
/** 1 for 0 or a value that is not a number; else 2^(s / 12) with s held to -120..120. */
double pitchRatioFromSemitones (double semitones);
/** SP samples (26,040 Hz) as samples at `rate`, rounded down; unchanged at an unknown rate or
    one within 0.5 Hz of the SP rate. */
int engineSamplesToRate (int count, double rate);
} // namespace tulo

namespace tulo::sp1200
{
/** The kit's sounds in disk terms, and whether some pad's length was not known yet. */
struct KitSoundList
{
    std::vector<KitSound> sounds;
    bool anyUnknown = false;
};
} // namespace tulo::sp1200

/** How much of the SP-1200's memory the kit and sequence would take on a disk. Every figure is
    computed afresh from the project tree; the caller keeps the tree still during a call. */
namespace tulo::project::SpModeBudget
{
inline constexpr double spRate = 26040.0;

struct PadLengthInfo
{
    int lengthSamples = 0;
    double sampleRate = 0.0;
};

/** The loaded sample of a pad number 0..31, as the engine holds it. */
using LengthFunction = std::function<PadLengthInfo (int padNumber)>;

struct PadMemoryUse
{
    enum State
    {
        none = 0,
        unknownLength = 1,
        takesWords = 2
    };
    int state = none;
    int spSamples = 0;
};

struct SequenceBudget
{
    int segmentsEnd = 0;
    int songsStart = 0;
    bool fits = false;
    bool valid = false;
};

struct MemoryStatus
{
    double remainingSeconds = 0.0;
    double longestSeconds = 0.0;
    int status = 0; // 0 fine, 1 low, 2 does not fit
    bool anyUnknown = false;
};

/** Engine samples at `rate` as SP samples, rounded up and saturated at the largest int. */
int engineToSpSamples (juce::int64 count, double rate);
double effectiveRate (double rate, double ratio);
double padPitchRatio (const juce::ValueTree& padTree);
juce::ValueTree findPadTree (const juce::ValueTree& padsTree, int bank, int padInBank);
PadMemoryUse padMemoryUse (const juce::ValueTree& padTree, const LengthFunction& lengthFunction, int padNumber);

/** The segments with events, the songs with steps and the mixes in the disk form an export
    writes them. */
sp1200::SequenceData sequenceRegionData (const juce::ValueTree& projectTree, double tempo, const LengthFunction& lengthFunction);
/** Converts the segments, songs and mixes as an export would and measures the region they fill. */
SequenceBudget sequenceBudget (const juce::ValueTree& projectTree, double tempo, const LengthFunction& lengthFunction);
MemoryStatus memoryStatus (bool eightSegments, const sp1200::KitSoundList& kitSounds, const SequenceBudget& sequenceBudget);
juce::String memoryReadoutText (double remainingSeconds, double longestSeconds);
/** The longest sound in SP samples that would still fit beside the kit; 0 when none. */
int longestFittingSound (bool eightSegments, const std::vector<sp1200::KitSound>& kitSounds);
} // namespace tulo::project::SpModeBudget

namespace tulo::sp1200
{
/** Every pad 0..31 but `excludedPad` (-1 for none) that takes sample memory, labelled "A1".."D8". */
KitSoundList collectPadFiles (const juce::ValueTree& projectTree, const project::SpModeBudget::LengthFunction& lengthFunction,
                              int excludedPad);
/** The same into a list kept by the caller: once its vector holds 32 sounds, nothing is
    allocated. */
void collectPadFilesInto (KitSoundList& list, const juce::ValueTree& projectTree,
                          const project::SpModeBudget::LengthFunction& lengthFunction, int excludedPad);
} // namespace tulo::sp1200
