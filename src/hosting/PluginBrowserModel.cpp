#include "hosting/PluginBrowserModel.h"

#include "hosting/PluginListStore.h"

#include <algorithm>

namespace tulo
{
namespace
{
    bool passesFilter (const PluginEntry& entry, const juce::String& filter)
    {
        return filter.isEmpty()
               || entry.name.toLowerCase().contains (filter)
               || entry.manufacturer.toLowerCase().contains (filter)
               || entry.format.toLowerCase().contains (filter);
    }

    void sortByName (std::vector<PluginEntry>& entries)
    {
        std::sort (entries.begin(), entries.end(), [] (const PluginEntry& a, const PluginEntry& b)
                   { return a.name.compareIgnoreCase (b.name) < 0; });
    }

    PluginEntry entryFor (const juce::PluginDescription& description)
    {
        return { description.name,
                 description.manufacturerName,
                 description.pluginFormatName,
                 description.category,
                 description.fileOrIdentifier,
                 description.isInstrument,
                 pluginIdentifierFor (description) };
    }

    PluginEntry blacklistedEntryFor (const juce::Array<juce::PluginDescription>& types, const juce::String& text)
    {
        for (const auto& description : types)
            if (description.fileOrIdentifier == text)
                return { description.name, description.manufacturerName, description.pluginFormatName, description.category, text, false, {} };

        auto name = text;
        if (juce::File::isAbsolutePath (text) && juce::File (text).exists())
            name = juce::File (text).getFileName();
        return { name, {}, {}, {}, text, false, {} };
    }

    bool isInstrumentEntry (const PluginEntry& entry)
    {
        return entry.isInstrument || entry.fileOrIdentifier.startsWith ("AudioUnit:Generators/");
    }

    template <typename Element, typename Key>
    Element* findIgnoringCase (std::vector<Element>& elements, const juce::String& text, Key key)
    {
        for (auto& element : elements)
            if (key (element).equalsIgnoreCase (text))
                return &element;
        return nullptr;
    }

    void addEntry (PluginBrowserModel::Section& section, const PluginEntry& entry, const juce::String& maker, bool instrument)
    {
        auto* group = findIgnoringCase (section.groups, maker, [] (const auto& g) -> const juce::String&
                                        { return g.maker; });
        if (group == nullptr)
            group = &section.groups.emplace_back (PluginBrowserModel::Group { maker, {} });

        auto* item = findIgnoringCase (group->items, entry.name, [] (const auto& i) -> const juce::String&
                                       { return i.name; });
        if (item == nullptr)
        {
            group->items.push_back ({ entry.name, maker, instrument, false, { entry } });
            return;
        }
        const auto sameFormat = std::any_of (item->variants.begin(), item->variants.end(), [&] (const PluginEntry& variant)
                                             { return variant.format.equalsIgnoreCase (entry.format); });
        if (! sameFormat)
            item->variants.push_back (entry);
    }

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

    void collectFavorites (PluginBrowserModel& model, PluginBrowserModel::Section& section, const juce::StringArray& favorites)
    {
        for (auto& group : section.groups)
            for (auto& item : group.items)
                if (favorites.contains (hosted::pluginIdentityKey (item.maker, item.name)))
                {
                    item.isFavorite = true;
                    model.favorites.push_back (item);
                }
    }
} // namespace

juce::String pluginIdentifierFor (const juce::PluginDescription& description)
{
    const auto uid = description.uniqueId != 0 ? description.uniqueId : description.deprecatedUid;
    return description.pluginFormatName + "-" + description.name
           + "-" + juce::String::toHexString (static_cast<juce::uint32> (description.fileOrIdentifier.hashCode()))
           + "-" + juce::String::toHexString (static_cast<juce::uint32> (uid));
}

PluginEntryLists collectPluginEntries (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filterText)
{
    const auto filter = filterText.toLowerCase().trim();
    const auto types = known.getTypes();

    PluginEntryLists lists;
    for (const auto& description : types)
    {
        if (blacklist.contains (description.fileOrIdentifier))
            continue;
        auto entry = entryFor (description);
        if (passesFilter (entry, filter))
            lists.available.push_back (std::move (entry));
    }
    sortByName (lists.available);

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
    if (format.equalsIgnoreCase ("VST3"))
        return 0;
    if (format.equalsIgnoreCase ("AudioUnit") || format.equalsIgnoreCase ("AU"))
        return 1;
    return 2;
}

PluginBrowserModel buildPluginBrowserModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter, const juce::StringArray& favorites)
{
    PluginBrowserModel model;
    for (const auto& entry : collectPluginEntries (known, blacklist, filter).available)
    {
        const auto instrument = isInstrumentEntry (entry);
        auto maker = entry.manufacturer.trim();
        if (maker.isEmpty())
            maker = "Unknown";
        addEntry (instrument ? model.instruments : model.effects, entry, maker, instrument);
    }
    sortSection (model.effects);
    sortSection (model.instruments);

    if (! favorites.isEmpty())
    {
        collectFavorites (model, model.effects, favorites);
        collectFavorites (model, model.instruments, favorites);
        std::stable_sort (model.favorites.begin(), model.favorites.end(), [] (const auto& a, const auto& b)
                          { return a.name.compareIgnoreCase (b.name) < 0; });
    }
    return model;
}

PluginBrowserModel buildPluginBrowserModel (const PluginListStore& store, const juce::String& filter)
{
    return buildPluginBrowserModel (store.knownList, store.getBlacklist(), filter, store.getFavourites());
}

juce::String sectionGroupKey (int section, const juce::String& groupName)
{
    return juce::String (section) + juce::String::charToString ((juce::juce_wchar) 0x1f) + groupName;
}
} // namespace tulo
