#pragma once

#include "library/LibraryStore.h"
#include "library/MatchColumns.h"
#include "library/MatchOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tulo::library
{
/** The analysed features of one sample that a match compares; a field is empty when its
    column is NULL. */
struct MatchFeatures
{
    std::optional<double> bpm;
    std::optional<int> keyPc;
    std::optional<int> keyMode;
    std::optional<int> tonal;
    std::optional<double> keyConfidence;
    std::optional<double> centroid;
    std::optional<double> energy;
    /** The first non-empty component of the folder tag; empty without one. */
    juce::String pack;
};

MatchFeatures makeMatchFeatures (const LibraryStore::Record& record);

/** How well a candidate goes with the seed, 0 to 1: a weighted mean of the terms both samples
    have data for, plus a same-pack bonus. Pure; allocates nothing. */
double similarityScore (const MatchFeatures& seed, const MatchFeatures& candidate, const MatchOptions& options) noexcept;

/** `similarityScore` of the seed against every candidate, the same values bit for bit, into
    `scores` (resized to the candidates'). The seed's pack is already marked in `samePack`. */
void scoreCandidates (const MatchFeatures& seed, const MatchColumns& candidates, const MatchOptions& options, std::vector<double>& scores);

/** The key's number on the wheel of fifths, 1 to 12 (C major and A minor are 8); any pitch
    class is reduced to 0..11 first. */
int keyWheelNumber (int pitchClass, bool minor) noexcept;

/** Same key, the relative major or minor, or a neighbour of the same mode on the wheel. */
bool isKeyCompatible (int pitchClassA, bool minorA, int pitchClassB, bool minorB) noexcept;
} // namespace tulo::library
