/*
 * Checks the factory presets of an effects rack and the model behind its effect picker. Preset
 * data is turned into value trees whose types, order and parameters are compared, and sidechain
 * choice codes are mapped to source strings. The picker model is built from catalogue types, known
 * plugins, favourites and a search text, and its groups are then inspected. Each build starts from
 * its own inputs and cache, so no picker state passes from one test to the next.
 */
#include "ui/rack/RackPresets.h"

#include "effects/EffectCatalogue.h"
#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Keeps the order of the factory list, so comparing the result with a literal list checks the
    // order as well as the members.
    juce::StringArray presetNamesFor (int effectType)
    {
        juce::StringArray names;
        for (const auto& preset : rackPresets::factoryEffectPresets())
            if (preset.effectType == effectType)
                names.add (preset.name);
        return names;
    }

    // Fills in metadata only; no plugin file has to exist. The path comes from the name and the id
    // from the caller, so distinct plugins are not taken for duplicates when they are added to a
    // KnownPluginList.
    juce::PluginDescription effectPlugin (const juce::String& name, const juce::String& maker, int uid)
    {
        juce::PluginDescription description;
        description.name = name;
        description.manufacturerName = maker;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/plugins/" + name + ".vst3";
        description.uniqueId = uid;
        description.isInstrument = false;
        return description;
    }

    EffectPickerModel buildFor (const juce::String& search, const juce::StringArray& favourites, const juce::KnownPluginList& known)
    {
        std::vector<int> types;
        // The group sizes expected in the tests hold for the picker order without these two types.
        for (const auto type : effectCatalogue::pickerOrder())
            if (type != EffectType::monoMaker && type != EffectType::hostedPlugin)
                types.push_back (static_cast<int> (type));
        // The model builder works with int types while the catalogue functions take an EffectType,
        // so each function is wrapped in a lambda that casts first. The function pointer is
        // captured by value, which keeps the wrapper valid after asType has returned.
        const auto asType = [] (auto function)
        { return [function] (int type)
          { return function (static_cast<EffectType> (type)); }; };
        // Local to the call, so the plugins known to one build cannot show up in the next.
        PluginBrowserModelCache cache;
        return buildCategorisedPickerModel ({}, types, asType (&effectCatalogue::brandedName), cache, known, {}, search, favourites,
                                            asType (&effectCatalogue::kindLabel), asType (&effectCatalogue::displayName));
    }

    juce::StringArray groupTitles (const EffectPickerModel::Section& section)
    {
        juce::StringArray titles;
        for (const auto& group : section.groups)
            titles.add (group.title);
        return titles;
    }

    // A favourite is a key made of a maker and a name. For a built-in effect a common source label
    // stands in the maker's place and the type key in the name's place.
    juce::String builtInKey (const juce::String& typeKey)
    {
        return hosted::pluginIdentityKey (builtInFavouriteSource(), typeKey);
    }
} // namespace

TEST (RackPresets, EffectPresetsAreOfferedOnlyForTheirOwnTypeInMenuOrder)
{
    EXPECT_EQ (presetNamesFor (static_cast<int> (EffectType::vinyl)), juce::StringArray ({ "Dusty 45", "Worn LP", "Charred" }));
    EXPECT_TRUE (presetNamesFor (static_cast<int> (EffectType::reverb)).isEmpty());

    // Index 1 counts through the whole factory list and not within one effect type, so a preset
    // inserted ahead of this one breaks the checks below.
    const auto tree = rackPresets::effectPresetTree (rackPresets::factoryEffectPresets()[1]);
    EXPECT_EQ (tree.getType(), ids::effectPreset);
    EXPECT_EQ (tree[ids::presetName].toString(), "Worn LP");
    EXPECT_EQ (tree[ids::effectType].toString(), "vinyl");
    EXPECT_DOUBLE_EQ (static_cast<double> (tree[ids::wetDry]), 1.0);
    const auto params = tree.getChildWithName (ids::effectParams);
    ASSERT_EQ (params.getNumProperties(), 4);
    // A ValueTree keeps its properties in the order they were set, so index 2 pins the place of
    // the third parameter and not just its presence.
    EXPECT_EQ (params.getPropertyName (2).toString(), "tone");
    EXPECT_DOUBLE_EQ (static_cast<double> (params["tone"]), 3200.0);
}

TEST (RackPresets, TapeBusChainTreeHoldsBothSlotsInOrder)
{
    const auto& tapeBus = rackPresets::factoryChainPresets().front();
    // Stops here if another preset has moved to the front, since the slot checks below would then
    // describe the wrong chain.
    ASSERT_EQ (tapeBus.name, "Tape Bus");
    const auto tree = rackPresets::chainPresetTree (tapeBus);
    EXPECT_EQ (tree.getType(), ids::chainPreset);
    EXPECT_EQ (tree[ids::presetName].toString(), "Tape Bus");
    ASSERT_EQ (tree.getNumChildren(), 2);

    const auto first = tree.getChild (0), second = tree.getChild (1);
    EXPECT_EQ (first.getType(), ids::effectSlot);
    EXPECT_EQ (first[ids::effectType].toString(), "tapeWobble");
    EXPECT_EQ (first.getChildWithName (ids::effectParams).getNumProperties(), 3);
    EXPECT_EQ (second[ids::effectType].toString(), "qvx160Compressor");
    EXPECT_DOUBLE_EQ (static_cast<double> (second.getChildWithName (ids::effectParams)["threshold"]), -18.0);
}

