/*
 * Turns the rack's factory presets into ValueTrees and assembles the grouped, searchable model for
 * the effect picker. Presets live in constant tables, and their numeric effect types become
 * catalogue keys when an entry is turned into a tree. The picker path runs from
 * buildRackPickerModel, which chooses the effect types, through an overload that unpacks the
 * plug-in store, to the one that filters, groups and sorts. Category titles tie grouping to
 * ordering, since effectCategoryPosition looks up the strings that effectCategoryFor returns.
 */
#include "ui/rack/RackPresets.h"

#include "effects/EffectCatalogue.h"
#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"
#include "state/Identifiers.h"
#include "ui/rack/FaceplateSpec.h"

#include <algorithm>

namespace tulo
{
namespace rackPresets
{
    // The table is built on the first call and then shared, so the returned reference stays valid
    // and callers need not copy it.
    const std::vector<FactoryEffectPreset>& factoryEffectPresets()
    {
        static const std::vector<FactoryEffectPreset> presets {
            { "Dusty 45", 20, 1.0f, { { "noise", 30.0f }, { "crackle", 55.0f }, { "tone", 5000.0f }, { "seed", 1.0f } } },
            { "Worn LP", 20, 1.0f, { { "noise", 50.0f }, { "crackle", 35.0f }, { "tone", 3200.0f }, { "seed", 7.0f } } },
            { "Charred", 20, 1.0f, { { "noise", 75.0f }, { "crackle", 85.0f }, { "tone", 2000.0f }, { "seed", 13.0f } } },
            { "Gentle Tape", 21, 1.0f, { { "wowRate", 0.6f }, { "wowDepth", 20.0f }, { "flutterRate", 6.0f }, { "flutterDepth", 10.0f }, { "drift", 8.0f }, { "seed", 1.0f } } },
            { "Old Cassette", 21, 1.0f, { { "wowRate", 1.2f }, { "wowDepth", 45.0f }, { "flutterRate", 8.0f }, { "flutterDepth", 30.0f }, { "drift", 25.0f }, { "seed", 5.0f } } },
            { "Warped", 21, 1.0f, { { "wowRate", 2.5f }, { "wowDepth", 80.0f }, { "flutterRate", 11.0f }, { "flutterDepth", 55.0f }, { "drift", 60.0f }, { "seed", 9.0f } } },
        };
        return presets;
    }

    // Slots are listed in chain order. An entry names only the parameters it sets: "Tape Bus"
    // gives type 21 a wowDepth but no wowRate, so the resulting tree has no wowRate property
    // either.
    const std::vector<FactoryChainPreset>& factoryChainPresets()
    {
        static const std::vector<FactoryChainPreset> presets {
            { "Tape Bus",
              { { 21, 1.0f, { { "wowDepth", 30.0f }, { "flutterDepth", 20.0f }, { "drift", 20.0f } } },
                { 8, 1.0f, { { "threshold", -18.0f }, { "ratio", 3.0f } } } } },
            { "Master Glue",
              { { 8, 1.0f, { { "threshold", -12.0f }, { "ratio", 2.0f } } },
                { 9, 1.0f, { { "ceiling", -0.5f } } } } },
        };
        return presets;
    }

    namespace
    {
        // Each parameter id becomes a property name, so ids must be non-empty and valid as a
        // juce::Identifier. If an id occurs twice, the later value wins.
        juce::ValueTree paramsTree (const ParamValues& params)
        {
            juce::ValueTree tree (ids::effectParams);
            for (const auto& [id, value] : params)
                tree.setProperty (juce::Identifier (id), static_cast<double> (value), nullptr);
            return tree;
        }

        // Trees store the catalogue's string key rather than the number used in the tables, so a
        // reader must map the key back to an effect type.
        juce::String typeKeyOf (int effectType)
        {
            return effectCatalogue::keyFor (static_cast<EffectType> (effectType));
        }
    } // namespace

    // The name, type key and wet/dry are properties of the root, while the parameters sit in a
    // child tree. The null undo manager keeps building the tree out of any undo history.
    juce::ValueTree effectPresetTree (const FactoryEffectPreset& preset)
    {
        juce::ValueTree tree (ids::effectPreset);
        tree.setProperty (ids::presetName, preset.name, nullptr);
        tree.setProperty (ids::effectType, typeKeyOf (preset.effectType), nullptr);
        tree.setProperty (ids::wetDry, static_cast<double> (preset.wetDry), nullptr);
        tree.appendChild (paramsTree (preset.params), nullptr);
        return tree;
    }

