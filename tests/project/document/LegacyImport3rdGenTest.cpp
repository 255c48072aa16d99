/*
 * Checks how third-generation projects are turned into the current project tree, at two levels.
 * Whole-archive tests build a zip from JSON and WAV entries, import it into a ProjectBundle and
 * read the pads, effect slots and report lines that result. The others call the converters for
 * multi-mode banks, segments, songs and impulse names directly, with parsed JSON and a bare tree.
 * What cannot be carried over is either reported in a fixed order or dropped silently, so both the
 * contents and the emptiness of the report are checked. Many expected numbers are widened from
 * float, because the comparisons are exact and the imported values have float precision.
 */
#include "project/document/LegacyImport3rdGen.h"
#include "LegacyZipSupport.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    using test::importedPad;
    using test::LegacyZip;

    // Malformed text parses to an empty var rather than failing, so a typo in a literal shows up
    // as missing input.
    juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

    /** A third-generation project whose pad A1 is the JSON object `pad` over a 100-frame WAV. */
    struct ThirdGen
    {
        // The text in `pad` is pasted between the brackets of the pads array, so it may hold
        // several objects separated by commas. `rest` follows the array inside uiState and must
        // begin with a comma if it is used.
        explicit ThirdGen (const juce::String& pad, const juce::String& rest = {}, std::initializer_list<const char*> wavs = { "bank-A/pad-1-kick.wav" })
        {
            LegacyZip zip;
            zip.config (R"({"version": "1.0", "uiState": {"pads": [)" + pad + "]" + rest + R"(}, "sequencer": {}})");
            for (const auto* name : wavs)
                zip.wav (name);
            // The import runs during construction, so a test can read the tree and the report
            // straight away. A failed import is kept in `result` and not raised here.
            result = zip.import (bundle, &report);
        }

        juce::ValueTree pad (int index = 0) const { return importedPad (bundle, index); }
        // An index past the end gives an invalid tree, whose properties read as empty, so a
        // missing slot fails a comparison instead of crashing.
        juce::ValueTree slot (int index, int padIndex = 0) const { return pad (padIndex).getChildWithName (ids::effectChain).getChild (index); }
        double param (int index, const char* id, int padIndex = 0) const
        {
            // A parameter that is absent reads as 0.0 and cannot be told apart from a stored zero
            // here; where absence matters the tests ask hasProperty.
            return static_cast<double> (slot (index, padIndex).getChildWithName (ids::effectParams)[juce::Identifier (id)]);
        }

        ProjectBundle bundle;
        juce::StringArray report;
        LoadResult result;
    };

    // The end point decides whether a pad exists: with `end` zero or absent its WAV is ignored and
    // its gain is not applied, though the import as a whole succeeds.
    TEST (LegacyImport3rdGen, APadWithoutAnEndIsNotImported)
    {
        for (const auto* pad : { R"({"end": 0, "gain": 0.2})", R"({"gain": 0.2})" })
        {
            const ThirdGen g (pad);
            ASSERT_TRUE (g.result.ok);
            EXPECT_TRUE (g.bundle.pads.empty()) << pad;
            EXPECT_FALSE (g.pad().hasProperty (ids::volume)) << pad;
        }
        const ThirdGen g (R"({"end": 100})");
        ASSERT_EQ (g.bundle.pads.size(), 1u);
        // The bank folder and the "pad-1-" prefix are stripped from the entry name to give the
        // source, and the extension as well to give the pad name.
        EXPECT_EQ (g.bundle.pads[0].source, "kick.wav");
        EXPECT_EQ (g.pad()[ids::padName].toString(), "kick");
    }

    // Letter case in the folder, prefix and extension does not matter, and a subfolder below the
    // bank is accepted. Entries for an unknown bank, for pad 9 or without a name after the number
    // are passed over with no report line.
    TEST (LegacyImport3rdGen, WavEntriesMapByBankFolderAndPadNumber)
    {
        LegacyZip zip;
        // Nine pads are listed because a bank holds eight: the ninth is the first pad of bank B,
        // which the hat entry needs in order to be imported.
        zip.config (R"({"version": 1, "uiState": {"pads": [{"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}, {"end": 1}]}, "sequencer": {}})");
        zip.wav ("bank-a/Pad-2-kick.WAV", 10).wav ("bank-A/x/pad-2-snare.wav", 20);
        zip.wav ("bank-E/pad-1-x.wav").wav ("bank-A/pad-9-x.wav").wav ("bank-A/pad-1.wav").wav ("bank-B/pad-1-hat.wav", 30);
        ProjectBundle bundle;
        juce::StringArray report;
        ASSERT_TRUE (zip.import (bundle, &report).ok);
        EXPECT_TRUE (report.isEmpty());
        ASSERT_EQ (bundle.pads.size(), 2u);
        EXPECT_EQ (bundle.pads[0].pad, 1);
        // Two entries claim pad 2 of bank A. The later one, 20 frames long, replaces the earlier
        // one of 10 frames, and the pad is listed once.
        EXPECT_EQ (bundle.pads[0].lengthSamples, 20);
        EXPECT_EQ (bundle.pads[0].source, "snare.wav");
        EXPECT_EQ (bundle.pads[1].bank, 1);
        EXPECT_EQ (bundle.pads[1].pad, 0);
    }

    // Each case builds its own project around a 100-frame WAV, so start and end become fractions
    // of 100: a start of 25 gives 0.25.
    TEST (LegacyImport3rdGen, PadParametersConvertAsTheTableSays)
    {
        struct Case
        {
            const char* pad;
            juce::Identifier property;
            juce::var expected;
        };
        // Out-of-range values clamp: an end of 900 gives 1.0 and an audio channel of 40 gives 32.
        // A negative end gives 0.0 but, unlike zero, still imports the pad. The play mode must
        // match "gate" exactly, or the pad becomes a one-shot. An attack of 1 stays 1 and does not
        // collapse to 0, and a missing decay gives 31.
        const Case cases[] {
            { R"({"end": 100, "pitch": 20})", ids::pitch, 16.0 },
            { R"({"end": 100, "pitch": -16})", ids::pitch, -16.0 },
            { R"({"end": 100, "playMode": "gate"})", ids::triggerMode, "gate" },
            { R"({"end": 100, "playMode": "Gate"})", ids::triggerMode, "oneShot" },
            { R"({"end": 100})", ids::triggerMode, "oneShot" },
            { R"({"end": 100, "attack": 501})", ids::attackTime, 31 },
            { R"({"end": 100, "attack": 1})", ids::attackTime, 1 },
            { R"({"end": 100, "attack": 0})", ids::attackTime, 0 },
            { R"({"end": 100, "decay": 500})", ids::decayTime, 30 },
            { R"({"end": 100})", ids::decayTime, 31 },
            { R"({"end": 50, "start": 25})", ids::startPoint, 0.25 },
            { R"({"end": 50})", ids::endPoint, 0.5 },
            { R"({"end": 900})", ids::endPoint, 1.0 },
            { R"({"end": -4})", ids::endPoint, 0.0 },
            { R"({"end": 100, "audioChannel": 40})", ids::mixGroup, 32 },
            { R"({"end": 100, "audioChannel": -1})", ids::channelAssignment, 1 },
            { R"({"end": 100, "gain": 0.6})", ids::volume, (double) 0.6f },
        };
        for (const auto& c : cases)
        {
            const ThirdGen g (c.pad);
            ASSERT_EQ (g.bundle.pads.size(), 1u) << c.pad;
            EXPECT_EQ (g.pad()[c.property], c.expected) << c.pad << " " << c.property.toString();
        }

        // A clamp leaves a report line, while a pitch lying exactly on the limit leaves none.
        EXPECT_EQ (ThirdGen (R"({"end": 100, "pitch": 20})").report, juce::StringArray ({ "Pad pitch 20 clamped to +/-16" }));
        EXPECT_TRUE (ThirdGen (R"({"end": 100, "pitch": -16})").report.isEmpty());
    }

    // Each filter type writes its own group of properties and leaves the others unset. A type with
    // no counterpart is dropped with a report line.
    TEST (LegacyImport3rdGen, FiltersSetTheirOwnPropertiesOrAreReported)
    {
        const ThirdGen lowpass (R"({"end": 100, "filterBypass": false, "filterType": "lowpass", "filterConfigs": {"lowpass": {"frequency": 1200}}})");
        EXPECT_EQ (static_cast<double> (lowpass.pad()[ids::filterCutoff]), 1200.0);
        // The lowpass config gives no resonance, so this is the default.
        EXPECT_EQ (static_cast<double> (lowpass.pad()[ids::filterResonance]), (double) 3.2f);
        EXPECT_FALSE (static_cast<bool> (lowpass.pad()[ids::ssm2044Bypass]));

        const ThirdGen s950 (R"({"end": 100, "filterBypass": false, "filterType": "s950", "filterFreq": 900})");
        EXPECT_FALSE (static_cast<bool> (s950.pad()[ids::chebyshevBypass]));
        // The s950 filter has no free cutoff here: its frequency of 900 is turned into a preset
        // number.
        EXPECT_EQ (static_cast<int> (s950.pad()[ids::chebyshevPreset]), 1);
        EXPECT_FALSE (s950.pad().hasProperty (ids::filterCutoff));
        EXPECT_FALSE (s950.pad().hasProperty (ids::ssm2044Bypass));
        EXPECT_TRUE (s950.report.isEmpty());

        const ThirdGen highpass (R"({"end": 100, "filterBypass": false, "filterType": "highpass"})");
        EXPECT_EQ (highpass.report, juce::StringArray ({ "Filter 'highpass' has no native equivalent - dropped" }));
        EXPECT_FALSE (highpass.pad().hasProperty (ids::filterCutoff));

        // With filterBypass left out the filter counts as bypassed, so nothing audible is lost and
        // nothing is reported.
        const ThirdGen bypassed (R"({"end": 100, "filterType": "highpass"})");
        EXPECT_TRUE (bypassed.report.isEmpty());
    }

    // Matching ignores case and a trailing .wav. An empty name, a bare extension or a longer
    // phrase that is no exact name falls back to 0.
    TEST (LegacyImport3rdGen, ImpulseNamesFindTheirReverb)
    {
        struct Case
        {
            const char* name;
            int expected;
        };
        for (const auto& c : { Case { "milan opera.wav", 7 }, Case { "Drum", 1 }, Case { "Cathedral", 2 }, Case { "", 0 },
                               Case { "RADIO", 17 }, Case { ".wav", 0 }, Case { "My Small Room Take", 0 } })
            EXPECT_EQ (impulseIndexForName (c.name), c.expected) << c.name;
    }

    // Six enabled effects make seven slots, because the bitcrusher is split into bit reduction and
    // sample rate reduction. The remaining assertions address slots by their position in this
    // chain.
    TEST (LegacyImport3rdGen, EffectSlotsTakeTheCatalogueKeysAndParameterIds)
    {
        const ThirdGen g (R"({"end": 100, "reverbEnabled": true, "reverbImpulse": "Drum", "eqEnabled": true, "eqBands": [1.0, 10, 0, -1, 0.5, 1, 1, 1, 2],
                          "overdriveEnabled": true, "overdriveDrive": 0.4, "bitcrusherEnabled": true, "bitcrusherBits": 8, "bitcrusherNormFreq": 222,
                          "haasEnabled": true, "haasWet": 0.5, "haasWidth": 1.5, "stutterEnabled": true, "stutterMix": 0.25, "stutterRepeatCount": 6})");
        const auto chain = g.pad().getChildWithName (ids::effectChain);
        ASSERT_EQ (chain.getNumChildren(), 7);
        const char* keys[] { "reverb", "graphicEq", "saturation", "bitCrush", "sampleRateReduce", "stereoWidth", "stutter" };
        for (int i = 0; i < 7; ++i)
        {
            EXPECT_EQ (g.slot (i)[ids::effectType].toString(), keys[i]);
            EXPECT_EQ (static_cast<int> (g.slot (i)[ids::slotIndex]), i);
            // Instance ids count from 1, while slot indexes count from 0.
            EXPECT_EQ (static_cast<juce::int64> (g.slot (i)[ids::effectInstanceId]), i + 1);
            EXPECT_FALSE (static_cast<bool> (g.slot (i)[ids::bypass]));
        }
        // No wet level was given, so the default of 0.35 is scaled to percent; the product is
        // taken in float to match exactly.
        EXPECT_EQ (g.param (0, "wet"), (double) (0.35f * 100.0f));
        EXPECT_EQ (g.param (0, "dry"), 100.0);
        EXPECT_EQ (g.param (0, "ir"), 1.0);
        // Band gains are linear and become decibels limited to 15 either way: 1.0 gives 0, 10
        // would be 20 dB and gives 15, 0.5 gives about -6.02. Zero and negative gains have no
        // logarithm and take the lower limit.
        const double bands[] { 0, 15, -15, -15, (double) (20.0f * std::log10 (0.5f)), 0, 0, 0 };
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR (g.param (1, ("band" + juce::String (k + 1)).toRawUTF8()), bands[k], 1e-6) << k;
        // The ninth value in eqBands is ignored.
        EXPECT_FALSE (g.slot (1).getChildWithName (ids::effectParams).hasProperty ("band9"));
        EXPECT_EQ (g.param (2, "drive"), (double) 0.4f);
        EXPECT_EQ (g.param (3, "bits"), 8.0);
        EXPECT_EQ (g.param (4, "downsample"), 4.0);
        // The mix of the haas and stutter effects lands on the slot itself as wetDry, not among
        // its parameters.
        EXPECT_EQ (static_cast<double> (g.slot (5)[ids::wetDry]), 0.5);
        EXPECT_EQ (g.param (5, "width"), 1.5);
        EXPECT_EQ (static_cast<double> (g.slot (6)[ids::wetDry]), 0.25);
        EXPECT_EQ (g.param (6, "repeats"), 6.0);
        // The JSON holds no slice value, so 3 is a default.
        EXPECT_EQ (g.param (6, "slice"), 3.0);
        // Lines follow the order of the slots, and they appear because the effect is enabled, even
        // though the JSON carries no algorithm index or probability.
        EXPECT_EQ (g.report, juce::StringArray ({ "Overdrive algorithm index dropped", "Haas approximated as stereo width", "Stutter probability dropped" }));

        // The reduction factor grows as the frequency falls: 999 gives 1, 333 gives 3, and both 1
        // and 0 end at the ceiling of 64, so zero causes no division trouble.
        for (const auto& [frequency, downsample] : { std::pair { 1, 64.0 }, std::pair { 999, 1.0 }, std::pair { 0, 64.0 }, std::pair { 333, 3.0 } })
        {
            const ThirdGen d (R"({"end": 100, "bitcrusherEnabled": true, "bitcrusherNormFreq": )" + juce::String (frequency) + "}");
            // With the bitcrusher alone, slot 0 is the bit reduction and slot 1 the rate
            // reduction.
            EXPECT_EQ (d.param (1, "downsample"), downsample) << frequency;
        }

        const ThirdGen plain (R"({"end": 100, "eqEnabled": true, "eqBands": "none"})");
        EXPECT_EQ (plain.slot (0).getChildWithName (ids::effectParams).getNumProperties(), 0); // the slot stays, without bands
        // With no effect enabled the pad gets no chain node at all, not an empty one.
        EXPECT_FALSE (ThirdGen (R"({"end": 100})").pad().getChildWithName (ids::effectChain).isValid());
    }

    TEST (LegacyImport3rdGen, InstanceIdsRunAcrossPads)
    {
        // The first argument closes one pad object and opens another, so it describes two pads,
        // and each needs its own WAV to be imported.
        const ThirdGen g (R"({"end": 100, "reverbEnabled": true, "stutterEnabled": true}, {"end": 100, "haasEnabled": true})", {},
                          { "bank-A/pad-1-a.wav", "bank-A/pad-2-b.wav" });
        EXPECT_EQ (g.slot (0)[ids::effectType].toString(), "reverb");
        EXPECT_EQ (g.slot (1)[ids::effectType].toString(), "stutter");
        EXPECT_EQ (static_cast<int> (g.slot (1)[ids::slotIndex]), 1);
        // The first pad used ids 1 and 2, so the second pad continues at 3, whereas its slot index
        // starts again at 0.
        EXPECT_EQ (static_cast<juce::int64> (g.slot (0, 1)[ids::effectInstanceId]), 3);
        EXPECT_EQ (static_cast<int> (g.slot (0, 1)[ids::slotIndex]), 0);
    }

    // Builds the pad tree by hand and gives one pad values that differ from the defaults, so that
    // copied properties can be recognised in the eight instances.
    TEST (LegacyImport3rdGen, MultiModeBanksCopyTheirSourcePad)
    {
        auto pads = makeImportPadsTree();
        auto source = importPadNode (pads, 1, 7);
        source.setProperty (ids::volume, 0.5, nullptr).setProperty (ids::pitch, 3.0, nullptr).setProperty (ids::channelAssignment, 5, nullptr);
        // Pad 9 resolves to source 7, the last of its bank. An entry without a type becomes pitch
        // mode. The entries for bank 4 and without a bank change none of the banks checked below.
        importMultiMode3rdGen (json (R"({"banks": [{"bank": 1, "pad": 9, "type": "chop"}, {"bank": 0, "type": "level"}, {"bank": 2},
                                              {"bank": 4}, {"pad": 1}]})"),
                               pads);

        const auto chop = pads.getChild (1).getChildWithName (ids::multiMode);
        EXPECT_EQ (static_cast<int> (chop[ids::multiActiveMode]), 3);
        EXPECT_EQ (static_cast<int> (chop[ids::multiSourcePad]), 7);
        ASSERT_EQ (chop.getNumChildren(), 8);
        // Chop divides the sound into eight equal parts: instance 2 runs from 0.25 to 0.375.
        // Eighths are exact in binary, so plain equality holds. Volume, pitch and channel come
        // from the source pad.
        for (int e = 0; e < 8; ++e)
        {
            const auto instance = chop.getChild (e);
            EXPECT_EQ (static_cast<double> (instance[ids::startPoint]), e * 0.125);
            EXPECT_EQ (static_cast<double> (instance[ids::endPoint]), (e + 1) * 0.125);
            EXPECT_EQ (static_cast<double> (instance[ids::volume]), 0.5);
            EXPECT_EQ (static_cast<double> (instance[ids::pitch]), 3.0);
            EXPECT_EQ (static_cast<int> (instance[ids::channelAssignment]), 5);
            EXPECT_EQ (instance[ids::audioMode].toString(), "stereo");
            EXPECT_EQ (instance[ids::triggerMode].toString(), "oneShot");
        }

        const auto level = pads.getChild (0).getChildWithName (ids::multiMode);
        EXPECT_EQ (static_cast<int> (level[ids::multiActiveMode]), 2);
        EXPECT_EQ (static_cast<double> (level.getChild (0)[ids::volume]), (double) 0.1f);
        // Levels rise evenly from 0.1 to 1.0. The expression is spelled out in float, as a plain
        // 1.0 could differ in the last bit.
        EXPECT_EQ (static_cast<double> (level.getChild (7)[ids::volume]), (double) (7.0f * 0.9f / 7.0f + 0.1f));
        EXPECT_EQ (static_cast<int> (level.getChild (0)[ids::channelAssignment]), 1); // the source's default: its slot + 1

        const auto pitch = pads.getChild (2).getChildWithName (ids::multiMode);
        // Eight pitches spread evenly over -16 to 16 and rounded to whole steps: instance 1 is -16
        // + 32 / 7 = -11.43, which gives -11.
        const double pitches[] { -16, -11, -7, -2, 2, 7, 11, 16 };
        for (int e = 0; e < 8; ++e)
            EXPECT_EQ (static_cast<double> (pitch.getChild (e)[ids::pitch]), pitches[e]);
        EXPECT_FALSE (pads.getChild (3).getChildWithName (ids::multiMode).isValid());
    }

    // Releases are not events of their own: a note looks for a later release of the same pad, and
    // the distance becomes its gate length.
    TEST (LegacyImport3rdGen, NotesTakeTheirGateFromTheNextReleaseOfTheirPad)
    {
        juce::ValueTree sequencer (ids::sequencer);
        const auto hits = importSegments3rdGen (json (R"([{"lengthBars": 4, "events": [
        {"padIndex": 1, "time": 4}, {"padIndex": 1, "time": 10, "isRelease": true},
        {"padIndex": 2, "time": 20}, {"padIndex": 2, "time": 8, "isRelease": true},
        {"padIndex": 3, "time": 5}, {"padIndex": 4, "time": 9, "isRelease": true},
        {"padIndex": 5, "time": 1}, {"padIndex": 5, "time": 2}, {"padIndex": 5, "time": 6, "isRelease": true},
        {"padIndex": 40, "time": 2147483000, "velocity": 0.5}]}, {}])"),
                                                sequencer,
                                                55,
                                                {},
                                                [] (int)
                                                { return 0; });
        EXPECT_EQ (hits, 0);
        const auto segments = sequencer.getChildWithName (ids::segments);
        ASSERT_EQ (segments.getNumChildren(), 2);
        // The first segment states its length, while the empty second one still becomes a segment,
        // with a default of 2 bars.
        EXPECT_EQ (static_cast<int> (segments.getChild (0)[ids::lengthBars]), 4);
        EXPECT_EQ (static_cast<int> (segments.getChild (1)[ids::lengthBars]), 2);
        EXPECT_EQ (static_cast<double> (segments.getChild (0)[ids::swing]), 55.0);
        const auto events = segments.getChild (0).getChildWithName (ids::events);
        ASSERT_EQ (events.getNumChildren(), 6);
        struct Expected
        {
            int pad, tick, gate;
        };
        // One time unit is 40 ticks. Pad 1 starts at 4 x 40 = 160 and is held for (10 - 4) x 40 =
        // 240. The release of pad 2 comes before its note, and pad 3 has none, so both gates are
        // 0. The lone release of pad 4 adds nothing. Both notes of pad 5 end at the same release,
        // giving 200 and 160. The last time would overflow an int once multiplied, so the tick
        // stops at the largest value.
        const Expected expected[] { { 1, 160, 240 }, { 2, 800, 0 }, { 3, 200, 0 }, { 5, 40, 200 }, { 5, 80, 160 }, { 40, std::numeric_limits<int>::max(), 0 } };
        for (int i = 0; i < 6; ++i)
        {
            const auto event = events.getChild (i);
            EXPECT_EQ (static_cast<int> (event[ids::eventPad]), expected[i].pad) << i;
            EXPECT_EQ (static_cast<int> (event[ids::tick]), expected[i].tick) << i;
            EXPECT_EQ (static_cast<int> (event[ids::gateLength]), expected[i].gate) << i;
            EXPECT_EQ (static_cast<int> (event[ids::eventId]), i + 1);
        }
        EXPECT_EQ (static_cast<double> (events.getChild (5)[ids::velocity]), 0.5);
    }

    // A multi-mode hit is stored relative to its pad, so the pad's own gain, pitch and length in
    // frames must be supplied; the callback gives the length, with 0 for a pad that has no audio.
    TEST (LegacyImport3rdGen, MultiModeHitsBecomeEventOverrides)
    {
        juce::ValueTree sequencer (ids::sequencer);
        const auto pads = json (R"([{"gain": 0.6, "pitch": 2}, {"gain": 0.6}])");
        const auto hits = importSegments3rdGen (json (R"([{"events": [
        {"padIndex": 0, "multiMode": {"gain": 0.3, "pitch": 7, "startPoint": 50, "endPoint": 400}},
        {"padIndex": 1, "multiMode": {"gain": 0.3, "startPoint": 50}},
        {"padIndex": 0, "velocity": 0.7, "multiMode": {}}]}])"),
                                                sequencer,
                                                50,
                                                pads,
                                                [] (int pad)
                                                { return pad == 0 ? 200 : 0; });
        // An empty multiMode object still counts as a hit, which makes three.
        EXPECT_EQ (hits, 3);
        const auto events = sequencer.getChildWithName (ids::segments).getChild (0).getChildWithName (ids::events);
        const auto first = events.getChild (0);
        // Gain becomes a ratio, 0.3 / 0.6 = 0.5, and pitch a difference, 7 - 2 = 5. Points are
        // divided by 200 frames: 50 gives 0.25, while 400 would give 2 and is limited to 1.0.
        EXPECT_EQ (static_cast<double> (first[ids::velocity]), (double) 0.5f);
        EXPECT_EQ (static_cast<double> (first[ids::pitchOffset]), 5.0);
        EXPECT_EQ (static_cast<double> (first[ids::startOverride]), 0.25);
        EXPECT_EQ (static_cast<double> (first[ids::endOverride]), 1.0);
        const auto unimported = events.getChild (1);
        EXPECT_EQ (static_cast<double> (unimported[ids::velocity]), (double) 0.5f);
        // A length of 0 frames allows no division, so no start override is written. The hit names
        // no pitch, so there is no offset either, but the gain ratio still applies.
        EXPECT_FALSE (unimported.hasProperty (ids::startOverride));
        EXPECT_FALSE (unimported.hasProperty (ids::pitchOffset));
        EXPECT_EQ (static_cast<double> (events.getChild (2)[ids::velocity]), (double) 0.7f);
    }

    // Steps are keyed by number and stored in any order. Of the six entries in the first song, "1"
    // and "2" survive; the zero, the null, the text value and the key "04" give no step.
    TEST (LegacyImport3rdGen, SongStepsRunInStepOrder)
    {
        juce::ValueTree songs (ids::songs);
        importSongs3rdGen (json (R"({"3": {"songSteps": {"2": 3, "1": 1, "10": 0, "04": 5, "5": null, "6": "x"}, "stepRepeats": {"1": 0, "2": 4}},
                                "x": {"songSteps": {"1": 2}}})"),
                           songs,
                           2);
        EXPECT_EQ (static_cast<int> (songs[ids::activeSong]), 2);
        ASSERT_EQ (songs.getNumChildren(), 2);
        EXPECT_EQ (static_cast<int> (songs.getChild (0)[ids::index]), 3);
        const auto steps = songs.getChild (0).getChildWithName (ids::steps);
        ASSERT_EQ (steps.getNumChildren(), 2);
        // Segment numbers in the JSON count from 1, so step "1" naming segment 1 refers to index
        // 0, and step "2" naming 3 refers to index 2.
        EXPECT_EQ (static_cast<int> (steps.getChild (0)[ids::segmentRef]), 0);
        // A repeat count of 0 is raised to 1, so the step still plays.
        EXPECT_EQ (static_cast<int> (steps.getChild (0)[ids::repeatCount]), 1);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::segmentRef]), 2);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::repeatCount]), 4);
        EXPECT_EQ (static_cast<int> (steps.getChild (0)[ids::stepId]), 1);
        EXPECT_EQ (static_cast<int> (steps.getChild (1)[ids::stepId]), 2);
        // A song key that is not a number gives index 0, and the song is kept.
        EXPECT_EQ (static_cast<int> (songs.getChild (1)[ids::index]), 0);
        // Step ids run on across songs: the first song used 1 and 2.
        EXPECT_EQ (static_cast<int> (songs.getChild (1).getChildWithName (ids::steps).getChild (0)[ids::stepId]), 3);
    }

    TEST (LegacyImport3rdGen, TheWholeProjectReadsItsTransportAndReportsInOrder)
    {
        LegacyZip zip;
        zip.config (R"({"version": 2, "sequencer": {"segments": [{"events": [{"padIndex": 0, "multiMode": {}}]}], "songs": {"0": {}}},
                   "uiState": {"uiInteraction": {"projectName": "Tape"}, "transport": {"bpm": 101, "swing": 58}, "core": {"currSeg": -2, "currSong": 3},
                               "pads": [{"end": 100, "pitch": -30, "filterBypass": false, "filterType": "comb", "overdriveEnabled": true}],
                               "multiMode": {"banks": [{"bank": 0, "type": "pitch"}]}}})");
        // The entry name is well formed but its eight bytes are no WAV. That costs the project one
        // pad and a report line, not the import.
        zip.add ("bank-A/pad-2-broken.wav", juce::MemoryBlock ("RIFFnope", 8)).wav ("bank-A/pad-1-a.wav");
        ProjectBundle bundle;
        juce::StringArray report;
        ASSERT_TRUE (zip.import (bundle, &report).ok);
        // The report follows the order of the work: audio entries first, then pad values, filter
        // and effects, and the count of multi-mode hits at the end.
        EXPECT_EQ (report, juce::StringArray ({ "Pad A2 WAV undecodable - skipped", "Pad pitch -30 clamped to +/-16",
                                                "Filter 'comb' has no native equivalent - dropped", "Overdrive algorithm index dropped",
                                                "1 multi-mode hits mapped" }));
        const auto metadata = bundle.state.getChildWithName (ids::metadata);
        EXPECT_EQ (metadata[ids::name].toString(), "Tape");
        EXPECT_EQ (static_cast<double> (metadata[ids::bpm]), 101.0);
        const auto sequencer = bundle.state.getChildWithName (ids::sequencer);
        // A negative current segment is raised to 0, while the current song is taken over as 3
        // although the project holds just song 0.
        EXPECT_EQ (static_cast<int> (sequencer[ids::activeSegment]), 0);
        EXPECT_EQ (static_cast<int> (sequencer[ids::ppqResolution]), 960);
        // The segment has no swing of its own and receives the one from the transport.
        EXPECT_EQ (static_cast<double> (sequencer.getChildWithName (ids::segments).getChild (0)[ids::swing]), 58.0);
        EXPECT_EQ (static_cast<int> (bundle.state.getChildWithName (ids::songs)[ids::activeSong]), 3);
        EXPECT_TRUE (bundle.state.getChildWithName (ids::pads).getChild (0).getChildWithName (ids::multiMode).isValid());
        // The bundle reports generation 3 even though the JSON says version 2.
        EXPECT_EQ (bundle.formatVersion, 3);
    }
} // namespace
} // namespace tulo::project
