/*
 * Feeds damaged or extreme disk images through import and export and checks that nothing is half
 * done. A bad segment or song is skipped with a report line while the rest of the disk still
 * loads. A damaged container, or a segment that would not read back, makes the whole operation
 * fail with the output or the open project unchanged. The damage is written at fixed offsets into
 * an otherwise good disk, so these tests depend on the exact layout of the sequence region.
 */
#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/HfeImage.h"
#include "diskimage/Sp12Export.h"
#include "diskimage/import/DiskImport.h"
#include "project/document/DocumentTestSupport.h"

namespace tulo::sp1200
{
namespace
{
    using namespace test;

    /** A disk with one sound and one good segment, its sequence region open to damage. */
    struct HostileDisk
    {
        HostileDisk()
        {
            Sp12Image image;
            image.sounds.push_back (placedSound (0, rampSamples (300), 0, 4));
            SequenceData sequence;
            SequenceSegment good;
            good.index = 0;
            good.totalClicks = 96;
            good.events.push_back ({ 0, 0, false, 0, false });
            sequence.segments.push_back (good);
            bytes = diskOf (image, sequence);
        }

        // Points into `bytes`, so the pointer is good only until that buffer is resized or
        // replaced.
        std::uint8_t* region() { return bytes.data() + layout::sequenceOffset; }
        // Segment pointers are words from offset 4 and song pointers are words from 204, which
        // leaves room for 100 segments. A stored pointer is the offset plus 0x6F00: offset 100 is
        // stored as 0x6F64, the number the report shows.
        void pointSegment (int index, int offset) { writeWord (region(), static_cast<size_t> (4 + 2 * index), static_cast<std::uint16_t> (0x6F00 + offset)); }
        void pointSong (int index, int offset) { writeWord (region(), static_cast<size_t> (204 + 2 * index), static_cast<std::uint16_t> (0x6F00 + offset)); }
        // Stores the word as it is, for pointers that no offset inside the region could give.
        void pointRaw (int index, std::uint16_t word) { writeWord (region(), static_cast<size_t> (4 + 2 * index), word); }

        Bytes bytes;
    };

