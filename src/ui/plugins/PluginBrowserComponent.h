#pragma once

#include "hosting/PluginBrowserModel.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class PluginIconCache;

/** The main screen's side panel of known plug-ins: a filter, scan buttons, and a list of
    sections, maker groups and plug-in rows that can be dragged onto pads, with a format chip
    and a favourite star on each plug-in. Hidden until `show`. Message thread only. */
class PluginBrowserComponent : public juce::Component, public help::HelpTargetProvider, private juce::Timer
{
public:
    /** One line of the list. */
    struct DisplayRow
    {
        enum Kind : int
        {
            sectionHeader = 0,
            groupHeader = 1,
            plugin = 2,
            message = 3
        };

        int kind = sectionHeader;
        int depth = 0;
        juce::String text;
        /** The chosen variant's identifier; empty without variants. */
        juce::String identifier;
        bool isInstrument = false;
        bool expanded = false;
        int itemCount = 0;
        int section = 0;
        int keyFlag = 0;
        bool isFavorite = false;
        juce::String maker;
        juce::StringArray formats, identifiers, filesOrIdentifiers;
        int chosen = 0;
        /** Same in Favorites and in the plug-in's section, so a format choice holds in both. */
        juce::String key;
        juce::Rectangle<int> bounds;
    };

    /** Where a row draws its parts, in the row list's coordinates. */
    struct RowGeometry
    {
        juce::Rectangle<int> arrow;
        int textX = 0;
        juce::Rectangle<int> icon;
        int nameX = 0;
    };

    /** The row list inside the viewport; the rows and their state live in the panel. */
    class Inner : public juce::Component, public help::HelpTargetProvider
    {
    public:
        explicit Inner (PluginBrowserComponent& owner);

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics& g) override;
        help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    private:
        PluginBrowserComponent& owner;
    };

    class ToolButton : public juce::Component
    {
    public:
        enum Kind : int
        {
            textLabel = 0,
            collapseAll = 1,
            expandAll = 2
        };

        ToolButton (PluginBrowserComponent& owner, Kind kind, const juce::String& label, std::function<void()> onClick);

        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics& g) override;

    private:
        PluginBrowserComponent& owner;
        Kind kind;
        juce::String label;
        std::function<void()> onClick;
        bool hovered = false;
    };

    class ResizeHandle : public juce::Component
    {
    public:
        explicit ResizeHandle (PluginBrowserComponent& owner);

        void mouseDrag (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        PluginBrowserComponent& owner;
    };

    explicit PluginBrowserComponent (PluginProcessor& processor);
    ~PluginBrowserComponent() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void show();
    void hide();
    /** Rebuilds the model and the rows from the store and the filter; updates the status. */
    void refresh();

    void rebuildRows();
    void layoutRows();
    void setAllExpanded (bool open);
    void cycleFormat (const DisplayRow& row);
    void toggleFavorite (const DisplayRow& row);
    DisplayRow makePluginRow (const PluginBrowserModel::Item& item, int section, int keyFlag, int depth) const;
    juce::Rectangle<int> formatChipBounds (const DisplayRow& row) const;
    juce::Rectangle<int> starBounds (const DisplayRow& row) const;
    int rowIndexAt (juce::Point<int> position) const;
    void paintRows (juce::Graphics& g);

    static RowGeometry geometryFor (const DisplayRow& row);
    static juce::Image makeDragImage (const juce::String& name);
    static juce::String pluginFormatShortName (const juce::String& format);
    static juce::Colour pluginFormatColour (const juce::String& format);
    /** The menu a chip of three or more formats shows: one item per variant, ids from 1. */
    static juce::PopupMenu makeFormatMenu (const DisplayRow& row);

    const std::vector<DisplayRow>& getRows() const noexcept { return rows; }
    const PluginBrowserModel& getModel() const noexcept { return model; }
    Inner& getRowList() noexcept { return *rowList; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Rectangle<int> getCloseArea() const noexcept { return closeArea; }

    std::function<void()> onClose;
    std::function<void (int)> onResize;

private:
    void timerCallback() override;
    void startScan (bool onlyChanged);
    bool isStandalone() const;
    juce::String emptyListText() const;
    void paintSectionHeader (juce::Graphics& g, const DisplayRow& row);
    void paintGroupHeader (juce::Graphics& g, const DisplayRow& row);
    void paintPluginRow (juce::Graphics& g, const DisplayRow& row);
    void paintMessageRow (juce::Graphics& g, const DisplayRow& row);

    void rowsMouseDown (const juce::MouseEvent& event);
    void rowsMouseDrag (const juce::MouseEvent& event);
    void rowsMouseUp (const juce::MouseEvent& event);
    juce::MouseCursor rowsCursorAt (juce::Point<int> position) const;
    help::HelpTarget rowsHelpTargetAt (juce::Point<int> position) const;
    bool isRow (int index) const noexcept { return index >= 0 && index < static_cast<int> (rows.size()); }

    PluginProcessor& processor;
    PluginBrowserModel model;
    /** Each key stroke in the filter box rebuilds the model; the unfiltered part is kept. */
    PluginBrowserModelCache modelCache;
    std::vector<DisplayRow> rows;
    std::shared_ptr<PluginIconCache> iconCache;
    bool sectionOpen[3] { true, true, true };
    std::map<juce::String, bool> groupOpen;
    std::map<juce::String, int> formatChoice;

    juce::TextEditor filterBox;
    std::unique_ptr<ToolButton> scanButton, scanNewButton, collapseAllButton, expandAllButton;
    juce::Label statusLine;
    juce::Viewport viewport;
    std::unique_ptr<Inner> rowList;
    std::unique_ptr<ResizeHandle> resizeHandle;
    help::HelpToggleButton helpButton;
    juce::Rectangle<int> closeArea;
    bool closeHovered = false;

    int pressedRow = -1;
    bool dragging = false, pressedOnChip = false, pressedOnStar = false;
    bool refreshAfterScan = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBrowserComponent)
};
} // namespace tulo
