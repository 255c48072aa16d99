/*
 * Checks that a project can be written out as a .sp12 file or an HFE floppy image, with attention
 * to the OS band, the tracks that the .sp12 payload does not hold. Each case imports a generated
 * disk, may attach an HFE image or edit a pad, then calls the builders and compares bytes, notes
 * and messages. An unedited import must give its HFE image back whole, while an edited one is
 * re-encoded around the carried band. Failed builds must leave the output buffer alone.
 */
#include "diskimage/Sp12Export.h"

#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/HfeImage.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    using namespace sp1200;
    using namespace sp1200::test;

    /** The project as an HFE import leaves it: the payload and the HFE image beside it. */
    ProjectBundle importedFromHfe (const Bytes& disk, Bytes& hfeImage)
    {
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value,
        // so the helper carries on even if encoding fails.
        EXPECT_TRUE (encodeSp12ToHfe (disk, hfeImage).ok);
        // Mark the OS band, so that a carried band can be told from the template.
        for (const auto track : osBandTracks)
            hfeImage[static_cast<size_t> (hfe::firstTrackOffset + track * hfe::trackStride + 100)] ^= 0x5A;
        // The marks must be in place before this copy, because the callers compare exported bytes
        // with their own hfeImage and both have to hold the same band.
        auto bundle = importedProject (disk);
        bundle.diskImageHfe = juce::MemoryBlock (hfeImage.data(), hfeImage.size());
        bundle.diskFromSp12File = false;
        return bundle;
    }
} // namespace

TEST (Sp12ExportTest, AnUntouchedHfeImportExportsTheImportedImage)
{
    const auto disk = rampSoundDisk();
    Bytes hfeImage;
    const auto bundle = importedFromHfe (disk, hfeImage);
    Bytes out;
    Sp12ExportReport report;
    const auto result = buildHfeFile (bundle, out, &report);
    ASSERT_TRUE (result.ok) << result.message;
    // The flipped band bytes come back too, so the stored image was returned rather than a new one
    // encoded from the payload. That is also why no note about a carried band appears.
    EXPECT_EQ (out, hfeImage);
    EXPECT_FALSE (report.notes.contains ("OS band carried"));

    Bytes sp12;
    ASSERT_TRUE (buildSp12File (bundle, sp12, nullptr, true).ok);
    EXPECT_EQ (sp12, disk);
}

TEST (Sp12ExportTest, AnEditedHfeImportCarriesItsOsBand)
{
    const auto disk = rampSoundDisk();
    Bytes hfeImage;
    auto bundle = importedFromHfe (disk, hfeImage);
    // One changed volume is enough to make the project differ from its import, which forces a new
    // encode.
    padNodeAt (bundle.state.getChildWithName (ids::pads), 0, 0).setProperty (ids::volume, 0.5, nullptr);

    const auto e = buildSp12Export (bundle);
    ASSERT_TRUE (e.ok) << e.message;
    EXPECT_FALSE (e.unchanged);
    EXPECT_EQ (e.notes[e.notes.size() - 1], "OS band carried");
    // The band note is itself counted, so the two numbers agree only if the count is taken after
    // that note is added.
    EXPECT_EQ (e.wontExportCount, e.notes.size());

    Bytes out;
    ASSERT_TRUE (buildHfeFile (bundle, out, nullptr).ok);
    ASSERT_EQ (out.size(), static_cast<size_t> (hfe::imageBytes));
    EXPECT_EQ (readOsBand (out), readOsBand (hfeImage));
    Bytes payload;
    ASSERT_TRUE (decodeHfeToSp12 (out, payload).ok);
    // An HFE image carries the segments of an Original disk only: 2..5 are left out.
    const auto segmentsTwoToFive = static_cast<size_t> (layout::sampleMemoryOffset + 2 * layout::segmentBytes);
    const auto segmentSix = static_cast<size_t> (layout::sampleMemoryOffset + 6 * layout::segmentBytes);
    // This has to stop the test on a mismatch, since the comparisons below are bounded by payload
    // alone and would read past a shorter e.imageBytes.
    ASSERT_EQ (payload.size(), e.imageBytes.size());
    EXPECT_TRUE (std::equal (payload.begin(), payload.begin() + static_cast<std::ptrdiff_t> (segmentsTwoToFive), e.imageBytes.begin()));
    // The second range runs from segment 6 to the end of the image, so just the four segments 2 to
    // 5 go uncompared.
    EXPECT_TRUE (std::equal (payload.begin() + static_cast<std::ptrdiff_t> (segmentSix), payload.end(),
                             e.imageBytes.begin() + static_cast<std::ptrdiff_t> (segmentSix)));
    ProjectBundle back;
    EXPECT_TRUE (sp1200::importDiskToProject (payload, back, nullptr, false).ok);
}

TEST (Sp12ExportTest, WithoutAnImportedHfeTheBandIsTheBlankTemplate)
{
    const auto disk = rampSoundDisk();
    const auto bundle = importedProject (disk);
    const auto e = buildSp12Export (bundle);
    ASSERT_TRUE (e.ok) << e.message;
    EXPECT_FALSE (e.unchanged); // equal bytes, but no HFE to give back
    EXPECT_EQ (e.notes[e.notes.size() - 1], "OS band: template");

    Bytes out;
    ASSERT_TRUE (buildHfeFile (bundle, out, nullptr).ok);
    EXPECT_EQ (readOsBand (out), blankOsBand());
    EXPECT_EQ (blankOsBand().size(), osBandBytes);
}

TEST (Sp12ExportTest, AKitThatDoesNotFitFailsWithItsFirstProblemAndWritesNothing)
{
    const auto bundle = importedProject (rampSoundDisk (3));
    // Three marker bytes show whether a refused build touched its output.
    Bytes out { 1, 2, 3 };
    Sp12ExportReport report;
    const auto hfeResult = buildHfeFile (bundle, out, &report);
    EXPECT_FALSE (hfeResult.ok);
    EXPECT_EQ (hfeResult.message, "Kit uses segs 2-5");
    EXPECT_EQ (report.lcdLines[0], "REPACK FOR ORIGINAL DISK?");
    EXPECT_EQ (out, (Bytes { 1, 2, 3 }));

    const auto original = buildSp12File (bundle, out, nullptr, false);
    EXPECT_EQ (original.message, "Kit uses segs 2-5");
    EXPECT_EQ (out, (Bytes { 1, 2, 3 }));
    // The same bundle passes once segments 2 to 5 are allowed, so the refusal came from the disk
    // format and not from the kit.
    EXPECT_TRUE (buildSp12File (bundle, out, nullptr, true).ok);
    EXPECT_EQ (out.size(), static_cast<size_t> (layout::imageBytes));
}
} // namespace tulo::project
