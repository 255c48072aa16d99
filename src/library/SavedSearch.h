#pragma once

#include "library/LibraryStore.h"
#include "library/MatchOptions.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace tulo::library
{
/** A filter search of the browser or a sound match, as kept in a smart collection's JSON.
    Only the fields of its kind are written; the others keep their defaults. */
struct SavedSearch
{
    enum class Kind
    {
        Filter = 0,
        Match = 1
    };

    Kind kind = Kind::Filter;

    // A filter search.
    juce::String search;
    std::optional<double> bpmMin;
    std::optional<double> bpmMax;
    std::optional<int> keyPc;
    std::optional<int> keyMode;
    std::optional<double> durMin;
    std::optional<double> durMax;
    bool favoritesOnly = false;
    LibraryStore::Query::SortField sortField = LibraryStore::Query::SortField::Name;
    bool sortDesc = false;

    // A sound match.
    int64_t seedId = -1;
    MatchPreset preset = MatchPreset::SimilarSounds;
    bool strictKey = false;
    bool includeLoops = false;
    /** The seed's content hash when saved, to tell whether `seedId` still names that sound. */
    std::optional<int64_t> seedHash;
};

/** One line of JSON: "v" first, "kind" second, then the keys of the search's kind. */
juce::String writeSavedSearch (const SavedSearch& savedSearch);

/** Empty for anything but a saved search of format 1: malformed, foreign or hostile text,
    an unknown kind, a sort field or preset out of range, a match without its seed. */
std::optional<SavedSearch> readSavedSearch (const juce::String& text);

/** The library query that runs a filter search; fields it does not hold keep their defaults. */
LibraryStore::Query toQuery (const SavedSearch& savedSearch);

/** Empty without the key; otherwise its value saturated to an int (NaN reads 0). */
std::optional<int> readOptionalInt (const juce::DynamicObject& object, const juce::Identifier& key);
/** Empty without the key or when its value is not finite. */
std::optional<double> readOptionalDouble (const juce::DynamicObject& object, const juce::Identifier& key);
/** Sets the key only when the value is there. */
void writeOptionalInt (juce::DynamicObject& object, const juce::Identifier& key, std::optional<int> value);
/** Sets the key only for a finite value: the JSON writer would turn any other into null. */
void writeOptionalDouble (juce::DynamicObject& object, const juce::Identifier& key, std::optional<double> value);
} // namespace tulo::library
