/*
 * Sorts the assignable controls into the picker's groups and sections for one search text. Each
 * candidate gets a group, a section title and a sort key by the shape of its instance id, then a
 * short row text, and is dropped if it does not match. A section is created at its first matching
 * row, so none is empty, and everything is sorted at the end. Nothing is kept between calls.
 */
#include "ui/settings/MacroTargetPickerModel.h"

#include "state/Identifiers.h"
#include "state/PadGroupModel.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace tulo
{
namespace
{
    /** The number after `prefix` when the rest is one or more decimal digits, else -1. */
    int numberAfter (const juce::String& text, const char* prefix)
    {
        if (! text.startsWith (prefix))
            return -1;
        const auto rest = text.substring (static_cast<int> (std::strlen (prefix)));
        if (rest.isEmpty() || ! rest.containsOnly ("0123456789"))
            return -1;
        return rest.getIntValue();
    }

    bool isStripParam (const juce::String& key)
    {
        for (int kind = 0; kind < 7; ++kind)
            if (key == PadGroupModel::stripParamId (kind).toString())
                return true;
        return false;
    }

    bool isFilterSwitch (const juce::String& key)
    {
        return key == ids::ssm2044Bypass.toString() || key == ids::chebyshevBypass.toString() || key == ids::multiFilterBypass.toString();
    }

    bool naturalLess (const juce::String& a, const juce::String& b)
    {
        // Case is ignored and digits compare as numbers, so Pad 2 comes before Pad 10.
        return a.compareNatural (b, false) < 0;
    }
} // namespace

bool MacroTargetPickerModel::Row::matches (const juce::String& sectionTitle, const juce::String& query) const
{
    if (query.isEmpty())
        return true;
    // The title is joined in so that "pad 3 pitch" finds a row that reads just Pitch.
    return text.toLowerCase().contains (query) || searchText.toLowerCase().contains (query)
           || (sectionTitle + " " + text).toLowerCase().contains (query) || (tag.isNotEmpty() && tag.toLowerCase().contains (query));
}

juce::String stripSectionPrefix (const juce::String& label, const juce::String& title)
{
    // The space belongs to the prefix, so the title Pad 1 leaves Pad 10 Pitch whole.
    const auto prefix = title + " ";
    return label.startsWith (prefix) ? label.substring (prefix.length()) : label;
}

juce::String fallbackEffectTitle (const juce::String& instanceId)
{
    return "Effect " + instanceId.fromFirstOccurrenceOf ("fx.", false, false);
}

MacroTargetPickerModel buildMacroTargetPickerModel (const std::vector<MacroTargetPickerModel::Candidate>& candidates,
                                                    const std::function<juce::String (const juce::String&)>& effectTitle,
                                                    const juce::String& query)
{
    using Model = MacroTargetPickerModel;
    Model model;
    const auto needle = query.toLowerCase().trim();
    std::map<juce::String, juce::String> effectTitles;

    for (const auto& candidate : candidates)
    {
        Model::Row row;
        row.searchText = candidate.label;
        row.target = ControlAddress::makeNamed (candidate.instanceId, candidate.paramKey);

        Model::Group* group = &model.other;
        juce::String title = "Other";
        auto sortKey = 0;
        auto flat = false;
        const auto& id = candidate.instanceId;

        // Ids count pads from 0 and titles from 1: pad.2 becomes Pad 3 with sort key 2. An id such
        // as pad.x gives -1 and ends up in Other.
        if (const auto pad = numberAfter (id, "pad."); pad >= 0)
        {
            // Strip parameters go to the mixer, so one pad can have a section in both groups.
            group = isStripParam (candidate.paramKey) ? &model.mixer : &model.pads;
            title = "Pad " + juce::String (pad + 1);
            sortKey = pad;
            row.text = candidate.paramKey == "pad" ? juce::String ("Trigger") : stripSectionPrefix (candidate.label, title);
            if (isFilterSwitch (candidate.paramKey))
                row.tag = "filter";
        }
        else if (const auto number = numberAfter (id, "group."); number >= 0)
        {
            group = &model.mixer;
            title = "Group " + juce::String (number);
            // The offsets keep the mixer in order: pads, then groups from 1000, then the master at
            // 2000.
            sortKey = 1000 + number;
            row.text = stripSectionPrefix (candidate.label, title);
        }
        else if (id == "master")
        {
            group = &model.mixer;
            title = "Master";
            sortKey = 2000;
            row.text = stripSectionPrefix (candidate.label, title);
        }
        else if (id.startsWith ("fx."))
        {
            group = &model.effects;
            auto found = effectTitles.find (id);
            // The name is asked for at the effect's first candidate and reused for its others.
            if (found == effectTitles.end())
            {
                auto name = effectTitle != nullptr ? effectTitle (id) : juce::String();
                if (name.isEmpty())
                    name = fallbackEffectTitle (id);
                found = effectTitles.emplace (id, name).first;
            }
            title = found->second;
            row.text = candidate.label;
            row.searchText = title + " " + candidate.label;
        }
        else
        {
            flat = true;
            row.text = candidate.label;
        }

        // A label that is just the section prefix, such as "Pad 3 ", leaves no text; the full
        // label stands in, or the key when there is no label.
        if (row.text.isEmpty())
            row.text = candidate.label.isNotEmpty() ? candidate.label : candidate.paramKey;
        if (! row.matches (title, needle))
            continue;

        // Sections are joined by title within the group, so two effects with the same name share
        // one.
        auto section = std::find_if (group->sections.begin(), group->sections.end(), [&title] (const Model::Section& s)
                                     { return s.title == title; });
        if (section == group->sections.end())
        {
            group->sections.push_back ({ title, {}, sortKey, flat });
            section = std::prev (group->sections.end());
        }
        section->rows.push_back (std::move (row));
    }

    for (int g = 0; g < Model::numGroups; ++g)
    {
        auto& sections = model.group (g).sections;
        // Effects all have sort key 0 and so go by title. Stable sorting keeps the candidates'
        // order among equals.
        std::stable_sort (sections.begin(), sections.end(), [] (const Model::Section& a, const Model::Section& b)
                          { return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : naturalLess (a.title, b.title); });
        for (auto& section : sections)
            std::stable_sort (section.rows.begin(), section.rows.end(), [] (const Model::Row& a, const Model::Row& b)
                              { return naturalLess (a.text, b.text); });
    }
    return model;
}
} // namespace tulo
