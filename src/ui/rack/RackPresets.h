#pragma once

#include "hosting/EffectPickerModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <utility>
#include <vector>

namespace tulo
{
class PluginBrowserModelCache;
class PluginListStore;

/* The rack menus' fixed vocabulary: factory presets, sidechain codes and effect categories. */
namespace rackPresets
{
    using ParamValues = std::vector<std::pair<juce::String, float>>;

    struct FactoryEffectPreset
    {
        juce::String name;
        int effectType = 0;
        float wetDry = 1.0f;
        ParamValues params;
    };

    struct FactoryChainSlot
    {
        int effectType = 0;
        float wetDry = 1.0f;
        ParamValues params;
    };

    struct FactoryChainPreset
    {
        juce::String name;
        std::vector<FactoryChainSlot> slots;
    };

    /** Built on first use, immutable afterwards; menu order. */
    const std::vector<FactoryEffectPreset>& factoryEffectPresets();
    const std::vector<FactoryChainPreset>& factoryChainPresets();

    /** The same tree forms a stored user preset takes. */
    juce::ValueTree effectPresetTree (const FactoryEffectPreset& preset);
    juce::ValueTree chainPresetTree (const FactoryChainPreset& preset);
} // namespace rackPresets

/** Sidechain menu codes: 2..33 the pads ("pad:0".."pad:31"), 34..65 the group channels
    ("channel:1".."channel:32"); anything else (1 is none) is empty. */
juce::String sidechainSourceForChoice (int code);

/** The picker category of an effect type number; "Other" for anything uncategorised. */
juce::String effectCategoryFor (int effectType);

/** The category's place in the picker; 99 for any other name. */
int effectCategoryPosition (const juce::String& category);

/** The identity a built-in effect's favourite is stored under: 0x1E "tulo-builtin". */
juce::String builtInFavouriteSource();

/** The effect-mode picker model: built-ins by category with an "All" group, the plug-in
    effects by maker with their favourites, and the flat favourites section. The plug-ins come
    from the cache, read from the known list, blacklist and favourites given. */
EffectPickerModel buildCategorisedPickerModel (EffectPickerModel result,
                                               const std::vector<int>& effectTypes,
                                               const std::function<juce::String (int)>& displayName,
                                               PluginBrowserModelCache& plugins,
                                               const juce::KnownPluginList& known,
                                               const juce::StringArray& blacklist,
                                               const juce::String& searchText,
                                               const juce::StringArray& favourites,
                                               const std::function<juce::String (int)>& secondaryText,
                                               const std::function<juce::String (int)>& keywords);

/** The same over the store's lists, each copied under its lock. */
EffectPickerModel buildCategorisedPickerModel (EffectPickerModel result,
                                               const std::vector<int>& effectTypes,
                                               const std::function<juce::String (int)>& displayName,
                                               PluginBrowserModelCache& plugins,
                                               const PluginListStore& store,
                                               const juce::String& searchText,
                                               const std::function<juce::String (int)>& secondaryText,
                                               const std::function<juce::String (int)>& keywords);

/** The rack's effect-mode model: the types with a faceplate in the catalogue's picker order,
    shown by branded name with the kind label, found also by generic name. */
EffectPickerModel buildRackPickerModel (PluginBrowserModelCache& plugins, const PluginListStore& store, const juce::String& searchText);
} // namespace tulo
