/*
 * Builds the tree an effect or instrument picker shows. The instrument version runs the plug-in
 * browser's model with the search filter and copies its instrument groups, in order, into the
 * plug-in section, leaving the built-in and favourites sections without groups.
 */
#include "hosting/EffectPickerModel.h"

#include "hosting/PluginBrowserModel.h"

namespace tulo
{
EffectPickerModel::EffectPickerModel()
    : builtIn { "Built-in FX", {} }, plugins { "Plugin FX", {} }, favorites { "Favorites", {} }
{
}

EffectPickerModel::Item pickerItemFor (const juce::String& name, const juce::String& maker, bool isFavorite, const std::vector<PluginEntry>& variants)
{
    EffectPickerModel::Item pickerItem;
    pickerItem.kind = EffectPickerModel::Item::plugin;
    pickerItem.name = name;
    pickerItem.maker = maker;
    // Format, identifier and file are added together for each variant, so one index addresses the
    // same variant in all three lists.
    for (const auto& variant : variants)
    {
        pickerItem.formats.add (variant.format);
        pickerItem.identifiers.add (variant.identifier);
        pickerItem.filesOrIdentifiers.add (variant.fileOrIdentifier);
    }
    pickerItem.isFavorite = isFavorite;
    // The identity texts are the unaltered maker and name, which the favourite key depends on.
    pickerItem.identityMaker = maker;
    pickerItem.identityName = name;
    return pickerItem;
}

EffectPickerModel buildInstrumentPickerModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter)
{
    EffectPickerModel picker;
    // The constructor's titles suit effects, so the plug-in section is renamed here.
    picker.builtIn.title = "Built-in FX";
    picker.plugins.title = "Instruments";

    const auto browser = buildPluginBrowserModel (known, blacklist, filter, {});
    for (const auto& group : browser.instruments.groups)
    {
        EffectPickerModel::Group pickerGroup;
        pickerGroup.title = group.maker;
        for (const auto& item : group.items)
            pickerGroup.items.push_back (pickerItemFor (item.name, item.maker, item.isFavorite, item.variants));
        picker.plugins.groups.push_back (std::move (pickerGroup));
    }
    return picker;
}
} // namespace tulo
