#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** One step of a tab's stacking order: a heading, a sub-heading, a row or a button. */
struct SettingsLayoutEntry
{
    enum class Kind : std::int32_t
    {
        sectionHeader = 0,
        subHeading = 1,
        row = 2,
        actionButton = 3
    };

    Kind kind = Kind::row;
    std::int32_t index = 0;
    bool indented = false;
    /** 0 always shown; 1 while the input stage's details show, 2 the output stage's. */
    std::int32_t visibilityGroup = 0;
};

/** The rows a tab builds: a caption and a control per row, headings and buttons, the order
    they stack in, and the refreshers that bring every control in line with the settings on
    the view's tick. Rows never keep values. Everything goes at the next rebuild. It places
    what it holds: tabs never position rows themselves. Message thread. */
class SettingsRowModel
{
public:
    /** `content` is the parent every row is added to. */
    explicit SettingsRowModel (juce::Component& content);
    ~SettingsRowModel();

    /** Shows the component in the content, in front of what was added before. */
    void addToContent (juce::Component& component);
    /** A row's caption in the settings face, shown; returns it. Its row is `size() - 1`. */
    juce::Label& addCaption (const juce::String& text, const juce::String& componentId);
    /** The control of the last caption's row (not shown yet). */
    template <typename Control>
    Control& addControl (std::unique_ptr<Control> control)
    {
        auto& added = *control;
        rowControls.add (control.release());
        return added;
    }
    juce::Component* getLastControl() const noexcept { return rowControls.getLast(); }
    int size() const noexcept { return rowLabels.size(); }
    /** Runs with every refresh, until the next rebuild. */
    void addRefresher (std::function<void()> refresher);
    /** Every row's refresher in order. Refreshers set values without notification, so none of
        them reaches a row's callback (which could rebuild the rows under this loop). */
    void refresh() const;

    /** Once a tab adds entries, only what they name is stacked, in their order. The heading,
        sub-heading and button are shown and stacked where they are added. */
    void addSectionHeader (const juce::String& title);
    void addSubHeading (const juce::String& title, int group);
    juce::TextButton& addActionButton (const juce::String& text);
    /** Stacks the row `index` (from `addCaption`). */
    void addRowEntry (int index, bool indented, int group);
    /** Flips whether the stage's details (1 input, 2 output) show; returns the new state. */
    bool toggleGroup (int group);

    /** Lets go of every row, refresher first, and hides both groups of details. */
    void clear();

    /** Stacks the rows inside `area` from the top and shrinks it by what they used. */
    void layoutRows (juce::Rectangle<int>& area);
    /** The height the rows take: 40 a plain row, or by entries (headings, rows, buttons),
        and a 12 margin. */
    int contentHeight() const;

private:
    void layoutRow (juce::Rectangle<int>& area, int index, int indent, int height);
    void placeControl (juce::Component& control, juce::Rectangle<int> bounds) const;
    bool isGroupShown (int group) const noexcept;

    juce::Component& content;
    juce::OwnedArray<juce::Label> rowLabels;
    juce::OwnedArray<juce::Component> rowControls;
    juce::OwnedArray<juce::Component> sectionHeaders;
    juce::OwnedArray<juce::Component> actionButtons;
    std::vector<SettingsLayoutEntry> layoutEntries;
    std::vector<std::function<void()>> rowRefreshers;
    bool inputStageRowsVisible = false;
    bool outputStageRowsVisible = false;
    // Set while laying out rows: the caption column and the widest control.
    int captionWidth = 0;
    int controlLimit = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsRowModel)
};
} // namespace tulo
