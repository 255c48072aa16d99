#pragma once

#include "diskimage/Sp12Image.h"
#include "project/format/ProjectBundle.h"

namespace tulo::sp1200
{
/** What a pad's conversion could not carry over exactly; each conversion raises a counter by
    at most one. The order is the order of the kit report's lines. */
struct Sp12ConversionCounts
{
    juce::int32 centsRounded = 0;
    juce::int32 stereoSummed = 0;
    juce::int32 stereoCancels = 0;
    juce::int32 decayDropped = 0;
    juce::int32 channelsClamped = 0;
    juce::int32 loopsDropped = 0;
    juce::int32 levelProvisional = 0;
    juce::int32 tinyPadsSkipped = 0;
    juce::int32 resampleFailed = 0;

    void add (const Sp12ConversionCounts& other);
};

/** One pad as a disk sound. A skipped pad gives no sound; a sound too long for one segment
    is flagged and left without samples, since the kit fit refuses it anyway. */
struct Sp12SoundConversion
{
    Sp12Sound sound;
    bool skipped = false;
    bool tooLong = false;
    Sp12ConversionCounts counts;
};

/** Words a disk sound may hold at most: one segment's usable span. */
inline constexpr int maxSoundWords = 0xFFFE;

/** The entry's own copy of its audio when it holds one, else the live buffer it names. */
const juce::AudioBuffer<float>* padEntryAudio (const project::PadAudioRecord& entry);

/** A sample as a 12-bit offset-binary disk word: silence 0x8000, -1 gives 0, +1 gives 0xFFF0. */
std::uint16_t sampleToDiskWord (float x);

Sp12SoundConversion convertPadToSp12Sound (const juce::ValueTree& padTree, const project::PadAudioRecord& entry, int diskSlot);
/** At most six printable characters: the pad's name, its stock-kit name or its source's,
    else the slot's label. */
juce::String sp12SoundName (const juce::ValueTree& padTree, const project::PadAudioRecord& entry, int diskSlot);
} // namespace tulo::sp1200
