/*
 * Checks how a flat list of candidate controls becomes a picker model of four groups, with titled
 * sections and rows inside them. The builder takes the candidates, an optional function that names
 * effects, and a search text. The tests read back titles, sort keys and row texts, using one
 * shared sample list and a few small lists of odd owners or equal labels.
 */
#include "ui/settings/MacroTargetPickerModel.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using tulo::MacroTargetPickerModel;
using Candidate = MacroTargetPickerModel::Candidate;

// Returns null when no section has the title. The pointer leads into the group, so the model must
// outlive it.
const MacroTargetPickerModel::Section* findSection (const MacroTargetPickerModel::Group& group, const juce::String& title)
{
    for (const auto& section : group.sections)
        if (section.title == title)
            return &section;
    return nullptr;
}

juce::StringArray textsOf (const MacroTargetPickerModel::Section& section)
{
    juce::StringArray texts;
    for (const auto& row : section.rows)
        texts.add (row.text);
    return texts;
}

/** A few controls of three pads, a group, the master, two effects and a stray owner. */
std::vector<Candidate> sampleCandidates()
{
    std::vector<Candidate> list;
    for (int pad = 0; pad < 3; ++pad)
    {
        const auto id = "pad." + juce::String (pad);
        const auto name = "Pad " + juce::String (pad + 1);
        list.push_back ({ id, "pitch", name + " Pitch" });
        list.push_back ({ id, "pad", name });
        list.push_back ({ id, "stripFader", name + " Fader" });
        list.push_back ({ id, "ssm2044Bypass", name + " SSM Bypass" });
        list.push_back ({ id, "chebyshevBypass", name + " Cheby Bypass" });
        list.push_back ({ id, "multiFilterBypass", name + " Multi Bypass" });
    }
    // The label lacks the "Pad 10" prefix that the owner would suggest, and the "scene" entry
    // below has neither key nor label.
    list.push_back ({ "pad.9", "decay", "Decay" });
    list.push_back ({ "group.3", "level", "Group 3 Level" });
    list.push_back ({ "master", "level", "Master Level" });
    list.push_back ({ "fx.17", "mix", "Mix" });
    list.push_back ({ "fx.4", "drive", "Drive" });
    list.push_back ({ "fx.4", "tone", "Tone" });
    list.push_back ({ "scene", "", "" });
    return list;
}
} // namespace

TEST (MacroTargetPickerModel, ClassifiesOwnersIntoGroupsSectionsAndKeys)
{
    const std::vector<Candidate> odd { { "pad.007", "pitch", "Pad 8 Pitch" }, { "pad.31", "pitch", "Pad 32 Pitch" }, { "pad.", "a", "A" }, { "pad.x", "b", "B" }, { "group.-1", "c", "C" }, { "group.3", "level", "Level" } };
    // "pad.007" is read as the number 7 and becomes "Pad 8". Owners without a valid number,
    // "pad.", "pad.x" and "group.-1", end up under "Other".
    const auto model = tulo::buildMacroTargetPickerModel (odd, {}, {});
    ASSERT_NE (findSection (model.pads, "Pad 8"), nullptr);
    EXPECT_EQ (findSection (model.pads, "Pad 8")->sortKey, 7);
    EXPECT_EQ (textsOf (*findSection (model.pads, "Pad 8")), juce::StringArray ("Pitch"));
    ASSERT_EQ (model.mixer.sections.size(), 1u);
    EXPECT_EQ (model.mixer.sections[0].title, "Group 3");
    // Mixer keys set the order: groups start at 1000, so group 3 gets 1003, and the master with
    // 2000 comes last.
    EXPECT_EQ (model.mixer.sections[0].sortKey, 1003);
    ASSERT_EQ (model.other.sections.size(), 1u);
    EXPECT_TRUE (model.other.sections[0].flat);
    EXPECT_EQ (model.other.sections[0].title, "Other");
    EXPECT_EQ (textsOf (model.other.sections[0]), juce::StringArray ("A", "B", "C"));

    const auto full = tulo::buildMacroTargetPickerModel (sampleCandidates(), {}, {});
    const auto* pad1 = findSection (full.pads, "Pad 1");
    ASSERT_NE (pad1, nullptr);
    // Five of the pad's six controls are here, since the fader goes to the mixer. The title prefix
    // is cut from the labels; the key "pad", whose label is nothing but the title, is shown as
    // "Trigger". Rows are sorted by text.
    EXPECT_EQ (textsOf (*pad1), juce::StringArray ("Cheby Bypass", "Multi Bypass", "Pitch", "SSM Bypass", "Trigger"));
    EXPECT_EQ (pad1->rows[4].target.kind, tulo::ControlAddress::Kind::stableIdentity);
    EXPECT_EQ (pad1->rows[4].target.instanceId, "pad.0");
    EXPECT_EQ (pad1->rows[4].target.paramKey, "pad");
    // Pads sort by number; pad 10's label lacks the prefix and is kept whole.
    ASSERT_EQ (full.pads.sections.size(), 4u);
    EXPECT_EQ (full.pads.sections[3].title, "Pad 10");
    EXPECT_EQ (full.pads.sections[3].rows[0].text, "Decay");
    // Strip controls in the mixer under their pad, then groups, then the master.
    juce::StringArray mixerTitles;
    for (const auto& section : full.mixer.sections)
        mixerTitles.add (section.title);
    EXPECT_EQ (mixerTitles, juce::StringArray ("Pad 1", "Pad 2", "Pad 3", "Group 3", "Master"));
    EXPECT_EQ (textsOf (*findSection (full.mixer, "Pad 2")), juce::StringArray ("Fader"));
    EXPECT_EQ (findSection (full.mixer, "Master")->sortKey, 2000);
    // A blank label falls back to the key, and then to nothing more.
    EXPECT_EQ (full.other.sections[0].rows[0].text, "");
}

