#pragma once

#include "midi/ControlAddress.h"

#include <juce_core/juce_core.h>

#include <functional>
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

        /** True for an empty query (already lower case and trimmed), else when the text, the
            search text, the section title with the text, or the tag contains it. */
        bool matches (const juce::String& sectionTitle, const juce::String& query) const;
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

/** The picker's model for the candidates in their given order, filtered by `query` (case and
    surrounding spaces ignored). `effectTitle` names an effect by its instance id ("fx.…") and
    may be empty; it is called once per effect. */
MacroTargetPickerModel buildMacroTargetPickerModel (const std::vector<MacroTargetPickerModel::Candidate>& candidates,
                                                    const std::function<juce::String (const juce::String& instanceId)>& effectTitle,
                                                    const juce::String& query);

/** The label without a leading `title` and one space (Pad 3 Pitch in Pad 3 reads Pitch). */
juce::String stripSectionPrefix (const juce::String& label, const juce::String& title);
/** "Effect " + the id without its "fx." prefix. */
juce::String fallbackEffectTitle (const juce::String& instanceId);
} // namespace tulo
