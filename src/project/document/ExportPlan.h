#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace tulo
{
class IPadManager;
class SequencerModel;
} // namespace tulo

namespace tulo::project
{
/** The file rate an `exportSampleRate` setting selects: 48,000 Hz for 48000, else 44,100. */
double exportRateForSetting (int setting) noexcept;
/** The bit depth an `exportBitDepth` setting selects: 16 for 16, else 24. */
int exportBitDepthForSetting (int setting) noexcept;

/** The bank letter and slot number of a pad: A1 for pad 0, D8 for pad 31. */
juce::String padSlotName (int pad);

/** Adds the pad of every event of the segment (0..31); a pad of a bank in multi mode counts
    as the bank's source pad, which is what it plays. A missing segment adds nothing. */
void collectSegmentPads (SequencerModel& sequencer, const IPadManager& pads, int segment, std::set<int>& into);

/** "01-A1-Kick.wav", or "11-B3.wav" for an unnamed pad; the name is made file-safe here. */
juce::String padStemFileName (int pad, const juce::String& padName);
/** "01-Drums.wav", or "03-Group 3.wav" when the name comes out empty. */
juce::String groupStemFileName (int group, const juce::String& groupName);
} // namespace tulo::project
