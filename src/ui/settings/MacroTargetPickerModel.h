#pragma once

#include "midi/ControlAddress.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tulo
{
/** What the macro target picker lists: four fixed groups of sections of pickable rows, each
    row standing for one assignable control. A plain value, rebuilt for every search. */
struct MacroTargetPickerModel
{
    /** One assignable control as registered. */
    struct Candidate
    {
        juce::String instanceId;
        juce::String paramKey;
        juce::String label;
    };

    struct Row
    {
        juce::String text;
        juce::String searchText;
        juce::String tag;
        ControlAddress target;
    };

    struct Section
    {
        juce::String title;
        std::vector<Row> rows;
        int sortKey = 0;
        /** Listed without a heading and never collapsed. */
        bool flat = false;
    };

    struct Group
    {
        juce::String title;
        std::vector<Section> sections;
    };

    static constexpr int numGroups = 4;

    Group pads { "Pads", {} };
    Group mixer { "Mixer", {} };
    Group effects { "Effects", {} };
    Group other { "Other", {} };

    /** The groups by index 0..3 in the order above; the last one for any other index. */
    Group& group (int index) noexcept { return index == 0 ? pads : index == 1 ? mixer
                                                               : index == 2   ? effects
                                                                              : other; }
    const Group& group (int index) const noexcept { return const_cast<MacroTargetPickerModel&> (*this).group (index); }
};
} // namespace tulo
