/*
 * Turns a sample project into project.json text, often alters that text or its JSON tree, and
 * reads it back through readProjectJson. A fault in the document as a whole gives a message and
 * leaves the caller's bundle untouched, a fault in one pad's record marks or drops that pad, and a
 * value of the wrong type or range falls back to a default. Refusals are tried on sentinelBundle()
 * and closed with expectSentinel(), so a bundle filled halfway would show. The last two tests call
 * the edit-layer and value readers directly.
 */
#include "project/format/ProjectManifest.h"
#include "project/format/StateTreeJson.h"

#include <gtest/gtest.h>

using namespace tulo::project;
using Key = tulo::RenderVariantKey;

namespace
{
// The accepted form of a receipt hash is 32 lowercase hex digits; the pad record test below shows
// that capitals, 31 digits and 33 digits are refused.
const juce::String hashA = "0123456789abcdef0123456789abcdef";
const juce::String hashB = "fedcba9876543210fedcba9876543210";

// Two pads at opposite ends: an edited stock sample with receipt and base, and a live-sampled pad
// with little more than its position. modifiedAt is left empty on purpose of the round trip, where
// the writer fills it from createdAt.
ProjectBundle sampleBundle()
{
    ProjectBundle bundle;
    bundle.appName = "daw-Tulo";
    bundle.appVersion = "3.0.0";
    bundle.appBuild = "abc123";
    bundle.name = "Beat";
    bundle.createdAt = "2026-12-27T00:00:00.000+01:00";
    bundle.embedSettings = true;
    bundle.engineRate = 26040.0;
    bundle.state = juce::ValueTree ("projectState");
    bundle.state.appendChild (juce::ValueTree ("metadata"), nullptr);

    PadAudioRecord kick;
    kick.bank = 0;
    kick.pad = 0;
    kick.engineRate = 26040.0;
    kick.sourceRate = 44100.0;
    kick.channels = 2;
    // More than 4294967296, so a length squeezed through 32 bits on either side would come back as
    // another number.
    kick.lengthSamples = 5000000000;
    // The leading zeros matter: the manifest holds eight hex digits, "00c0ffee", not "c0ffee".
    kick.crc32 = 0x00c0ffee;
    kick.gainShift = 2;
    kick.source = "stock:kick.wav";
    // Two NoMakeup layers follow the gain because they are stored differently: the first folds
    // into the gain's record, the second needs a record of its own. The two stretches cover both
    // algorithms, one with a cycle length and mono, one with neither.
    kick.edits.layers = { Key::Normalize {}, Key::Reverse {}, Key::InputGain { 6 }, Key::NoMakeup {}, Key::NoMakeup {},
                          Key::TimeStretch { 1500, true, 25, true, true }, Key::TimeStretch { 800, false, 0, false, false },
                          Key::Truncate { 10, 20 }, Key::Trim { 30, 40 }, Key::Chop { 3, 50, 60 }, Key::Resample { 2 } };
    kick.receipt = Receipt { hashA, 12345 };
    BaseAudioRecord base;
    base.sourceRate = 44100.0;
    base.lengthSamples = 900;
    // Above 2147483647, so reading the checksum as a signed 32-bit number would fail.
    base.crc32 = 0xdeadbeef;
    base.gainShift = 1;
    base.layers = { Key::Normalize {} };
    base.receipt = Receipt { hashB, 77 };
    kick.base = std::move (base);
    bundle.pads.push_back (std::move (kick));

    PadAudioRecord live;
    // Bank and pad count from zero here but not in file names: 3 and 7 become bank-D/pad-8.wav.
    live.bank = 3;
    live.pad = 7;
    live.liveSampled = true;
    bundle.pads.push_back (std::move (live));
    return bundle;
}

// Returns the object inside the tree, not a copy, because a juce::var shares its DynamicObject by
// reference count. A property set through it therefore appears when the same json is written as
// text. The pads array must not be empty.
juce::DynamicObject& firstPad (juce::var& json) { return *json["pads"][0].getDynamicObject(); }

/** The sample bundle's manifest, changed by `edit` before it becomes text. */
template <typename Edit>
juce::String editedManifest (Edit&& edit)
{
    // The edit sees a JSON tree, so it can put in types and values that a ProjectBundle could not
    // hold, such as a version given as a string. The text is written in the multi-line layout,
    // which the string replacements further down rely on.
    auto json = writeProjectJson (sampleBundle());
    edit (json);
    return writeJsonText (json, true);
}

/** A bundle that a failed read must leave exactly as it was. */
ProjectBundle sentinelBundle()
{
    // Each value differs from what the sample manifest would bring: "keep" against "Beat", version
    // 3 against 4, 48000 against 26040, one pad against two. A read that assigned fields before it
    // failed would change at least one of them.
    ProjectBundle bundle;
    bundle.name = "keep";
    bundle.formatVersion = 3;
    bundle.engineRate = 48000.0;
    bundle.state = juce::ValueTree ("projectState");
    bundle.pads.emplace_back();
    return bundle;
}

void expectSentinel (const ProjectBundle& bundle)
{
    EXPECT_EQ (bundle.name, "keep");
    EXPECT_EQ (bundle.formatVersion, 3);
    EXPECT_EQ (bundle.engineRate, 48000.0);
    EXPECT_TRUE (bundle.state.hasType ("projectState"));
    EXPECT_EQ (bundle.pads.size(), 1u);
    // A successful read stores its source text here, so it has to stay empty after a refusal.
    EXPECT_TRUE (bundle.manifestText.isEmpty());
}

// nested (3) gives "[[[]]]", well-formed JSON whose depth is exactly the argument.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
} // namespace

