#pragma once

#include "diskimage/SequenceRegion.h"
#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

namespace tulo::sp1200
{
/** The path ends in ".sp12" or ".hfe", any case, surrounding space ignored: a name test only. */
bool isDiskImageFile (const juce::String& path);
/** An existing file of exactly 824,546 bytes that is not a zip (a project file). */
bool isSp12ImageFile (const juce::File& file);
/** An existing file of exactly 2,540,544 bytes that starts with "HXCPICFE". */
bool isHfeImageFile (const juce::File& file);

/** A ".sp12" file as a new project. The size is compared before the file is read. */
project::LoadResult readSp12File (const juce::File& file, project::ProjectBundle& bundle, juce::StringArray* report);
/** An HFE floppy image as a new project; the bundle keeps the HFE bytes beside the payload. */
project::LoadResult readHfeFile (const juce::File& file, project::ProjectBundle& bundle, juce::StringArray* report);

/** One disk image as a new project: sounds on their pads, segments, songs and stored mixes, with
    a report line for everything carried over only approximately. `bundle` is replaced whole
    on success and untouched on failure. */
project::LoadResult importDiskToProject (const Bytes& imageBytes, project::ProjectBundle& bundle,
                                         juce::StringArray* report, bool fromSp12File);

/** The `pads` node with its 4 banks of 8 pads, each holding only its index. */
juce::ValueTree buildEmptyPadsTree();
juce::ValueTree padNodeAt (const juce::ValueTree& pads, int bank, int padInBank);
/** The stored name bytes as the project shows them: printable 7-bit characters, trimmed. */
juce::String decodeSoundName (const std::array<std::uint8_t, 6>& rawName);

/** The conversions of the sequence data; each only appends to `report`. */
void importSegments (const SequenceData& data, const std::vector<Sp12Sound>& sounds, juce::ValueTree& sequencer, juce::StringArray& report);
/** Returns the tempo of the first song imported, if any. */
std::optional<int> importSongs (const SequenceData& data, juce::ValueTree& songs, juce::StringArray& report);
void importMixes (const SequenceData& data, const std::vector<Sp12Sound>& sounds, juce::ValueTree& mixes, juce::StringArray& report);
} // namespace tulo::sp1200
