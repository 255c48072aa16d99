#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <string>
#include <vector>

namespace tulo
{
class PluginListStore;

/** One known plug-in description reduced to what the plug-in views show. */
struct PluginEntry
{
    juce::String name;
    juce::String manufacturer;
    juce::String format;
    juce::String category;
    juce::String fileOrIdentifier;
    bool isInstrument = false;
    /** Format-name-hash-uid, both numbers unsigned lower-case hex: equal to
        `juce::PluginDescription::createIdentifierString` whenever the unique id is set. What
        drags and hosted assignments carry to name a plug-in. */
    juce::String identifier;
};

struct PluginEntryLists
{
    std::vector<PluginEntry> available;
    std::vector<PluginEntry> blacklisted;
};

/** The browser's tree: effects and instruments grouped by maker, each plug-in once with one
    variant per format, and copies of the favourite items. */
struct PluginBrowserModel
{
    struct Item
    {
        juce::String name;
        juce::String maker;
        bool isInstrument = false;
        bool isFavorite = false;
        /** At most one per format name (ignoring case), VST3 first. */
        std::vector<PluginEntry> variants;
    };

    struct Group
    {
        juce::String maker;
        std::vector<Item> items;
    };

    struct Section
    {
        juce::String title;
        std::vector<Group> groups;
    };

    Section effects { "Effects", {} };
    Section instruments { "Instruments", {} };
    std::vector<Item> favorites;
};

/** The identifier text of a description, also when its unique id is 0 (then the deprecated
    id stands in). */
juce::String pluginIdentifierFor (const juce::PluginDescription& description);

/** The known plug-ins that are not blacklisted, and one entry per blacklist text, both
    filtered on name, maker and format and sorted by name. The known list is read once, under
    its own lock. */
PluginEntryLists collectPluginEntries (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter);

/** 0 for VST3, 1 for AudioUnit or AU, 2 for anything else; ignoring case. */
int pluginFormatRank (const juce::String& format);

PluginBrowserModel buildPluginBrowserModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter, const juce::StringArray& favorites);

/** The store's known list with copies of its blacklist and favourites, taken under its lock:
    the scan threads add to the blacklist while the views build. */
PluginBrowserModel buildPluginBrowserModel (const PluginListStore& store, const juce::String& filter);

/** Builds the browser model for one filter after another, as `buildPluginBrowserModel` does,
    keeping between builds what does not depend on the filter: the entries with their identifiers,
    name order, case-folded search texts, groups and favourite marks. The entries are remade only
    when the known list or blacklist differ from the last build's, the marks when the favourites
    do. Telling that costs one copy of the known list, whose texts are shared, so unchanged texts
    compare by pointer; it also sees a plug-in the framework replaced in place, which sends no
    change message. Message thread, or one thread at a time. */
class PluginBrowserModelCache
{
public:
    PluginBrowserModel build (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter, const juce::StringArray& favorites);
    /** Reads the store's lists as `buildPluginBrowserModel (store, filter)` does. */
    PluginBrowserModel build (const PluginListStore& store, const juce::String& filter);

private:
    /** One known, not blacklisted plug-in with what every build would otherwise work out again. */
    struct Entry
    {
        PluginEntry plugin;
        /** Trimmed, or "Unknown". */
        juce::String maker;
        /** `hosted::pluginIdentityKey` of the maker and name. */
        juce::String favoriteKey;
        /** Name, maker and format upper-cased as `containsIgnoreCase` compares them. */
        std::string nameKey, makerKey, formatKey;
        bool instrument = false;
        bool favorite = false;
        /** Numbers the entries of one maker's group in a section share, likewise of one item,
            and of one format of that item. */
        size_t group = 0, item = 0, variant = 0;
    };

    bool listingIsCurrent (const juce::Array<juce::PluginDescription>& types, const juce::StringArray& blacklist) const;
    void prepareEntries (const juce::StringArray& blacklist);
    /** A star's click changes only the favourites: the entries stay. */
    void markFavorites (const juce::StringArray& favorites);

    bool prepared = false;
    juce::Array<juce::PluginDescription> knownTypes;
    juce::StringArray knownBlacklist, knownFavorites;
    std::vector<Entry> entries;
    size_t groupCount = 0, itemCount = 0, variantCount = 0;
    /** Where this build put each group and item, reused to spare allocations. */
    std::vector<int> groupSlots, itemSlots;
    std::vector<char> variantTaken;
};

/** The text a view keys a group's open state by: the section index, 0x1F, the group name as
    given. */
juce::String sectionGroupKey (int section, const juce::String& groupName);
} // namespace tulo
