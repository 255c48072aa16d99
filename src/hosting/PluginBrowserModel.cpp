/*
 * Turns the known plug-in list, blacklist, filter text and favourites into a browser tree of
 * sections, maker groups, items and format variants. The direct build collects filtered,
 * name-sorted entries and groups them through case-folded lookups. The cache prepares sort keys
 * and group, item and variant numbers once, then answers a changed filter by walking the prepared
 * entries. Both paths must merge and order alike, so they share the sorting, maker and instrument
 * helpers.
 */
#include "hosting/PluginBrowserModel.h"

#include "hosting/PluginListStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tulo
{
namespace
{
    const juce::String& unitSeparator()
    {
        static const juce::String separator = juce::String::charToString ((juce::juce_wchar) 0x1f);
        return separator;
    }

    /** The filter is lower-cased already; matching ignoring case spares lower-casing every
        name, maker and format on each key stroke. */
    bool passesFilter (const PluginEntry& entry, const juce::String& filter)
    {
        return filter.isEmpty()
               || entry.name.containsIgnoreCase (filter)
               || entry.manufacturer.containsIgnoreCase (filter)
               || entry.format.containsIgnoreCase (filter);
    }

    // Folds to upper case. ASCII is handled by arithmetic, so 'a' (97) becomes 'A' (65) without a
    // call; other characters go to the framework.
    juce::juce_wchar foldCase (juce::juce_wchar c) noexcept
    {
        if (c < 128)
            return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
        return juce::CharacterFunctions::toUpperCase (c);
    }

    /** The text upper-cased as `compareIgnoreCase` compares it, as UTF-8 bytes: those order as
        their code points, so one byte comparison per pair sorts the list. Short names fit the
        string's own buffer; the sorts run on every key stroke. */
    std::string sortKey (const juce::String& text)
    {
        std::string key;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = foldCase (p.getAndAdvance());
            if (c < 128)
            {
                key.push_back (static_cast<char> (c));
                continue;
            }
            // write() moves the pointer on by the bytes it stored, so the address difference is
            // the encoded length: 'é' folds to 'É' and appends two bytes.
            char bytes[8] = {};
            juce::CharPointer_UTF8 out (bytes);
            out.write (c);
            key.append (bytes, static_cast<size_t> (out.getAddress() - bytes));
        }
        return key;
    }

    /** Sorts by name, keeping the known list's order among equal names, so that filtering a
        sorted list gives what sorting the filtered one would. */
    void sortByName (std::vector<PluginEntry>& entries)
    {
        std::vector<std::pair<std::string, size_t>> keys;
        keys.reserve (entries.size());
        // The index is the second half of the pair, so the plain pair comparison settles equal
        // names by original position.
        for (size_t i = 0; i < entries.size(); ++i)
            keys.emplace_back (sortKey (entries[i].name), i);
        std::sort (keys.begin(), keys.end());

        std::vector<PluginEntry> sorted;
        sorted.reserve (entries.size());
        // Each index occurs once in the keys, so no entry is moved from twice; the emptied vector
        // is replaced below.
        for (const auto& key : keys)
            sorted.push_back (std::move (entries[key.second]));
        entries = std::move (sorted);
    }

    /** Takes the texts out of a copied description that nothing reads again. */
    PluginEntry takeEntry (juce::PluginDescription& description)
    {
        // Must come first: the identifier is made from the name and format that the next lines
        // move away. The file text is copied, since blacklistedEntryFor still compares it across
        // the whole array.
        auto identifier = pluginIdentifierFor (description);
        return { std::move (description.name),
                 std::move (description.manufacturerName),
                 std::move (description.pluginFormatName),
                 std::move (description.category),
                 description.fileOrIdentifier,
                 description.isInstrument,
                 std::move (identifier) };
    }

    PluginEntry blacklistedEntryFor (const juce::Array<juce::PluginDescription>& types, const juce::String& text)
    {
        // The first description with this file supplies the texts, so a file holding several
        // plug-ins gives one row per blacklist text.
        for (const auto& description : types)
            if (description.fileOrIdentifier == text)
                return { description.name, description.manufacturerName, description.pluginFormatName, description.category, text, false, {} };

        // Without a description the row shows the file name, "Foo.vst3" for an existing
        // "/x/Foo.vst3", or else the raw text. The absolute path test comes first because
        // juce::File expects an absolute path.
        auto name = text;
        if (juce::File::isAbsolutePath (text) && juce::File (text).exists())
            name = juce::File (text).getFileName();
        return { name, {}, {}, {}, text, false, {} };
    }

    bool isInstrumentEntry (const PluginEntry& entry)
    {
        // Audio Unit generators are listed with the instruments even when their description does
        // not flag them. The entry's own flag stays as it was; the section and the item take this
        // result.
        return entry.isInstrument || entry.fileOrIdentifier.startsWith ("AudioUnit:Generators/");
    }

    /** Hash and equality of texts ignoring case, as `equalsIgnoreCase` compares them, without
        making upper-case copies. */
    struct CaseFoldedHash
    {
        // Texts that differ in case alone must hash alike, or the map would miss them before
        // asking for equality. "ab" and "AB" both give 65 * 101 + 66 = 6631.
        size_t operator() (const juce::String& text) const noexcept
        {
            size_t hash = 0;
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
                hash = hash * 101 + (size_t) foldCase (p.getAndAdvance());
            return hash;
        }
    };

    struct CaseFoldedEqual
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return a.equalsIgnoreCase (b); }
    };

    /** Finds groups, and items within them, by maker and name ignoring case while a section is
        built. */
    struct SectionIndex
    {
        // Maps a maker to its position in the section's groups. Positions stay valid when the
        // vectors grow, where pointers would not.
        std::unordered_map<juce::String, size_t, CaseFoldedHash, CaseFoldedEqual> groups;
        // Runs parallel to the section's groups: the element at a group's position maps item names
        // to positions in that group.
        std::vector<std::unordered_map<juce::String, size_t, CaseFoldedHash, CaseFoldedEqual>> items;
    };

    // Files an entry under its maker and name, making the group and item on first sight. The first
    // spelling met is the one shown. Entries have to arrive sorted by name, since items are
    // appended in arrival order and not sorted afterwards.
    void addEntry (PluginBrowserModel::Section& section, SectionIndex& index, PluginEntry&& entry, const juce::String& maker, bool instrument)
    {
        auto group = index.groups.find (maker);
        if (group == index.groups.end())
        {
            group = index.groups.emplace (maker, section.groups.size()).first;
            section.groups.push_back ({ maker, {} });
            // Grows together with the groups, so that one position serves both vectors.
            index.items.emplace_back();
        }
        auto& items = section.groups[group->second].items;
        auto& itemIndex = index.items[group->second];

        const auto item = itemIndex.find (entry.name);
        if (item == itemIndex.end())
        {
            itemIndex.emplace (entry.name, items.size());
            auto& added = items.emplace_back();
            // The name is copied before the entry is moved into the variants below.
            added.name = entry.name;
            added.maker = maker;
            added.isInstrument = instrument;
            added.variants.push_back (std::move (entry));
            return;
        }
        auto& variants = items[item->second].variants;
        // One variant is kept per format. A second "VST3" entry with the same maker and name is
        // dropped even if its file differs, so the earlier one in the sorted list wins.
        const auto sameFormat = std::any_of (variants.begin(), variants.end(), [&] (const PluginEntry& variant)
                                             { return variant.format.equalsIgnoreCase (entry.format); });
        if (! sameFormat)
            variants.push_back (std::move (entry));
    }

    // Orders groups by maker and variants by format rank. Items are left alone because they were
    // added in name order. Run it before favourites are gathered: those are copies of the items
    // and would keep the unsorted variants.
    void sortSection (PluginBrowserModel::Section& section)
    {
        std::sort (section.groups.begin(), section.groups.end(), [] (const auto& a, const auto& b)
                   { return a.maker.compareIgnoreCase (b.maker) < 0; });
        for (auto& group : section.groups)
            for (auto& item : group.items)
                std::sort (item.variants.begin(), item.variants.end(), [] (const PluginEntry& a, const PluginEntry& b)
                           {
                               const auto rankA = pluginFormatRank (a.format), rankB = pluginFormatRank (b.format);
                               return rankA != rankB ? rankA < rankB : a.format.compareIgnoreCase (b.format) < 0; });
    }

    void sortFavorites (PluginBrowserModel& model)
    {
        // Stable, so favourites sharing a name keep the order they were gathered in: effects
        // before instruments, then by maker.
        std::stable_sort (model.favorites.begin(), model.favorites.end(), [] (const auto& a, const auto& b)
                          { return a.name.compareIgnoreCase (b.name) < 0; });
    }

    juce::String makerOrUnknown (const PluginEntry& entry)
    {
        auto maker = entry.manufacturer.trim();
        return maker.isEmpty() ? juce::String ("Unknown") : maker;
    }

    // Compares the fields that the prepared entries are built from, both ids included because the
    // identifier depends on them. A field added to the entries has to be added here too, or the
    // cache would go on showing its old value.
    bool sameListing (const juce::PluginDescription& a, const juce::PluginDescription& b) noexcept
    {
        return a.name == b.name && a.manufacturerName == b.manufacturerName && a.pluginFormatName == b.pluginFormatName
               && a.category == b.category && a.fileOrIdentifier == b.fileOrIdentifier && a.isInstrument == b.isInstrument
               && a.uniqueId == b.uniqueId && a.deprecatedUid == b.deprecatedUid;
    }

    struct IndexedKeyHash
    {
        // The multiplication spreads small consecutive indices over many bits, so the same name
        // under two groups tends to get different hashes.
        size_t operator() (const std::pair<size_t, std::string>& key) const noexcept
        {
            return std::hash<std::string>() (key.second) ^ (key.first * static_cast<size_t> (0x9e3779b97f4a7c15ull));
        }
    };

    // Flags the items found among the favourite keys and copies them into the model's favourites.
    // The composed key has to equal what pluginIdentityKey gives for the full maker and name, so
    // the trimming and lower-casing here must stay in step with it.
    void collectFavorites (PluginBrowserModel& model, PluginBrowserModel::Section& section, const std::unordered_set<juce::String>& favorites)
    {
        // The key's maker half is made once per maker text, not once per item.
        juce::String maker, makerPart;
        for (auto& group : section.groups)
            for (auto& item : group.items)
            {
                if (makerPart.isEmpty() || item.maker != maker)
                {
                    maker = item.maker;
                    makerPart = hosted::pluginIdentityKey (maker, {});
                }
                if (favorites.count (makerPart + item.name.trim().toLowerCase()) > 0)
                {
                    // Set before the copy, so that the favourites list carries the flag as well.
                    item.isFavorite = true;
                    model.favorites.push_back (item);
                }
            }
    }
} // namespace

