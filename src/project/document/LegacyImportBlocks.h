#pragma once

#include "project/format/ContainerZip.h"
#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"
#include "state/MachineCounts.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

/* What the importers of both older project generations share: how their JSON is read, how a
   WAV entry becomes a buffer, and the pieces of the current state tree they fill. Only the
   legacy import unit uses these. */
namespace tulo::project
{
/** One pad's audio as found in a legacy archive. */
struct ImportedPadAudio
{
    std::unique_ptr<juce::AudioBuffer<float>> audio; // null while the slot is empty
    double sampleRate = 0.0; // as the WAV file states it
    juce::String name; // third generation only
};

/** Slot (bank b, slot s) sits at b * padsPerBank + s; a later entry replaces an earlier one. */
using ImportSlotTable = std::array<ImportedPadAudio, numPads>;

// The key readers. A value that is not an object answers every key as missing; a key present
// with null reads 0, false or empty text rather than the default.
bool legacyHas (const juce::var& object, const juce::String& key);
juce::var legacyGet (const juce::var& object, const juce::String& key);
juce::String legacyText (const juce::var& object, const juce::String& key, const juce::String& fallback);
bool legacyFlag (const juce::var& object, const juce::String& key, bool fallback);
/** Truncated toward zero; a number outside the int range (or not finite) reads INT_MIN. */
int legacyInt (const juce::var& object, const juce::String& key, int fallback);
double legacyNumber (const juce::var& object, const juce::String& key, double fallback);

/** A bare value (an array element) as `legacyInt` and `legacyNumber` read a member. */
int legacyIntValue (const juce::var& value);
double legacyNumberValue (const juce::var& value);

/** Envelope step times in milliseconds; the state stores the index. */
extern const std::array<float, 32> legacyDecayTableMs;
extern const std::array<float, 32> legacyAttackTableMs;
/** The third generation's reverb impulses, by the reverb's impulse parameter. */
extern const std::array<const char*, 18> legacyImpulseNames;

/** The entry as audio at the file's own rate and channel count; null when it does not decode,
    when its header claims more channels or frames than the entry's bytes can hold, or when it
    is longer than a sample load takes (600 s). `problem` (when given) then names the claim
    that was refused, or is empty for bytes that simply do not decode. */
std::unique_ptr<juce::AudioBuffer<float>> decodeLegacyWav (ContainerZip& archive, int entryIndex, double& sampleRate, juce::String* problem = nullptr);

/** `pads` with four banks of eight pads and nothing set but their positions. */
juce::ValueTree makeImportPadsTree();
/** Never creates nodes: invalid when the bank or pad is missing. */
juce::ValueTree importPadNode (const juce::ValueTree& pads, int bank, int slot);
/** Lowest index among equal distances. */
int nearestStepIndex (float value, const std::array<float, 32>& table);
juce::String legacyBankLetter (int bank);

/** A legacy time in steps of 40 ticks, in 64 bits and saturated to the int range, so that a
    huge time is dropped by the segment repair instead of wrapping into the segment. */
int legacyTicks (juce::int64 steps);

/** A property value after a pass through single precision, as the legacy machines kept them. */
inline double singlePrecision (double value) { return static_cast<double> (static_cast<float> (value)); }

/** The decoded pad of slot (bank, slot) as the bundle's record; the slot's buffer moves out. */
void appendImportedPadRecord (ProjectBundle& bundle, int bank, int slot, ImportedPadAudio& audio, const juce::String& sourceName);

/** "Pad A1 WAV undecodable - skipped", or the refused claim in place of "undecodable". */
juce::String undecodableLine (int bank, int number, const juce::String& problem = {});

LoadResult import2ndGen (const juce::var& config, ContainerZip& archive, ProjectBundle& bundle, juce::StringArray& report);
LoadResult import3rdGen (const juce::var& config, ContainerZip& archive, ProjectBundle& bundle, juce::StringArray& report);
} // namespace tulo::project