    juce::StringArray importLines (const Bytes& bytes)
    {
        project::ProjectBundle bundle;
        juce::StringArray report;
        // Damage to the sequences must not fail the import or cost the disk its sound.
        const auto result = importDiskToProject (bytes, bundle, &report, true);
        EXPECT_TRUE (result.ok) << result.message;
        EXPECT_EQ (bundle.pads.size(), 1u);
        return report;
    }
} // namespace

TEST (DiskImageHostile, DamagedSequenceRegionsSkipTheirItemsWithALine)
{
    struct Case
    {
        const char* what;
        std::function<void (HostileDisk&)> damage;
        juce::String line;
    };
    // A body's length comes from the gap to the next pointer or, for the last body, to the high
    // water word at offset 0. Segment 0 starts at 660, so a second pointer to 660 gives length 0
    // and a high water of 662 gives 2. At 666 the length is 6, which is accepted, but the tokens
    // stop too early.
    const Case cases[] = {
        { "two pointers naming one body", [] (HostileDisk& d)
          { d.pointSegment (5, 660); },
          "Skipped segment 0: derived body length 0 is invalid" },
        { "a pointer below the bodies", [] (HostileDisk& d)
          { d.pointRaw (6, 0x0100); },
          "Skipped segment 6: pointer 100 out of range" },
        { "a pointer past the region", [] (HostileDisk& d)
          { d.pointRaw (6, 0xFFFE); },
          "Skipped segment 6: pointer fffe out of range" },
        { "a high water below the last body", [] (HostileDisk& d)
          { writeWord (d.region(), 0, 0x6F00 + 662); },
          "Skipped segment 0: derived body length 2 is invalid" },
        { "a high water inside the last body", [] (HostileDisk& d)
          { writeWord (d.region(), 0, 0x6F00 + 666); },
          "Skipped segment 0: truncated or undecodable token stream" },
        { "a song without a terminator", [] (HostileDisk& d)
          {
              std::fill (d.region() + 700, d.region() + 37120, std::uint8_t { 3 });
              d.pointSong (4, 37119);
          },
          "Skipped song 4: runaway or undecodable token walk" },
        { "a song that walks into the tables", [] (HostileDisk& d)
          {
              // Offsets 660 to 699 all hold 3 and the song starts at 699, the highest, so a walk
              // down meets 40 tokens without an end before it reaches the tables below 660.
              std::fill (d.region() + 660, d.region() + 700, std::uint8_t { 3 });
              d.pointSong (4, 699);
          },
          "Skipped song 4: runaway or undecodable token walk" },
        { "a song pointer into the tables", [] (HostileDisk& d)
          { d.pointSong (7, 100); },
          "Skipped song 7: pointer 6f64 out of range" },
        { "a segment of 4,097 tokens", [] (HostileDisk& d)
          {
              // Four header bytes come first, then 4,096 tokens and the end token, one token more
              // than the reader takes.
              auto* body = d.region() + 1000;
              body[0] = 0;
              body[1] = 4;
              for (int k = 0; k < 4096; ++k)
                  body[4 + k] = 0x00; // time tokens that never advance
              body[4 + 4096] = 0x01;
              d.pointSegment (8, 1000);
              // The high water must move past the new body, or its derived length would be wrong
              // and the segment would be refused for that reason instead.
              writeWord (d.region(), 0, static_cast<std::uint16_t> (0x6F00 + 1000 + 4 + 4097));
          },
          "Skipped segment 8: truncated or undecodable token stream" },
        { "a group of 257 events", [] (HostileDisk& d)
          {
              // One group holding 257 events, one above 256. The same number on one click is fine
              // when it is split over groups, as the crowded click test shows.
              auto* body = d.region() + 1000;
              body[4] = 0x02;
              std::fill_n (body + 5, 257, std::uint8_t { 0x01 });
              body[5 + 257] = 0x81;
              body[6 + 257] = 0x01;
              d.pointSegment (8, 1000);
              writeWord (d.region(), 0, static_cast<std::uint16_t> (0x6F00 + 1000 + 7 + 257));
          },
          "Skipped segment 8: truncated or undecodable token stream" },
        { "clicks past the segment's range", [] (HostileDisk& d)
          {
              auto* body = d.region() + 1000;
              // The values alternate between 31 and 63, so in a count that wraps at 64 each step
              // is 32 further on. 2,100 steps add up to 67,200 clicks, more than 16 bits can hold.
              for (int k = 0; k < 2100; ++k)
                  body[4 + k] = static_cast<std::uint8_t> (((k % 2) * 32 + 31) << 2); // 32 clicks each
              body[4 + 2100] = 0x01;
              d.pointSegment (8, 1000);
              writeWord (d.region(), 0, static_cast<std::uint16_t> (0x6F00 + 1000 + 4 + 2101));
          },
          "Skipped segment 8: truncated or undecodable token stream" },
    };
    for (const auto& c : cases)
    {
        // Each case damages its own new disk, so no damage carries over.
        HostileDisk disk;
        c.damage (disk);
        const auto lines = importLines (disk.bytes);
        EXPECT_TRUE (lines.contains (c.line)) << c.what << ": " << lines.joinIntoString (" | ");
    }
}

TEST (DiskImageHostile, DamagedHfeTrackListsGiveAClearMessage)
{
    HostileDisk disk;
    Bytes good;
    ASSERT_TRUE (encodeSp12ToHfe (disk.bytes, good).ok);
    struct Case
    {
        const char* what;
        std::function<void (Bytes&)> damage;
        juce::String message;
    };
    // The word at 18 gives the track list's place in blocks of 512 bytes. The list has four bytes
    // per track: start block, then length. A track carries two sides, so damage to track 6 shows
    // up as side 12. Track 6 starts at block 2 + 62 * 6 = 374, and adding 31 puts track 7 in the
    // middle of it. The overlong track starts at 4000 so that its 65,535 bytes, 128 blocks, still
    // fit in the file and decoding is what fails.
    const Case cases[] = {
        { "a list past the file", [] (Bytes& b)
          { writeWord (b.data(), 18, 4962); },
          "Truncated HFE: the track LUT overruns the file" },
        { "a track past the file", [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 60, 4961); },
          "Truncated HFE: track 60 data overruns the file" },
        { "a track over the header", [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 6, 0); },
          "Side 12: " },
        { "a track over its neighbour", [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 7, static_cast<std::uint16_t> (2 + 62 * 6 + 31)); },
          "Side 14: " },
        { "a track longer than any", [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 6 + 2, 0xFFFF); writeWord (b.data(), 512 + 4 * 6, 4000); },
          "Side 12: " },
    };
    for (const auto& c : cases)
    {
        auto image = good;
        c.damage (image);
        // Filled beforehand so that the last check can tell an untouched output from one that was
        // cleared.
        Bytes payload { 5 };
        const auto status = decodeHfeToSp12 (image, payload);
        EXPECT_FALSE (status.ok) << c.what;
        EXPECT_TRUE (status.message.startsWith (c.message)) << c.what << ": " << status.message;
        EXPECT_EQ (payload, Bytes { 5 });
    }
}

