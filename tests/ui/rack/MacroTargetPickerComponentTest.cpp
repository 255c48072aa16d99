/*
 * Exercises the target picker as a list of rows rebuilt from a model on each search, toggle or
 * showForSlot. sampleModel plays the provider and does the filtering itself; the picker decides
 * which groups are open, what is selected and which notes stand in for missing rows. Picker wires
 * up the callbacks and clicks rows by their bounds, while describe turns the rows into short
 * strings so that a whole list can be compared at once. Row indices go stale after a click or a
 * search, so the tests look them up again by label.
 */
#include "ui/rack/MacroTargetPickerComponent.h"

#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    using Row = MacroTargetPickerComponent::PickerRow;

    MacroTargetPickerModel::Row target (const juce::String& text, const juce::String& owner, const juce::String& key)
    {
        return { text, {}, {}, ControlAddress::makeNamed (owner, key) };
    }

    /** Two pads, no mixer controls, one effect and a flat "Other" section; rows found by text. */
    MacroTargetPickerModel sampleModel (const juce::String& query)
    {
        MacroTargetPickerModel model;
        // The last field marks a flat section, whose rows stand directly under the group header.
        // It is set for "Other" alone; the mixer gets no section, to show an empty group.
        model.pads.sections = { { "Pad 1", { target ("Pitch", "pad.0", "pitch"), target ("Volume", "pad.0", "volume") }, 0, false },
                                { "Pad 2", { target ("Pitch", "pad.1", "pitch") }, 1, false } };
        model.effects.sections = { { "Pad 1 FX 1 Reverb", { target ("Size", "fx.7", "size") }, 0, false } };
        model.other.sections = { { "Other", { target ("Tempo", "master", "tempo") }, 0, true } };
        for (int g = 0; g < MacroTargetPickerModel::numGroups; ++g)
        {
            auto& sections = model.group (g).sections;
            // Rows go first and emptied sections second; the other way round would leave sections
            // without rows behind. "pitch" keeps one row in each pad and drops the effects and
            // "Other" sections.
            for (auto& section : sections)
                section.rows.erase (std::remove_if (section.rows.begin(), section.rows.end(), [&query] (const MacroTargetPickerModel::Row& row)
                                                    { return ! row.text.containsIgnoreCase (query); }),
                                    section.rows.end());
            sections.erase (std::remove_if (sections.begin(), sections.end(), [] (const MacroTargetPickerModel::Section& s)
                                            { return s.rows.empty(); }),
                            sections.end());
        }
        return model;
    }

    /** "kind indent label (count)" per row, "+" for an open header. */
    juce::StringArray describe (const std::vector<Row>& rows)
    {
        juce::StringArray lines;
        for (const auto& row : rows)
            lines.add (juce::String (row.kind) + " " + juce::String (row.indent) + " " + row.label
                       + (row.kind <= Row::subgroupHeader ? " (" + juce::String (row.count) + ")" + (row.expanded ? "+" : "") : juce::String()));
        return lines;
    }

    struct Picker
    {
        Picker()
        {
            picker.setSize (600, 700);
            picker.modelProvider = [] (const juce::String& query)
            { return sampleModel (query); };
            picker.onTargetChosen = [this] (const ControlAddress& address)
            { chosen.add (address.instanceId + "/" + address.paramKey); };
            picker.onDismiss = [this]
            { ++dismissed; };
        }

        // Gives the first match from the given index, or -1. "Pitch" occurs under both pads, so
        // the result depends on which of them is open.
        int rowOf (const juce::String& label, int from = 0) const
        {
            const auto& rows = picker.getRows();
            for (size_t i = static_cast<size_t> (from); i < rows.size(); ++i)
                if (rows[i].label == label)
                    return static_cast<int> (i);
            return -1;
        }
        // Takes a point in the rows component, not in the picker. Press and release fall on the
        // same spot, which makes it a click.
        void clickAt (juce::Point<int> at)
        {
            auto& inner = picker.getRowsComponent();
            inner.mouseDown (pointerEvent (inner, at.toFloat(), at.toFloat()));
            inner.mouseUp (pointerEvent (inner, at.toFloat(), at.toFloat()));
        }
        // The row must exist; a -1 from rowOf would index far outside the list.
        void click (int row) { clickAt (picker.getRows()[static_cast<size_t> (row)].bounds.getCentre()); }
        /** The box tells its listeners by a posted message, as when the user types. */
        void type (const juce::String& text)
        {
            picker.getSearchBox().setText (text, true);
            // Without the pump the rows would still be those of the previous query.
            pumpFor (20);
        }

        MacroTargetPickerComponent picker;
        juce::StringArray chosen;
        int dismissed = 0;
    };

    TEST (MacroTargetPicker, ShowsTheSlotInItsTitleAndEveryGroupWithoutAProvider)
    {
        MacroTargetPickerComponent picker;
        picker.setSize (600, 700);
        picker.showForSlot ("Macro 7");
        EXPECT_EQ (picker.getTitleText(), "Choose target for Macro 7");
        // With no provider each group stays, open and with a count of 0, and has a note beneath
        // it. Effects has its own wording.
        EXPECT_EQ (describe (picker.getRows()), juce::StringArray ({ "0 0 Pads (0)+", "3 1 Nothing to map", "0 0 Mixer (0)+", "3 1 Nothing to map", "0 0 Effects (0)+",
                                                                     "3 1 No effects in the rack", "0 0 Other (0)+", "3 1 Nothing to map" }));
        // The panel is inset by 30 pixels at the sides and 20 at top and bottom. The close button
        // ends 14 pixels short of its right edge.
        EXPECT_EQ (picker.getPanelBounds(), juce::Rectangle<int> (30, 20, 540, 660));
        EXPECT_EQ (picker.getCloseBounds(), juce::Rectangle<int> (528, 28, 28, 28));
        EXPECT_EQ (picker.helpTargetAt (picker.getCloseBounds().getCentre()).id, "view.close");
    }

    TEST (MacroTargetPicker, SearchingOpensEverythingAndShowForSlotClosesTheSubgroupsAgain)
    {
        Picker f;
        f.picker.showForSlot ("Macro 1");
        // Counts include rows hidden in closed subgroups: Pads shows 3, from 2 and 1. Tempo has
        // indent 1 because its section is flat, where a target inside a subgroup has indent 2.
        EXPECT_EQ (describe (f.picker.getRows()), juce::StringArray ({ "0 0 Pads (3)+", "1 1 Pad 1 (2)", "1 1 Pad 2 (1)", "0 0 Mixer (0)+", "3 1 Nothing to map",
                                                                       "0 0 Effects (1)+", "1 1 Pad 1 FX 1 Reverb (1)", "0 0 Other (1)+", "2 1 Tempo" }))
            << "subgroups start closed; the flat one lists its rows";

        f.click (f.rowOf ("Pad 2"));
        // This group started open, so the click closes it. One opened and one closed header give
        // the later restore something to prove in both directions.
        f.click (f.rowOf ("Other"));
        const auto opened = describe (f.picker.getRows());
        EXPECT_TRUE (opened.contains ("1 1 Pad 2 (1)+"));
        EXPECT_TRUE (opened.contains ("2 2 Pitch"));
        EXPECT_TRUE (opened.contains ("0 0 Other (1)"));
        EXPECT_FALSE (opened.contains ("2 1 Tempo"));

        f.type ("pitch");
        // Pad 1 was never opened, yet its row shows: a search overrides the stored states without
        // changing them.
        EXPECT_EQ (describe (f.picker.getRows()), juce::StringArray ({ "0 0 Pads (2)+", "1 1 Pad 1 (1)+", "2 2 Pitch", "1 1 Pad 2 (1)+", "2 2 Pitch" }))
            << "while searching every group and subgroup is open and empty groups go";
        f.type ("zzz");
        EXPECT_EQ (describe (f.picker.getRows()), juce::StringArray ({ "3 0 No matches" }));
        // No sample row contains two spaces, so passing this text on would leave nothing. The
        // picker has to treat a blank query as no search.
        f.type ("  ");
        EXPECT_EQ (describe (f.picker.getRows()), opened) << "clearing the search restores the stored states";

        f.picker.showForSlot ("Macro 2");
        EXPECT_EQ (f.picker.getSearchBox().getText(), "");
        // Read without pumping, so showForSlot itself must rebuild the rows and not wait for the
        // search box's message.
        const auto fresh = describe (f.picker.getRows());
        EXPECT_TRUE (fresh.contains ("1 1 Pad 2 (1)"));
        EXPECT_TRUE (fresh.contains ("0 0 Other (1)+"));
    }

    TEST (MacroTargetPicker, TheFirstClickSelectsAndShowsMapTheSecondReportsTheAddress)
    {
        Picker f;
        f.picker.showForSlot ("Macro 3");
        // Subgroups start closed, so Volume has no row until Pad 1 is opened.
        f.click (f.rowOf ("Pad 1"));
        const auto volume = f.rowOf ("Volume");
        ASSERT_GE (volume, 0);
        // A copy, because the click below may rebuild the list that a reference would point into.
        const auto row = f.picker.getRows()[static_cast<size_t> (volume)];
        // The bounds are computed from the row whether or not the pill is showing, which lets the
        // same point be tested before and after the selection.
        const auto pill = f.picker.mapButtonBounds (row);
        EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (pill.getCentre()).id, "macros.picker-target") << "no pill before the selection";

        f.click (volume);
        EXPECT_EQ (f.picker.getSelectedKey(), "pad.0/volume");
        EXPECT_TRUE (f.chosen.isEmpty());
        const auto image = snapshotOf (f.picker.getRowsComponent());
        // Three pixels in from the pill's left edge, at mid height, to read its fill colour.
        const auto pillColour = image.getPixelAt (pill.getX() + 3, pill.getCentreY());
        EXPECT_EQ (pillColour, juce::Colour (0xff2796dd)) << "the Map pill shows on the selected row";
        // The same x on the unselected Pitch row must not have that colour, so the pill is not
        // drawn on both rows.
        EXPECT_NE (image.getPixelAt (pill.getX() + 3, f.picker.getRows()[static_cast<size_t> (f.rowOf ("Pitch"))].bounds.getCentreY()), juce::Colour (0xff2796dd));
        EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (pill.getCentre()).id, "macros.picker-map");
        // Away from the pill the selected row is still an ordinary target for help.
        EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (row.bounds.getTopLeft() + juce::Point<int> (4, 4)).id, "macros.picker-target");

        f.clickAt (pill.getCentre());
        EXPECT_EQ (f.chosen, juce::StringArray ({ "pad.0/volume" }));

        f.click (f.rowOf ("Pad 2"));
        EXPECT_EQ (f.picker.getSelectedKey(), "") << "a header toggle clears the selection";
        EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (f.picker.getRows()[0].bounds.getCentre()).id, "macros.picker-group");
        EXPECT_EQ (f.picker.getRowsComponent().helpTargetAt (f.picker.getRows()[static_cast<size_t> (f.rowOf ("Nothing to map"))].bounds.getCentre()).id,
                   "macros.picker-note");

        // A press on one row released on another does nothing; a few pixels of slip still click.
        auto& inner = f.picker.getRowsComponent();
        // The centres of the first two rows, the Pads header and the Pad 1 header.
        const auto a = f.picker.getRows()[0].bounds.getCentre().toFloat();
        const auto b = f.picker.getRows()[1].bounds.getCentre().toFloat();
        inner.mouseDown (pointerEvent (inner, a, a));
        inner.mouseUp (pointerEvent (inner, b, a));
        // The plus sign is still there, so neither the pressed row nor the one under the release
        // was toggled.
        EXPECT_EQ (describe (f.picker.getRows())[0], "0 0 Pads (3)+");
        inner.mouseDown (pointerEvent (inner, a, a));
        inner.mouseUp (pointerEvent (inner, a + juce::Point<float> (0.0f, 3.0f), a));
        // A slip of 3 pixels stays within the row and counts as a click: the group closes and
        // loses its plus sign.
        EXPECT_EQ (describe (f.picker.getRows())[0], "0 0 Pads (3)");
    }

    TEST (MacroTargetPicker, EscapeAClickOutsideAndTheCloseButtonDismiss)
    {
        Picker f;
        f.picker.showForSlot ("Macro 4");
        EXPECT_TRUE (f.picker.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // Escape with shift held is not handled and must not add to the count.
        EXPECT_FALSE (f.picker.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        // The panel begins at x 30 and y 20, so this point lies outside it.
        f.picker.mouseDown (pointerEvent (f.picker, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
        const auto close = f.picker.getCloseBounds().getCentre().toFloat();
        // The close button lies inside the panel, so this dismisses by hitting the button. Unlike
        // the rows, the picker acts on the press.
        f.picker.mouseDown (pointerEvent (f.picker, close, close));
        const auto inside = f.picker.getPanelBounds().getCentre().toFloat();
        f.picker.mouseDown (pointerEvent (f.picker, inside, inside));
        // Three of the five inputs count: plain escape, the press outside and the close button.
        EXPECT_EQ (f.dismissed, 3);
    }
} // namespace
} // namespace tulo::test
