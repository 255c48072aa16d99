/*
 * Checks the importer that turns an SP-1200 disk image into a project, both from raw bytes and
 * from .sp12 and .hfe files. Small helpers build sounds, events, segments and songs; syntheticDisk
 * joins them into one image through the project's own encoders, and four of the tests import that
 * image. A change to syntheticDisk therefore shifts the expected report, the XML fixture and the
 * pad checks together. Report lines are compared in order, so the sequence in which the importer
 * emits them is part of what is checked.
 */
#include "diskimage/import/DiskImport.h"
#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/DiskLevels.h"
#include "diskimage/HfeImage.h"
#include "state/Identifiers.h"
#include "support/BuiltFiles.h"
#include "support/TemporaryFolder.h"

namespace tulo::sp1200
{
namespace
{
    using namespace test;

    // The slot doubles as the ramp seed, so sounds in different slots hold different words and a
    // swapped pair would show. Overlap is not checked here, so callers choose the addresses: slot
    // 0 takes 1000 samples from address 4, and slot 1 in the same segment starts at 2000.
    Sp12Sound soundOf (int slot, int count, const char* name, int segment, int start)
    {
        auto sound = placedSound (slot, rampSamples (count, slot), segment, start);
        sound.name = name;
        return sound;
    }

    // An absent param and a param of 0 both leave 0 in the param field; hasParam is what tells
    // them apart.
    SequenceEvent hit (int click, int slot, bool flag = false, std::optional<std::uint8_t> param = {})
    {
        SequenceEvent e;
        e.click = click;
        e.slot = slot;
        e.flag = flag;
        e.hasParam = param.has_value();
        e.param = param.value_or (0);
        return e;
    }

    // Beats and clicks are set independently, so a test can ask for a length that is not a whole
    // number of measures.
    SequenceSegment segmentOf (int index, int beats, int clicks, std::vector<SequenceEvent> events = {})
    {
        SequenceSegment s;
        s.index = index;
        s.beatsPerMeasure = beats;
        s.totalClicks = clicks;
        s.events = std::move (events);
        return s;
    }

    // The tempo is narrowed to header byte 0, so it must lie in 0 to 255. Tokens are stored as
    // given: a song that should end needs its 201 or 202 passed in.
    SequenceSong songOf (int index, int tempo, Bytes tokens)
    {
        SequenceSong s;
        s.index = index;
        s.header[0] = static_cast<std::uint8_t> (tempo);
        s.tokens = std::move (tokens);
        return s;
    }

    /** 120 steps to segment 3 and the end: more steps than a song holds. */
    SequenceSong songOfCapped()
    {
        // The 201 lands at index 120, beyond the 99 steps that are kept. That is why song 1 is
        // expected to report both the cap and a missing terminator.
        auto tokens = Bytes (120, 3);
        tokens.push_back (201);
        return songOf (1, 120, tokens);
    }

