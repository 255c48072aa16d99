#pragma once

#include "diskimage/Sp12KitFit.h"
#include "project/format/LoadResult.h"

namespace tulo::sp1200
{
/** The tracks of an HFE image that hold the machine's operating system, not the disk's
    content: kept from an imported image where possible. */
inline constexpr std::array<int, 18> osBandTracks { 0, 1, 2, 3, 4, 5, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79 };
inline constexpr size_t osBandBytes = osBandTracks.size() * static_cast<size_t> (31744);

Bytes bytesOf (const juce::MemoryBlock& block);

/** The 18 OS-band track blocks of an HFE image, one after the other; empty for a short image. */
Bytes readOsBand (const Bytes& image);
/** The OS band of a blank disk from our own HFE encoder. */
const Bytes& blankOsBand();

/** Writes 18 track blocks, one after the other in `blocks`, into the image's OS-band tracks. */
void copyOsBand (Bytes& image, const std::uint8_t* blocks);
} // namespace tulo::sp1200

namespace tulo::project
{
/** The fit's report, the encoded .sp12 image, and whether it is the imported disk itself. */
struct Sp12Export
{
    juce::StringArray errors;
    juce::StringArray lcdLines;
    juce::StringArray notes;
    juce::int32 wontExportCount = 0;
    juce::String question;
    sp1200::Bytes imageBytes;
    bool ok = false;
    bool originalHfeUsable = false;
    bool unchanged = false;
    juce::String message;
};

/** What an export reports beside its bytes. */
struct Sp12ExportReport
{
    juce::StringArray errors;
    juce::StringArray lcdLines;
    juce::StringArray notes;
    juce::int32 wontExportCount = 0;
    juce::String question;
};

/** Always packs for an Original machine, as the HFE path does. */
Sp12Export buildSp12Export (const ProjectBundle& bundle);
/** `out` is replaced only on success. */
LoadResult buildSp12File (const ProjectBundle& bundle, sp1200::Bytes& out, Sp12ExportReport* report, bool allowAllSegments);
LoadResult buildHfeFile (const ProjectBundle& bundle, sp1200::Bytes& out, Sp12ExportReport* report);
} // namespace tulo::project