TEST (MacroTargetPickerModel, EffectTitlesAreAskedOncePerEffectWithAFallback)
{
    std::map<juce::String, int> calls;
    // Counts the questions per id and answers for fx.4 alone; the empty answer for fx.17 leads to
    // the fallback title.
    const auto title = [&calls] (const juce::String& id)
    {
        ++calls[id];
        return id == "fx.4" ? juce::String ("Pad 1 FX 1 Drive") : juce::String();
    };
    const auto model = tulo::buildMacroTargetPickerModel (sampleCandidates(), title, {});
    // fx.4 has two candidates but is asked about once.
    EXPECT_EQ (calls, (std::map<juce::String, int> { { "fx.4", 1 }, { "fx.17", 1 } }));
    ASSERT_EQ (model.effects.sections.size(), 2u);
    EXPECT_EQ (model.effects.sections[0].title, "Effect 17");
    EXPECT_EQ (model.effects.sections[1].title, "Pad 1 FX 1 Drive");
    EXPECT_EQ (model.effects.sections[1].rows.size(), 2u);
    // The search text is the section title followed by the row text, hence the double "Drive".
    EXPECT_EQ (model.effects.sections[1].rows[0].searchText, "Pad 1 FX 1 Drive Drive");
    // With fallback titles for both effects, 4 comes before 17. A plain text comparison would put
    // "Effect 17" first.
    EXPECT_EQ (tulo::buildMacroTargetPickerModel (sampleCandidates(), {}, {}).effects.sections[0].title, "Effect 4");
}

TEST (MacroTargetPickerModel, SearchLooksAtTextsSectionTitlesAndTags)
{
    const auto candidates = sampleCandidates();
    // The search text is trimmed and its case ignored. No label contains "filter", so the three
    // bypass rows are found by other means than their visible text. Pad 10 has no match, and its
    // section is left out.
    const auto filter = tulo::buildMacroTargetPickerModel (candidates, {}, "  FILTER ");
    ASSERT_EQ (filter.pads.sections.size(), 3u);
    for (const auto& section : filter.pads.sections)
        EXPECT_EQ (textsOf (section), juce::StringArray ("Cheby Bypass", "Multi Bypass", "SSM Bypass")) << section.title;
    EXPECT_TRUE (filter.mixer.sections.empty());

    const auto pad3 = tulo::buildMacroTargetPickerModel (candidates, {}, "pad 3");
    ASSERT_EQ (pad3.pads.sections.size(), 1u);
    // A match on the section title keeps the section's rows, even "Pitch", which does not contain
    // "pad 3".
    EXPECT_EQ (pad3.pads.sections[0].rows.size(), 5u);
    EXPECT_EQ (pad3.mixer.sections.size(), 1u);

    EXPECT_EQ (tulo::buildMacroTargetPickerModel (candidates, {}, " ").pads.sections.size(), 4u);

    const auto none = tulo::buildMacroTargetPickerModel (candidates, {}, "zzz");
    // A search without matches empties the groups but leaves all four in place with their titles.
    for (int g = 0; g < MacroTargetPickerModel::numGroups; ++g)
        EXPECT_TRUE (none.group (g).sections.empty());
    EXPECT_EQ (none.group (0).title, "Pads");
    EXPECT_EQ (none.group (1).title, "Mixer");
    EXPECT_EQ (none.group (2).title, "Effects");
    EXPECT_EQ (none.group (3).title, "Other");
}

TEST (MacroTargetPickerModel, EqualTextsKeepTheirCandidateOrder)
{
    const std::vector<Candidate> twins { { "master", "a", "Level" }, { "master", "b", "Level" }, { "master", "c", "Balance" } };
    const auto model = tulo::buildMacroTargetPickerModel (twins, {}, {});
    const auto& rows = model.mixer.sections[0].rows;
    ASSERT_EQ (rows.size(), 3u);
    // "Balance" sorts first; the two "Level" rows stay in the order a, b, which calls for a stable
    // sort.
    EXPECT_EQ (rows[0].target.paramKey, "c");
    EXPECT_EQ (rows[1].target.paramKey, "a");
    EXPECT_EQ (rows[2].target.paramKey, "b");
}