juce::String pluginIdentifierFor (const juce::PluginDescription& description)
{
    // The older id stands in when there is no unique id.
    const auto uid = description.uniqueId != 0 ? description.uniqueId : description.deprecatedUid;
    // Two hyphens, two numbers of at most eight hex digits and the terminator need 19 bytes. With
    // a file hash of 0x1a2b and an id of 0xff, "Foo" in VST3 becomes "VST3-Foo-1a2b-ff".
    char numbers[24];
    std::snprintf (numbers, sizeof (numbers), "-%x-%x", static_cast<unsigned int> (description.fileOrIdentifier.hashCode()), static_cast<unsigned int> (uid));

    // One allocation: the views make an identifier for every known plug-in on each key stroke.
    juce::String text;
    text.preallocateBytes (description.pluginFormatName.getNumBytesAsUTF8() + description.name.getNumBytesAsUTF8() + std::strlen (numbers) + 2);
    text << description.pluginFormatName << "-" << description.name << numbers;
    return text;
}

PluginEntryLists collectPluginEntries (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filterText)
{
    const auto filter = filterText.toLowerCase().trim();
    // getTypes() returns a copy, so the loop below may move texts out of it without harming the
    // known list.
    auto types = known.getTypes();

    const std::unordered_set<juce::String> blacklisted (blacklist.begin(), blacklist.end());

    PluginEntryLists lists;
    for (auto& description : types)
    {
        // Blacklisted descriptions stay whole: the blacklist entries below take their texts.
        if (blacklisted.count (description.fileOrIdentifier) > 0)
            continue;
        auto entry = takeEntry (description);
        if (passesFilter (entry, filter))
            lists.available.push_back (std::move (entry));
    }
    sortByName (lists.available);

    // Walks the blacklist itself, so that texts without a known description get a row too.
    for (const auto& text : blacklist)
    {
        auto entry = blacklistedEntryFor (types, text);
        if (passesFilter (entry, filter))
            lists.blacklisted.push_back (std::move (entry));
    }
    sortByName (lists.blacklisted);
    return lists;
}

