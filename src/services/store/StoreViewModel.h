#pragma once

#include "ProductListService.h"

#include <juce_events/juce_events.h>

#include <string>
#include <string_view>
#include <vector>

namespace vyr
{
/** "EUR 19.99" from 1999 and "EUR": the code, a space, the units and two digits of cents.
    Empty for a negative amount or a code other than three letters A to Z. */
std::string formatPrice (juce::int64 minorUnits, std::string_view currency);
} // namespace vyr

/** One catalogue record that the store may show, with the link its card opens. */
struct StoreEntry
{
    vyr::store_list::ProductRecord record;
    std::string link; // UTF-8, the record's desktop store address

    bool operator== (const StoreEntry& other) const;
    bool operator!= (const StoreEntry& other) const { return ! (*this == other); }
};

/** One product card's finished texts; only `kindLabel` is never empty. */
struct StoreCard
{
    juce::String productId, name, description, kindLabel, priceText, platformLabel, iconUrl, link;

    bool operator== (const StoreCard& other) const;
    bool operator!= (const StoreCard& other) const { return ! (*this == other); }
};

struct StoreSection
{
    juce::String title;
    std::vector<StoreCard> cards; // never empty in a built state

    bool operator== (const StoreSection& other) const { return title == other.title && cards == other.cards; }
    bool operator!= (const StoreSection& other) const { return ! (*this == other); }
};

/** The catalogue as the store panel shows it: up to three sections, always in the order
    Plugins, Apps, Sample packs; without any, the notice that says why the store is empty. */
struct StoreState
{
    std::vector<StoreSection> sections;
    juce::String emptyNotice; // only when `sections` is empty

    bool operator== (const StoreState& other) const { return sections == other.sections && emptyNotice == other.emptyNotice; }
    bool operator!= (const StoreState& other) const { return ! (*this == other); }
};

/** The products the store lists, in list order: not our own, not announced or prototypes, and
    only those with a desktop store link. */
std::vector<StoreEntry> makeStoreEntries (const std::vector<vyr::store_list::ProductRecord>& products, std::string_view ownProductId);

/** A plain one-line ASCII text for the card fonts: dashes, quotes, ellipses and odd spaces
    spelt in ASCII, currency signs as codes, anything else beyond ASCII dropped, spaces collapsed
    and trimmed. Takes UTF-8; a cut-off sequence at the end is dropped. */
juce::String storeDisplayText (std::string_view utf8);

/** What an empty store says, after how the catalogue's fetch ended. */
juce::String storeEmptyNotice (vyr::store_list::ProductListFetch fetch);

juce::String storeSectionTitle (vyr::store_list::ProductKind kind);
juce::String storeKindLabel (vyr::store_list::ProductKind kind);

/** Turns the catalogue's entries into the store's sections of cards and tells its listeners
    when what the store shows changed. Message thread. */
class StoreViewModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The state was replaced. */
        virtual void storeStateChanged() = 0;
    };

    StoreViewModel() = default;

    /** Takes the entries over and rebuilds, unless they equal the current ones. */
    const StoreState& setProducts (std::vector<StoreEntry> newEntries);

    /** How the catalogue's fetch ended, for the notice of an empty store; rebuilds when it
        changed. Until it is told, the store reads as still fetching. */
    const StoreState& setCatalogueFetch (vyr::store_list::ProductListFetch fetch);

    /** Rebuilds from the current entries; announces only a state that differs. */
    void refresh();

    const StoreState& state() const noexcept { return current; }
    bool hasState() const noexcept { return built; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    static StoreCard buildCard (const StoreEntry& entry);

private:
    std::vector<StoreEntry> entries;
    vyr::store_list::ProductListFetch catalogueFetch = vyr::store_list::ProductListFetch::pending;
    StoreState current;
    bool built = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StoreViewModel)
};
