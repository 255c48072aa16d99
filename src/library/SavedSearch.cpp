/*
 * Turns a `SavedSearch` into one line of JSON and back, and a filter search into a library query.
 * The writer puts down the version and kind, then the fields of that kind. The reader checks the
 * text's limits before parsing, then the version and the kind, and refuses the whole text when one
 * of these fails. Numbers pass through the saturating helpers before they are narrowed, so an
 * enum's range is tested on a well-defined int.
 */
#include "library/SavedSearch.h"

#include "project/format/JsonTextGuard.h"

#include <cmath>
#include <limits>

namespace tulo::library
{
namespace
{
    // The reader accepts this number alone, so raising it makes it refuse all text saved before.
    constexpr int formatVersion = 1;

    namespace Keys
    {
        // These strings are the stored format: if one changes, the reader no longer finds that
        // field in text already saved.
        const juce::Identifier version ("v");
        const juce::Identifier kind ("kind");
        const juce::Identifier search ("search");
        const juce::Identifier bpmMin ("bpmMin");
        const juce::Identifier bpmMax ("bpmMax");
        const juce::Identifier keyPc ("keyPc");
        const juce::Identifier keyMode ("keyMode");
        const juce::Identifier durMin ("durMin");
        const juce::Identifier durMax ("durMax");
        const juce::Identifier favoritesOnly ("fav");
        const juce::Identifier sortField ("sortField");
        const juce::Identifier sortDesc ("sortDesc");
        const juce::Identifier seedId ("seedId");
        const juce::Identifier preset ("preset");
        const juce::Identifier strictKey ("strictKey");
        const juce::Identifier includeLoops ("includeLoops");
        const juce::Identifier seedHash ("seedHash");
    } // namespace Keys

    const juce::String filterKind ("filter");
    const juce::String matchKind ("match");

    // The value model's own casts of a double or a 64-bit integer to a narrower type are
    // undefined out of range, so every number is saturated here first.
    template <typename Int>
    Int saturate (double value)
    {
        // NaN compares false with both limits, so without this test it would reach the cast.
        if (std::isnan (value))
            return 0;
        // The limits as doubles: the upper one rounds up to a power of two, itself out of range.
        constexpr auto lowest = static_cast<double> (std::numeric_limits<Int>::min());
        // Negating the minimum gives exactly the maximum plus one: 2147483648 for int, 2^63 for a
        // 64-bit integer. Hence the `>=` below.
        constexpr auto beyondMax = -lowest;
        if (value <= lowest)
            return std::numeric_limits<Int>::min();
        if (value >= beyondMax)
            return std::numeric_limits<Int>::max();
        // The cast drops the fraction: 4.9 gives 4 and -0.5 gives 0.
        return static_cast<Int> (value);
    }

    int64_t toInt64 (const juce::var& value)
    {
        // Integers must not pass through a double, which is exact only up to 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        if (value.isInt() || value.isInt64())
            return static_cast<juce::int64> (value);
        return saturate<int64_t> (static_cast<double> (value));
    }

    int toInt (const juce::var& value)
    {
        // Clamped while still 64 bits wide: 3000000000 becomes 2147483647, where a plain narrowing
        // would wrap to a negative number.
        if (value.isInt() || value.isInt64())
            return static_cast<int> (juce::jlimit<int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                            static_cast<juce::int64> (value)));
        return saturate<int> (static_cast<double> (value));
    }

    /** Leading blanks, an optional sign and the digits up to the first other character;
        empty when the digits are beyond the 64-bit range. */
    std::optional<int64_t> parseDecimalInt64 (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;
        const auto negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;

        // The negative side reaches one further, to 2^63, which fits the unsigned magnitude but
        // not an `int64_t`.
        const auto limit = negative ? static_cast<uint64_t> (std::numeric_limits<int64_t>::max()) + 1u
                                    : static_cast<uint64_t> (std::numeric_limits<int64_t>::max());
        uint64_t magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = static_cast<uint64_t> (*p - '0');
            // Tested before multiplying, so the magnitude never passes the limit. For a positive
            // number at 922337203685477580, a next digit of 7 gives (limit - 7) / 10 =
            // 922337203685477580 and is taken; an 8 gives 922337203685477579 and is refused.
            if (magnitude > (limit - digit) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + digit;
        }

        // The minimum is returned by name because its magnitude, 2^63, has no positive `int64_t`
        // to negate.
        if (negative)
            return magnitude == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t> (magnitude);
        return static_cast<int64_t> (magnitude);
    }