// The fields are compared one by one for readable failures; the second write at the end then
// catches a difference in anything the manifest holds that was not compared.
TEST (ProjectManifest, RoundTripKeepsEveryFieldAndTheBytes)
{
    const auto text = projectJsonText (sampleBundle());
    ProjectBundle read;
    ASSERT_TRUE (readProjectJson (text, read).ok);

    EXPECT_EQ (read.appBuild, "abc123");
    EXPECT_EQ (read.modifiedAt, read.createdAt); // written from createdAt when empty
    EXPECT_TRUE (read.embedSettings);
    EXPECT_EQ (read.engineRate, 26040.0);
    EXPECT_EQ (read.manifestText, text);
    ASSERT_EQ (read.pads.size(), 2u);

    const auto& kick = read.pads[0];
    // Kept in a variable because original refers into its pad list; a reference into the temporary
    // bundle would dangle after the statement.
    const auto written = sampleBundle();
    const auto& original = written.pads[0];
    EXPECT_FALSE (kick.audioInvalid) << kick.audioProblem;
    EXPECT_EQ (kick.lengthSamples, 5000000000);
    EXPECT_EQ (kick.crc32, 0x00c0ffeeu);
    EXPECT_EQ (kick.channels, 2u);
    EXPECT_EQ (kick.edits.layers, original.edits.layers);
    EXPECT_EQ (kick.receipt, original.receipt);
    ASSERT_TRUE (kick.base.has_value());
    EXPECT_EQ (kick.base->crc32, 0xdeadbeefu);
    EXPECT_EQ (kick.base->receipt, original.base->receipt);
    // Bank 0 and pad 0 give A:1, then each layer adds one token in order. The stretch of 1500 with
    // a cycle of 25 and mono becomes ts:1500-v-c25-m, while the one of 800 without them is just
    // ts:800-c. The base has its own layer list, so its key ends after #norm.
    EXPECT_EQ (kick.renderKey(), "tulo:A:1#norm#rev#ig6#nomk#nomk#ts:1500-v-c25-m#ts:800-c#trunc:10-20#trim:30-40#chop3:50-60#rs2");
    EXPECT_EQ (kick.baseRenderKey(), "tulo:A:1#norm");
    EXPECT_TRUE (read.pads[1].liveSampled);
    EXPECT_FALSE (read.pads[1].base.has_value());

    EXPECT_EQ (projectJsonText (read), text);
}