    /** Four sounds that cover names, levels, decay mode, tunings, channels and the three loop
        cases; segments, songs and mixes that cover every conversion rule of the sequencer. */
    Bytes syntheticDisk()
    {
        Sp12Image image;
        // A name of spaces falls back to the pad's own name, D1, and channel 7 becomes channel
        // assignment 8. The loop ends at 1000, the full length of the sound, so it is kept.
        auto blank = soundOf (0, 1000, "      ", 0, 4);
        blank.channel = 7;
        blank.hasLoop = true;
        blank.loopEnd = 1000;
        // The loop ends 3 samples short of the sound's 100 and is expected to be dropped. Tune
        // code 0 is the lowest pitch, -16.
        auto kick = soundOf (1, 100, "KICK", 0, 2000);
        kick.levelCode = 1;
        kick.tuneDecayCode = 0;
        kick.hasLoop = true;
        kick.loopStart = 10;
        kick.loopEnd = 97;
        // In decay mode the shared tune/decay code is a time, not a pitch: 31 goes to the decay
        // time and the pitch is 0. A loop end of 48 out of 50 is 2 samples short and still kept,
        // so with the sound before it this brackets the tolerance.
        auto decay = soundOf (2, 50, "HAT", 1, 4);
        decay.decayMode = true;
        decay.tuneDecayCode = 31;
        decay.levelCode = 15;
        decay.hasLoop = true;
        decay.loopStart = 5;
        decay.loopEnd = 48;
        // Slot 31 lands on pad A8 while slot 0 lands on D1: the disk's slots start at bank D, and
        // 31 / 8 = 3 banks further is A, with 31 % 8 = 7 as the pad. The spaces around the name
        // must be trimmed.
        auto high = soundOf (31, 20, "  SN ", 6, 4);
        high.tuneDecayCode = 31;
        image.sounds = { blank, kick, decay, high };
        image.preservedByteB = 20;

        SequenceData sequence;
        // Two hits share click 12 and slot 0, and both must survive as separate events. Slot 1
        // varies the param on a pitched pad, slot 2 does so on a decay-mode pad, and slot 5 has no
        // sound. At 24 clicks a beat, 4 beats make 96, so 100 clicks is the one length reported as
        // rounded.
        auto first = segmentOf (0, 4, 100, { hit (12, 0), hit (12, 0, true), hit (20, 1, false, 0xF3), hit (30, 1, false, 0x2E), hit (40, 1, false, 0x1E), hit (50, 2, false, 0x40), hit (60, 2, false, 0x41), hit (70, 5) });
        first.swingCode = 2;
        first.quantizeCode = 3;
        // The gaps between the indices let a song name a segment that is not on the disk. Segment
        // 3 has zero beats and segment 9 zero clicks, which are edge cases of their own.
        sequence.segments = { first, segmentOf (3, 0, 96), segmentOf (7, 3, 72), segmentOf (9, 4, 0) };
        // Tempo 20 comes out as a project BPM of 30. Tokens 150 and 230 are skipped with a report
        // line each. Token 9 points at the segment of zero clicks and adds no line, while token 5
        // in song 2 points at a segment that is not there and is reported.
        sequence.songs = { songOf (0, 20, { 3, 150, 230, 9, 7, 202 }), songOfCapped(), songOf (2, 120, { 5, 201 }) };
        // A mix is 32 bytes, one per slot, so offset 32 is the second mix. The first mix keeps its
        // default bytes.
        std::fill_n (sequence.storedMixes.begin() + 32, 32, std::uint8_t { 0x78 });
        for (int s = 0; s < 32; ++s)
        {
            // Slot 0 gets 0x91 and the other 31 slots 0x11, so this mix has its top bit set in a
            // single slot.
            sequence.storedMixes[static_cast<size_t> (64 + s)] = static_cast<std::uint8_t> ((s == 0 ? 0x80 : 0) | (2 << 3) | 1);
            sequence.storedMixes[static_cast<size_t> (96 + s)] = 0x05;
        }
        return diskOf (image, sequence);
    }

    // A ValueTree is a handle to shared data, so passing it by value still refers to the bundle's
    // own tree. Without createCopy, removing createdAt would alter the bundle under test. The
    // property is left out so that the creation time cannot break the comparison with a stored
    // file.
    juce::String treeText (juce::ValueTree state)
    {
        state = state.createCopy();
        state.getChildWithName (ids::metadata).removeProperty (ids::createdAt, nullptr);
        return state.toXmlString (juce::XmlElement::TextFormat().withoutHeader());
    }