int pluginFormatRank (const juce::String& format)
{
    // Lower ranks sort first. Formats sharing rank 2 are then ordered by their names in
    // sortSection.
    if (format.equalsIgnoreCase ("VST3"))
        return 0;
    if (format.equalsIgnoreCase ("AudioUnit") || format.equalsIgnoreCase ("AU"))
        return 1;
    return 2;
}

PluginBrowserModel buildPluginBrowserModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter, const juce::StringArray& favorites)
{
    PluginBrowserModel model;
    SectionIndex effectsIndex, instrumentsIndex;
    auto entries = collectPluginEntries (known, blacklist, filter);
    for (auto& entry : entries.available)
    {
        // Section and maker are worked out before the entry is moved into addEntry.
        const auto instrument = isInstrumentEntry (entry);
        const auto maker = makerOrUnknown (entry);
        if (instrument)
            addEntry (model.instruments, instrumentsIndex, std::move (entry), maker, true);
        else
            addEntry (model.effects, effectsIndex, std::move (entry), maker, false);
    }
    sortSection (model.effects);
    sortSection (model.instruments);

    if (! favorites.isEmpty())
    {
        // Favourites are looked up in the finished sections, so one that the filter hides is
        // missing from the favourites too.
        const std::unordered_set<juce::String> keys (favorites.begin(), favorites.end());
        collectFavorites (model, model.effects, keys);
        collectFavorites (model, model.instruments, keys);
        sortFavorites (model);
    }
    return model;
}