namespace
{
    juce::ValueTree segmentNode (const project::ProjectBundle& bundle, int index)
    {
        // Looks the segment up by its index property, as its position in the list need not match.
        // An invalid tree means it is absent.
        for (const auto& s : bundle.state.getChildWithName (ids::sequencer).getChildWithName (ids::segments))
            if (static_cast<int> (s[ids::index]) == index)
                return s;
        return {};
    }

    int eventCount (const project::ProjectBundle& bundle, int index)
    {
        const auto segment = segmentNode (bundle, index);
        // A missing segment gives -1, so it cannot be taken for one that was imported without
        // events.
        return segment.isValid() ? segment.getChildWithName (ids::events).getNumChildren() : -1;
    }

    /** One sound, and segment 9 with 257 events on one click and 600 on another. */
    Bytes crowdedClickDisk()
    {
        Sp12Image image;
        image.sounds.push_back (placedSound (0, rampSamples (300), 0, 4));
        SequenceData sequence;
        SequenceSegment crowded;
        crowded.index = 9;
        crowded.totalClicks = 384;
        // 257 events on click 24 and 600 on click 200 make 857, with both clicks inside the 384 of
        // the segment.
        for (int k = 0; k < 857; ++k)
            crowded.events.push_back ({ k < 257 ? 24 : 200, 0, false, 0, false });
        sequence.segments.push_back (crowded);
        return diskOf (image, sequence);
    }
} // namespace

TEST (DiskImageHostile, ACrowdedClickSurvivesExportAndImport)
{
    for (const bool overOrigin : { true, false })
    {
        auto bundle = importedProject (crowdedClickDisk());
        ASSERT_EQ (eventCount (bundle, 9), 857);
        // The first pass exports with the imported disk still held in the project, the second
        // without it, so both ways of building the file are covered.
        if (! overOrigin)
            bundle.diskImageSp12.reset();
        Bytes out;
        const auto result = project::buildSp12File (bundle, out, nullptr, true);
        ASSERT_TRUE (result.ok) << result.message;
        const auto back = importedProject (out);
        EXPECT_EQ (eventCount (back, 9), 857) << overOrigin;
    }
}