// Checks the raw text, since comparing parsed trees would not show a change in key order,
// indentation or number format.
TEST (ProjectManifest, WritesTheKeysInFileOrder)
{
    const auto text = projectJsonText (sampleBundle());
    EXPECT_TRUE (text.startsWith ("{\n  \"format\": \"tulo-project\",\n  \"formatVersion\": 4,\n  \"minReaderVersion\": 4,\n  \"app\": {\n"
                                  "    \"name\": \"daw-Tulo\",\n    \"version\": \"3.0.0\",\n    \"build\": \"abc123\"\n  },\n"))
        << text;
    // The audio path comes from bank and pad. Whole rates keep their ".0" while counts are written
    // without one, and the checksum is a string of hex digits.
    EXPECT_TRUE (text.contains ("\"engineRate\": 26040.0,\n  \"pads\": [\n    {\n      \"bank\": 0,\n      \"pad\": 0,\n"
                                "      \"audio\": \"bank-A/pad-1.wav\",\n      \"engineRate\": 26040.0,\n      \"sourceRate\": 44100.0,\n"
                                "      \"bitDepth\": 24,\n      \"channels\": 2,\n      \"lengthSamples\": 5000000000,\n"
                                "      \"crc32\": \"00c0ffee\",\n      \"gainShift\": 2,\n      \"isProcessed\": true,\n"
                                "      \"edits\": {\n        \"source\": \"stock:kick.wav\",\n        \"liveSampled\": false,\n"));
    // The gain token and the no-make-up token behind it are one record; the second stands alone.
    EXPECT_TRUE (text.contains ("\"k\": \"ig\",\n            \"db\": 6,\n            \"nomk\": true\n          },\n"
                                "          {\n            \"k\": \"nomk\"\n          },"));
    // A stretch without a cycle length writes null, which keeps it apart from one whose length is
    // 0.
    EXPECT_TRUE (text.contains ("\"k\": \"ts\",\n            \"permille\": 800,\n            \"algo\": \"c\",\n"
                                "            \"cycleMs\": null,\n"));
    // The base shares the pad's path with ".base" put before the extension, so it too follows from
    // bank and pad alone.
    EXPECT_TRUE (text.contains ("\"receipt\": {\n        \"hash\": \"0123456789abcdef0123456789abcdef\",\n        \"bytes\": 12345\n      },\n"
                                "      \"base\": {\n        \"audio\": \"bank-A/pad-1.base.wav\",\n"));
    EXPECT_TRUE (text.contains ("\"audio\": \"bank-D/pad-8.wav\""));

    // A default bundle can be written, but its state comes out as null, which the reader refuses
    // in the next test. The text ends at the brace, with no line break after it.
    ProjectBundle empty;
    EXPECT_TRUE (projectJsonText (empty).endsWith ("\"pads\": [],\n  \"state\": null\n}"));
}

TEST (ProjectManifest, WholeDocumentFaultsFailAndLeaveTheBundleAlone)
{
    struct Case
    {
        juce::String text;
        juce::String message;
    };

    // The expected messages also fix which faults share one. The format tag is matched exactly, so
    // a capital T counts as missing. A missing minReaderVersion, a formatVersion of 0 and a
    // formatVersion given as the string "4" all report that there is no formatVersion. The later
    // rows are raw text, because these faults lie in nesting and number spelling; there
    // -9223372036854775808 counts as out of range too.
    const Case cases[] = {
        { "", "project.json: not a JSON object" },
        { "[1, 2]", "project.json: not a JSON object" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("format", "Tulo-project"); }),
          "project.json: not a Tulo project (format tag missing)" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->removeProperty ("format"); }),
          "project.json: not a Tulo project (format tag missing)" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->removeProperty ("minReaderVersion"); }),
          "Bad project.json\nno formatVersion" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("formatVersion", 0); }),
          "Bad project.json\nno formatVersion" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("formatVersion", "4"); }),
          "Bad project.json\nno formatVersion" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("minReaderVersion", 5); }),
          "Saved by newer Tulo\nneeds v5, reads v4" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("state", juce::var()); }),
          "project.json: `state` is missing or malformed" },
        { editedManifest ([] (juce::var& j)
                          { j.getDynamicObject()->setProperty ("state", 3); }),
          "project.json: `state` is missing or malformed" },
        { nested (100000), "project.json: nested deeper than 512 levels" },
        { "{\"format\": 123456789012345678901234567890}", "project.json: an integer is beyond the 64-bit range" },
        { "{\"a\": -9223372036854775808}", "project.json: an integer is beyond the 64-bit range" },
        { "{\"a\": 1e9999999999}", "project.json: a number's exponent is out of range" },
        { "{\"a\": -", "project.json: a number has no digits" },
        { "{\"a\": - ]", "project.json: a number has no digits" },
    };

    for (const auto& c : cases)
    {
        // A fresh bundle for each row, so damage done by one case is not blamed on the next.
        auto bundle = sentinelBundle();
        const auto result = readProjectJson (c.text, bundle);
        // The nested case alone is 200000 characters long, so the failure output is cut.
        EXPECT_FALSE (result.ok) << c.text.substring (0, 200);
        EXPECT_EQ (result.message, c.message) << c.text.substring (0, 200);
        expectSentinel (bundle);
    }

    auto bundle = sentinelBundle();
    // A bare word where a value belongs is a syntax error on the first line. Only the prefix and
    // position are fixed by the test.
    const auto syntax = readProjectJson ("{\"format\": tulo}", bundle);
    EXPECT_FALSE (syntax.ok);
    EXPECT_TRUE (syntax.message.startsWith ("project.json: 1:")) << syntax.message; // the parser's own words follow
    expectSentinel (bundle);
}

