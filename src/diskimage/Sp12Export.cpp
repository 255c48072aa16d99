/*
 * Turns a project bundle into the bytes of a .sp12 disk image or of an HFE image. Both routes fit
 * the kit first and then encode the fitted disk; the HFE route does this through buildSp12Export,
 * which also compares the result with the imported disk. A match hands back the imported HFE bytes
 * as they are. Otherwise a new HFE is encoded and its OS-band tracks are overwritten, from the
 * imported image if usable, else from a blank one. Output buffers are replaced last, so a failed
 * step leaves them alone.
 */
#include "diskimage/Sp12Export.h"

#include "diskimage/HfeImage.h"
#include "diskimage/SequenceRegion.h"

namespace tulo::sp1200
{
namespace
{
    size_t trackOffset (int track)
    {
        return static_cast<size_t> (hfe::firstTrackOffset) + static_cast<size_t> (track) * static_cast<size_t> (hfe::trackStride);
    }

} // namespace

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// The blocks are packed without gaps in osBandTracks order, so a block's place is its index in
// that list, not its track number: track 68 is block 6. copyOsBand expects this same packing.
Bytes readOsBand (const Bytes& image)
{
    Bytes blocks;
    if (image.size() < static_cast<size_t> (hfe::imageBytes))
        return blocks;
    blocks.reserve (osBandBytes);
    for (const auto track : osBandTracks)
    {
        const auto* start = image.data() + trackOffset (track);
        blocks.insert (blocks.end(), start, start + hfe::trackStride);
    }
    return blocks;
}

// Encoded on the first call and kept for the life of the program, so the returned reference stays
// valid. The blank disk has no sounds and an empty sequence, and takes the same encoding path as a
// real export.
const Bytes& blankOsBand()
{
    static const auto band = []
    {
        Sp12Image blank;
        serializeSequenceRegion (SequenceData {}, blank.sequenceRegion);
        Bytes payload, image;
        encodeSp12Image (blank, payload);
        encodeSp12ToHfe (payload, image);
        jassert (image.size() == static_cast<size_t> (hfe::imageBytes));
        return readOsBand (image);
    }();
    return band;
}

// `blocks` must hold a full band, because its length can't be checked here. A short image is left
// untouched.
void copyOsBand (Bytes& image, const std::uint8_t* blocks)
{
    if (image.size() < static_cast<size_t> (hfe::imageBytes))
        return;
    for (size_t k = 0; k < osBandTracks.size(); ++k)
        std::copy (blocks + k * hfe::trackStride, blocks + (k + 1) * hfe::trackStride, image.begin() + static_cast<std::ptrdiff_t> (trackOffset (osBandTracks[k])));
}
} // namespace tulo::sp1200

namespace tulo::project
{
namespace
{
    // A template because the fit result, Sp12Export and Sp12ExportReport are separate types that
    // merely share these field names; a field added to the report has to be added here too.
    template <typename From, typename To>
    void copyReport (const From& from, To& to)
    {
        to.errors = from.errors;
        to.lcdLines = from.lcdLines;
        to.notes = from.notes;
        to.wontExportCount = from.wontExportCount;
        to.question = from.question;
    }

    // The size is compared first, so the copy and the layout check run only on an image of the
    // right length.
    bool hfeUsable (const juce::MemoryBlock& hfe)
    {
        if (hfe.getSize() != static_cast<size_t> (sp1200::hfe::imageBytes))
            return false;
        const auto* data = static_cast<const std::uint8_t*> (hfe.getData());
        return sp1200::isStandardHfeLayout (sp1200::Bytes (data, data + hfe.getSize()));
    }
} // namespace

Sp12Export buildSp12Export (const ProjectBundle& bundle)
{
    Sp12Export result;
    const auto fit = sp1200::fitSp12Kit (bundle, false);
    copyReport (fit, result);
    result.originalHfeUsable = hfeUsable (bundle.diskImageHfe);
    // Fit errors leave `message` empty; buildHfeFile therefore looks at `errors` before it falls
    // back to `message`.
    if (! result.errors.isEmpty())
        return result;
    if (! fit.ok)
    {
        result.message = "Export failed";
        return result;
    }
    sp1200::Bytes image;
    if (const auto status = sp1200::encodeSp12Image (fit.disk, image); ! status.ok)
    {
        result.message = status.message;
        return result;
    }
    if (image.size() != static_cast<size_t> (sp1200::layout::imageBytes))
    {
        result.message = "Export failed";
        return result;
    }
    const auto& original = bundle.diskImageSp12;
    // The size test must come before memcmp, which reads image.size() bytes from both sides. A
    // usable HFE is also required, since that is what gets handed back for an unchanged disk.
    result.unchanged = result.originalHfeUsable && original.getSize() == image.size()
                       && std::memcmp (original.getData(), image.data(), image.size()) == 0;
    if (! result.unchanged)
    {
        result.notes.add (result.originalHfeUsable ? "OS band carried" : "OS band: template");
        // The count is taken again because the OS-band note was added after the fit's own count
        // was copied.
        result.wontExportCount = result.notes.size();
    }
    result.imageBytes = std::move (image);
    result.ok = true;
    return result;
}

LoadResult buildSp12File (const ProjectBundle& bundle, sp1200::Bytes& out, Sp12ExportReport* report, bool allowAllSegments)
{
    const auto fit = sp1200::fitSp12Kit (bundle, allowAllSegments);
    // The report is filled before the error checks, so a caller gets the fit's errors and notes
    // even when the export fails.
    if (report != nullptr)
        copyReport (fit, *report);
    if (! fit.errors.isEmpty())
        return LoadResult::failure (fit.errors[0]);
    if (! fit.ok)
        return LoadResult::failure ("Export failed");
    sp1200::Bytes image;
    if (const auto status = sp1200::encodeSp12Image (fit.disk, image); ! status.ok)
        return LoadResult::failure (status.message);
    if (image.size() != static_cast<size_t> (sp1200::layout::imageBytes))
        return LoadResult::failure ("Export failed");
    out = std::move (image);
    return LoadResult::success();
}

LoadResult buildHfeFile (const ProjectBundle& bundle, sp1200::Bytes& out, Sp12ExportReport* report)
{
    const auto e = buildSp12Export (bundle);
    if (report != nullptr)
        copyReport (e, *report);
    if (! e.errors.isEmpty())
        return LoadResult::failure (e.errors[0]);
    if (! e.ok)
        return LoadResult::failure (e.message.isNotEmpty() ? e.message : juce::String ("Export failed"));
    if (e.unchanged)
    {
        out = sp1200::bytesOf (bundle.diskImageHfe);
        return LoadResult::success();
    }
    sp1200::Bytes image;
    if (const auto status = sp1200::encodeSp12ToHfe (e.imageBytes, image); ! status.ok)
        return LoadResult::failure (status.message);
    // The encoder's own OS-band tracks are replaced in both branches. originalHfeUsable guarantees
    // the full image size, so readOsBand returns a complete band here.
    if (e.originalHfeUsable)
    {
        const auto band = sp1200::readOsBand (sp1200::bytesOf (bundle.diskImageHfe));
        sp1200::copyOsBand (image, band.data());
    }
    else
    {
        sp1200::copyOsBand (image, sp1200::blankOsBand().data());
    }
    out = std::move (image);
    return LoadResult::success();
}
} // namespace tulo::project
