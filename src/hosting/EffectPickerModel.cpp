#include "hosting/EffectPickerModel.h"

#include "hosting/PluginBrowserModel.h"

namespace tulo
{
EffectPickerModel::EffectPickerModel()
    : builtIn { "Built-in FX", {} }, plugins { "Plugin FX", {} }, favorites { "Favorites", {} }
{
}

EffectPickerModel buildInstrumentPickerModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter)
{
    EffectPickerModel picker;
    picker.builtIn.title = "Built-in FX";
    picker.plugins.title = "Instruments";

    const auto browser = buildPluginBrowserModel (known, blacklist, filter, {});
    for (const auto& group : browser.instruments.groups)
    {
        EffectPickerModel::Group pickerGroup;
        pickerGroup.title = group.maker;
        for (const auto& item : group.items)
        {
            EffectPickerModel::Item pickerItem;
            pickerItem.kind = EffectPickerModel::Item::plugin;
            pickerItem.name = item.name;
            pickerItem.maker = item.maker;
            for (const auto& variant : item.variants)
            {
                pickerItem.formats.add (variant.format);
                pickerItem.identifiers.add (variant.identifier);
                pickerItem.filesOrIdentifiers.add (variant.fileOrIdentifier);
            }
            pickerItem.isFavorite = item.isFavorite;
            pickerItem.identityMaker = item.maker;
            pickerItem.identityName = item.name;
            pickerGroup.items.push_back (std::move (pickerItem));
        }
        picker.plugins.groups.push_back (std::move (pickerGroup));
    }
    return picker;
}
} // namespace tulo
