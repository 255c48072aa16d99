/*
 * Decides which tabs the sidebar lists, lays out one rectangle per tab and draws them. Tabs and
 * rectangles are matched by index alone, so `layout` has to run again whenever the list from
 * `visibleTabs` changes, before `tabAt` or `paint` is used. The hovered index is kept here, while
 * the current tab is passed to `paint` by the caller.
 */
#include "ui/settings/SettingsTabBar.h"

#include "project/document/ProjectFolders.h"
#include "ui/settings/SettingsLook.h"

namespace tulo
{
namespace
{
    using T = SettingsTabBar::Tab;

    struct TabRow
    {
        T tab;
        const char* label;
        const char* word;
    };

    // Searched by `tab`, so the order here is free; the sidebar's order comes from `visibleTabs`.
    constexpr TabRow tabRows[] {
        { T::audio, "Audio", "audio" },
        { T::engine, "Engine", "engine" },
        { T::metronome, "Metronome", "metronome" },
        { T::midi, "MIDI", "midi" },
        { T::appearance, "Appearance", "appearance" },
        { T::plugins, "Plugins", "plugins" },
        { T::storage, "Storage", "storage" },
        { T::macros, "Macros", "macros" },
        { T::turntable, "Turntable", "turntable" },
        { T::library, "Library", "library" },
        { T::help, "Help", "help" },
        { T::files, "Files", "files" },
    };

    const TabRow* findTabRow (T tab)
    {
        for (const auto& row : tabRows)
            if (row.tab == tab)
                return &row;
        return nullptr;
    }

    // Needs a tab that has a row in the table, as those named in `visibleTabs` do.
    SettingsTabBar::TabInfo infoOf (T tab)
    {
        return { tab, findTabRow (tab)->label };
    }

    constexpr juce::uint32 separatorAlpha = 0x40;
} // namespace

std::vector<SettingsTabBar::TabInfo> SettingsTabBar::visibleTabs (bool isStandalone)
{
    std::vector<TabInfo> tabs;
    for (const auto tab : { T::audio, T::engine, T::metronome, T::midi, T::appearance, T::turntable, T::library, T::files, T::plugins })
        tabs.push_back (infoOf (tab));
    if (! isStandalone)
        tabs.push_back (infoOf (T::macros));
    // Asked on each call, so Storage is listed only while there is an audio store folder.
    if (tulo::project::audioStoreFolder() != juce::File())
        tabs.push_back (infoOf (T::storage));
    tabs.push_back (infoOf (T::help));
    return tabs;
}

juce::String SettingsTabBar::tabHelpId (Tab tab)
{
    const auto* row = findTabRow (tab);
    return row != nullptr ? juce::String ("settings.tab.") + row->word : juce::String();
}

void SettingsTabBar::layout (int tabCount, int top, int heightLeft, int sidebarWidth)
{
    tabBounds.clearQuick();
    auto left = juce::jmax (heightLeft, 0);
    auto y = top;
    for (int i = 0; i < tabCount; ++i)
    {
        // With 100 left, four tabs get heights of 38, 38, 24 and 0.
        const auto tabHeight = juce::jmin (38, left);
        tabBounds.add ({ 8, y, juce::jmax (sidebarWidth - 16, 0), tabHeight });
        y += tabHeight;
        left -= tabHeight;
    }
}

// A JUCE rectangle excludes its right and bottom edges, so where two tabs meet the point belongs
// to the lower one.
int SettingsTabBar::tabAt (juce::Point<int> position) const
{
    for (int i = 0; i < tabBounds.size(); ++i)
        if (tabBounds[i].contains (position))
            return i;
    return -1;
}

bool SettingsTabBar::setHoveredTab (int index)
{
    if (index == hoveredTab)
        return false;
    hoveredTab = index;
    return true;
}

void SettingsTabBar::paint (juce::Graphics& g, const std::vector<TabInfo>& tabs, Tab current) const
{
    using namespace settingsColours;
    // Stops at the shorter of the two lists, so tabs added since the last `layout` stay undrawn.
    for (int i = 0; i < static_cast<int> (tabs.size()) && i < tabBounds.size(); ++i)
    {
        const auto bounds = tabBounds[i];
        const auto isCurrent = tabs[static_cast<size_t> (i)].tab == current;
        g.setColour (juce::Colour (isCurrent ? accent : i == hoveredTab ? highlight
                                                                        : text));
        g.setFont (isCurrent ? settingsBoldFont (15.0f) : settingsRegularFont (15.0f));
        g.drawText (tabs[static_cast<size_t> (i)].label, bounds.getX() + 4, bounds.getY(), juce::jmax (bounds.getWidth() - 8, 0), bounds.getHeight(),
                    juce::Justification::centredLeft, true);
        // The cast picks the 0 to 255 overload of `withAlpha` over the float one; 0x40 is about a
        // quarter opaque.
        g.setColour (juce::Colour (dimmed).withAlpha (static_cast<juce::uint8> (separatorAlpha)));
        g.fillRect (bounds.getX(), bounds.getBottom() - 1, bounds.getWidth(), 1);
    }
}
} // namespace tulo