TEST (DiskImageHostile, ADiskWithASegmentThatWouldNotReadBackIsNotWritten)
{
    auto bundle = importedProject (crowdedClickDisk());
    bundle.diskImageSp12.reset();
    auto events = segmentNode (bundle, 9).getChildWithName (ids::events);
    // The copy is taken before the list is emptied, so the new events keep the properties of an
    // imported one.
    const auto model = events.getChild (0).createCopy();
    events.removeAllChildren (nullptr);
    // Each distinct click takes a time token; the reader stops at 4,096 of them.
    for (int click = 0; click < 4100; ++click)
    {
        auto event = model.createCopy();
        // At 40 ticks to a click, each of the 4,100 events gets a click of its own.
        event.setProperty (ids::tick, click * 40, nullptr);
        events.appendChild (event, nullptr);
    }
    // Filled beforehand to prove that a refused export does not touch the caller's bytes.
    Bytes out { 1, 2, 3 };
    project::Sp12ExportReport report;
    const auto result = project::buildSp12File (bundle, out, &report, true);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Cannot serialize segment 9: its events would not read back");
    EXPECT_EQ (report.lcdLines[0], "SEG 9 WONT READ BACK");
    EXPECT_EQ (out, (Bytes { 1, 2, 3 }));
}

namespace
{
    struct ImportFixture : tulo::test::DocumentFixture
    {
        ImportFixture()
        {
            // A value tree is a handle to shared data, so setting the name through this temporary
            // copy changes the pad itself.
            juce::ValueTree (pad (1).getTree()).setProperty (ids::padName, "before", nullptr);
            // The rename marks the project as modified. The flag is cleared so that the later
            // check sees only what the import does.
            doc().clearModifiedAfterConstruction();
        }

        juce::String padName (int index) { return pad (index).getTree()[ids::padName].toString(); }
    };
} // namespace

TEST (DiskImageHostile, AFailedImportLeavesTheOpenProjectAsItWas)
{
    ImportFixture f;
    HostileDisk disk;
    Bytes hfe;
    ASSERT_TRUE (encodeSp12ToHfe (disk.bytes, hfe).ok);
    auto badId = hfe;
    // Flips one bit near the start of track 20, whose first side is side 40, so the stored
    // checksum no longer matches.
    badId[static_cast<size_t> (hfe::firstTrackOffset + hfe::trackStride * 20 + 4 * 27)] ^= 0x08;

    // One byte too few and one too many: a file whose size is off is rejected as an unknown format
    // before any decoding.
    auto truncated = disk.bytes;
    truncated.pop_back();
    auto oversized = hfe;
    oversized.push_back (0);
    struct Case
    {
        const char* name;
        // Refers to the buffers above, which therefore have to outlive the table.
        const Bytes& bytes;
        juce::String message;
    };
    const Case cases[] = {
        { "short.sp12", truncated, "Unrecognized sampler\nfile format" },
        { "long.hfe", oversized, "Unrecognized sampler\nfile format" },
        { "bad-id.hfe", badId, "Side 40: id CRC mismatch (corrupt image)" },
    };
    for (const auto& c : cases)
    {
        const auto file = writtenFile (f.root.getChildFile (c.name), c.bytes);
        juce::StringArray report;
        EXPECT_EQ (f.doc().importDiskImage (file, &report).message, c.message) << c.name;
        EXPECT_TRUE (report.isEmpty());
        EXPECT_EQ (f.padName (1), "before");
        EXPECT_FALSE (f.doc().isModified());
    }
}

TEST (DiskImageHostile, AGoodDiskOpensAsAnUntitledProject)
{
    ImportFixture f;
    HostileDisk disk;
    const auto file = writtenFile (f.root.getChildFile ("Drums.sp12"), disk.bytes);
    juce::StringArray report;
    ASSERT_TRUE (f.doc().importDiskImage (file, &report).ok);
    EXPECT_EQ (report, juce::StringArray ({ "No song - tempo default 90" }));
    EXPECT_EQ (f.doc().getName(), "Drums");
    // The disk's first sound slot belongs to pad 24, so the sound appears there and not on pad 0.
    EXPECT_EQ (f.padName (24), "D1");
    EXPECT_EQ (f.padName (1), "");
    const auto* buffer = f.cache().find (f.pad (24).getSampleId());
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer->getNumSamples(), 300);
    // The imported project has not been saved as a project yet, so it has to count as modified.
    EXPECT_TRUE (f.doc().isModified());
}
} // namespace tulo::sp1200
