/*
 * Checks how a SavedSearch turns into JSON text and back, and how it becomes a Query. A search is
 * either a filter or a match, and the two kinds share one struct but write separate sets of keys.
 * The read tests feed hand-written text to readSavedSearch and expect either a value or an empty
 * optional. The write tests look at the keys and then read the text back, using the comparison
 * helpers for one kind's fields at a time.
 */
#include "library/SavedSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tulo::library;
using SortField = LibraryStore::Query::SortField;

namespace
{
SavedSearch fullFilter()
{
    SavedSearch filter;
    // Quotes and a backslash need escaping in JSON, so the round trip covers that too.
    filter.search = "dusty \"kick\" \\ 100%";
    filter.bpmMin = 87.125;
    // The sum is 0.30000000000000004 as a double, more digits than the writer keeps, which is why
    // reals are compared with a tolerance.
    filter.bpmMax = 0.1 + 0.2;
    filter.keyPc = 11;
    filter.keyMode = 1;
    filter.durMin = 0.000123456789012345;
    filter.durMax = 12345.5;
    filter.favoritesOnly = true;
    filter.sortField = SortField::Duration;
    filter.sortDesc = true;
    return filter;
}

SavedSearch fullMatch()
{
    SavedSearch match;
    match.kind = SavedSearch::Kind::Match;
    match.seedId = 1234567890123;
    match.preset = MatchPreset::KeyCompatible;
    match.strictKey = true;
    match.includeLoops = true;
    // Close to the lowest 64-bit value, where a double can no longer hold each integer: the 7
    // would be lost if the hash were written as a real.
    match.seedHash = std::numeric_limits<int64_t>::min() + 7;
    return match;
}

/** The JSON writer keeps about 15 significant digits of a real. */
void expectSameReal (const std::optional<double>& a, const std::optional<double>& b)
{
    ASSERT_EQ (a.has_value(), b.has_value());
    if (a.has_value())
    {
        // The tolerance scales with the value: about 1.2e-10 for 12345.5, and far less for the
        // tiny durMin. A fixed one would be too loose for small values.
        EXPECT_NEAR (*a, *b, std::abs (*b) * 1.0e-14);
    }
}

void expectSameFilter (const SavedSearch& a, const SavedSearch& b)
{
    EXPECT_EQ (a.kind, b.kind);
    EXPECT_EQ (a.search, b.search);
    expectSameReal (a.bpmMin, b.bpmMin);
    expectSameReal (a.bpmMax, b.bpmMax);
    EXPECT_EQ (a.keyPc, b.keyPc);
    EXPECT_EQ (a.keyMode, b.keyMode);
    expectSameReal (a.durMin, b.durMin);
    expectSameReal (a.durMax, b.durMax);
    EXPECT_EQ (a.favoritesOnly, b.favoritesOnly);
    EXPECT_EQ (a.sortField, b.sortField);
    EXPECT_EQ (a.sortDesc, b.sortDesc);
}

void expectSameMatch (const SavedSearch& a, const SavedSearch& b)
{
    EXPECT_EQ (a.kind, b.kind);
    EXPECT_EQ (a.seedId, b.seedId);
    EXPECT_EQ (a.preset, b.preset);
    EXPECT_EQ (a.strictKey, b.strictKey);
    EXPECT_EQ (a.includeLoops, b.includeLoops);
    EXPECT_EQ (a.seedHash, b.seedHash);
}

juce::StringArray keysOf (const juce::String& json)
{
    juce::StringArray keys;
    // Has to outlive the loop, as it holds the reference that keeps the object alive. Text that
    // does not parse to an object gives no keys.
    const auto parsed = juce::JSON::parse (json);
    if (auto* object = parsed.getDynamicObject())
        for (const auto& property : object->getProperties())
            keys.add (property.name.toString());
    return keys;
}
} // namespace

