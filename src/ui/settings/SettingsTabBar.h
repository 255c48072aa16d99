#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo
{
/** The settings view's sidebar: which tabs it offers, where each sits, which one the pointer
    is over, and how they are drawn. It is no component of its own: the view hit-tests and
    paints it in its own coordinates. */
class SettingsTabBar
{
public:
    /** The number is the tab's identity; the word is its help id's suffix. */
    enum class Tab
    {
        audio = 0,
        engine = 1,
        metronome = 2,
        midi = 3,
        appearance = 4,
        plugins = 5,
        storage = 6,
        macros = 7,
        turntable = 8,
        library = 9,
        help = 11,
        files = 12
    };

    struct TabInfo
    {
        Tab tab;
        juce::String label;
    };

    /** The sidebar's tabs in order; computed afresh, never kept. */
    static std::vector<TabInfo> visibleTabs (bool isStandalone);
    /** "settings.tab." and the tab's word; empty for a value outside the table. */
    static juce::String tabHelpId (Tab tab);

    /** One rectangle per tab, one under the other from `top`, each up to 38 high while the
        height lasts (then 0: still listed, never hit). */
    void layout (int tabCount, int top, int heightLeft, int sidebarWidth);
    const juce::Array<juce::Rectangle<int>>& getTabBounds() const noexcept { return tabBounds; }
    /** The index of the first tab rectangle holding the point, or -1. */
    int tabAt (juce::Point<int> position) const;
    /** Follows the pointer; true when the hovered tab changed. */
    bool setHoveredTab (int index);
    int getHoveredTab() const noexcept { return hoveredTab; }

    void paint (juce::Graphics& g, const std::vector<TabInfo>& tabs, Tab current) const;

private:
    juce::Array<juce::Rectangle<int>> tabBounds;
    int hoveredTab = -1;
};
} // namespace tulo