    // A function that returns a value cannot use the ASSERT macros, so a failed import is recorded
    // and the bundle is returned all the same; later checks then run on whatever it holds.
    project::ProjectBundle imported (const Bytes& disk, juce::StringArray& report, bool fromSp12 = true)
    {
        project::ProjectBundle bundle;
        const auto result = importDiskToProject (disk, bundle, &report, fromSp12);
        EXPECT_TRUE (result.ok) << result.message;
        return bundle;
    }
} // namespace

// Compares the whole report, then the whole state as XML, then single values that can be worked
// out by hand. The report runs from pads through segments and songs to the tempo and the mixes.
TEST (DiskImport, ASyntheticDiskBecomesTheExpectedProject)
{
    juce::StringArray report;
    const auto disk = syntheticDisk();
    const auto bundle = imported (disk, report);

    EXPECT_EQ (report, juce::StringArray ({
                           "Pad D2: loop not representable - dropped",
                           "Pad D3: decay-mode -> envelope decay, pitch 0",
                           "Global default decay 20 noted",
                           "Pad D3: per-event decay moves dropped (no Tulo home)",
                           "Lengths rounded: 1",
                           "Swing unpinned: 1",
                           "Quantize dropped: 1",
                           "Skipped song token 150: unpinned opcode",
                           "Skipped song token 230: unpinned opcode",
                           "Song 0: terminator 202 loop/stop unpinned - imported as play-once",
                           "Song 1: steps capped at 99",
                           "Song 1: no terminator - truncated",
                           "Song 2: step -> empty segment 5 skipped",
                           "Song 2: terminator 201 loop/stop unpinned - imported as play-once",
                           "Project BPM 30 from first song",
                           "Mix 1: levels hardware-unverified (pitch/decay select present)",
                           "Mix 2: levels hardware-unverified",
                           "Blank SP mixes skipped: 1",
                       }))
        << report.joinIntoString ("\n");

    const auto xml = treeText (bundle.state);
    const auto expected = tulo::test::testFixturesFolder().getChildFile ("diskimage/synthetic-disk.xml");
    // On a first run the fixture is written from the current output, and the comparison below then
    // passes trivially. The explicit failure keeps that run from counting as a pass before someone
    // has read the file.
    if (! expected.existsAsFile())
    {
        expected.replaceWithText (xml);
        ADD_FAILURE() << "wrote " << expected.getFullPathName() << ": check it by hand";
    }
    EXPECT_EQ (xml, expected.loadFileAsString());

    // Spot checks of the rules behind the expected text.
    const auto pads = bundle.state.getChildWithName (ids::pads);
    const auto d1 = padNodeAt (pads, 3, 0);
    EXPECT_EQ (d1[ids::padName].toString(), "D1");
    EXPECT_EQ (static_cast<int> (d1[ids::channelAssignment]), 8);
    // Sound 0 sets no loop start, yet the expected loop point is 0.0005 and not 0.
    EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (d1[ids::loopPoint])), 0.0005f);
    EXPECT_DOUBLE_EQ (static_cast<double> (d1[ids::volume]), 1.0);
    const auto d2 = padNodeAt (pads, 3, 1);
    EXPECT_DOUBLE_EQ (static_cast<double> (d2[ids::pitch]), -16.0);
    // The division is done in float and then widened, as the stored value is a widened float.
    // Dividing in double would give a slightly different number and fail the strict comparison.
    EXPECT_DOUBLE_EQ (static_cast<double> (d2[ids::volume]), static_cast<double> (189.0f / 255.0f));
    EXPECT_FALSE (d2.hasProperty (ids::loopPoint));
    const auto d3 = padNodeAt (pads, 3, 2);
    EXPECT_EQ (static_cast<int> (d3[ids::decayTime]), 31);
    EXPECT_DOUBLE_EQ (static_cast<double> (d3[ids::volume]), static_cast<double> (1.0f / 255.0f));
    // The loop start of 5 over 50 samples gives 0.1.
    EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (d3[ids::loopPoint])), 0.1f);
    const auto a8 = padNodeAt (pads, 0, 7);
    EXPECT_EQ (a8[ids::padName].toString(), "SN");
    // Pitch is the tune code less 16: 31 - 16 = 15 here, and 0 - 16 = -16 on D2.
    EXPECT_DOUBLE_EQ (static_cast<double> (a8[ids::pitch]), 15.0);

    const auto events = bundle.state.getChildWithName (ids::sequencer).getChildWithName (ids::segments).getChild (0).getChildWithName (ids::events);
    // Stops the test if the count is off, since the checks below pick events by index.
    ASSERT_EQ (events.getNumChildren(), 8);
    const auto velocity = [&events] (int i)
    { return static_cast<double> (events.getChild (i)[ids::velocity]); };
    const auto offset = [&events] (int i)
    { return static_cast<double> (events.getChild (i)[ids::pitchOffset]); };
    // Click 12 becomes tick 480, so one click is 40 ticks.
    EXPECT_EQ (static_cast<int> (events.getChild (0)[ids::tick]), 480);
    // The event's pad number counts from bank A: D1 is 3 * 8 + 0 = 24, although its disk slot is
    // 0.
    EXPECT_EQ (static_cast<int> (events.getChild (0)[ids::eventPad]), 24);
    EXPECT_DOUBLE_EQ (velocity (0), 1.0);
    // The flagged hit plays at 220/255, step 1 of the level table, where the same hit without the
    // flag has full velocity.
    EXPECT_NEAR (velocity (1), 220.0 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ (velocity (2), 1.0);
    EXPECT_DOUBLE_EQ (offset (2), 3.0);
    // Velocity is relative to the pad's own volume: D2 sits at 189/255, so a level of 3/255
    // becomes 3/189. The next event has the same low four bits in its param, hence the same offset
    // of -2, but full velocity.
    EXPECT_NEAR (velocity (3), 3.0 / 189.0, 1e-6);
    EXPECT_DOUBLE_EQ (offset (3), -2.0);
    EXPECT_DOUBLE_EQ (velocity (4), 1.0);
    EXPECT_DOUBLE_EQ (offset (4), -2.0);
    EXPECT_DOUBLE_EQ (offset (5), 0.0);
    // Slot 5 holds no sound, so there is no base pitch to capture. The event itself is still kept.
    EXPECT_FALSE (events.getChild (7).hasProperty (ids::capturedBasePitch));
}