// The gate is minReaderVersion, not formatVersion. The edited manifest claims version 9 but still
// asks for a reader of version 4, so it opens and keeps the 9; the table above shows a
// minReaderVersion of 5 being refused.
TEST (ProjectManifest, VersionsPastThisWriterReadWhileTheReaderGateAllows)
{
    ProjectBundle bundle;
    const auto result = readProjectJson (editedManifest ([] (juce::var& j)
                                                         { j.getDynamicObject()->setProperty ("formatVersion", 9); }),
                                         bundle);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (bundle.formatVersion, 9);

    const auto otherRoot = editedManifest ([] (juce::var& j)
                                           { j.getDynamicObject()->setProperty ("state", encodeTreeToJson (juce::ValueTree ("other"))); });
    EXPECT_TRUE (readProjectJson (otherRoot, bundle).ok); // the project reader refuses it, not this one
}

TEST (ProjectManifest, HostileTextGetsAMessageOrTheLenientDefault)
{
    const auto valid = projectJsonText (sampleBundle());

    // Cut at every point: each prefix must fail with a message or read, never crash.
    for (int length = 0; length < valid.length(); ++length)
    {
        // Made anew for each prefix, since a prefix that does read may overwrite it.
        auto bundle = sentinelBundle();
        const auto result = readProjectJson (valid.substring (0, length), bundle);
        if (! result.ok)
        {
            EXPECT_TRUE (result.message.isNotEmpty());
            expectSentinel (bundle);
        }
    }

    // The first text is 601 levels deep: one object and 600 arrays. The second opens one array and
    // then two levels 300 times, also 601, and closes none. The third never has more than one
    // bracket open by a plain count, as "[-]]" closes one too many, so what makes it bad is its
    // form and not its depth.
    for (const auto& text : { juce::String ("{\"a\":") + nested (600), juce::String ("[") + juce::String::repeatedString ("{\"a\":[", 300),
                              juce::String ("[-]]") + juce::String::repeatedString (",[[-]]", 2000) })
    {
        auto bundle = sentinelBundle();
        EXPECT_FALSE (readProjectJson (text, bundle).ok);
        expectSentinel (bundle);
    }

    // Brackets inside strings of either quote are no nesting, and an escaped quote ends none.
    const auto inStrings = editedManifest ([] (juce::var& j)
                                           { j.getDynamicObject()->setProperty ("name", juce::String::repeatedString ("[{\\\"'", 5000)); });
    // The name holds 10000 opening brackets, far over the limit of 512. In the text its backslash
    // and its double quote are each escaped, so they must be read as two pairs; a scan that lost
    // step would end the string early and count the brackets.
    ProjectBundle quoted;
    EXPECT_TRUE (readProjectJson (inStrings, quoted).ok);
    ProjectBundle singleQuoted;
    // The parser takes strings in single quotes, so the depth check has to know them as well, or
    // these 2000 brackets would be refused.
    EXPECT_TRUE (readProjectJson (valid.replace ("\"name\": \"Beat\"", "\"name\": '" + juce::String::repeatedString ("[", 2000) + "'"), singleQuoted).ok);
    EXPECT_EQ (singleQuoted.name, juce::String::repeatedString ("[", 2000));

    // Numbers the readers cannot hold take their fallbacks.
    ProjectBundle huge;
    // The pattern runs on into the "pads" key because pad records have an engineRate too; only the
    // project's own is followed by that key. 1e400 overflows a double to infinity, and the rate
    // falls back to 0.
    ASSERT_TRUE (readProjectJson (valid.replace ("\"engineRate\": 26040.0,\n  \"pads\"", "\"engineRate\": 1e400,\n  \"pads\""), huge).ok);
    EXPECT_EQ (huge.engineRate, 0.0);

    ProjectBundle deepEnough;
    // The root object is one level and the arrays add 510, which makes 511 and stays within the
    // limit of 512. A name that is an array does not fail the document either.
    const auto depth512 = editedManifest ([] (juce::var&) {}).replace ("\"name\": \"Beat\"", "\"name\": " + nested (510));
    EXPECT_TRUE (readProjectJson (depth512, deepEnough).ok);
}

