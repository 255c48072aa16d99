#pragma once

#include "diskimage/DiskConversion.h"

namespace tulo::sp1200
{
/** What an export may keep of the disk a project was imported from: a tree the user left alone
    (every compared property agrees with the tree the disk imports to) keeps its disk record.
    Properties that are not compared, such as a pad's effect chain, do not stop reuse. */
bool samePad (const juce::ValueTree& projectPad, const juce::ValueTree& importedPad);
bool sameSegment (const juce::ValueTree& projectSegment, const juce::ValueTree& importedSegment);
bool sameEvent (const juce::ValueTree& projectEvent, const juce::ValueTree& importedEvent);
bool sameCapturedBasePitch (const juce::ValueTree& projectEvent, const juce::ValueTree& importedEvent);
/** Every sounding event of the segment still plays at its slot's stored tuning. */
bool segmentTuningsHold (const juce::ValueTree& projectSegment, const KitTuningTable& table);
bool sameSong (const juce::ValueTree& projectSong, const juce::ValueTree& importedSong);
bool sameMix (const juce::ValueTree& projectMix, const juce::ValueTree& importedMix);
/** Header words, segments, songs and stored mixes equal; the canvas is not compared. */
bool sameSequenceRegion (const SequenceData& x, const SequenceData& y);

bool isZeroMix (const std::uint8_t* record);
bool isFilledMix (const std::uint8_t* record);

/** The eight stored mixes of an export over the origin disk's: an unchanged mix keeps its
    record, a changed or new one takes a deleted mix's record before an empty one, and a
    deleted mix's record is cleared. */
std::array<std::uint8_t, 256> matchOriginMixes (const juce::ValueTree& projectMixes, const juce::ValueTree& importedMixes,
                                                const std::array<std::uint8_t, 256>& originMixes, juce::StringArray& report);
} // namespace tulo::sp1200