TEST (SavedSearchRead, ForeignOrMalformedTextIsAbsent)
{
    // Reading needs an object with version 1 and a kind in exact lower case; a match also needs
    // both seedId and preset. Sort fields run from 0 to 4 and presets from 0 to 2. The large
    // numbers would pass if they were cut to 32 bits before the check: 4294967296 would become
    // sort field 0, 4294967298 preset 2 and 4294967297 version 1.
    for (const juce::String text : {
             "",
             "   \n",
             "[1, 2]",
             "42",
             "\"filter\"",
             "{",
             "{\"kind\":\"filter\"}",
             "{\"v\":2,\"kind\":\"filter\"}",
             "{\"v\":1}",
             "{\"v\":1,\"kind\":\"Filter\"}",
             "{\"v\":1,\"kind\":\"MATCH\"}",
             "{\"v\":1,\"kind\":\"filter\",\"sortField\":5}",
             "{\"v\":1,\"kind\":\"filter\",\"sortField\":-1}",
             "{\"v\":1,\"kind\":\"filter\",\"sortField\":4294967296}",
             "{\"v\":1,\"kind\":\"filter\",\"sortField\":1e300}",
             "{\"v\":1,\"kind\":\"match\",\"seedId\":3}",
             "{\"v\":1,\"kind\":\"match\",\"preset\":0}",
             "{\"v\":1,\"kind\":\"match\",\"seedId\":3,\"preset\":3}",
             "{\"v\":1,\"kind\":\"match\",\"seedId\":3,\"preset\":-1}",
             "{\"v\":1,\"kind\":\"match\",\"seedId\":3,\"preset\":4294967298}",
             "{\"v\":4294967297,\"kind\":\"filter\"}",
         })
        EXPECT_FALSE (readSavedSearch (text).has_value()) << text;
}

TEST (SavedSearchRead, MissingKeysReadTheirDefaults)
{
    const auto filter = readSavedSearch ("{\"v\":1,\"kind\":\"filter\"}");
    ASSERT_TRUE (filter.has_value());
    expectSameFilter (*filter, SavedSearch {});
    EXPECT_EQ (filter->seedId, -1);
    EXPECT_EQ (filter->preset, MatchPreset::SimilarSounds);

    const auto sortedByDuration = readSavedSearch ("{\"v\":1,\"kind\":\"filter\",\"sortField\":4}");
    ASSERT_TRUE (sortedByDuration.has_value());
    EXPECT_EQ (sortedByDuration->sortField, SortField::Duration);

    // The search key belongs to the other kind, so a match ignores it and keeps its empty default.
    const auto match = readSavedSearch ("{\"v\":1,\"kind\":\"match\",\"seedId\":3,\"preset\":0,\"search\":\"x\"}");
    ASSERT_TRUE (match.has_value());
    EXPECT_EQ (match->kind, SavedSearch::Kind::Match);
    EXPECT_EQ (match->seedId, 3);
    EXPECT_EQ (match->preset, MatchPreset::MatchingDrums);
    EXPECT_FALSE (match->strictKey);
    EXPECT_FALSE (match->includeLoops);
    EXPECT_FALSE (match->seedHash.has_value());
    EXPECT_TRUE (match->search.isEmpty());
}

TEST (SavedSearchRead, PresentKeysConvertAsTheValueModelDoes)
{
    // A key that is present is converted and not treated as missing: null becomes 0.0, the text 7
    // becomes the number 7, 1 counts as true and the text no as false.
    const auto filter = readSavedSearch ("{\"v\":1,\"kind\":\"filter\",\"bpmMin\":null,\"keyPc\":\"7\",\"fav\":1,\"sortDesc\":\"no\"}");
    ASSERT_TRUE (filter.has_value());
    EXPECT_EQ (filter->bpmMin, std::optional<double> (0.0));
    EXPECT_EQ (filter->keyPc, std::optional<int> (7));
    EXPECT_TRUE (filter->favoritesOnly);
    EXPECT_FALSE (filter->sortDesc);
}

TEST (SavedSearchRead, NumbersBeyondTheirFieldSaturateOrReadAbsent)
{
    // Integers are clamped to the range of their field, so 1e300 becomes the largest int. Reals
    // have no such clamp: 1e400 is beyond a double and, like the text inf, reads as absent, while
    // 1e308 still fits and is kept.
    const auto filter = readSavedSearch (
        "{\"v\":1,\"kind\":\"filter\",\"keyPc\":1e300,\"keyMode\":-9223372036854775807,"
        "\"bpmMin\":1e400,\"bpmMax\":-1e400,\"durMin\":\"inf\",\"durMax\":1e308}");
    ASSERT_TRUE (filter.has_value());
    EXPECT_EQ (filter->keyPc, std::optional<int> (std::numeric_limits<int>::max()));
    EXPECT_EQ (filter->keyMode, std::optional<int> (std::numeric_limits<int>::min()));
    EXPECT_FALSE (filter->bpmMin.has_value());
    EXPECT_FALSE (filter->bpmMax.has_value());
    EXPECT_FALSE (filter->durMin.has_value());
    EXPECT_EQ (filter->durMax, std::optional<double> (1e308));

    struct Case
    {
        const char* seedId;
        const char* seedHash;
        int64_t expectedId;
        std::optional<int64_t> expectedHash;
    };
    constexpr auto max = std::numeric_limits<int64_t>::max();
    constexpr auto min = std::numeric_limits<int64_t>::min();
    // A seedId beyond 64 bits is clamped, but a seedHash beyond them is absent, since a clamped
    // hash would be a different hash. The limits themselves are accepted and one step past either
    // is not. Hash text may have leading spaces, a plus sign or trailing letters, so "  -42abc"
    // gives -42, and a plain JSON number works as well.
    for (const auto& c : { Case { "1e300", "\"9223372036854775807\"", max, max },
                           Case { "-1e300", "\"-9223372036854775808\"", min, min },
                           Case { "2", "\"9223372036854775808\"", 2, std::nullopt },
                           Case { "2", "\"-9223372036854775809\"", 2, std::nullopt },
                           Case { "2", "\"123456789012345678901234567890\"", 2, std::nullopt },
                           Case { "2", "\"  -42abc\"", 2, -42 },
                           Case { "2", "\"+17\"", 2, 17 },
                           Case { "2", "-5", 2, -5 } })
    {
        const auto text = juce::String ("{\"v\":1,\"kind\":\"match\",\"preset\":2,\"seedId\":") + c.seedId
                          + ",\"seedHash\":" + c.seedHash + "}";
        const auto match = readSavedSearch (text);
        ASSERT_TRUE (match.has_value()) << text;
        EXPECT_EQ (match->seedId, c.expectedId) << text;
        EXPECT_EQ (match->seedHash, c.expectedHash) << text;
    }
}