// Each edit touches only the first of the two pads, and readWith expects the read as a whole to
// succeed each time.
TEST (ProjectManifest, PadRecordsAreCheckedOneByOne)
{
    auto readWith = [] (auto&& edit)
    {
        ProjectBundle bundle;
        const auto result = readProjectJson (editedManifest ([&] (juce::var& json)
                                                             { edit (firstPad (json)); }),
                                             bundle);
        EXPECT_TRUE (result.ok) << result.message;
        return bundle;
    };

    // A record whose position is out of range or absent has no pad to belong to, so it is dropped
    // and one of two remains. Bank 4 is the first value past the last bank, D.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("bank", 4); })
                   .pads.size(),
               1u);
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("pad", -1); })
                   .pads.size(),
               1u);
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.removeProperty ("bank"); })
                   .pads.size(),
               1u);

    // The path in the manifest is compared with the one that bank and pad give. On a mismatch the
    // record stays in the list with its audio marked invalid and the reason kept.
    const auto wrongPath = readWith ([] (auto& pad)
                                     { pad.setProperty ("audio", "bank-A/pad-2.wav"); });
    EXPECT_TRUE (wrongPath.pads[0].audioInvalid);
    EXPECT_EQ (wrongPath.pads[0].audioProblem, "manifest audio path 'bank-A/pad-2.wav' is not the canonical 'bank-A/pad-1.wav'");

    // With two faults in one record only the bit depth is reported, so that check comes before the
    // path.
    const auto depthAndPath = readWith ([] (auto& pad)
                                        {
        pad.setProperty ("bitDepth", 16);
        pad.setProperty ("audio", "../x.wav"); });
    EXPECT_TRUE (depthAndPath.pads[0].audioInvalid);
    EXPECT_EQ (depthAndPath.pads[0].audioProblem, "manifest bitDepth is not 24");
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("bitDepth", "24"); })
                   .pads[0]
                   .audioProblem,
               "manifest bitDepth is not 24");

    // The three hashes are wrong in one way each: capital letters, 31 digits, 33 digits. The
    // receipt is left unset, so no later step can look up a malformed hash.
    for (const auto* hash : { "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0" })
    {
        const auto bad = readWith ([hash] (auto& pad)
                                   { pad.setProperty ("receipt", writeReceipt ({ hash, 5 })); });
        EXPECT_TRUE (bad.pads[0].audioInvalid) << hash;
        EXPECT_EQ (bad.pads[0].audioProblem, "bad receipt") << hash;
        EXPECT_FALSE (bad.pads[0].receipt.has_value());
    }
    // A receipt key that holds null is a bad receipt, not the same as having none.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("receipt", juce::var()); })
                   .pads[0]
                   .audioProblem,
               "bad receipt");

    // A fault in the base's receipt stays with the base: the edited pad itself can still play.
    const auto badBaseReceipt = readWith ([] (auto& pad)
                                          { pad.getProperty ("base").getDynamicObject()->setProperty ("receipt", 7); });
    EXPECT_FALSE (badBaseReceipt.pads[0].audioInvalid);
    EXPECT_TRUE (badBaseReceipt.pads[0].base->audioInvalid);
    EXPECT_EQ (badBaseReceipt.pads[0].base->audioProblem, "bad receipt");

    // A wrong path costs the base its whole record, unlike the pad's own wrong path, which only
    // marks the audio.
    const auto movedBase = readWith ([] (auto& pad)
                                     { pad.getProperty ("base").getDynamicObject()->setProperty ("audio", "bank-A/pad-2.base.wav"); });
    EXPECT_FALSE (movedBase.pads[0].base.has_value());
    EXPECT_FALSE (movedBase.pads[0].audioInvalid);

    // The shift is clamped to 0 to 60 instead of refused: 99 becomes 60, and -3 below becomes 0.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("gainShift", 99); })
                   .pads[0]
                   .gainShift,
               60);
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("gainShift", -3); })
                   .pads[0]
                   .gainShift,
               0);
    // Checksums are read in either letter case, in contrast to receipt hashes.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("crc32", "00C0FFEE"); })
                   .pads[0]
                   .crc32,
               0x00c0ffeeu);
    // 1e20 is past the 64-bit limit of about 9.22e18, so the length becomes 0, not the nearest
    // limit.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("lengthSamples", 1e20); })
                   .pads[0]
                   .lengthSamples,
               0);
    // Fractions are cut off, not rounded.
    EXPECT_EQ (readWith ([] (auto& pad)
                         { pad.setProperty ("channels", 2.9); })
                   .pads[0]
                   .channels,
               2u);
    // The flag contradicts the pad's edit layers here, and the reader does not count that as an
    // audio fault.
    EXPECT_FALSE (readWith ([] (auto& pad)
                            { pad.setProperty ("isProcessed", false); })
                      .pads[0]
                      .audioInvalid);
}

