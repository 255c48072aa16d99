#pragma once

#include "midi/ControlAddress.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/settings/MacroTargetPickerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace tulo
{
/** The overlay in which the user chooses what one host macro slot controls: a searchable list
    of collapsible groups and subgroups of assignable controls. It stores nothing about macros:
    it reports the chosen control's address, and its owner hides it when `onDismiss` is called.
    Message thread only. */
class MacroTargetPickerComponent : public juce::Component, public help::HelpTargetProvider
{
public:
    struct PickerRow
    {
        enum Kind
        {
            groupHeader = 0,
            subgroupHeader = 1,
            target = 2,
            note = 3
        };

        int kind = groupHeader;
        int indent = 0;
        juce::String label;
        int group = 0;
        juce::String groupName;
        int count = 0;
        bool expanded = true;
        ControlAddress address;
        juce::String key;
        juce::Rectangle<int> bounds;
    };

    /** The list's content; paints and takes clicks for the picker. */
    class RowsInner : public juce::Component, public help::HelpTargetProvider
    {
    public:
        explicit RowsInner (MacroTargetPickerComponent& owner) : picker (&owner) {}

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    private:
        MacroTargetPickerComponent* picker;
    };

    MacroTargetPickerComponent();
    ~MacroTargetPickerComponent() override;

    std::function<MacroTargetPickerModel (const juce::String&)> modelProvider;
    std::function<void (const ControlAddress&)> onTargetChosen;
    std::function<void()> onDismiss;

    /** Every group open, every subgroup closed, no selection, empty search; shown in front. */
    void showForSlot (const juce::String& label);
    void refresh();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    const std::vector<PickerRow>& getRows() const noexcept { return rows; }
    juce::String getSlotLabel() const { return slotLabel; }
    juce::String getTitleText() const;
    juce::String getSelectedKey() const { return selectedKey; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panel; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    juce::TextEditor& getSearchBox() noexcept { return search; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    RowsInner& getRowsComponent() noexcept { return rowsInner; }
    juce::Rectangle<int> mapButtonBounds (const PickerRow& row) const;
    int rowIndexAt (juce::Point<int> position) const;

private:
    friend class RowsInner;

    void rebuildRows();
    void layoutRows();
    void paintRows (juce::Graphics& g);
    void handleRowClick (const juce::MouseEvent& event);
    void toggleGroup (int rowIndex);
    void selectOrChoose (int rowIndex);
    help::HelpTarget rowHelpTargetAt (juce::Point<int> position) const;

    MacroTargetPickerModel model;
    std::vector<PickerRow> rows;
    juce::String slotLabel;
    std::array<bool, MacroTargetPickerModel::numGroups> groupExpanded { true, true, true, true };
    std::map<juce::String, bool> subgroupExpanded;
    bool searching = false;
    juce::String selectedKey;
    int pressedRow = -1;
    juce::Rectangle<int> panel, closeBounds;
    juce::TextEditor search;
    juce::Viewport viewport;
    RowsInner rowsInner { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroTargetPickerComponent)
};
} // namespace tulo
