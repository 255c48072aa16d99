#pragma once

#include "effects/EffectType.h"
#include "hosting/EffectPickerModel.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace tulo
{
class PluginIconCache;

namespace help
{
    class HelpToggleButton;
}

/** The overlay in which the user chooses what to add: a built-in effect or a hosted plug-in
    (effect mode), or a plug-in instrument for a pad (instrument mode, `showBuiltIns` false).
    It owns no effect data: its owner gives it the model provider and callbacks, and hides it
    when `onDismiss` is called; the picker never hides itself. Message thread only. */
class EffectPickerComponent : public juce::Component, public help::HelpTargetProvider
{
public:
    struct DisplayRow
    {
        /** 0 section header, 1 group header, 2 item, 3 note. */
        int kind = 0;
        int indent = 0;
        juce::String label;
        /** A plug-in's maker, only in aggregate or flat groups. */
        juce::String detail;
        bool favourite = false;
        juce::String favouriteGroup, favouriteName;
        bool isPlugin = false;
        int effectType = 0;
        juce::String kindLabel;
        juce::StringArray formats, pluginIds, iconSources;
        int formatIndex = 0;
        juce::String key;
        bool expanded = true;
        int section = 0;
        int count = 0;
        juce::String groupName;
        juce::Rectangle<int> bounds;
    };

    /** The list's content; paints and takes clicks for the picker. */
    class RowsInner : public juce::Component, public help::HelpTargetProvider
    {
    public:
        explicit RowsInner (EffectPickerComponent& owner);
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    private:
        EffectPickerComponent* picker;
    };

    EffectPickerComponent();
    ~EffectPickerComponent() override;

    std::function<EffectPickerModel (const juce::String&)> modelProvider;
    std::function<bool()> isPluginListEmpty;
    std::function<void (EffectType)> onBuiltInChosen;
    std::function<void (const juce::String&)> onPluginChosen;
    std::function<void()> onDismiss;
    std::function<void (const juce::String&, const juce::String&, bool)> onFavouriteToggled;
    bool showBuiltIns = true;

    /** Visible and in front, note, search and selection cleared, list rebuilt, search focused. */
    void show();
    void setNote (const juce::String& text);
    void refresh();
    void cycleFormat (const DisplayRow& row);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    const std::vector<DisplayRow>& getRows() const noexcept { return rows; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panel; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }
    juce::String getNote() const { return note; }
    juce::String getSelectedKey() const { return selectedKey; }
    juce::TextEditor& getSearchBox() noexcept { return search; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    RowsInner& getRowsComponent() noexcept { return rowsInner; }

    juce::Rectangle<int> formatChipBounds (const DisplayRow& row) const;
    juce::Rectangle<int> starBounds (const DisplayRow& row) const;
    juce::Rectangle<int> addButtonBounds (const DisplayRow& row) const;
    int rowIndexAt (juce::Point<int> position) const;

private:
    friend class RowsInner;

    void refreshModel();
    void rebuildRows();
    void layoutRows();
    void paintRows (juce::Graphics& g);
    void handleRowPress (const juce::MouseEvent& event);
    void handleRowClick (const juce::MouseEvent& event);
    void toggleGroup (int rowIndex);
    void toggleFavourite (const juce::String& group, const juce::String& name, bool favourite);
    help::HelpTarget rowHelpTargetAt (juce::Point<int> position) const;
    const EffectPickerModel::Section& sectionAt (int index) const;

    std::array<EffectPickerModel::Section, 3> sections;
    std::vector<DisplayRow> rows;
    std::shared_ptr<PluginIconCache> iconCache;
    std::array<bool, 3> sectionExpanded { true, true, true };
    std::map<juce::String, bool> groupExpanded;
    std::map<juce::String, int> formatChoice;
    bool searching = false;
    int pressedRow = -1;
    bool pressedOnFormatChip = false, pressedOnStar = false;
    juce::String selectedKey;
    juce::Rectangle<int> panel, closeBounds, noteBounds;
    bool closeHover = false;
    juce::String note;

    juce::TextEditor search;
    juce::Viewport viewport;
    RowsInner rowsInner;
    std::unique_ptr<help::HelpToggleButton> helpButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectPickerComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPickerComponent)
};

/** The effect's icon key for `MachineAssets::effectIconFor`; empty for a type without one. */
juce::String effectIconKey (const juce::String& effectTypeKey);
} // namespace tulo
