/*
 * Checks the importer on its own, without a document: the tolerant JSON readers, the small
 * building blocks, the recognition of a legacy zip, and the mapping of second-generation configs
 * to state and pad records. Most tests build a zip in memory with LegacyZip, import it into a
 * ProjectBundle and compare the bundle's tree, its pad records and the report lines. Values here
 * are those the importer writes, before any migration or repair by the document. The last test
 * measures memory against WAV headers that promise far more sound than they hold.
 */
#include "project/document/LegacyProjectImport.h"
#include "LegacyZipSupport.h"
#include "project/document/LegacyImportBlocks.h"
#include "state/Identifiers.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulo::project
{
namespace
{
    using test::importedPad;
    using test::LegacyZip;

    // The smallest config accepted as second generation: both pads and sequences are needed, and
    // uiState must be absent. With both lists empty, everything found on a pad comes from its WAV
    // entry and the defaults.
    const juce::String kSecondGen { R"({"pads": [], "sequences": []})" };

    juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

    // The fallback is used only when the key is missing. A key that is present with null or with
    // the wrong kind of value is still read, and gives 0, empty text or false.
    TEST (LegacyKeyReaders, ReadPresentMissingNullAndWrongKindsAsTheTableSays)
    {
        // One value for each kind that an old config may hold under a key, including two numbers
        // that do not fit in an int.
        const auto object = json (R"({"i": 7.9, "neg": -7.9, "text": "12abc", "null": null, "big": 1e12, "huge": 5000000000,
                                 "flag": true, "s": "word", "arr": [1]})");
        EXPECT_TRUE (legacyHas (object, "null"));
        EXPECT_FALSE (legacyHas (object, "missing"));
        // An array has no keys, and an index written as text does not count as one.
        EXPECT_FALSE (legacyHas (json ("[1, 2]"), "0"));
        EXPECT_TRUE (legacyGet (object, "missing").isVoid());

        struct IntCase
        {
            const char* key;
            int expected;
        };
        // Fractions are cut towards zero (7.9 gives 7, -7.9 gives -7) and text gives its leading
        // number (12). Anything outside the int range gives the smallest int and does not wrap:
        // 5000000000 would wrap to 705032704.
        for (const auto& c : { IntCase { "i", 7 }, IntCase { "neg", -7 }, IntCase { "text", 12 }, IntCase { "null", 0 },
                               IntCase { "big", std::numeric_limits<int>::min() }, IntCase { "huge", std::numeric_limits<int>::min() },
                               IntCase { "flag", 1 }, IntCase { "s", 0 }, IntCase { "missing", 42 } })
            EXPECT_EQ (legacyInt (object, c.key, 42), c.expected) << c.key;

        EXPECT_DOUBLE_EQ (legacyNumber (object, "i", 0.0), 7.9);
        EXPECT_DOUBLE_EQ (legacyNumber (object, "text", 0.0), 12.0);
        // The fallback of 3.0 is ignored, since null counts as present.
        EXPECT_DOUBLE_EQ (legacyNumber (object, "null", 3.0), 0.0);
        EXPECT_DOUBLE_EQ (legacyNumber (object, "missing", 3.0), 3.0);
        EXPECT_EQ (legacyText (object, "null", "fallback"), "");
        EXPECT_EQ (legacyText (object, "missing", "fallback"), "fallback");
        EXPECT_FALSE (legacyFlag (object, "null", true));
        EXPECT_TRUE (legacyFlag (object, "missing", true));

        // Not an object: every key is missing.
        for (const auto& notObject : { json ("[1]"), juce::var (5), juce::var ("text"), juce::var() })
        {
            // The readers accept a void, a number, a text or an array in place of an object, so
            // callers can pass on whatever legacyGet returned without testing its type first.
            EXPECT_FALSE (legacyHas (notObject, "i"));
            EXPECT_EQ (legacyInt (notObject, "i", 9), 9);
            EXPECT_EQ (legacyText (notObject, "i", "d"), "d");
        }
    }

    TEST (LegacyImportBlocks, NearestStepsPadsTreeAndTicks)
    {
        // The result is an index into the table, not a time. Values below the first step give 0
        // and values above the last give 31, so the index is valid for any of these inputs.
        EXPECT_EQ (nearestStepIndex (2495.0f, legacyDecayTableMs), 30);
        EXPECT_EQ (nearestStepIndex (-50.0f, legacyDecayTableMs), 0);
        EXPECT_EQ (nearestStepIndex (1.0f, legacyAttackTableMs), 0); // equal distance to 0 and 2: the lower index
        EXPECT_EQ (nearestStepIndex (1e9f, legacyAttackTableMs), 31);

        // The tree comes with its four banks already in place, which is why importPadNode can look
        // a pad up by bank and index.
        const auto pads = makeImportPadsTree();
        EXPECT_EQ (pads.getNumChildren(), 4);
        EXPECT_EQ (pads[ids::midiTriggerMode].toString(), "bankRelative");
        EXPECT_EQ (static_cast<int> (importPadNode (pads, 3, 7)[ids::index]), 7);
        // A pad that nothing was imported for carries its index and nothing else, so a property
        // that is absent means that no value was set.
        EXPECT_EQ (importPadNode (pads, 3, 7).getNumProperties(), 1);
        // Banks run from 0 to 3 and pads from 0 to 7. One past either end gives an invalid tree
        // and not a new node.
        EXPECT_FALSE (importPadNode (pads, 4, 0).isValid());
        EXPECT_FALSE (importPadNode (pads, 0, 8).isValid());
        EXPECT_EQ (legacyBankLetter (2), "C");

        // One old time unit is 40 ticks, so 6 gives 240. Products that do not fit stop at the ends
        // of the int range and keep their sign.
        EXPECT_EQ (legacyTicks (6), 240);
        EXPECT_EQ (legacyTicks (std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
        EXPECT_EQ (legacyTicks (std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    }

    TEST (LegacyImportBlocks, ARecordWithoutAStatedRateTakesTheOldMachinesRate)
    {
        // A rate of 0 means that the WAV stated none, and 26041 takes its place. A stated rate is
        // kept as it is.
        for (const auto& [rate, expected] : { std::pair { 0.0, 26041.0 }, std::pair { 44100.0, 44100.0 } })
        {
            ProjectBundle bundle;
            // The audio is held by a unique_ptr, so exactly one owner exists at a time: this
            // struct before the call below, the record after it.
            ImportedPadAudio audio { std::make_unique<juce::AudioBuffer<float>> (2, 50), rate, {} };
            appendImportedPadRecord (bundle, 1, 2, audio, "kick");
            ASSERT_EQ (bundle.pads.size(), 1u);
            const auto& record = bundle.pads[0];
            EXPECT_EQ (record.engineRate, expected);
            // Both rates get the same value, so the record never carries the 0 onwards.
            EXPECT_EQ (record.sourceRate, expected);
            EXPECT_EQ (record.channels, 2u);
            EXPECT_EQ (record.lengthSamples, 50);
            // The source is the pad's name with ".wav" added.
            EXPECT_EQ (record.source, "kick.wav");
            EXPECT_EQ (record.crc32, 0u);
            // The call took the buffer out of the struct, so the caller must not use audio.audio
            // after it.
            EXPECT_EQ (audio.audio, nullptr);
        }
    }

    // The checks run from the outside in: a container with entries, a config.json at its root
    // spelt exactly so, a JSON object inside, and then a known set of keys. The first one that
    // fails decides the message.
    TEST (LegacyProjectDetection, EachFailureHasItsMessageAndLeavesTheBundleAlone)
    {
        struct Case
        {
            const char* what;
            juce::MemoryBlock bytes;
            const char* message;
        };
        // The last three configs are good JSON objects with a wrong mix of keys. A version needs
        // uiState beside it, while the second generation needs pads and sequences and must not
        // have uiState.
        const std::vector<Case> cases {
            { "no zip", juce::MemoryBlock ("plain text", 10), "Not a legacy project\n(empty container)" },
            { "empty zip", LegacyZip().build(), "Not a legacy project\n(empty container)" },
            { "config in a folder", LegacyZip().text ("proj/config.json", kSecondGen).build(), "Not a legacy project\n(no config.json)" },
            { "config spelt otherwise", LegacyZip().text ("Config.json", kSecondGen).build(), "Not a legacy project\n(no config.json)" },
            { "an array", LegacyZip().config ("[1, 2]").build(), "Bad legacy project\n(config.json unparseable)" },
            { "not json", LegacyZip().config ("{pads: ").build(), "Bad legacy project\n(config.json unparseable)" },
            { "version without uiState", LegacyZip().config (R"({"version": 3, "pads": [], "sequencer": {}})").build(),
              "Unrecognized legacy\nproject format" },
            { "second gen with uiState", LegacyZip().config (R"({"pads": [], "sequences": [], "uiState": {}})").build(),
              "Unrecognized legacy\nproject format" },
            { "second gen without sequences", LegacyZip().config (R"({"pads": []})").build(), "Unrecognized legacy\nproject format" },
        };
        for (const auto& c : cases)
        {
            // A fresh bundle for each case, so that its defaults can show whether a failed import
            // wrote anything.
            ProjectBundle bundle;
            juce::StringArray report;
            const auto result = importLegacyProject (c.bytes, bundle, &report);
            EXPECT_FALSE (result.ok) << c.what;
            EXPECT_EQ (result.message, c.message) << c.what;
            EXPECT_FALSE (bundle.state.isValid()) << c.what;
            // 4 is the value the bundle starts with. A successful import sets 3, so finding 4 here
            // means that the field was not reached.
            EXPECT_EQ (bundle.formatVersion, 4) << c.what;
            EXPECT_TRUE (report.isEmpty()) << c.what;
        }
    }

    // The message names the file without its path, and a folder is treated like a file that is not
    // there.
    TEST (LegacyProjectDetection, FilesThatAreMissingOrFoldersAreNotFound)
    {
        const auto folder = test::createUniqueTemporaryFolder ("legacy-detect");
        ProjectBundle bundle;
        EXPECT_EQ (importLegacyProjectFile (folder, bundle, nullptr).message, "File not found:\n" + folder.getFileName());
        EXPECT_EQ (importLegacyProjectFile (folder.getChildFile ("gone.zip"), bundle, nullptr).message, "File not found:\ngone.zip");

        const auto file = folder.getChildFile ("Old Beat.zip");
        ASSERT_TRUE (file.replaceWithData (LegacyZip().config (kSecondGen).build().getData(), LegacyZip().config (kSecondGen).build().getSize()));
        // The bundle has already been through two failed attempts, and still takes a good import.
        EXPECT_TRUE (importLegacyProjectFile (file, bundle, nullptr).ok);
        folder.deleteRecursively();
    }

    // The fields around the state must be filled in too.
    TEST (LegacyProjectDetection, ASuccessfulImportCompletesTheBundleAsFormat3)
    {
        ProjectBundle bundle;
        const auto config = juce::String (R"({"projectName": "Dusty", "pads": [], "sequences": []})");
        ASSERT_TRUE (LegacyZip().config (config).import (bundle).ok);
        // The bundle is marked as the older format 3 although it needs a reader of 4. The importer
        // numbers segments from 0, and the document's migration renumbers them from 1 when it
        // takes the bundle in.
        EXPECT_EQ (bundle.formatVersion, 3);
        EXPECT_EQ (bundle.minReaderVersion, 4);
        EXPECT_EQ (bundle.engineRate, 0.0);
        EXPECT_FALSE (bundle.embedSettings);
        EXPECT_EQ (bundle.name, "Dusty");
        // The text must match the input character for character, including its spacing.
        EXPECT_EQ (bundle.legacyConfigJson.toString(), config);
    }

    //==============================================================================
    struct SecondGen
    {
        /** Imports `config` with one 100-frame WAV per name in `wavs`. */
        explicit SecondGen (const juce::String& config, std::initializer_list<const char*> wavs = { "Pad-A1.wav" })
        {
            // Only the names in wavs get sound. The default gives it to pad A1 alone, which is
            // enough for tests that look at pad(0).
            LegacyZip zip;
            zip.config (config);
            for (const auto* name : wavs)
                zip.wav (name);
            // gtest's ASSERT macros cannot be used in a constructor, so the result is stored and
            // each test checks it where that matters.
            result = zip.import (bundle, &report);
        }

        // The index counts over all banks, so 0 is A1 and 2 is A3.
        juce::ValueTree pad (int index) const { return importedPad (bundle, index); }
        juce::ValueTree segments() const { return bundle.state.getChildWithName (ids::sequencer).getChildWithName (ids::segments); }

        ProjectBundle bundle;
        juce::StringArray report;
        LoadResult result;
    };

    TEST (LegacyImport2ndGen, WavEntriesMapToPadsByNameAnyCaseAndFolder)
    {
        LegacyZip zip;
        // Letter case and folders do not matter. E1 and A9 lie outside the banks A to D and the
        // pads 1 to 8, and "Pad-A" has no number, so these three are passed over without a report
        // line.
        zip.config (kSecondGen).wav ("pad-a1.WAV", 10).wav ("folder/PAD-D8.wav", 20).wav ("Pad-E1.wav").wav ("Pad-A9.wav").wav ("Pad-A.wav");
        zip.wav ("Pad-A1.wav", 15).wav ("Pad-B2.wav", 40, 2, 22050); // the later A1 wins
        ProjectBundle bundle;
        juce::StringArray report;
        ASSERT_TRUE (zip.import (bundle, &report).ok);
        EXPECT_TRUE (report.isEmpty());

        // Seven entries leave three records: three names fit no pad, and the two for A1 become
        // one.
        ASSERT_EQ (bundle.pads.size(), 3u);
        struct Expected
        {
            int bank, pad, frames;
        };
        // Records come out by bank and then pad, not in zip order: D8 was added before B2 but is
        // last here. A1 has 15 frames from its second entry and not 10 from its first.
        const Expected expected[] { { 0, 0, 15 }, { 1, 1, 40 }, { 3, 7, 20 } };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (bundle.pads[i].bank, expected[i].bank);
            EXPECT_EQ (bundle.pads[i].pad, expected[i].pad);
            EXPECT_EQ (bundle.pads[i].lengthSamples, expected[i].frames);
            EXPECT_EQ (bundle.pads[i].audio->getNumSamples(), expected[i].frames);
            EXPECT_EQ (bundle.pads[i].sourceRate, i == 1 ? 22050.0 : 44100.0);
            // The config has no pad names, so there is none to build a source from.
            EXPECT_TRUE (bundle.pads[i].source.isEmpty());
        }
        EXPECT_EQ (importedPad (bundle, 0)[ids::volume], juce::var (0.75));
        EXPECT_FALSE (importedPad (bundle, 2).hasProperty (ids::volume)); // no audio, no parameters
    }

    // A WAV without an element in the pads list is still a complete pad, since each parameter has
    // a default.
    TEST (LegacyImport2ndGen, APadWithoutItsElementTakesTheDefaults)
    {
        const SecondGen g (kSecondGen);
        ASSERT_TRUE (g.result.ok);
        const auto pad = g.pad (0);
        EXPECT_EQ (static_cast<double> (pad[ids::volume]), 0.75);
        EXPECT_EQ (static_cast<double> (pad[ids::pan]), 0.0);
        EXPECT_EQ (static_cast<double> (pad[ids::startPoint]), 0.0);
        EXPECT_EQ (static_cast<double> (pad[ids::endPoint]), 1.0);
        EXPECT_EQ (static_cast<double> (pad[ids::pitch]), 0.0);
        EXPECT_EQ (static_cast<int> (pad[ids::attackTime]), 0);
        // The longest decay step is the default, not 0.
        EXPECT_EQ (static_cast<int> (pad[ids::decayTime]), 31);
        EXPECT_EQ (static_cast<int> (pad[ids::channelAssignment]), 1);
        EXPECT_EQ (static_cast<int> (pad[ids::mixGroup]), 1);
        // Without a name in the config the property is left out and not set to empty text.
        EXPECT_FALSE (pad.hasProperty (ids::padName));
    }

    // Each case sets one key on the first pad and leaves the others at their defaults, so a wrong
    // value points to the rule for that key.
    TEST (LegacyImport2ndGen, PadValuesAreLimitedAsTheOldMachineMeantThem)
    {
        struct Case
        {
            const char* element;
            juce::Identifier property;
            double expected;
        };
        // start and end are percentages: 25 gives 0.25, and 500 is held at 1. An end of 0 or less
        // means the whole sound, so the pad is not left empty. Channels are kept within 1 to 32,
        // even for the largest int, and a decay step within 0 to 31. Pitch loses its fraction, so
        // 3.7 gives 3. Gain passes through a float, which is why 0.1f is expected and not 0.1.
        const Case cases[] {
            { R"({"decay": 500})", ids::decayTime, 30 },
            { R"({"decay": 0})", ids::decayTime, 0 },
            { R"({"decay": -20})", ids::decayTime, 0 },
            { R"({"decay": 9999})", ids::decayTime, 31 },
            { R"({"channel": 40})", ids::channelAssignment, 32 },
            { R"({"channel": 40})", ids::mixGroup, 32 },
            { R"({"channel": -3})", ids::channelAssignment, 1 },
            { R"({"channel": 2})", ids::mixGroup, 3 },
            { R"({"channel": 2147483647})", ids::channelAssignment, 32 },
            { R"({"end": 0})", ids::endPoint, 1 },
            { R"({"end": -5})", ids::endPoint, 1 },
            { R"({"end": 50})", ids::endPoint, 0.5 },
            { R"({"start": 500})", ids::startPoint, 1 },
            { R"({"start": 25})", ids::startPoint, 0.25 },
            { R"({"gain": 0.1})", ids::volume, (double) 0.1f },
            { R"({"pitch": 3.7})", ids::pitch, 3 },
            { R"({"pan": -0.5})", ids::pan, -0.5 },
        };
        for (const auto& c : cases)
        {
            // The element is spliced in as the only entry of pads, so it belongs to A1, the pad
            // that has the default WAV.
            const SecondGen g (juce::String (R"({"pads": [)") + c.element + R"(], "sequences": []})");
            ASSERT_TRUE (g.result.ok) << c.element;
            EXPECT_EQ (static_cast<double> (g.pad (0)[c.property]), c.expected) << c.element << " " << c.property.toString();
        }

        const SecondGen named (R"({"pads": [{"name": "Kick"}], "sequences": []})");
        EXPECT_EQ (named.pad (0)[ids::padName].toString(), "Kick");
        // The name serves twice, as the pad's property and as the source of its audio record.
        EXPECT_EQ (named.bundle.pads[0].source, "Kick.wav");
    }

    // The import turns the samples themselves around, so the comparison is between two imported
    // buffers and not between flags.
    TEST (LegacyImport2ndGen, AReversedPadPlaysItsSamplesBackwards)
    {
        const SecondGen forward (kSecondGen);
        const SecondGen reversed (R"({"pads": [{"reversed": true}], "sequences": []})");
        const auto& a = *forward.bundle.pads[0].audio;
        const auto& b = *reversed.bundle.pads[0].audio;
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        // The ramp has to rise for the test to mean anything: a constant sound would equal its own
        // reverse.
        EXPECT_GT (a.getSample (0, 99), a.getSample (0, 0)); // a rising ramp
        // With 100 frames, frame 0 of the reversed pad is frame 99 of the other, and frame 99 is
        // frame 0.
        for (int i = 0; i < a.getNumSamples(); ++i)
            EXPECT_EQ (b.getSample (0, i), a.getSample (0, 99 - i));
    }

    TEST (LegacyImport2ndGen, SequencesBecomeSegmentsFromTheSecondElementOn)
    {
        // The only sequence has an event in it, yet gives no segment, because the first element of
        // the list is passed over.
        const SecondGen one (R"({"pads": [], "sequences": [[[{"pad": {"num": 1}}]]]})");
        EXPECT_EQ (one.segments().getNumChildren(), 0);

        // Four elements give three segments, with the second element as segment 0. Its steps are
        // an event on pad 0, an empty step, and two events at once.
        const SecondGen g (R"({"swing": 62, "pads": [], "sequences": [[], [[{"pad": {"num": 0}}], [], [{"pad": {"num": 40}, "gain": 0.3}, {"pad": {"num": 5}}]], "x", []]})");
        ASSERT_EQ (g.segments().getNumChildren(), 3);
        const auto first = g.segments().getChild (0);
        EXPECT_EQ (static_cast<int> (first[ids::index]), 0);
        EXPECT_EQ (static_cast<int> (first[ids::lengthBars]), 2);
        EXPECT_EQ (static_cast<double> (first[ids::swing]), 62.0);
        const auto events = first.getChildWithName (ids::events);
        ASSERT_EQ (events.getNumChildren(), 3);
        struct Expected
        {
            int pad, tick, id;
            double velocity;
        };
        // Pads are numbered from 1, so 5 gives index 4, while 0 and 40 are brought to the nearest
        // ends, 0 and 31. The tick is the step times 40, so both events of step 2 share tick 80.
        // Ids count through the segment, and an event without a gain has full velocity.
        const Expected expected[] { { 0, 0, 1, 1.0 }, { 31, 80, 2, (double) 0.3f }, { 4, 80, 3, 1.0 } };
        for (int i = 0; i < 3; ++i)
        {
            const auto event = events.getChild (i);
            EXPECT_EQ (static_cast<int> (event[ids::eventPad]), expected[i].pad);
            EXPECT_EQ (static_cast<int> (event[ids::tick]), expected[i].tick);
            EXPECT_EQ (static_cast<int> (event[ids::eventId]), expected[i].id);
            EXPECT_EQ (static_cast<double> (event[ids::velocity]), expected[i].velocity);
            EXPECT_EQ (static_cast<int> (event[ids::gateLength]), 0);
        }
        EXPECT_EQ (g.segments().getChild (1).getChildWithName (ids::events).getNumChildren(), 0); // "x": no events, still a segment
    }

    // Songs name sequences from 1 and the stored reference is one less, in line with the second
    // sequence element becoming segment 0.
    TEST (LegacyImport2ndGen, SongStepsSkipWhatNamesNoSequence)
    {
        // The sequences list is empty, so the references are converted without asking whether such
        // a segment exists.
        const SecondGen g (R"({"pads": [], "sequences": [], "songs": [[2, 0, -1, "text", 3], "x", [1]]})");
        const auto songs = g.bundle.state.getChildWithName (ids::songs);
        ASSERT_EQ (songs.getNumChildren(), 3);
        const auto steps = songs.getChild (0).getChildWithName (ids::steps);
        // Only 2 and 3 are kept from the first song. 0, -1 and "text" leave no gap, and the step
        // for 3 gets id 2.
        ASSERT_EQ (steps.getNumChildren(), 2);
        EXPECT_EQ (static_cast<int> (steps.getChild (0)[ids::segmentRef]), 1);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::segmentRef]), 2);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::stepId]), 2);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::repeatCount]), 1);
        // Step ids run on from one song to the next: the first song used 1 and 2, so this one
        // starts at 3.
        EXPECT_EQ (static_cast<int> (songs.getChild (2).getChildWithName (ids::steps).getChild (0)[ids::stepId]), 3);
        // The "x" still takes a place as a song, so the third entry keeps index 2.
        EXPECT_EQ (static_cast<int> (songs.getChild (2)[ids::index]), 2);
    }

    TEST (LegacyImport2ndGen, FiltersAndEffectsAreReportedOnceEach)
    {
        // Three pads have an active filter, but the report gets one line for it, followed by one
        // for the effects.
        const SecondGen g (R"({"pads": [{"fx": 1, "filter": {"bypass": false}}, {"filter": {"bypass": false}}, {"filter": {"bypass": false}, "fx": null}, {"filter": {}}],
                          "sequences": []})");
        EXPECT_EQ (g.report, juce::StringArray ({ "2nd-gen filter settings not imported", "2nd-gen effects not imported" }));

        // A filter object without a bypass key counts as bypassed, so neither pad gives a line.
        const SecondGen quiet (R"({"pads": [{"filter": {}}, {"filter": {"bypass": true}}], "sequences": []})");
        EXPECT_TRUE (quiet.report.isEmpty());
    }

    TEST (LegacyImport2ndGen, TheTreeHasItsChildrenInOrderAndTheMetadata)
    {
        const SecondGen g (R"({"projectName": "Beat", "bpm": 93.5, "pads": [], "sequences": []})");
        const auto& state = g.bundle.state;
        // The order is checked by position, because finding children by name would not notice a
        // change in it.
        ASSERT_EQ (state.getNumChildren(), 4);
        EXPECT_TRUE (state.getChild (0).hasType (ids::metadata));
        EXPECT_TRUE (state.getChild (1).hasType (ids::pads));
        EXPECT_TRUE (state.getChild (2).hasType (ids::sequencer));
        EXPECT_TRUE (state.getChild (3).hasType (ids::songs));
        EXPECT_EQ (state.getChild (0)[ids::name].toString(), "Beat");
        EXPECT_EQ (static_cast<double> (state.getChild (0)[ids::bpm]), 93.5);
        // Only the year is compared, since the test cannot know the exact moment of the import.
        EXPECT_TRUE (state.getChild (0)[ids::createdAt].toString().startsWith (juce::String (juce::Time::getCurrentTime().getYear())));

        const SecondGen unnamed (kSecondGen);
        // The importer knows no file name, so it writes a placeholder. The document is the one
        // that puts the zip's name in its place.
        EXPECT_EQ (unnamed.bundle.state.getChild (0)[ids::name].toString(), "Imported Project");
        EXPECT_EQ (static_cast<double> (unnamed.bundle.state.getChild (0)[ids::bpm]), 90.0);
    }

    TEST (LegacyImportBlocks, DeclaredLengthsAreBoundedAndMemoryFollowsTheSoundPresent)
    {
        // A small file whose pads each declare ten minutes of 8-bit stereo they do not hold,
        // one pad that truly holds more than a load takes and one that holds just enough.
        constexpr int rate = 44100;
        // 600 * 44100 * 2 = 52920000 bytes at 8 bits. As floats that would be about 212 MB for
        // each pad and 1.7 GB for all eight, while 1000 stereo frames are really there.
        constexpr juce::int64 tenMinutesStereo = 600LL * rate * 2;
        LegacyZip zip;
        zip.config (kSecondGen);
        for (int n = 1; n <= 8; ++n)
            zip.add ("Pad-A" + juce::String (n) + ".wav", test::makeLegacyWav (2, 1000, rate, 8, tenMinutesStereo));
        // One second over the limit of 600 s, and this time the sound is truly in the file, so the
        // length itself is the reason for skipping it.
        zip.add ("Pad-B1.wav", test::makeLegacyWav (1, 601 * 8000, 8000, 8));
        // Exactly 600 s is still accepted.
        zip.add ("Pad-B2.wav", test::makeLegacyWav (2, 600 * 8000, 8000, 8));
        const auto bytes = zip.build();
        // The two long WAVs alone hold over 14 MB of samples, so the zip has to compress well to
        // stay under 1 MiB. A small file can thus stand for a lot of memory.
        ASSERT_LT (bytes.getSize(), 1024u * 1024u);

        ProjectBundle bundle;
        juce::StringArray report;
        {
            // The counter lives only as long as these braces, around the import alone. The zip was
            // built before it.
            const test::AllocationCounter counter;
            ASSERT_TRUE (importLegacyProject (bytes, bundle, &report).ok);
            // Ten minutes of 8-bit stereo held as floats, and one entry's bytes beside it.
            EXPECT_LT (counter.peakBytes(), 256LL * 1024 * 1024);
            // The accepted pad takes 600 * 8000 * 2 * 4 = 38.4 MB as floats. Staying under twice
            // that, 76.8 MB, rules out a second full copy of it during the import.
            EXPECT_LT (counter.peakBytes(), 2 * 600LL * 8000 * 2 * static_cast<long long> (sizeof (float)));
        }

        // The lines are expected in pad order, A1 to A8 and then B1, and B2 adds none.
        juce::StringArray expected;
        for (int n = 1; n <= 8; ++n)
            expected.add ("Pad A" + juce::String (n) + " WAV claims more audio than it holds - skipped");
        expected.add ("Pad B1 WAV longer than 600 s - skipped");
        EXPECT_EQ (report, expected);

        // What the project keeps is the one pad whose sound is there, at its own length.
        ASSERT_EQ (bundle.pads.size(), 1u);
        const auto& kept = bundle.pads[0];
        EXPECT_EQ (kept.bank, 1);
        EXPECT_EQ (kept.pad, 1);
        EXPECT_EQ (kept.lengthSamples, 600 * 8000);
        EXPECT_EQ (kept.channels, 2u);
        EXPECT_EQ (kept.sourceRate, 8000.0);
        ASSERT_NE (kept.audio, nullptr);
        // The last frame must hold the end of the ramp, near 0.5, which shows that the sound was
        // decoded to its end and not padded with silence. The tolerance allows for 8-bit samples,
        // whose steps are 1/128, about 0.008.
        EXPECT_NEAR (kept.audio->getSample (0, kept.audio->getNumSamples() - 1), 0.5f, 0.01f);
    }
} // namespace
} // namespace tulo::project
