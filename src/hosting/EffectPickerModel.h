#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace tulo
{
/** The effect picker's three-section tree; the machine view's instrument picker reuses it. */
struct EffectPickerModel
{
    struct Item
    {
        enum Kind : int
        {
            builtInEffect = 0,
            plugin = 1
        };

        int kind = builtInEffect;
        juce::String name;
        juce::String detail;
        juce::String maker;
        int effectType = 0;
        /** Parallel lists, one entry per variant in variant order; empty for built-in effects. */
        juce::StringArray formats, identifiers, filesOrIdentifiers;
        bool isFavorite = false;
        /** The texts the favourite identity key is made from. */
        juce::String identityMaker, identityName;
    };

    struct Group
    {
        juce::String title;
        std::vector<Item> items;
        /** Open while the view remembers nothing else for it. */
        bool expanded = false;
        /** Skipped, and left out of its section's count, while a search is active. */
        bool searchHidden = false;
        /** Items shown without a header, always open. */
        bool flat = false;
    };

    struct Section
    {
        juce::String title;
        std::vector<Group> groups;
    };

    EffectPickerModel();

    Section builtIn;
    Section plugins;
    Section favorites;
};

struct PluginEntry;

/** A browser plug-in as a picker item: its variants' formats, identifiers and icon sources,
    favourite by its maker and name. */
EffectPickerModel::Item pickerItemFor (const juce::String& name, const juce::String& maker, bool isFavorite, const std::vector<PluginEntry>& variants);

/** The instrument plug-ins, grouped by maker, as the picker's second section "Instruments". */
EffectPickerModel buildInstrumentPickerModel (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter);
} // namespace tulo