TEST (RackPresets, SidechainCodesNamePadsAndChannels)
{
    // Codes 2 to 33 are pads 0 to 31, so the pad is code - 2. Codes 34 to 65 are channels 1 to 32,
    // so the channel is code - 33: 65 gives 32. The cases take both ends of each range, and 1 and
    // 66 just outside give an empty string, as do 0 and negative codes.
    const std::vector<std::pair<int, juce::String>> cases { { 2, "pad:0" }, { 33, "pad:31" }, { 34, "channel:1" }, { 65, "channel:32" }, { 1, "" }, { 0, "" }, { 66, "" }, { -5, "" } };
    for (const auto& [code, text] : cases)
        EXPECT_EQ (sidechainSourceForChoice (code), text) << code;
}

TEST (RackPickerModel, UnsearchedBuiltInsComeInCategoryOrderAfterAll)
{
    const juce::KnownPluginList known;
    const auto model = buildFor ({}, {}, known);
    EXPECT_EQ (groupTitles (model.builtIn),
               juce::StringArray ({ "All", "Dynamics", "EQ", "Modulation", "Delay / Time", "Reverb", "Character", "Utility" }));
    EXPECT_TRUE (model.builtIn.groups.front().searchHidden);

    const auto& utility = model.builtIn.groups.back();
    ASSERT_EQ (utility.items.size(), 2u);
    juce::Array<int> types;
    for (const auto& item : utility.items)
        types.add (item.effectType);
    EXPECT_TRUE (types.contains (static_cast<int> (EffectType::gain)));
    EXPECT_TRUE (types.contains (static_cast<int> (EffectType::stereoWidth)));

    size_t categorised = 0;
    // Starts at 1 to leave out the All group. A single type missing from the categories, or filed
    // under two of them, would make the sum differ from the size of All.
    for (size_t g = 1; g < model.builtIn.groups.size(); ++g)
        categorised += model.builtIn.groups[g].items.size();
    EXPECT_EQ (model.builtIn.groups.front().items.size(), categorised);
    EXPECT_TRUE (model.favorites.groups.empty());
}

TEST (RackPickerModel, ASearchFindsTheAutoWahInItsCategoryAndInAll)
{
    const juce::KnownPluginList known;
    // The spaces around the query must not take part in the match. Categories without a match are
    // dropped, and All shrinks to the one hit.
    const auto model = buildFor ("  WAH ", {}, known);
    EXPECT_EQ (groupTitles (model.builtIn), juce::StringArray ({ "All", "Modulation" }));
    for (const auto& group : model.builtIn.groups)
    {
        ASSERT_EQ (group.items.size(), 1u) << group.title;
        EXPECT_EQ (group.items.front().effectType, static_cast<int> (EffectType::autoWah));
    }
}

TEST (RackPickerModel, FavouritesAreListedOnceAndPluginsByMaker)
{
    juce::KnownPluginList known;
    known.addType (effectPlugin ("Zeta Verb", "Acme", 11));
    known.addType (effectPlugin ("Alpha Comp", "Acme", 12));
    known.addType (effectPlugin ("Other Delay", "Beta", 13));

    const auto plain = buildFor ({}, {}, known);
    EXPECT_EQ (groupTitles (plain.plugins), juce::StringArray ({ "Acme", "Beta" }));

    // One built-in effect and one plugin, so that both kinds have to meet in the single flat
    // favourites group.
    const juce::StringArray favourites { builtInKey ("reverb"), hosted::pluginIdentityKey ("Acme", "Zeta Verb") };
    const auto model = buildFor ({}, favourites, known);

    ASSERT_EQ (model.favorites.groups.size(), 1u);
    const auto& flat = model.favorites.groups.front();
    EXPECT_TRUE (flat.flat);
    ASSERT_EQ (flat.items.size(), 2u);
    // Reverb sits in All as well as in its own category, so favourites gathered by walking the
    // groups could list it twice; the count must stay at one.
    const auto reverbs = std::count_if (flat.items.begin(), flat.items.end(),
                                        [] (const auto& item)
                                        { return item.effectType == static_cast<int> (EffectType::reverb) && item.kind == 0; });
    EXPECT_EQ (reverbs, 1);
    EXPECT_EQ (flat.items.front().identityMaker.isNotEmpty(), true);

    // A favourite plugin brings a Favorites group to the front of the plugin page. The build
    // without favourites above has only the two makers.
    EXPECT_EQ (groupTitles (model.plugins), juce::StringArray ({ "Favorites", "Acme", "Beta" }));
    const auto& pluginFavourites = model.plugins.groups.front();
    EXPECT_TRUE (pluginFavourites.expanded);
    EXPECT_TRUE (pluginFavourites.searchHidden);
    ASSERT_EQ (pluginFavourites.items.size(), 1u);
    EXPECT_EQ (pluginFavourites.items.front().name, "Zeta Verb");
    EXPECT_EQ (pluginFavourites.items.front().maker, "Acme");
    EXPECT_EQ (pluginFavourites.items.front().formats, juce::StringArray ("VST3"));
}
} // namespace tulo::test