TEST (DiskImport, TheBundleCarriesMonoPadsAndTheDisk)
{
    juce::StringArray report;
    const auto disk = syntheticDisk();
    const auto bundle = imported (disk, report);
    EXPECT_EQ (bundle.formatVersion, 4);
    EXPECT_EQ (bundle.minReaderVersion, 4);
    EXPECT_EQ (bundle.name, "Imported Project");
    EXPECT_FALSE (bundle.embedSettings);
    EXPECT_DOUBLE_EQ (bundle.engineRate, 26040.0);
    EXPECT_TRUE (bundle.diskFromSp12File);
    // The source image is kept byte for byte, and the HFE copy stays empty when the disk did not
    // come from one.
    EXPECT_EQ (bundle.diskImageSp12, juce::MemoryBlock (disk.data(), disk.size()));
    EXPECT_EQ (bundle.diskImageHfe.getSize(), 0u);

    struct Entry
    {
        int bank, pad, length;
        const char* source;
    };
    // Pads are listed in disk slot order, so bank D comes before bank A.
    const Entry expected[] = { { 3, 0, 1000, "D1.wav" }, { 3, 1, 100, "KICK.wav" }, { 3, 2, 50, "HAT.wav" }, { 0, 7, 20, "SN.wav" } };
    // Both this and the null check in the loop must stop the test, because indexing or
    // dereferencing would follow.
    ASSERT_EQ (bundle.pads.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& entry = bundle.pads[i];
        EXPECT_EQ (entry.bank, expected[i].bank);
        EXPECT_EQ (entry.pad, expected[i].pad);
        EXPECT_EQ (entry.lengthSamples, expected[i].length);
        EXPECT_EQ (entry.source, expected[i].source);
        EXPECT_EQ (entry.channels, 1u);
        EXPECT_DOUBLE_EQ (entry.engineRate, 26040.0);
        EXPECT_DOUBLE_EQ (entry.sourceRate, 26040.0);
        ASSERT_NE (entry.audio, nullptr);
        EXPECT_EQ (entry.audio->getNumChannels(), 1);
        EXPECT_EQ (entry.audio->getNumSamples(), expected[i].length);
    }
    // The ramp's words come back as the 12-bit values they hold.
    const auto words = rampSamples (1000, 0);
    // Slot 0 was built with seed 0, so the same ramp is the reference. Word 0 maps to -1.0; at i =
    // 97 the word is (97 * 37) << 4 = 57424, which gives 24656 / 32768, about 0.752.
    for (int i = 0; i < 1000; i += 97)
        EXPECT_FLOAT_EQ (bundle.pads[0].audio->getSample (0, i), static_cast<float> ((*words)[static_cast<size_t> (i)] - 32768) / 32768.0f);
}