TEST (SavedSearchRead, HostileTextIsAbsentWithoutACrash)
{
    const auto depth = 100000;
    // A parser that calls itself for each bracket could run out of stack at this depth, so such
    // text has to be turned away before or during parsing.
    const auto nested = juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    EXPECT_FALSE (readSavedSearch (nested).has_value());

    // Version and kind are valid here, so the rejection comes from the nesting under a key that
    // the reader does not otherwise use.
    const auto nestedInObject = "{\"v\":1,\"kind\":\"filter\",\"x\":" + nested + "}";
    EXPECT_FALSE (readSavedSearch (nestedInObject).has_value());

    // Four hundred digits exceed the range of a double, about 1.8e308. Unlike 1e300 for the same
    // key, which is clamped, this makes the whole text absent.
    const auto longNumber = juce::String::repeatedString ("9", 400);
    EXPECT_FALSE (readSavedSearch (longNumber).has_value());
    EXPECT_FALSE (readSavedSearch ("{\"v\":1,\"kind\":\"filter\",\"keyPc\":" + longNumber + "}").has_value());
    EXPECT_FALSE (readSavedSearch ("{\"v\":1,\"kind\":\"filter\",\"keyPc\":-").has_value());
}

TEST (SavedSearchWrite, EachKindWritesOnlyItsOwnKeysAfterVersionAndKind)
{
    auto match = fullMatch();
    // Filter fields are set on a match, and further down match fields on a filter, to show that
    // the kind alone decides which keys are written.
    match.search = "ignored";
    match.bpmMin = 90.0;
    match.bpmMax = 100.0;
    match.keyPc = 2;
    EXPECT_EQ (keysOf (writeSavedSearch (match)), juce::StringArray ({ "v", "kind", "seedId", "preset", "strictKey", "includeLoops", "seedHash" }));

    auto filter = fullFilter();
    filter.seedId = 9;
    filter.seedHash = 5;
    filter.strictKey = true;
    EXPECT_EQ (keysOf (writeSavedSearch (filter)),
               juce::StringArray ({ "v", "kind", "search", "bpmMin", "bpmMax", "keyPc", "keyMode", "durMin", "durMax", "fav", "sortField", "sortDesc" }));

    // Empty optionals leave no key, while the search text, the favourite flag and the two sort
    // keys are written even at their defaults.
    const auto bare = writeSavedSearch (SavedSearch {});
    EXPECT_EQ (keysOf (bare), juce::StringArray ({ "v", "kind", "search", "fav", "sortField", "sortDesc" }));
    EXPECT_TRUE (bare.startsWith ("{\"v\": 1, \"kind\": \"filter\"") || bare.startsWith ("{\"v\":1,\"kind\":\"filter\"")) << bare;
    EXPECT_FALSE (bare.containsChar ('\n'));
}

TEST (SavedSearchWrite, ANegativeHashIsDecimalTextWithItsSign)
{
    auto match = fullMatch();
    // Has 19 digits, more than a double or the JSON writer's reals can keep, so the test looks for
    // the quotes around it as well.
    match.seedHash = -1234567890123456789;
    const auto json = writeSavedSearch (match);
    EXPECT_TRUE (json.contains ("\"-1234567890123456789\"")) << json;
    const auto read = readSavedSearch (json);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->seedHash, match.seedHash);

    match.seedHash.reset();
    EXPECT_FALSE (keysOf (writeSavedSearch (match)).contains ("seedHash"));
}

