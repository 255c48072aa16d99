/*
 * Runs whole imports of old-format zips through the document and checks what the user's project
 * looks like afterwards. Each test builds a zip in memory, writes it to the fixture's folder and
 * hands it to importLegacyFile, with the fixture's live project standing by as the thing that is
 * either replaced or left alone. Successful imports are followed on to the name, the pad audio and
 * the repaired events, and through a save and reopen. The later tests patch zip and WAV headers so
 * that they lie, then check the message, the report lines and the peak memory of the import.
 */
#include "DocumentTestSupport.h"
#include "LegacyZipSupport.h"
#include "project/document/LegacyProjectImport.h"
#include "project/format/ContainerReader.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulo::project
{
namespace
{
    using test::LegacyZip;

    // Holds a live project that differs from what the tests import, so that a replaced project and
    // an untouched one can be told apart by looking at pad 1.
    struct LegacyDocumentFixture : test::DocumentFixture
    {
        // Jobs run inline because the tests read the document as soon as importLegacyFile returns.
        LegacyDocumentFixture()
        {
            // The sample goes on pad 1 and not pad 0, because the imports here bring sound for pad
            // 0. After a success pad 1 must be empty, and after a refusal it must still hold the
            // kick.
            giveSample (1, "stock:kick", 0.5f);
            juce::ValueTree (pad (1).getTree()).setProperty (ids::padName, "live", nullptr);
            // Must come after the edits above: expectUntouched() takes a modified document as a
            // sign that a refused import changed something.
            doc().clearModifiedAfterConstruction();
            doc().setRunJobsInline (true);
        }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            const auto file = root.getChildFile (name);
            // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns
            // void.
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        /** The peak level of the first block after a note for pad `index` of bank A. */
        float playPad (int index)
        {
            p().prepareToPlay (44100.0, 512);
            juce::AudioBuffer<float> block (2, 512);
            float peak = 0.0f;
            // Eight blocks of 512 frames cover 4096 frames, about 93 ms at 44.1 kHz. The result is
            // the highest peak over all eight, so a sound that starts slowly is still caught.
            for (int b = 0; b < 8; ++b)
            {
                // The same buffer is reused for each block, so it starts silent and old output is
                // not measured again.
                block.clear();
                juce::MidiBuffer midi;
                // The note is sent once, at the start of the first block. Pad 0 answers to note
                // 36, pad 1 to note 37.
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + index, 1.0f), 0);
                p().processBlock (block, midi);
                peak = juce::jmax (peak, block.getMagnitude (0, block.getNumSamples()));
            }
            return peak;
        }

        /** The live project as it was before a refused import. */
        void expectUntouched()
        {
            EXPECT_EQ (pad (1).getTree()[ids::padName].toString(), "live");
            EXPECT_EQ (pad (1).getSampleId(), "stock:kick");
            EXPECT_FALSE (doc().isModified());
        }
    };

    // One pad and two events that each touch a rule: pitch 20 is past the limit of 16 and yields a
    // report line, time 2 becomes tick 2 * 40 = 80, and padIndex 33 lies past the last of the 32
    // pads (0 to 31). The end of 4000 matches the 4000-frame WAV that the tests pair with it.
    const juce::String kThirdGen { R"({"version": 3, "uiState": {"uiInteraction": {"projectName": "Dusty Loops"},
    "pads": [{"end": 4000, "gain": 0.9, "pitch": 20}]}, "sequencer": {"segments": [{"events": [{"padIndex": 0, "time": 2}, {"padIndex": 33, "time": 4}]}]}})" };

    TEST (LegacyImportDocument, AnImportedProjectIsUntitledModifiedAndPlaysItsPads)
    {
        LegacyDocumentFixture f;
        const auto file = f.write ("Old Beat.zip", LegacyZip().config (kThirdGen).wav ("bank-A/pad-1-kick.wav", 4000).build());
        // Read before the import, which must give the document a new untitled name.
        const auto untitled = f.doc().getUntitledName();
        // The list starts with a line of its own to show that the import appends to the caller's
        // report and does not clear it.
        juce::StringArray report { "earlier" };
        ASSERT_TRUE (f.doc().importLegacyFile (file, &report).ok);

        EXPECT_EQ (report, juce::StringArray ({ "earlier", "Pad pitch 20 clamped to +/-16" }));
        // The document is not tied to the zip it came from.
        EXPECT_EQ (f.doc().getCurrentFile(), juce::File());
        EXPECT_NE (f.doc().getUntitledName(), untitled);
        EXPECT_TRUE (f.doc().isModified());
        EXPECT_EQ (f.doc().getName(), "Dusty Loops");
        // Pad 0 takes the WAV from the zip while pad 1 loses the fixture's kick: the import
        // replaces the live project and does not merge into it.
        EXPECT_TRUE (f.pad (0).getSampleId().isNotEmpty());
        EXPECT_TRUE (f.pad (1).getSampleId().isEmpty());
        // The config is kept as the exact text that was read, not as JSON written out again, so a
        // plain string comparison holds.
        EXPECT_EQ (f.p().getLegacyConfigJson().toString(), kThirdGen);

        // The event on a pad past the last was dropped by the repair; the migration numbered the
        // segment from 1.
        const auto sequencer = f.p().getProjectState().getChildWithName (ids::sequencer);
        const auto segment = sequencer.getChildWithName (ids::segments).getChild (0);
        EXPECT_EQ (static_cast<int> (segment[ids::index]), 1);
        ASSERT_EQ (segment.getChildWithName (ids::events).getNumChildren(), 1);
        EXPECT_EQ (static_cast<int> (segment.getChildWithName (ids::events).getChild (0)[ids::tick]), 80);

        // Pad 0 must really sound, not just carry a sample id. Pad 1 has no sample, so its output
        // is exactly zero and no tolerance is needed.
        EXPECT_GT (f.playPad (0), 0.1f);
        EXPECT_EQ (f.playPad (1), 0.0f);
    }

    // The name in the config wins only if it says something. A missing name, a blank one and
    // "untitled project" all fall back to the file name without its extension, here "Old Beat".
    TEST (LegacyImportDocument, TheNameComesFromTheMetadataOrTheFile)
    {
        struct Case
        {
            const char* config;
            const char* expected;
        };
        for (const auto& c : { Case { R"({"pads": [], "sequences": []})", "Old Beat" },
                               Case { R"({"projectName": "untitled project", "pads": [], "sequences": []})", "Old Beat" },
                               Case { R"({"projectName": "  ", "pads": [], "sequences": []})", "Old Beat" },
                               Case { R"({"projectName": "Boom Bap", "pads": [], "sequences": []})", "Boom Bap" } })
        {
            // A new fixture for each case, so that a name left by the case before cannot make this
            // one pass.
            LegacyDocumentFixture f;
            ASSERT_TRUE (f.doc().importLegacyFile (f.write ("Old Beat.zip", LegacyZip().config (c.config).build())).ok);
            EXPECT_EQ (f.doc().getName(), c.expected) << c.config;
        }
    }

    TEST (LegacyImportDocument, ASaveAndReopenKeepsTheOldConfigAndTheState)
    {
        LegacyDocumentFixture f;
        // A gain of 0.5 is exact both as float and as double, which lets the reloaded volume be
        // compared with plain equality.
        const auto config = juce::String (R"({"projectName": "Kept", "pads": [{"gain": 0.5, "name": "Snare"}], "sequences": []})");
        ASSERT_TRUE (f.doc().importLegacyFile (f.write ("kept.zip", LegacyZip().config (config).wav ("Pad-A1.wav", 3000).build())).ok);

        const auto saved = f.root.getChildFile ("Kept.tulo");
        ASSERT_TRUE (f.doc().saveTo (saved).ok);
        // The new project drops the old config, as the next check proves. What is found after
        // loadFileNow can therefore come only from the saved file.
        ASSERT_TRUE (f.doc().newProject (false).ok);
        EXPECT_TRUE (f.p().getLegacyConfigJson().isEmpty());
        ASSERT_TRUE (f.doc().loadFileNow (saved).ok);
        EXPECT_EQ (f.p().getLegacyConfigJson().toString(), config);
        EXPECT_EQ (static_cast<double> (f.pad (0).getTree()[ids::volume]), 0.5);
        EXPECT_EQ (f.pad (0).getTree()[ids::padName].toString(), "Snare");
        EXPECT_GT (f.playPad (0), 0.1f);

        // And in every later save.
        const auto again = f.root.getChildFile ("Again.tulo");
        ASSERT_TRUE (f.doc().saveTo (again).ok);
        ProjectBundle bundle;
        // Reads the second save straight into a bundle, without the document, so the check sees
        // what the file itself holds.
        ASSERT_TRUE (readBundleFromFile (bundle, again, nullptr).ok);
        EXPECT_EQ (bundle.legacyConfigJson.toString(), config);
    }

    TEST (LegacyImportDocument, AFailedOrRefusedImportChangesNothing)
    {
        LegacyDocumentFixture f;
        juce::StringArray report;
        // "[]" is valid JSON, but the root must be an object, so it gets the same message as text
        // that does not parse.
        const auto file = f.write ("bad.zip", LegacyZip().config ("[]").build());
        EXPECT_EQ (f.doc().importLegacyFile (file, &report).message, "Bad legacy project\n(config.json unparseable)");
        EXPECT_TRUE (report.isEmpty());
        f.expectUntouched();

        // The zip has the same content as the one that imports well in the first test, so the
        // refusal below is due to the export flag alone.
        const auto good = f.write ("good.zip", LegacyZip().config (kThirdGen).wav ("bank-A/pad-1-kick.wav", 4000).build());
        f.doc().setExporting (true);
        EXPECT_EQ (f.doc().importLegacyFile (good, &report).message, "Export in progress");
        f.doc().setExporting (false);
        // The same list went through both attempts, so neither of them left a line in it.
        EXPECT_TRUE (report.isEmpty());
        f.expectUntouched();
    }

    //==============================================================================
    /** The zip's central directory record of `name`, so that a test can make it lie. */
    size_t directoryRecordOf (const juce::MemoryBlock& zip, const juce::String& name)
    {
        const auto* bytes = static_cast<const char*> (zip.getData());
        const auto needle = juce::String ("PK\x01\x02");
        // A central directory record starts with the four bytes PK 1 2 and has 46 fixed bytes
        // before the entry's name. Matching both the signature and the name finds the directory's
        // record and not the local header, whose signature differs. length() counts characters, so
        // the name has to be ASCII for it to equal the byte count.
        for (size_t at = 0; at + 46 < zip.getSize(); ++at)
            if (std::memcmp (bytes + at, needle.toRawUTF8(), 4) == 0 && std::memcmp (bytes + at + 46, name.toRawUTF8(), (size_t) name.length()) == 0)
                return at;
        // A function that returns a value cannot use ASSERT, so the failure is recorded and the
        // search ends with 0.
        ADD_FAILURE() << "no record for " << name;
        return 0;
    }

    // Overwrites the size that the directory states for an entry and leaves the compressed data as
    // it was.
    void setUncompressedSize (juce::MemoryBlock& zip, const juce::String& name, juce::uint32 size)
    {
        const auto at = directoryRecordOf (zip, name);
        auto* bytes = static_cast<juce::uint8*> (zip.getData());
        // The field is four bytes at offset 24 of the record, lowest byte first: 4096 (0x1000) is
        // written as 00 10 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + (size_t) i] = static_cast<juce::uint8> (size >> (8 * i));
    }

    // One damaged file with its expected outcome. A filled message means that the import is
    // refused; otherwise it succeeds and the report must equal the given lines exactly.
    struct HostileCase
    {
        juce::String what;
        juce::MemoryBlock bytes;
        juce::String message; // empty: the import succeeds
        juce::StringArray report {}; // the lines of a successful import
    };

    // Damage to config.json or to the archive refuses the import, while damage to a single WAV
    // only skips its pad and adds one report line.
    std::vector<HostileCase> hostileCases()
    {
        const juce::String secondGen { R"({"pads": [], "sequences": []})" };
        std::vector<HostileCase> cases;

        // Zip bombs: an entry that inflates far past what the directory claims, and one that claims
        // more than an entry may hold.
        const juce::MemoryBlock zeros (8u << 20, true);
        {
            // Eight MiB of zeros deflate to very little, and the directory is then made to claim
            // 4096 bytes.
            auto zip = LegacyZip().config (secondGen).add ("Pad-A1.wav", zeros).build();
            setUncompressedSize (zip, "Pad-A1.wav", 4096);
            cases.push_back ({ "inflating WAV", zip, {}, { "Pad A1 WAV undecodable - skipped" } });
        }
        {
            juce::MemoryOutputStream padded;
            padded << secondGen;
            // Spaces after the closing brace are legal JSON, so the text itself would parse. The
            // refusal must come from the entry giving more than the 29 bytes claimed for it below.
            padded.writeRepeatedByte (' ', zeros.getSize());
            auto zip = LegacyZip().text ("config.json", padded.toString()).build();
            setUncompressedSize (zip, "config.json", (juce::uint32) secondGen.length());
            cases.push_back ({ "inflating config", zip, "Cannot read config.json" });
        }
        {
            auto zip = LegacyZip().config (secondGen).wav ("Pad-A2.wav").build();
            // 0xfffffff0 is 16 short of 2^32. The all-ones value would not do as a plain size,
            // since zip uses it to point to a ZIP64 field.
            setUncompressedSize (zip, "Pad-A2.wav", 0xfffffff0u);
            cases.push_back ({ "WAV claiming 4 GiB", zip, {}, { "Pad A2 WAV undecodable - skipped" } });
        }

        // WAV headers that claim more than their bytes.
        cases.push_back ({ "2^31 frames", LegacyZip().config (secondGen).add ("Pad-B1.wav", test::makeLegacyWav (1, 64, 44100, 8, 1ll << 31)).build(), {}, { "Pad B1 WAV claims more audio than it holds - skipped" } });
        // 64 stereo frames of 16 bits take 64 * 2 * 2 = 256 bytes, against the 400000000 that the
        // header claims.
        cases.push_back ({ "frames beyond the bytes", LegacyZip().config (secondGen).add ("Pad-B2.wav", test::makeLegacyWav (2, 64, 44100, 16, 400000000)).build(), {}, { "Pad B2 WAV claims more audio than it holds - skipped" } });
        // No false length is passed here, so the pad is turned away for its channel count, with
        // the "undecodable" message and not the one about claimed audio.
        cases.push_back ({ "1025 channels", LegacyZip().config (secondGen).add ("Pad-B3.wav", test::makeLegacyWav (1025, 2, 44100, 8)).build(), {}, { "Pad B3 WAV undecodable - skipped" } });

        // JSON the framework's parser would not survive.
        cases.push_back ({ "nested 100,000 deep", LegacyZip().config (juce::String::repeatedString ("[", 100000)).build(), "Bad legacy project\n(config.json unparseable)" });
        // The number is far past the 64-bit integer range, and the rest of the config is well
        // formed.
        cases.push_back ({ "huge integer", LegacyZip().config (R"({"pads": [], "sequences": [], "bpm": 99999999999999999999999})").build(), "Bad legacy project\n(config.json unparseable)" });

        // A juce::Identifier must not be empty, so an object with an empty key cannot become
        // properties of a juce object.
        cases.push_back ({ "an empty key", LegacyZip().config (R"({"pads": [], "sequences": [], "uiState" : {"" : 1}})").build(), "Bad legacy project\n(config.json unparseable)" });
        // The bytes 0xff and 0xfe never occur in UTF-8. They are added as a raw block of 14 bytes,
        // the length of the text without its terminator.
        cases.push_back ({ "not UTF-8", LegacyZip().add ("config.json", juce::MemoryBlock ("{\"pads\": \"\xff\xfe\"}", 14)).build(), "Bad legacy project\n(config.json unparseable)" });

        // Truncated archives.
        const auto whole = LegacyZip().config (secondGen).wav ("Pad-A1.wav", 2000).build();
        // A zip is read from the end record in its last 22 bytes. Each cut, even the one of 10
        // bytes, breaks that record, so all three files look like no container at all.
        for (const auto cut : { whole.getSize() / 3, whole.getSize() / 2, whole.getSize() - 10 })
            cases.push_back ({ "cut at " + juce::String ((int) cut), juce::MemoryBlock (whole.getData(), cut), "Not a legacy project\n(empty container)" });
        return cases;
    }

    TEST (LegacyImportHostile, DamagedFilesGiveAClearMessageOrASkippedPadWithBoundedMemory)
    {
        for (auto& c : hostileCases())
        {
            // Each case needs its own fixture: a successful import replaces the live project that
            // a later refused case has to find intact.
            LegacyDocumentFixture f;
            const auto file = f.write ("hostile.zip", c.bytes);
            juce::StringArray report;
            // Starts after the zip is built and written, so that the peak belongs to the import.
            const test::AllocationCounter counter;
            const auto result = f.doc().importLegacyFile (file, &report);
            // The file itself is held once; nothing near what the headers claim.
            EXPECT_LT (counter.peakBytes(), 64ll << 20) << c.what;

            if (c.message.isNotEmpty())
            {
                EXPECT_FALSE (result.ok) << c.what;
                EXPECT_EQ (result.message, c.message) << c.what;
                EXPECT_TRUE (report.isEmpty()) << c.what;
                f.expectUntouched();
            }
            else
            {
                EXPECT_TRUE (result.ok) << c.what << ": " << result.message;
                EXPECT_EQ (report, c.report) << c.what;
                EXPECT_TRUE (f.pad (0).getSampleId().isEmpty()) << c.what;
            }
        }
    }

    // Follows the same config twice: through the importer alone, where extreme times saturate, and
    // through the document, where the repair then drops the events that lie out of range.
    TEST (LegacyImportHostile, TimesNearTheIntRangeSaturateAndAreDroppedByTheRepair)
    {
        LegacyDocumentFixture f;
        // Times are multiplied by 40, so 2147483000 cannot fit in an int as ticks. The pair on pad
        // 1 is a press at time 1 and its release at the largest int.
        const auto config = juce::String (R"({"version": 1, "uiState": {}, "sequencer": {"segments": [{"events": [
        {"padIndex": 0, "time": 2147483000}, {"padIndex": 1, "time": 1}, {"padIndex": 1, "time": 2147483647, "isRelease": true},
        {"padIndex": 2, "time": -2147483648}]}]}})");
        ProjectBundle bundle;
        ASSERT_TRUE (importLegacyProject (LegacyZip().config (config).build(), bundle, nullptr).ok);
        const auto events = bundle.state.getChildWithName (ids::sequencer).getChildWithName (ids::segments).getChild (0).getChildWithName (ids::events);
        // Four entries give three events, because the release becomes the gate length of its
        // press.
        ASSERT_EQ (events.getNumChildren(), 3);
        EXPECT_EQ (static_cast<int> (events.getChild (0)[ids::tick]), std::numeric_limits<int>::max());
        // The gate is the maximum itself and not 40 less, so it is not the difference of two ticks
        // that were already saturated.
        EXPECT_EQ (static_cast<int> (events.getChild (1)[ids::gateLength]), std::numeric_limits<int>::max());
        EXPECT_EQ (static_cast<int> (events.getChild (2)[ids::tick]), std::numeric_limits<int>::min());

        ASSERT_TRUE (f.doc().importLegacyFile (f.write ("times.zip", LegacyZip().config (config).build())).ok);
        const auto live = f.p().getProjectState().getChildWithName (ids::sequencer).getChildWithName (ids::segments).getChild (0).getChildWithName (ids::events);
        ASSERT_EQ (live.getNumChildren(), 1);
        // Only the press on pad 1 survives, at tick 1 * 40 = 40.
        EXPECT_EQ (static_cast<int> (live.getChild (0)[ids::tick]), 40);
        // Only the sign is checked, which leaves the repair free to shorten the huge gate.
        EXPECT_GE (static_cast<int> (live.getChild (0)[ids::gateLength]), 0);
    }
} // namespace
} // namespace tulo::project