PluginBrowserModel buildPluginBrowserModel (const PluginListStore& store, const juce::String& filter)
{
    return buildPluginBrowserModel (store.knownList, store.getBlacklist(), filter, store.getFavourites());
}

PluginBrowserModel PluginBrowserModelCache::build (const PluginListStore& store, const juce::String& filter)
{
    return build (store.knownList, store.getBlacklist(), filter, store.getFavourites());
}

PluginBrowserModel PluginBrowserModelCache::build (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filterText, const juce::StringArray& favorites)
{
    auto types = known.getTypes();
    // The filter takes no part in this test: typing in the search field reuses the prepared
    // entries.
    const auto entriesChanged = ! prepared || ! listingIsCurrent (types, blacklist);
    if (entriesChanged)
    {
        // prepareEntries reads this member, so it has to be replaced first.
        knownTypes = std::move (types);
        prepareEntries (blacklist);
    }
    // Rebuilt entries have lost their marks, so they need marking even when the favourites are the
    // same.
    if (entriesChanged || favorites != knownFavorites)
        markFavorites (favorites);

    // Folded like the entries' keys, so a plain byte search ignores case: " Ver " becomes "VER"
    // and is found in "REVERB".
    const auto filter = sortKey (filterText.toLowerCase().trim());
    const auto passes = [&filter] (const Entry& entry)
    {
        return filter.empty() || entry.nameKey.find (filter) != std::string::npos
               || entry.makerKey.find (filter) != std::string::npos
               || entry.formatKey.find (filter) != std::string::npos;
    };

    PluginBrowserModel model;
    // -1 means not yet in this result. Group and item numbers cover all prepared entries, while
    // the slots hold positions among those that pass the filter, so they are reset for each build.
    groupSlots.assign (groupCount, -1);
    itemSlots.assign (itemCount, -1);
    variantTaken.assign (variantCount, 0);
    for (const auto& entry : entries)
    {
        if (! passes (entry))
            continue;

        // Group numbers are not shared between sections, so a slot is used with one section alone.
        auto& section = entry.instrument ? model.instruments : model.effects;
        auto& groupSlot = groupSlots[entry.group];
        if (groupSlot < 0)
        {
            // Take the position before the push, while the size is still the new group's index.
            groupSlot = static_cast<int> (section.groups.size());
            section.groups.push_back ({ entry.maker, {} });
        }
        auto& items = section.groups[static_cast<size_t> (groupSlot)].items;
        auto& itemSlot = itemSlots[entry.item];
        if (itemSlot < 0)
        {
            itemSlot = static_cast<int> (items.size());
            auto& added = items.emplace_back();
            added.name = entry.plugin.name;
            added.maker = entry.maker;
            added.isInstrument = entry.instrument;
            added.isFavorite = entry.favorite;
        }
        // An earlier entry has filled this item's format. The mark is set after the filter test,
        // so an entry that was filtered out does not block a later duplicate.
        if (variantTaken[entry.variant] != 0)
            continue;
        variantTaken[entry.variant] = 1;
        items[static_cast<size_t> (itemSlot)].variants.push_back (entry.plugin);
    }
    sortSection (model.effects);
    sortSection (model.instruments);

    // The items are copied after sorting, so favourites show their variants in the final order.
    for (const auto* section : { &model.effects, &model.instruments })
        for (const auto& group : section->groups)
            for (const auto& item : group.items)
                if (item.isFavorite)
                    model.favorites.push_back (item);
    sortFavorites (model);
    return model;
}