TEST (SavedSearchWrite, WrittenSearchesReadBackInEveryFieldOfTheirKind)
{
    const auto filter = fullFilter();
    const auto readFilter = readSavedSearch (writeSavedSearch (filter));
    ASSERT_TRUE (readFilter.has_value());
    expectSameFilter (*readFilter, filter);
    // A filter carries no match keys, so those fields must come back at their defaults.
    expectSameMatch (*readFilter, SavedSearch {});

    const auto match = fullMatch();
    const auto readMatch = readSavedSearch (writeSavedSearch (match));
    ASSERT_TRUE (readMatch.has_value());
    expectSameMatch (*readMatch, match);
    auto defaultMatch = SavedSearch {};
    // The comparison includes the kind, so the otherwise default search has to be a match as well.
    defaultMatch.kind = SavedSearch::Kind::Match;
    expectSameFilter (*readMatch, defaultMatch);

    for (const auto preset : { MatchPreset::MatchingDrums, MatchPreset::KeyCompatible, MatchPreset::SimilarSounds })
    {
        auto each = fullMatch();
        each.preset = preset;
        each.seedHash = std::numeric_limits<int64_t>::max();
        const auto read = readSavedSearch (writeSavedSearch (each));
        ASSERT_TRUE (read.has_value());
        expectSameMatch (*read, each);
    }
}

TEST (SavedSearchWrite, ANonFiniteBoundIsLeftOut)
{
    auto filter = fullFilter();
    // JSON has no notation for infinity or NaN. Leaving the key out makes the bound read as
    // absent, and the finite bpmMax beside it must survive.
    filter.bpmMin = std::numeric_limits<double>::infinity();
    filter.durMax = std::numeric_limits<double>::quiet_NaN();
    const auto read = readSavedSearch (writeSavedSearch (filter));
    ASSERT_TRUE (read.has_value());
    EXPECT_FALSE (read->bpmMin.has_value());
    EXPECT_FALSE (read->durMax.has_value());
    expectSameReal (read->bpmMax, filter.bpmMax);
}

TEST (SavedSearchQuery, CopiesTheTenFilterFieldsAndDefaultsTheRest)
{
    auto filter = fullFilter();
    filter.seedId = 3;
    const auto query = toQuery (filter);
    // No text lies between the two structs, so the reals are compared exactly here.
    EXPECT_EQ (query.search, filter.search);
    EXPECT_EQ (query.bpmMin, filter.bpmMin);
    EXPECT_EQ (query.bpmMax, filter.bpmMax);
    EXPECT_EQ (query.keyPc, filter.keyPc);
    EXPECT_EQ (query.keyMode, filter.keyMode);
    EXPECT_EQ (query.durMin, filter.durMin);
    EXPECT_EQ (query.durMax, filter.durMax);
    EXPECT_EQ (query.favoritesOnly, filter.favoritesOnly);
    EXPECT_EQ (query.sortField, filter.sortField);
    EXPECT_EQ (query.sortDesc, filter.sortDesc);

    // A saved search has no folder, class, keyword or collection, so these must not narrow the
    // query; a limit of 0 lists everything.
    EXPECT_FALSE (query.collectionId.has_value());
    EXPECT_FALSE (query.folderPrefix.has_value());
    EXPECT_FALSE (query.folderExact.has_value());
    EXPECT_TRUE (query.classes.empty());
    EXPECT_TRUE (query.keywords.empty());
    EXPECT_TRUE (query.keywordClass.isEmpty());
    EXPECT_FALSE (query.tonalOnly);
    EXPECT_EQ (query.limit, 0);
}

TEST (SavedSearchQuery, OptionalHelpersSetAndReadOnlyPresentKeys)
{
    juce::DynamicObject object;
    writeOptionalInt (object, "a", std::nullopt);
    writeOptionalDouble (object, "b", std::nullopt);
    // An absent value must write no key at all. Writing null would not do, because a present null
    // reads back as 0.0.
    EXPECT_EQ (object.getProperties().size(), 0);
    EXPECT_FALSE (readOptionalInt (object, "a").has_value());
    EXPECT_FALSE (readOptionalDouble (object, "b").has_value());

    writeOptionalInt (object, "a", -3);
    writeOptionalDouble (object, "b", 2.5);
    EXPECT_EQ (readOptionalInt (object, "a"), std::optional<int> (-3));
    EXPECT_EQ (readOptionalDouble (object, "b"), std::optional<double> (2.5));
    // Reading converts to the type asked for, so the 2.5 stored under b comes out as 2.
    EXPECT_EQ (readOptionalInt (object, "b"), std::optional<int> (2));
}
