#pragma once

#include "project/document/LegacyImportBlocks.h"

#include <functional>
#include <utility>
#include <vector>

/* The parts of the third-generation import: a pad's parameters, filter and effects, the
   multi-mode banks, the segments and the songs. Only the legacy import unit uses these. */
namespace tulo::project
{
using EffectParameterList = std::vector<std::pair<juce::String, float>>;

/** `length` is the pad's sample length in frames (above 0); `instanceId` runs across pads. */
void importPadParameters3rdGen (const juce::var& padObject,
                                juce::ValueTree pad,
                                int length,
                                const juce::String& sampleName,
                                juce::int64& instanceId,
                                juce::StringArray& report);
void importFilter3rdGen (const juce::var& padObject, juce::ValueTree pad, juce::StringArray& report);
void importEffects3rdGen (const juce::var& padObject, juce::ValueTree pad, juce::int64& instanceId, juce::StringArray& report);
juce::ValueTree makeEffectSlot (int slotIndex, const juce::String& typeKey, juce::int64 instanceId, float wetDry, const EffectParameterList& parameters);
/** The reverb's impulse for a legacy impulse name: exact, then by containment, else 2. */
int impulseIndexForName (juce::String name);

void importMultiMode3rdGen (const juce::var& multiMode, juce::ValueTree pads);
/** The number of events that carried a "multiMode" object. */
int importSegments3rdGen (const juce::var& segments,
                          juce::ValueTree sequencer,
                          int swing,
                          const juce::var& padObjects,
                          const std::function<int (int)>& sampleLengthOfPad);
void importSongs3rdGen (const juce::var& songs, juce::ValueTree songsNode, int activeSong);
} // namespace tulo::project
