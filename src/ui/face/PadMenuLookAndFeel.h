#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the system's popup menus: a dark rounded panel, light text in the machine font,
    a blue highlight, coloured rows, icons, ticks and submenu arrows, and for menus opened at a
    point (a target area at most 1 pixel wide) an optional pointer under the panel and a
    coloured header band. */
class PadMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit PadMenuLookAndFeel (bool withPointer);

    /** Item texts of items without a submenu start after the icon column instead of centred. */
    bool leftAlignText = false;
    const bool drawsPointer;
    /** Height of the header band; written before each opening. */
    int headerHeight = 0;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    /** Draws an item's text fitted on one line; derived looks may replace it. */
    virtual void drawMenuItemText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                                   juce::Justification justification);
};