// Imports disks with parts left out. The report is cleared between imports so that lines of an
// earlier one cannot mix with the next.
TEST (DiskImport, TempoAndMixesOfSparseDisks)
{
    SequenceData segmentsOnly;
    segmentsOnly.segments = { segmentOf (4, 4, 96), segmentOf (8, 4, 96) };
    juce::StringArray report;
    auto bundle = imported (diskOf ({}, segmentsOnly), report);
    EXPECT_EQ (report, juce::StringArray ({ "No song - tempo default 90" }));
    EXPECT_DOUBLE_EQ (static_cast<double> (bundle.state.getChildWithName (ids::metadata)[ids::bpm]), 90.0);
    // With no song on the disk the active song is 1, while the active segment is the first one
    // present, 4.
    EXPECT_EQ (static_cast<int> (bundle.state.getChildWithName (ids::songs)[ids::activeSong]), 1);
    EXPECT_EQ (static_cast<int> (bundle.state.getChildWithName (ids::sequencer)[ids::activeSegment]), 4);

    SequenceData padless;
    // Mixes 0 and 2 are filled but no sound is loaded. Both lines say "Mix 1" because a skipped
    // mix does not use up a number.
    std::fill_n (padless.storedMixes.begin(), 32, std::uint8_t { 0x11 });
    std::fill_n (padless.storedMixes.begin() + 64, 32, std::uint8_t { 0x22 });
    report.clear();
    bundle = imported (diskOf ({}, padless), report);
    EXPECT_EQ (report, juce::StringArray ({ "Mix 1: no loaded pads - skipped", "Mix 1: no loaded pads - skipped" }));
    EXPECT_EQ (bundle.state.getChildWithName (ids::mixes).getNumChildren(), 0);

    report.clear();
    // Even an empty disk yields the five sections in fixed order and four pad banks, with nothing
    // reported.
    bundle = imported (diskOf ({}, {}), report);
    EXPECT_TRUE (report.isEmpty()) << report.joinIntoString ("|");
    const auto root = bundle.state;
    ASSERT_EQ (root.getNumChildren(), 5);
    const juce::Identifier order[] = { ids::metadata, ids::pads, ids::sequencer, ids::songs, ids::mixes };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (root.getChild (i).getType(), order[i]);
    EXPECT_EQ (root.getChildWithName (ids::pads).getNumChildren(), 4);
    EXPECT_TRUE (bundle.pads.empty());
}

// The level table has steps 0 to 31, and codes outside it clamp to the nearest end. The disk
// stores 16 codes, which match the even steps.
TEST (DiskImport, LevelStepsFollowTheMachineTable)
{
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (0), 1.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (1), 220.0f / 255.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (2), 189.0f / 255.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (30), 1.0f / 255.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (31), 0.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (-4), 1.0f);
    EXPECT_FLOAT_EQ (sp1200LevelCodeToGain (99), 0.0f);

    struct Case
    {
        float gain;
        int code;
    };
    // Halfway between steps 0 and 2, which are disk codes 0 and 1; the tie must go to the louder
    // code 0.
    const auto midway = (sp1200LevelCodeToGain (0) + sp1200LevelCodeToGain (2)) / 2.0f;
    // Silence, negative gains and NaN all give 15, the quietest disk code. That code reads back as
    // step 30, or 1/255, since the silent step 31 has no disk code.
    for (const auto& c : { Case { 1.0f, 0 }, Case { 2.0f, 0 }, Case { 189.0f / 255.0f, 1 }, Case { midway, 0 },
                           Case { 1.0f / 255.0f, 15 }, Case { 1.0e-6f, 15 }, Case { 0.0f, 15 }, Case { -1.0f, 15 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 15 }, Case { 0.55f, 2 } })
        EXPECT_EQ (sp12::gainToLevelCode (c.gain), c.code) << c.gain;
    for (int code = 0; code < 16; ++code)
        EXPECT_EQ (sp12::gainToLevelCode (sp1200LevelCodeToGain (2 * code)), code);
}