    // Produces one child per slot, appended in table order, so child order is what records the
    // order of the chain. Each slot has the same type, wet/dry and parameter layout as a single
    // effect preset, but the name is only on the root.
    juce::ValueTree chainPresetTree (const FactoryChainPreset& preset)
    {
        juce::ValueTree tree (ids::chainPreset);
        tree.setProperty (ids::presetName, preset.name, nullptr);
        for (const auto& slot : preset.slots)
        {
            juce::ValueTree slotTree (ids::effectSlot);
            slotTree.setProperty (ids::effectType, typeKeyOf (slot.effectType), nullptr);
            slotTree.setProperty (ids::wetDry, static_cast<double> (slot.wetDry), nullptr);
            slotTree.appendChild (paramsTree (slot.params), nullptr);
            tree.appendChild (slotTree, nullptr);
        }
        return tree;
    }
} // namespace rackPresets

// Pad sources count from 0 and channel sources from 1: code 2 gives "pad:0", 33 gives "pad:31", 34
// gives "channel:1" and 65 gives "channel:32". Any other code gives an empty string.
juce::String sidechainSourceForChoice (int code)
{
    if (code >= 2 && code <= 33)
        return "pad:" + juce::String (code - 2);
    if (code >= 34 && code <= 65)
        return "channel:" + juce::String (code - 33);
    return {};
}

// The returned text is both the group title shown and the key for sorting, so a changed or added
// category must also be changed in effectCategoryPosition. A type without a case falls into
// "Other".
juce::String effectCategoryFor (int effectType)
{
    switch (effectType)
    {
        case 8:
        case 9:
        case 10:
        case 11:
        case 25:
        case 26:
            return "Dynamics";
        case 7:
        case 23:
        case 24:
            return "EQ";
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return "Modulation";
        case 17:
        case 18:
            return "Delay / Time";
        case 19:
            return "Reverb";
        case 4:
        case 5:
        case 6:
        case 20:
        case 21:
        case 27:
        case 28:
            return "Character";
        case 1:
        case 2:
        case 3:
            return "Utility";
        default:
            return "Other";
    }
}

// The match is exact, including case. A category not in the list, such as "Other", gets 99 and so
// sorts after the listed ones, which use 0 to 6.
int effectCategoryPosition (const juce::String& category)
{
    static const juce::StringArray order { "Dynamics", "EQ", "Modulation", "Delay / Time", "Reverb", "Character", "Utility" };
    const auto position = order.indexOf (category);
    return position >= 0 ? position : 99;
}

// The leading control character keeps this maker text from equalling an ordinary printable plug-in
// maker name, so built-in and plug-in favourites can share one list. Changing the string would
// stop stored built-in favourites from matching.
juce::String builtInFavouriteSource()
{
    return juce::String::charToString (static_cast<juce::juce_wchar> (0x1E)) + "tulo-builtin";
}

namespace
{
    bool lessByName (const EffectPickerModel::Item& a, const EffectPickerModel::Item& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    }