    bool readBool (const juce::DynamicObject& object, const juce::Identifier& key)
    {
        // A missing key reads false, which is also the default of the flags in `SavedSearch`.
        return object.hasProperty (key) && static_cast<bool> (object.getProperty (key));
    }
} // namespace

std::optional<int> readOptionalInt (const juce::DynamicObject& object, const juce::Identifier& key)
{
    // Asked first because a missing property would convert to 0, and a stored 0 must stay distinct
    // from no value.
    if (! object.hasProperty (key))
        return std::nullopt;
    return toInt (object.getProperty (key));
}

std::optional<double> readOptionalDouble (const juce::DynamicObject& object, const juce::Identifier& key)
{
    if (! object.hasProperty (key))
        return std::nullopt;
    const auto value = static_cast<double> (object.getProperty (key));
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

void writeOptionalInt (juce::DynamicObject& object, const juce::Identifier& key, std::optional<int> value)
{
    if (value.has_value())
        object.setProperty (key, *value);
}

void writeOptionalDouble (juce::DynamicObject& object, const juce::Identifier& key, std::optional<double> value)
{
    if (value.has_value() && std::isfinite (*value))
        object.setProperty (key, *value);
}

juce::String writeSavedSearch (const SavedSearch& savedSearch)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    // The object keeps its properties in the order they are set, which puts "v" and "kind" at the
    // front of the text.
    object->setProperty (Keys::version, formatVersion);
    const auto isMatch = savedSearch.kind != SavedSearch::Kind::Filter;
    object->setProperty (Keys::kind, isMatch ? matchKind : filterKind);

    if (isMatch)
    {
        // `int64_t` is `long` on some platforms, a type `juce::var` has no constructor for; the
        // cast picks the 64-bit one.
        object->setProperty (Keys::seedId, static_cast<juce::int64> (savedSearch.seedId));
        // Stored by number, so the values of `MatchPreset` must not be reordered; the same holds
        // for `sortField` below.
        object->setProperty (Keys::preset, static_cast<int> (savedSearch.preset));
        object->setProperty (Keys::strictKey, savedSearch.strictKey);
        object->setProperty (Keys::includeLoops, savedSearch.includeLoops);
        // As text: a reader in another language may hold numbers as doubles and lose bits.
        if (savedSearch.seedHash.has_value())
            object->setProperty (Keys::seedHash, juce::String (static_cast<juce::int64> (*savedSearch.seedHash)));
    }
    else
    {
        object->setProperty (Keys::search, savedSearch.search);
        writeOptionalDouble (*object, Keys::bpmMin, savedSearch.bpmMin);
        writeOptionalDouble (*object, Keys::bpmMax, savedSearch.bpmMax);
        writeOptionalInt (*object, Keys::keyPc, savedSearch.keyPc);
        writeOptionalInt (*object, Keys::keyMode, savedSearch.keyMode);
        writeOptionalDouble (*object, Keys::durMin, savedSearch.durMin);
        writeOptionalDouble (*object, Keys::durMax, savedSearch.durMax);
        object->setProperty (Keys::favoritesOnly, savedSearch.favoritesOnly);
        object->setProperty (Keys::sortField, static_cast<int> (savedSearch.sortField));
        object->setProperty (Keys::sortDesc, savedSearch.sortDesc);
    }

    // The `var` takes its own reference to the object. The last arguments ask for a single line
    // and at most 15 decimal places.
    return juce::JSON::toString (juce::var (object.get()), true, 15);
}