// Compares position by position, so a mere reordering counts as a change: the order decides
// between equal names and which duplicate is kept. The size test also keeps the index valid for
// both arrays.
bool PluginBrowserModelCache::listingIsCurrent (const juce::Array<juce::PluginDescription>& types, const juce::StringArray& blacklist) const
{
    if (blacklist != knownBlacklist || types.size() != knownTypes.size())
        return false;
    for (int i = 0; i < types.size(); ++i)
        if (! sameListing (types.getReference (i), knownTypes.getReference (i)))
            return false;
    return true;
}

// Builds the sorted entries from knownTypes and gives each its search keys and dense group, item
// and variant numbers, which let build use plain vectors instead of maps. Favourite marks are left
// to markFavorites.
void PluginBrowserModelCache::prepareEntries (const juce::StringArray& blacklist)
{
    knownBlacklist = blacklist;
    prepared = true;

    // Sorting indices by name key spares moving whole entries; the index keeps the known
    // list's order among equal names, as the direct build's sort does.
    const std::unordered_set<juce::String> blacklisted (blacklist.begin(), blacklist.end());
    std::vector<std::pair<std::string, int>> order;
    order.reserve (static_cast<size_t> (knownTypes.size()));
    for (int i = 0; i < knownTypes.size(); ++i)
        if (blacklisted.count (knownTypes.getReference (i).fileOrIdentifier) == 0)
            order.emplace_back (sortKey (knownTypes.getReference (i).name), i);
    std::sort (order.begin(), order.end());

    // Makers, names and formats merge ignoring case, as the direct build's lookups do.
    std::unordered_map<std::string, size_t> groups[2];
    std::unordered_map<std::pair<size_t, std::string>, size_t, IndexedKeyHash> items, variants;
    items.reserve (order.size());
    variants.reserve (order.size());
    size_t groupTotal = 0;

    entries.clear();
    entries.reserve (order.size());
    // The name keys are moved into the entries, as the order list is not used after this loop.
    for (auto& [nameKey, index] : order)
    {
        const auto& description = knownTypes.getReference (index);
        auto& entry = entries.emplace_back();
        entry.plugin = { description.name, description.manufacturerName, description.pluginFormatName, description.category,
                         description.fileOrIdentifier, description.isInstrument, pluginIdentifierFor (description) };
        entry.maker = makerOrUnknown (entry.plugin);
        entry.favoriteKey = hosted::pluginIdentityKey (entry.maker, entry.plugin.name);
        entry.nameKey = std::move (nameKey);
        entry.makerKey = sortKey (entry.plugin.manufacturer);
        entry.formatKey = sortKey (entry.plugin.format);
        entry.instrument = isInstrumentEntry (entry.plugin);

        // Effects and instruments have separate maps, so a maker offering both gets two group
        // numbers.
        auto& sectionGroups = groups[entry.instrument ? 1 : 0];
        // emplace keeps the number of a maker already met and otherwise stores groupTotal. With a
        // total of 3, a new maker gets 3 and the total becomes 4; a maker numbered 1 then leaves
        // it at 4.
        entry.group = sectionGroups.emplace (sortKey (entry.maker), groupTotal).first->second;
        groupTotal = std::max (groupTotal, entry.group + 1);
        // The size is read before the insertion, so a new key gets the next free number. Items are
        // keyed within their group and variants within their item, which makes this order of
        // assignments necessary.
        entry.item = items.emplace (std::make_pair (entry.group, entry.nameKey), items.size()).first->second;
        entry.variant = variants.emplace (std::make_pair (entry.item, entry.formatKey), variants.size()).first->second;
    }
    // The highest numbers plus one, which build uses to size its slot vectors.
    groupCount = groupTotal;
    itemCount = items.size();
    variantCount = variants.size();
}

void PluginBrowserModelCache::markFavorites (const juce::StringArray& favorites)
{
    // Kept for the comparison in build, which skips this pass while the list is unchanged.
    knownFavorites = favorites;
    const std::unordered_set<juce::String> keys (favorites.begin(), favorites.end());
    for (auto& entry : entries)
        entry.favorite = ! keys.empty() && keys.count (entry.favoriteKey) > 0;
}

juce::String sectionGroupKey (int section, const juce::String& groupName)
{
    // The separator keeps number and name apart: section 1 with "2x" and section 12 with "x" would
    // otherwise both read "12x".
    return juce::String (section) + unitSeparator() + groupName;
}
} // namespace tulo