TEST (ProjectManifest, EditLayerRecordsReadLeniently)
{
    // Eight records become seven layers: the unknown kind and the bare 5 are skipped, and the gain
    // with "nomk" opens into two layers.
    const auto layers = readEditLayers (juce::JSON::parse (R"([
        {"k": "ig", "db": -3, "nomk": true},
        {"k": "nomk"},
        {"k": "ts"},
        {"k": "ts", "permille": 2000, "algo": "v", "cycleMs": 12.9, "mono": 1},
        {"k": "unknown"},
        5,
        {"k": "chop"},
        {"k": "rs", "gen": "3"}
    ])"));

    // Absent values take defaults: a stretch of 1000 with algorithm c and no cycle, and chop index
    // 1 with both ends 0. Of the values present, 12.9 is cut to 12, a mono of 1 counts as true,
    // and the string "3" is no number, so the generation is 0.
    const std::vector<EditLayer> expected = { Key::InputGain { -3 }, Key::NoMakeup {}, Key::NoMakeup {},
                                              Key::TimeStretch { 1000, false, 0, false, false },
                                              Key::TimeStretch { 2000, true, 12, true, true },
                                              Key::Chop { 1, 0, 0 }, Key::Resample { 0 } };
    EXPECT_EQ (layers, expected);

    // Back to records: the gain keeps its no-make-up, the second one is its own record.
    const auto text = writeJsonText (writeEditLayers (layers), false);
    // The text is not the input again: defaults are now spelled out and the skipped records are
    // gone.
    EXPECT_EQ (text, R"([{"k":"ig","db":-3,"nomk":true},{"k":"nomk"},{"k":"ts","permille":1000,"algo":"c","cycleMs":null,"mono":false},)"
                     R"({"k":"ts","permille":2000,"algo":"v","cycleMs":12,"mono":true},{"k":"chop","i":1,"s":0,"e":0},{"k":"rs","gen":0}])");
    // Anything but an array gives an empty list.
    EXPECT_TRUE (readEditLayers (juce::var (3)).empty());
}

TEST (ProjectManifest, LenientReadersNeverFail)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and, below, text that looks like a number both yield the caller's fallback.
    EXPECT_EQ (readJsonDouble (juce::var (nan), 7.0), 7.0);
    EXPECT_EQ (readJsonDouble (juce::var ("1.5"), 7.0), 7.0);
    EXPECT_EQ (readJsonDouble (juce::var (static_cast<juce::int64> (1) << 40), 0.0), 1099511627776.0);
    // Cuts toward zero; rounding down would give -3.
    EXPECT_EQ (readJsonInt64 (juce::var (-2.9)), -2);
    // Larger than the 64-bit maximum of about 9.22e18. The range has to be checked before the
    // cast, which C++ leaves undefined for such a value.
    EXPECT_EQ (readJsonInt64 (juce::var (9.3e18)), 0);
    // 2 to the power of 40 does not fit an int. A plain cast would keep the low 32 bits, which are
    // 0, so the 9 shows that the range was checked.
    EXPECT_EQ (readJsonInt (juce::var (static_cast<juce::int64> (1) << 40), 9), 9);
    // The fraction is cut before the range counts, so this is still the smallest int. The expected
    // value is a subtraction because 2147483648 itself is no int literal.
    EXPECT_EQ (readJsonInt (juce::var (-2147483648.5), 9), -2147483647 - 1);
    EXPECT_EQ (readJsonInt (juce::var (2147483648.0), 9), 9);
    // A bool does not pass as the number 1, although numbers do pass as bools below.
    EXPECT_EQ (readJsonInt (juce::var (true), 9), 9);
    // For a bool, any number other than zero is true, and NaN is not equal to zero. Strings are
    // false whatever they say.
    EXPECT_TRUE (readJsonBool (juce::var (nan)));
    EXPECT_TRUE (readJsonBool (juce::var (2)));
    EXPECT_FALSE (readJsonBool (juce::var ("true")));
}