std::optional<SavedSearch> readSavedSearch (const juce::String& text)
{
    if (text.trim().isEmpty())
        return std::nullopt;

    // The framework's parser recurses without a limit and overflows on long integers.
    juce::var parsed;
    // The order matters: `||` stops at the first refusal, so the parser never runs on text that
    // the limit check turned down.
    if (project::checkJsonTextLimits (text).isNotEmpty() || juce::JSON::parse (text, parsed).failed())
        return std::nullopt;
    // A borrowed pointer: `parsed` owns the object and must outlive every read below.
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! parsed.isObject())
        return std::nullopt;

    if (! object->hasProperty (Keys::version) || toInt (object->getProperty (Keys::version)) != formatVersion)
        return std::nullopt;
    // A missing kind gives an empty string, which matches neither name and is refused.
    const auto kind = object->getProperty (Keys::kind).toString();
    if (kind != filterKind && kind != matchKind)
        return std::nullopt;

    SavedSearch savedSearch;
    if (kind == filterKind)
    {
        savedSearch.kind = SavedSearch::Kind::Filter;
        savedSearch.search = object->getProperty (Keys::search).toString();
        savedSearch.bpmMin = readOptionalDouble (*object, Keys::bpmMin);
        savedSearch.bpmMax = readOptionalDouble (*object, Keys::bpmMax);
        savedSearch.keyPc = readOptionalInt (*object, Keys::keyPc);
        savedSearch.keyMode = readOptionalInt (*object, Keys::keyMode);
        savedSearch.durMin = readOptionalDouble (*object, Keys::durMin);
        savedSearch.durMax = readOptionalDouble (*object, Keys::durMax);
        savedSearch.favoritesOnly = readBool (*object, Keys::favoritesOnly);
        // A missing sort field counts as 0, while one present but out of range refuses the whole
        // text.
        const auto sortField = readOptionalInt (*object, Keys::sortField).value_or (0);
        // The unsigned cast tests both ends at once: -1 becomes 4294967295 and fails. The bound
        // must rise if a sort field numbered above 4 is to be read back.
        if (static_cast<unsigned int> (sortField) > 4u)
            return std::nullopt;
        savedSearch.sortField = static_cast<LibraryStore::Query::SortField> (sortField);
        savedSearch.sortDesc = readBool (*object, Keys::sortDesc);
        return savedSearch;
    }

    savedSearch.kind = SavedSearch::Kind::Match;
    // Only these two are required of a match. The flags may be missing and read false, and a
    // missing hash leaves `seedHash` empty.
    if (! object->hasProperty (Keys::seedId) || ! object->hasProperty (Keys::preset))
        return std::nullopt;
    savedSearch.seedId = toInt64 (object->getProperty (Keys::seedId));
    const auto preset = toInt (object->getProperty (Keys::preset));
    // A huge number such as 1e12 was saturated to 2147483647 above and is refused here too, not
    // wrapped into a valid preset.
    if (static_cast<unsigned int> (preset) > 2u)
        return std::nullopt;
    savedSearch.preset = static_cast<MatchPreset> (preset);
    savedSearch.strictKey = readBool (*object, Keys::strictKey);
    savedSearch.includeLoops = readBool (*object, Keys::includeLoops);
    // `toString` accepts the hash both as the text `writeSavedSearch` produces and as a bare JSON
    // integer.
    if (object->hasProperty (Keys::seedHash))
    {
        // A hash beyond 64 bits names no sample of ours; the search keeps its seed id alone.
        savedSearch.seedHash = parseDecimalInt64 (object->getProperty (Keys::seedHash).toString());
    }
    return savedSearch;
}

// Does not look at `kind`: a match would yield a query made of the filter defaults, so the caller
// has to tell the kinds apart first.
LibraryStore::Query toQuery (const SavedSearch& savedSearch)
{
    LibraryStore::Query query;
    query.search = savedSearch.search;
    query.bpmMin = savedSearch.bpmMin;
    query.bpmMax = savedSearch.bpmMax;
    query.keyPc = savedSearch.keyPc;
    query.keyMode = savedSearch.keyMode;
    query.durMin = savedSearch.durMin;
    query.durMax = savedSearch.durMax;
    query.favoritesOnly = savedSearch.favoritesOnly;
    query.sortField = savedSearch.sortField;
    query.sortDesc = savedSearch.sortDesc;
    return query;
}
} // namespace tulo::library