// Checks the probes first, then the readers' messages, then a good read. The name probe looks at
// text alone, so the paths need not exist; case and a trailing space are ignored.
TEST (DiskImport, FilesAreProbedByNameSizeAndSignature)
{
    const auto folder = tulo::test::createUniqueTemporaryFolder ("tulo-disk-probe");
    EXPECT_TRUE (isDiskImageFile ("/a/Drums.SP12 "));
    EXPECT_TRUE (isDiskImageFile ("beat.hfe"));
    EXPECT_FALSE (isDiskImageFile ("beat.sp1"));

    const auto disk = syntheticDisk();
    const auto good = writtenFile (folder.getChildFile ("good.sp12"), disk);
    // One byte too few and one too many show that the size must match exactly.
    auto shortDisk = disk;
    shortDisk.pop_back();
    const auto shortFile = writtenFile (folder.getChildFile ("short.sp12"), shortDisk);
    auto longDisk = disk;
    longDisk.push_back (0);
    const auto longFile = writtenFile (folder.getChildFile ("long.sp12"), longDisk);
    EXPECT_TRUE (isSp12ImageFile (good));
    EXPECT_FALSE (isSp12ImageFile (shortFile));
    EXPECT_FALSE (isSp12ImageFile (longFile));
    EXPECT_FALSE (isSp12ImageFile (folder));
    auto zipSized = disk;
    // Overwrites the first four bytes without changing the size, so the signature alone decides.
    std::copy_n ("PK\x03\x04", 4, zipSized.begin());
    EXPECT_FALSE (isSp12ImageFile (writtenFile (folder.getChildFile ("song.tulo"), zipSized))) << "a zip is a project whatever its size";

    project::ProjectBundle bundle;
    bundle.name = "kept";
    // Failed reads must leave the caller's bundle as it was, which the name "kept" confirms
    // afterwards. A null report is passed throughout.
    EXPECT_EQ (readSp12File (shortFile, bundle, nullptr).message, "Not a .sp12 image: expected 824546 bytes, got 824545");
    EXPECT_EQ (readSp12File (longFile, bundle, nullptr).message, "Not a .sp12 image: expected 824546 bytes, got 824547");
    EXPECT_EQ (readSp12File (folder, bundle, nullptr).message, "File not found:\n" + folder.getFileName());
    EXPECT_EQ (readSp12File (folder.getChildFile ("none.sp12"), bundle, nullptr).message, "File not found:\nnone.sp12");
    EXPECT_EQ (readHfeFile (good, bundle, nullptr).message, "Not an HFE image: expected 2540544 bytes, got 824546");
    EXPECT_EQ (bundle.name, "kept");

    Bytes hfe;
    ASSERT_TRUE (encodeSp12ToHfe (disk, hfe).ok);
    const auto hfeFile = writtenFile (folder.getChildFile ("disk.hfe"), hfe);
    EXPECT_TRUE (isHfeImageFile (hfeFile));
    // Spoils one letter of the signature while the size stays right.
    hfe[3] = 'x';
    EXPECT_FALSE (isHfeImageFile (writtenFile (folder.getChildFile ("unsigned.hfe"), hfe)));
    EXPECT_FALSE (isHfeImageFile (good));

    juce::StringArray report { "earlier" };
    // A reader adds its lines after those already in the report.
    ASSERT_TRUE (readSp12File (good, bundle, &report).ok);
    EXPECT_EQ (report[0], "earlier");
    EXPECT_EQ (report[1], "Pad D2: loop not representable - dropped");
    folder.deleteRecursively();
}

// An HFE import keeps two images: the file's own bytes and the payload decoded from them.
TEST (DiskImport, AnHfeImageImportsItsPayloadAndKeepsItsBytes)
{
    const auto folder = tulo::test::createUniqueTemporaryFolder ("tulo-disk-hfe");
    const auto disk = syntheticDisk();
    Bytes hfe;
    ASSERT_TRUE (encodeSp12ToHfe (disk, hfe).ok);
    const auto file = writtenFile (folder.getChildFile ("disk.hfe"), hfe);

    project::ProjectBundle bundle;
    juce::StringArray report;
    ASSERT_TRUE (readHfeFile (file, bundle, &report).ok);
    EXPECT_FALSE (bundle.diskFromSp12File);
    EXPECT_EQ (bundle.diskImageHfe, juce::MemoryBlock (hfe.data(), hfe.size()));
    Bytes payload;
    ASSERT_TRUE (decodeHfeToSp12 (hfe, payload).ok);
    // The reference is a fresh decode, not the disk that was encoded, because the floppy format
    // does not carry every byte of the .sp12 payload.
    EXPECT_EQ (bundle.diskImageSp12, juce::MemoryBlock (payload.data(), payload.size()));
    ASSERT_EQ (bundle.pads.size(), 4u);
    EXPECT_EQ (bundle.pads[3].source, "SN.wav"); // segment 6 travels on the floppy

    juce::StringArray direct;
    // Importing the disk directly must give the same report, so the bytes lost on the floppy do
    // not affect the messages.
    imported (disk, direct);
    EXPECT_EQ (report, direct);
    folder.deleteRecursively();
}
} // namespace tulo::sp1200