    // Names that differ only in case compare equal, and the stable sort leaves such items in the
    // order they arrived.
    void sortByName (std::vector<EffectPickerModel::Item>& items)
    {
        std::stable_sort (items.begin(), items.end(), lessByName);
    }
} // namespace

// Adds to the model passed in rather than starting afresh. The three callbacks may be null, in
// which case their text is empty.
EffectPickerModel buildCategorisedPickerModel (EffectPickerModel result,
                                               const std::vector<int>& effectTypes,
                                               const std::function<juce::String (int)>& displayName,
                                               PluginBrowserModelCache& plugins,
                                               const juce::KnownPluginList& known,
                                               const juce::StringArray& blacklist,
                                               const juce::String& searchText,
                                               const juce::StringArray& favourites,
                                               const std::function<juce::String (int)>& secondaryText,
                                               const std::function<juce::String (int)>& keywords)
{
    const auto search = searchText.trim().toLowerCase();
    auto& builtIns = result.builtIn.groups;

    for (const auto type : effectTypes)
    {
        const auto name = displayName != nullptr ? displayName (type) : juce::String();
        const auto secondary = secondaryText != nullptr ? secondaryText (type) : juce::String();
        // An effect stays if the search text occurs in its name, secondary text or keywords,
        // ignoring case. With " Tape " the search becomes "tape"; blank text skips the test and
        // keeps everything.
        if (search.isNotEmpty())
        {
            const auto words = keywords != nullptr ? keywords (type) : juce::String();
            if (! name.toLowerCase().contains (search) && ! secondary.toLowerCase().contains (search)
                && ! words.toLowerCase().contains (search))
                continue;
        }

        const auto category = effectCategoryFor (type);
        auto group = std::find_if (builtIns.begin(), builtIns.end(), [&] (const auto& g)
                                   { return g.title == category; });
        if (group == builtIns.end())
        {
            builtIns.push_back ({ category, {}, false, false, false });
            // push_back may reallocate the vector, so the iterator is taken again before an item
            // is added through it.
            group = builtIns.end() - 1;
        }

        EffectPickerModel::Item item;
        item.kind = EffectPickerModel::Item::builtInEffect;
        item.name = name;
        item.detail = secondary;
        item.effectType = type;
        item.identityMaker = builtInFavouriteSource();
        // The favourite identity uses the catalogue key, not the displayed name, so a new display
        // name leaves the favourite intact.
        item.identityName = effectCatalogue::keyFor (static_cast<EffectType> (type));
        item.isFavorite = favourites.contains (hosted::pluginIdentityKey (item.identityMaker, item.identityName));
        group->items.push_back (std::move (item));
    }

    // Categories follow their fixed positions; unlisted ones tie at 99 and fall back to
    // alphabetical order.
    std::sort (builtIns.begin(), builtIns.end(), [] (const auto& a, const auto& b)
               {
        const auto pa = effectCategoryPosition (a.title), pb = effectCategoryPosition (b.title);
        return pa != pb ? pa < pb : a.title.compareIgnoreCase (b.title) < 0; });
    for (auto& group : builtIns)
        sortByName (group.items);

    if (! builtIns.empty())
    {
        // Built after the category sort and inserted at the front, since sorting later would move
        // "All" to position 99. Its items are copies in category order, hence the second sort by
        // name.
        EffectPickerModel::Group all { "All", {}, false, true, false };
        for (const auto& group : builtIns)
            all.items.insert (all.items.end(), group.items.begin(), group.items.end());
        sortByName (all.items);
        builtIns.insert (builtIns.begin(), std::move (all));
    }

    std::vector<EffectPickerModel::Item> favouritePlugins;
    const auto browser = plugins.build (known, blacklist, searchText.trim(), favourites);
    for (const auto& group : browser.effects.groups)
    {
        EffectPickerModel::Group pickerGroup { group.maker, {}, false, false, false };
        for (const auto& plugin : group.items)
        {
            pickerGroup.items.push_back (pickerItemFor (plugin.name, plugin.maker, plugin.isFavorite, plugin.variants));
            // Favourites are copied while their maker group is filled, so a favourite plug-in also
            // remains listed under its maker.
            if (plugin.isFavorite)
                favouritePlugins.push_back (pickerGroup.items.back());
        }
        result.plugins.groups.push_back (std::move (pickerGroup));
    }

    sortByName (favouritePlugins);
    // The list is copied here, not moved, because the combined favourites group below still needs
    // it.
    if (! favouritePlugins.empty())
        result.plugins.groups.insert (result.plugins.groups.begin(), { "Favorites", favouritePlugins, true, true, false });

    // Gathers built-in and plug-in favourites into one name-sorted group. Groups flagged
    // searchHidden are skipped, so items repeated in such a group are not collected from it again.
    // With no favourites, no group is added.
    EffectPickerModel::Group flat { "Favorites", {}, false, false, true };
    for (const auto& group : builtIns)
        if (! group.searchHidden)
            for (const auto& item : group.items)
                if (item.isFavorite)
                    flat.items.push_back (item);
    flat.items.insert (flat.items.end(), favouritePlugins.begin(), favouritePlugins.end());
    sortByName (flat.items);
    if (! flat.items.empty())
        result.favorites.groups.push_back (std::move (flat));

    return result;
}

EffectPickerModel buildCategorisedPickerModel (EffectPickerModel result,
                                               const std::vector<int>& effectTypes,
                                               const std::function<juce::String (int)>& displayName,
                                               PluginBrowserModelCache& plugins,
                                               const PluginListStore& store,
                                               const juce::String& searchText,
                                               const std::function<juce::String (int)>& secondaryText,
                                               const std::function<juce::String (int)>& keywords)
{
    return buildCategorisedPickerModel (std::move (result), effectTypes, displayName, plugins, store.knownList,
                                        store.getBlacklist(), searchText, store.getFavourites(), secondaryText, keywords);
}

EffectPickerModel buildRackPickerModel (PluginBrowserModelCache& plugins, const PluginListStore& store, const juce::String& searchText)
{
    std::vector<int> types;
    // Only effects with a faceplate spec are offered. The catalogue's order matters little
    // afterwards, as groups and items are sorted again; it survives only between items with equal
    // names.
    for (const auto type : effectCatalogue::pickerOrder())
        if (faceplateLayouts::specFor (static_cast<int> (type)) != nullptr)
            types.push_back (static_cast<int> (type));

    // Wraps catalogue functions that take an EffectType so they fit the int-based callbacks.
    const auto asType = [] (auto function)
    {
        return [function] (int type)
        { return function (static_cast<EffectType> (type)); };
    };
    // The branded name is what the item shows and the kind label is its detail. The catalogue's
    // displayName goes in last as keywords, so it can be searched for but is not stored in the
    // item.
    return buildCategorisedPickerModel ({}, types, asType (&effectCatalogue::brandedName), plugins, store, searchText,
                                        asType (&effectCatalogue::kindLabel), asType (&effectCatalogue::displayName));
}
} // namespace tulo
